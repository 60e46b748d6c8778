/*
 * Loads the "qtbase" catalog that matches a language code and hands back the translator without
 * installing it.
 */
#include "platform/gettext/QtTranslations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* LoadQtTranslations(const QString& language, QObject* parent) {
    if (language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("POSIX"))
        return nullptr;
    auto* translator = new QTranslator(parent);
    if (translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return translator;
    // Deleting it here also takes it off its parent, which would otherwise keep the empty
    // translator.
    delete translator;
    return nullptr;
}
