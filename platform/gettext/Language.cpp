/*
 * Turns the POSIX locale variables into language codes fit for catalog paths. The variables are
 * read through an EnvironmentLookup, FirstSet picks the one that counts and FromLocaleName reduces
 * its value; the overloads without an argument do the same with the process's environment.
 * ChooseLanguages builds on ChooseLanguage, since the locale of the messages decides whether
 * LANGUAGE is read at all.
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

// "ll_CC.codeset@modifier" -> "ll_CC"; anything that is not a two-letter language gives "C",
// so the code, which becomes part of a path, never leaves the locale folder.
QString FromLocaleName(const QString& name) {
    // The modifier goes first, then the codeset: "de_DE.UTF-8@euro" becomes "de_DE.UTF-8", then
    // "de_DE".
    const QString base = CutAtDot(name.section(QLatin1Char('@'), 0, 0));
    const qsizetype underscore = base.indexOf(QLatin1Char('_'));
    QString language = underscore < 0 ? base : base.left(underscore);
    const QString country = underscore < 0 ? QString() : base.mid(underscore + 1);
    // "C", "POSIX", an empty name and three-letter codes end here.
    if (!IsTwoLetters(language))
        return kNoLanguage;
    // Lowered before the comparison, so that "NO_no" also gives "nb_NO".
    language = language.toLower();
    if (language == QLatin1String("no"))
        language = QStringLiteral("nb");
    // A country that is not two letters is dropped and the language kept: "es_419" gives "es".
    return IsTwoLetters(country) ? language + QLatin1Char('_') + country.toUpper() : language;
}

QString FirstSet(const EnvironmentLookup& environment, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QString value = environment(name);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString ProcessEnvironment(const char* name) {
    return qEnvironmentVariable(name);
}

} // namespace

QString ChooseLanguage(const EnvironmentLookup& environment) {
    return FromLocaleName(FirstSet(environment, {"LC_ALL", "LC_MESSAGES", "LANG"}));
}

QString ChooseLanguage() {
    return ChooseLanguage(ProcessEnvironment);
}

QStringList ChooseLanguages(const EnvironmentLookup& environment) {
    const QString locale = ChooseLanguage(environment);
    QStringList languages;
    if (locale != kNoLanguage) {
        for (const QString& entry : environment("LANGUAGE").split(u':', Qt::SkipEmptyParts)) {
            const QString language = FromLocaleName(entry);
            // Keeps the user's order of preference without repeats: "de:C:de:fr_FR" gives "de",
            // "fr_FR".
            if (language != kNoLanguage && !languages.contains(language))
                languages.append(language);
        }
    }
    // As in gettext, a list of its own is not followed by the locale.
    if (languages.isEmpty())
        languages.append(locale);
    return languages;
}

QStringList ChooseLanguages() {
    return ChooseLanguages(ProcessEnvironment);
}

QString ChooseCollationLocale(const EnvironmentLookup& environment) {
    return FromLocaleName(FirstSet(environment, {"LC_ALL", "LC_COLLATE", "LANG"}));
}

QString ChooseCollationLocale() {
    return ChooseCollationLocale(ProcessEnvironment);
}
