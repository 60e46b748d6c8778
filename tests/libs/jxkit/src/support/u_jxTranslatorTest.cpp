/*
 * Checks the way from a choice of language to a translated text. The language is given to
 * Gettext::UseLanguage or, without an argument, taken from the environment; the Translate
 * functions then look a msgid up in a domain and hand it back unchanged when there is no
 * translation. A table of cases covers explicit languages, while the Translator tests cover the
 * environment, catalogs beside the executable and the start-up lists. Language and environment
 * belong to the whole process, so the fixtures reset what their tests change.
 */
#include "libs/jxkit/src/u_jxTranslator.h"

#include "platform/gettext/Gettext.h"
#include "platform/rtl/Collation.h"
#include "tests/libs/jxkit/src/support/CatalogBesideExecutable.h"
#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

const QString kUnknown = QStringLiteral("Option %s is unknown");

// One lookup and its result. The strings are UTF-8, since the expected texts hold accented
// letters, and are converted with fromUtf8 at each use.
struct Case {
    const char* language;
    const char* domain;
    const char* msgid;
    const char* expected;
};

class CarriedCatalogs : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { Gettext::UseLanguage(QStringLiteral("C")); }
};

TEST_P(CarriedCatalogs, TranslateInTheChosenLanguage) {
    const Case& c = GetParam();
    Gettext::UseLanguage(QString::fromUtf8(c.language));
    EXPECT_EQ(TranslateDomain(QString::fromUtf8(c.msgid), QString::fromUtf8(c.domain)),
              QString::fromUtf8(c.expected));
}

// All three parts are needed because gtest wants unique names: "Preview" occurs with de_DE, fr_FR
// and es, and for de_DE in two domains.
std::string NameOf(const Case& c) {
    return TestName(QString::fromUtf8(c.language) + u' ' + QString::fromUtf8(c.domain) + u' ' +
                    QString::fromUtf8(c.msgid));
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Case. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << NameOf(c);
}

// The last four cases expect the msgid itself: en_US has identical texts, es_ES and es have no
// catalog, and nodomain is no known domain.
INSTANTIATE_TEST_SUITE_P(
    Texts, CarriedCatalogs,
    ::testing::Values(Case{"de_DE", "default", "Preview", "Vorschau"},
                      Case{"de_DE", "default", "Close", "Schließen"},
                      Case{"de_DE", "default", "Select file to format",
                           "Zu formatierende Datei wählen"},
                      Case{"de_DE", "default", "INI files", "INI-Dateien"},
                      Case{"fr_FR", "default", "Preview", "Aperçu"},
                      Case{"fr_FR", "jxkit", "Option %s is unknown", "Option %s est inconnue"},
                      Case{"fr_FR", "jxkit", "Usage", "Utilisation"},
                      Case{"fr_FR", "jxkit", "Called as", "Appelé comme"},
                      Case{"de", "jxkit", "Option %s is unknown", "Option %s ist unbekannt"},
                      Case{"de", "jxkit", "Called as", "Aufgerufen als"},
                      Case{"en_US", "jxkit", "Option %s is unknown", "Option %s is unknown"},
                      Case{"es_ES", "jxkit", "Option %s is unknown", "Option %s is unknown"},
                      Case{"es", "default", "Preview", "Preview"},
                      Case{"de_DE", "nodomain", "Preview", "Preview"}),
    [](const auto& info) { return NameOf(info.param); });

class Translator : public ::testing::Test {
protected:
    void TearDown() override {
        qputenv("LANG", "C");
        // LC_ALL outranks LANG. Left at fr_FR.UTF-8, it would make the collation test below see
        // fr_FR where it expects de_DE.
        qunsetenv("LC_ALL");
        Gettext::UseLanguage(QStringLiteral("C"));
    }
};

TEST_F(Translator, TranslateUsesDefaultAndTranslateLibTextUsesJxKit) {
    Gettext::UseLanguage(QStringLiteral("de_DE"));
    EXPECT_EQ(Translate(QStringLiteral("Preview")), QStringLiteral("Vorschau"));
    EXPECT_EQ(TranslateLibText(QStringLiteral("Close")), QStringLiteral("Schließen"));
    // The default domain has this text but jxkit does not, which shows that the library lookup
    // does not fall through to the other domain.
    EXPECT_EQ(TranslateLibText(QStringLiteral("Preview")), QStringLiteral("Preview"));
    // A gettext catalog keeps its header under the empty msgid; an empty text must not bring that
    // header back.
    EXPECT_EQ(Translate(QString()), QString());
}

