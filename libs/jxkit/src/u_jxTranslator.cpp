/*
 * Forwards translation requests to the Gettext layer and prepares that layer at start-up. Texts of
 * the library itself go through TranslateLibText, which fixes the domain, so its callers pass only
 * the text. InitializeTranslator registers a further domain for resource strings and the classes
 * and properties to be left out.
 */
#include "libs/jxkit/src/u_jxTranslator.h"

#include "platform/gettext/FormExclusions.h"
#include "platform/gettext/Gettext.h"

QString Translate(const QString& text) {
    return Gettext::GetText(text);
}

QString TranslateDomain(const QString& text, const QString& domain) {
    return Gettext::DGetText(domain, text);
}

QString TranslateLibText(const QString& text) {
    return TranslateDomain(text, QString(kJxKitDomain));
}

void AddResourceStringDomain(const QString& domain) {
    Gettext::AddResourceStringDomain(domain);
}

QString TranslateResourceString(const QString& text) {
    return Gettext::TranslateResourceString(text);
}

bool IgnoreClass(const QString& className) {
    return Gettext::IgnoreClass(className);
}

void IgnoreClassProperty(const QString& className, const QString& propertyName) {
    Gettext::IgnoreClassProperty(className, propertyName);
}

void InitializeTranslator() {
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a later call returns at once even if this one ends in an
    // exception.
    done = true;
    Gettext::Initialize();
    AddResourceStringDomain(QString(kRuntimeLibraryDomain));
    // The library's exclusions, named by the Qt classes that play those parts.
    IgnoreClassProperty(QStringLiteral("QAction"), QStringLiteral("Category"));
    IgnoreClassProperty(QStringLiteral("QWidget"), QStringLiteral("ImeName"));
    IgnoreClassProperty(QStringLiteral("QWidget"), QStringLiteral("HelpKeyword"));
    // Excludes the class as a whole, unlike the single properties around it; the result is not
    // used.
    IgnoreClass(QStringLiteral("QFont"));
    IgnoreClassProperty(QStringLiteral("QStackedWidget"), QStringLiteral("Pages"));
}
