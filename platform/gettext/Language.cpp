/*
 * Derives the language code used in catalog paths from environment variables. A non-empty LANG is
 * taken as written up to its first dot, while the LC_ALL or LC_MESSAGES value is first reduced to
 * language and country. Both then pass the same path check. The variables arrive through a
 * callback, so a caller can supply values other than the process's own.
 */
#include "platform/gettext/Language.h"

#include <QtGlobal>

namespace {

const QString kNoLanguage = QStringLiteral("C");

bool IsTwoLetters(const QString& s) {
    return s.size() == 2 && s[0].isLetter() && s[1].isLetter();
}

QString CutAtDot(const QString& code) {
    const qsizetype dot = code.indexOf(QLatin1Char('.'));
    return dot < 0 ? code : code.left(dot);
}

// "ll_CC.codeset@modifier" -> "ll_CC"; anything that is not a two-letter language gives "C".
QString FromLocaleName(const QString& name) {
    const QString base = CutAtDot(name.section(QLatin1Char('@'), 0, 0));
    const qsizetype underscore = base.indexOf(QLatin1Char('_'));
    QString language = underscore < 0 ? base : base.left(underscore);
    const QString country = underscore < 0 ? QString() : base.mid(underscore + 1);
    if (!IsTwoLetters(language))
        return kNoLanguage;
    // Lower-casing comes before the comparison, so "NO_no.UTF-8" also gives "nb_NO". A country
    // that is not two letters is dropped.
    language = language.toLower();
    if (language == QLatin1String("no"))
        language = QStringLiteral("nb");
    return IsTwoLetters(country) ? language + QLatin1Char('_') + country.toUpper() : language;
}

} // namespace

QString ChooseLanguage(const EnvironmentLookup& environment) {
    QString code = environment("LANG");
    if (code.isEmpty()) {
        QString locale = environment("LC_ALL");
        if (locale.isEmpty())
            locale = environment("LC_MESSAGES");
        code = FromLocaleName(locale);
    }
    // Matters for LANG only, as FromLocaleName has cut already.
    code = CutAtDot(code);
    // The code becomes part of a file path: never let it leave the locale folder.
    if (code.isEmpty() || code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('\\')))
        return kNoLanguage;
    return code;
}

QString ChooseLanguage() {
    return ChooseLanguage([](const char* name) { return qEnvironmentVariable(name); });
}
