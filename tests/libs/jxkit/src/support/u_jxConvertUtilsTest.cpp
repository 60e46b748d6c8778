/*
 * Checks that the translated answers for yes and no are one letter long. OneLetterAnswers reads
 * them in real languages; TwoLetterAnswer puts a catalog with a longer translation beside the
 * executable and expects InitializeSupportUnits to fail with an assertion. The language is
 * process-wide state, so both fixtures set it back to C after each test.
 */
#include "libs/jxkit/src/u_jxConvertUtils.h"

#include "libs/jxkit/src/SupportStartup.h"
#include "platform/gettext/Gettext.h"
#include "platform/rtl/Exceptions.h"
#include "tests/libs/jxkit/src/support/CatalogBesideExecutable.h"
#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Case {
    const char* language;
    const char* yes;
    const char* no;
};

class OneLetterAnswers : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { Gettext::UseLanguage(QStringLiteral("C")); }
};

TEST_P(OneLetterAnswers, AreSingleLetters) {
    Gettext::UseLanguage(QString::fromLatin1(GetParam().language));
    EXPECT_NO_THROW(CheckOneLetterAnswers());
    EXPECT_EQ(YesLetter(), QString::fromLatin1(GetParam().yes));
    EXPECT_EQ(NoLetter(), QString::fromLatin1(GetParam().no));
}

// GoogleTest allows only letters, digits and underscores in the name of a parameterised test, so
// the language goes through TestName.
std::string NameOf(const Case& c) {
    return TestName(QString::fromLatin1(c.language));
}

// Without this GoogleTest would print the raw bytes of the struct, which are pointers that say
// nothing to a reader.
void PrintTo(const Case& c, std::ostream* os) {
    *os << NameOf(c);
}

INSTANTIATE_TEST_SUITE_P(Languages, OneLetterAnswers,
                         ::testing::Values(Case{"de_DE", "J", "N"}, Case{"en_GB", "Y", "N"},
                                           Case{"fr_FR", "O", "N"}, Case{"es", "Y", "N"}),
                         [](const auto& info) { return NameOf(info.param); });

// A msgid with a translation that is too long, and the whole assertion text expected for it,
// including the unit and line it names.
struct BadCase {
    const char* language;
    const char* msgid;
    const char* translation;
    const char* message;
};

class TwoLetterAnswer : public ::testing::TestWithParam<BadCase> {
protected:
    void TearDown() override {
        qputenv("LANG", "C");
        Gettext::UseLanguage(QStringLiteral("C"));
    }
};

TEST_P(TwoLetterAnswer, StopsTheStartUp) {
    const BadCase& c = GetParam();
    // Has to stay alive until the start-up has run, because its destructor removes the catalog
    // file.
    const CatalogBesideExecutable catalog(
        QString::fromLatin1(c.language), QStringLiteral("jxkit"),
        CompilePo(PoText({QString::fromLatin1(c.msgid), QString::fromLatin1(c.translation)})));
    // Set before the calls below, since the start-up takes its language from LANG and would
    // otherwise not choose the one with the bad catalog.
    qputenv("LANG", c.language);
    Gettext::UseLanguage();
    try {
        InitializeSupportUnits();
        FAIL() << "start-up went on";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
    }
}

std::string NameOf(const BadCase& c) {
    return TestName(QString::fromLatin1(c.msgid) + u' ' + QString::fromLatin1(c.translation));
}

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << NameOf(c);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogs, TwoLetterAnswer,
    ::testing::Values(BadCase{"xj", "Y(es)", "Ja",
                              "Translator error: One letter translation for \"Y\" (\"Ja\") is not "
                              "a single letter. (u_jxConvertUtils, line 47)"},
                      BadCase{"xn", "N(o)", "Nein",
                              "Translator error: One letter translation for \"N\" (\"Nein\") is "
                              "not a single letter. (u_jxConvertUtils, line 47)"}),
    [](const auto& info) { return NameOf(info.param); });

} // namespace
