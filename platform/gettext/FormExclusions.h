#pragma once

#include <QString>

class QObject;

// What form translation leaves alone. Classes are Qt class names and cover
// their subclasses; property names compare without regard to letter case.
namespace Gettext {

// Excludes every object of the class; false when the class was excluded already.
bool IgnoreClass(const QString& className);
// Excludes one property of the class; repeating a pair changes nothing.
void IgnoreClassProperty(const QString& className, const QString& propertyName);

bool IsIgnored(const QObject& object);
bool IsIgnoredProperty(const QObject& object, const QString& propertyName);

} // namespace Gettext
