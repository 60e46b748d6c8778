#pragma once

#include <QLatin1String>
#include <QString>

class QObject;

// The translation of every user-visible text. The English text is the key;
// a text without a translation is returned as written.

// Translation in the current default domain ("default"): the program's own texts.
QString Translate(const QString& text);
// Translation in the named domain. Note the order: text first, domain second.
QString TranslateDomain(const QString& text, const QString& domain);
// Translation in the library's domain "jxkit".
QString TranslateLibText(const QString& text);

// Translates every user-visible text property of form and of the objects it
// owns, in the named domain (empty: the default domain). Defined in the
// widget-side target jxkit_translator_forms.
void TranslateForm(QObject* form, const QString& domain = QString());

// Appends a domain to the list consulted for the toolkit's own texts, unless present.
void AddResourceStringDomain(const QString& domain);
// A toolkit text (such as a standard button caption): the first translation
// along that list, or the text itself. Qt's own texts take this way by themselves.
QString TranslateResourceString(const QString& text);
// Excludes a class (by its Qt class name) and its descendants from form
// translation; false when it was excluded already.
bool IgnoreClass(const QString& className);
// Excludes a property of a class and its descendants from form translation.
void IgnoreClassProperty(const QString& className, const QString& propertyName);

// The library's domain and the domain of the runtime library's own texts.
inline constexpr QLatin1String kJxKitDomain("jxkit");
inline constexpr QLatin1String kRuntimeLibraryDomain("qtbase");

// Start-up of the unit (after the translation platform's): adds the runtime
// library's domain to the toolkit-text domains and sets the exclusions of form
// translation. Runs once.
void InitializeTranslator();
