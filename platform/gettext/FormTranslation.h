#pragma once

#include <QString>

#include <functional>

class QObject;

namespace Gettext {

// Translates, in place, the user-visible texts of root and of every object
// below it in domain (empty: the current domain): the stored text properties
// (window titles, texts, titles, tool tips, placeholder texts, ...), the tab
// texts, the item texts of combo boxes, lists, trees and tables, and the lines
// of text views. Excluded classes and properties are left alone.
void TranslateComponent(QObject* root, const QString& domain = QString());

// Shows catalog problems in a message box whenever canShowWindow says so
// (default: an application with widgets on a platform with a screen), and on
// standard error otherwise.
void InstallWidgetProblemReporter(std::function<bool()> canShowWindow = {});

} // namespace Gettext