TEST_F(Translator, LangWithAnEncodingGivesTheCodeAndFallsBackToTwoLetters) {
    // The encoding is cut off, leaving de_DE, and the lookup then goes on to the catalog for de.
    qputenv("LANG", "de_DE.UTF-8");
    Gettext::UseLanguage();
    EXPECT_EQ(Gettext::CurrentLanguage(), QStringLiteral("de_DE"));
    EXPECT_EQ(TranslateLibText(kUnknown), QStringLiteral("Option %s ist unbekannt"));
}

TEST_F(Translator, LcAllComesBeforeLang) {
    qputenv("LANG", "de_DE.UTF-8");
    qputenv("LC_ALL", "fr_FR.UTF-8");
    Gettext::UseLanguage();
    EXPECT_EQ(Gettext::CurrentLanguage(), QStringLiteral("fr_FR"));
    EXPECT_EQ(TranslateLibText(kUnknown), QStringLiteral("Option %s est inconnue"));
}

// The texts follow LANG here, the comparison of names LC_COLLATE.
TEST_F(Translator, TheCollationFollowsItsOwnVariable) {
    qputenv("LANG", "de_DE.UTF-8");
    qputenv("LC_COLLATE", "hu_HU.UTF-8");
    Gettext::UseLanguage();
    // Removed here because TearDown does not touch this variable. The locale expected below must
    // therefore have been remembered by UseLanguage.
    qunsetenv("LC_COLLATE");
    EXPECT_EQ(Gettext::CurrentLanguage(), QStringLiteral("de_DE"));
    EXPECT_EQ(Collation::CurrentLocale(), QStringLiteral("hu_HU"));
}

TEST_F(Translator, ACarriedCatalogBeatsAFileBesideTheExecutable) {
    const CatalogBesideExecutable file(
        QStringLiteral("de"), QStringLiteral("jxkit"),
        CompilePo(PoText({kUnknown, QStringLiteral("from the file")})));
    Gettext::UseLanguage(QStringLiteral("de"));
    EXPECT_EQ(TranslateLibText(kUnknown), QStringLiteral("Option %s ist unbekannt"));
}

TEST_F(Translator, AFileBesideTheExecutableIsFoundWhenNoneIsCarried) {
    // No catalog is carried for xq, so the lookup for xq_XQ gets to
    // locale/xq/LC_MESSAGES/jxkit.mo. The object must outlive the lookup, as its destructor
    // deletes the file.
    const CatalogBesideExecutable file(
        QStringLiteral("xq"), QStringLiteral("jxkit"),
        CompilePo(PoText({kUnknown, QStringLiteral("from the file")})));
    Gettext::UseLanguage(QStringLiteral("xq_XQ"));
    EXPECT_EQ(TranslateLibText(kUnknown), QStringLiteral("from the file"));
}

TEST_F(Translator, StartUpAddsTheRuntimeDomainAndTheExclusions) {
    InitializeTranslator();
    // The second call is deliberate: start-up may run twice without listing a domain twice.
    InitializeTranslator();
    EXPECT_EQ(Gettext::ResourceStringDomains(),
              QStringList({QStringLiteral("default"), QString(kRuntimeLibraryDomain)}));
    AddResourceStringDomain(QString(kRuntimeLibraryDomain));
    EXPECT_EQ(Gettext::ResourceStringDomains().size(), 2);
    EXPECT_EQ(TranslateResourceString(QStringLiteral("&Yes")), QStringLiteral("&Yes"));
    // The result tells whether the class was newly added. QFont is already excluded by start-up,
    // while QSplitter is new on the first call and known on the second.
    EXPECT_FALSE(IgnoreClass(QStringLiteral("QFont")));
    EXPECT_TRUE(IgnoreClass(QStringLiteral("QSplitter")));
    EXPECT_FALSE(IgnoreClass(QStringLiteral("QSplitter")));
}

} // namespace
