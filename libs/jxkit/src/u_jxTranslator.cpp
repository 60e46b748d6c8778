#include "libs/jxkit/src/u_jxTranslator.h"

// Pass-through until the catalogs are wired in.
QString Translate(const QString& text) { return text; }
QString TranslateDomain(const QString& text, const QString&) { return text; }
QString TranslateLibText(const QString& text) { return TranslateDomain(text, QStringLiteral("jxkit")); }
void AddResourceStringDomain(const QString&) {}
bool IgnoreClass(const QString&) { return true; }
void IgnoreClassProperty(const QString&, const QString&) {}
