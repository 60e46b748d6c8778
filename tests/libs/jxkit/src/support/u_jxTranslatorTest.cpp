#include "libs/jxkit/src/u_jxTranslator.h"

#include "platform/gettext/Gettext.h"
#include "tests/platform/gettext/GettextTestSupport.h"

#include <gtest/gtest.h>

namespace {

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

INSTANTIATE_TEST_SUITE_P(
    Texts, CarriedCatalogs,
    ::testing::Values(Case{"de_DE", "default", "Preview", "Vorschau"},
                      Case{"de_DE", "default", "Close", "Schließen"},
                      Case{"de_DE", "default", "Select file to format", "Select file to format"},
                      Case{"fr_FR", "default", "Preview", "Preview"},
                      Case{"fr_FR", "jxkit", "Option %s is unknown", "Option %s est inconnue"},
                      Case{"fr_FR", "jxkit", "Usage", "Usage"},
                      Case{"de", "jxkit", "Option %s is unknown", "Option %s ist unbekannt"},
                      Case{"en_US", "jxkit", "Option %s is unknown", "Option %s is unknown"},
                      Case{"es_ES", "jxkit", "Option %s is unknown", "Option %s is unknown"},
                      Case{"de_DE", "nodomain", "Preview", "Preview"}));

TEST(Translator, TranslateUsesDefaultAndTranslateLibTextUsesJxKit) {
    Gettext::UseLanguage(QStringLiteral("de_DE"));
    EXPECT_EQ(Translate(QStringLiteral("Preview")), QStringLiteral("Vorschau"));
    EXPECT_EQ(TranslateLibText(QStringLiteral("Close")), QStringLiteral("Schließen"));
    EXPECT_EQ(TranslateLibText(QStringLiteral("Preview")), QStringLiteral("Preview"));
    EXPECT_EQ(Translate(QString()), QString());
    Gettext::UseLanguage(QStringLiteral("C"));
}

} // namespace
