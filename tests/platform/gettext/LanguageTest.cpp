/*
 * Picks a language code, a language list and a collation locale from environment variables that
 * are made up for the test, so the process environment is left alone. A case becomes a hash from
 * names to values, and a lookup function over that hash is handed to the functions under test. The
 * first suite covers the single code, the second the list together with the collation. NameOf
 * turns a case of the first suite into its test name and its printed form, so two cases there must
 * differ in what they set.
 */
#include "platform/gettext/Language.h"

#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QHash>
#include <QStringList>

#include <utility>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// An empty string stands for a variable without a value. Null is not allowed, because NameOf reads
// the first character of the last three strings it is given.
struct Case {
    const char* lang;
    const char* lcAll;
    const char* lcMessages;
    const char* expected;
};

class LanguageChoice : public ::testing::TestWithParam<Case> {};

TEST_P(LanguageChoice, FromTheEnvironment) {
    const Case& c = GetParam();
    const QHash<QString, QString> environment{
        {QStringLiteral("LANG"), QString::fromUtf8(c.lang)},
        {QStringLiteral("LC_ALL"), QString::fromUtf8(c.lcAll)},
        {QStringLiteral("LC_MESSAGES"), QString::fromUtf8(c.lcMessages)}};
    const QString code = ChooseLanguage(
        [&](const char* name) { return environment.value(QString::fromLatin1(name)); });
    EXPECT_EQ(code, QString::fromUtf8(c.expected));
}

// The variables that are set, each with its value.
std::string NameOf(const Case& c) {
    const std::pair<const char*, const char*> variables[] = {
        {"LANG", c.lang}, {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}};
    QString name;
    for (const auto& [variable, value] : variables) {
        if (*value)
            name += QString::fromLatin1(variable) + u' ' + QString::fromUtf8(value) + u' ';
    }
    return name.isEmpty() ? std::string("NothingSet") : TestName(name);
}

// GoogleTest finds this by its name and prints a failing case through it instead of dumping the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << NameOf(c);
}

// LC_ALL wins over LC_MESSAGES, which wins over LANG: the first row gives fr_FR although LANG says
// de_DE. The charset and the "@euro" modifier are cut off, and values holding a slash end in "C".
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoice,
    ::testing::Values(Case{"de_DE.UTF-8", "fr_FR.UTF-8", "", "fr_FR"},
                      Case{"de_DE", "", "", "de_DE"}, Case{"es", "", "", "es"},
                      Case{"C", "de_DE.UTF-8", "", "de_DE"},
                      Case{"de_DE.UTF-8", "", "fr_FR", "fr_FR"}, Case{"de_DE.UTF-8", "C", "", "C"},
                      Case{"", "fr_FR.UTF-8", "de_DE.UTF-8", "fr_FR"},
                      Case{"", "", "de_AT.ISO-8859-1", "de_AT"}, Case{"", "", "", "C"},
                      Case{"", "C.UTF-8", "", "C"}, Case{"", "POSIX", "", "C"},
                      Case{"", "no_NO.UTF-8", "", "nb_NO"}, Case{"", "de", "", "de"},
                      Case{"", "ast_ES.UTF-8", "", "C"}, Case{"", "de_DE@euro", "", "de_DE"},
                      Case{"../../etc", "", "", "C"}, Case{"de/DE", "", "", "C"}),
    [](const auto& info) { return NameOf(info.param); });

// GNU gettext's list of languages, and the collation's own order of variables.
struct TListCase {
    QHash<QString, QString> Environment;
    QStringList Languages;
    QString Collation;
};

class LanguageList : public ::testing::TestWithParam<TListCase> {};

TEST_P(LanguageList, AndCollationFromTheEnvironment) {
    const TListCase& c = GetParam();
    const auto lookup = [&](const char* name) {
        return c.Environment.value(QString::fromLatin1(name));
    };
    EXPECT_EQ(ChooseLanguages(lookup), c.Languages);
    EXPECT_EQ(ChooseCollationLocale(lookup), c.Collation);
}

// LANGUAGE is split at its colons; "::" names nothing, so LANG decides. Collation looks at LC_ALL,
// then LC_COLLATE, then LANG: hu_HU holds until LC_ALL says de_AT.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageList,
    ::testing::Values(
        TListCase{
            {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:es_ES:de"}}, {"fr", "es_ES", "de"}, "de_DE"},
        // The C locale turns the list off, as in gettext.
        TListCase{{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "C"}, {"LANGUAGE", "fr"}}, {"C"}, "C"},
        TListCase{{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "::"}}, {"de_DE"}, "de_DE"},
        TListCase{
            {{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}, {"LC_COLLATE", "hu_HU"}},
            {"de_DE"},
            "hu_HU"},
        TListCase{{{"LANG", "fr_FR"}, {"LC_ALL", "de_AT.UTF-8"}, {"LC_COLLATE", "hu_HU"}},
                  {"de_AT"},
                  "de_AT"},
        TListCase{{}, {"C"}, "C"}));

} // namespace
