/*
 * Keeps the process-wide lists of classes and class properties that form translation skips, and
 * tells whether an entry applies to a given object. Entries are stored as names and matched
 * against the object's inheritance at query time, so they can be added before any such object
 * exists. Nothing here removes an entry or locks the lists.
 */
#include "platform/gettext/FormExclusions.h"

#include <QObject>
#include <QStringList>

#include <utility>
#include <vector>

namespace Gettext {
namespace {

struct Exclusions {
    QStringList classes;
    std::vector<std::pair<QString, QString>> properties;
};

// Built on first use, so exclusions can be added even while other static objects are being
// initialized.
Exclusions& TheExclusions() {
    static Exclusions exclusions;
    return exclusions;
}

} // namespace

bool IgnoreClass(const QString& className) {
    QStringList& classes = TheExclusions().classes;
    if (classes.contains(className))
        return false;
    classes.append(className);
    return true;
}

void IgnoreClassProperty(const QString& className, const QString& propertyName) {
    auto& properties = TheExclusions().properties;
    for (const auto& [cls, prop] : properties)
        if (cls == className && prop.compare(propertyName, Qt::CaseInsensitive) == 0)
            return;
    properties.emplace_back(className, propertyName);
}

bool IsIgnored(const QObject& object) {
    for (const QString& cls : TheExclusions().classes)
        if (object.inherits(cls.toLatin1().constData()))
            return true;
    return false;
}

bool IsIgnoredProperty(const QObject& object, const QString& propertyName) {
    for (const auto& [cls, prop] : TheExclusions().properties)
        if (prop.compare(propertyName, Qt::CaseInsensitive) == 0 &&
            object.inherits(cls.toLatin1().constData()))
            return true;
    return false;
}

} // namespace Gettext
