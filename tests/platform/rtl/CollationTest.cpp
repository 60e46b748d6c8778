/*
 * Checks that two texts get equal caseless keys just when the rules of the chosen locale call them
 * equal. The locale is state shared by the whole process, so a test sets it before it makes keys,
 * and the fixture puts "C" back afterwards. Hand-picked pairs show the intended rules, and an ICU
 * comparison judges a larger set of pairs. The rest pins down when plain ASCII may be compared by
 * simple folding.
 */
#include "platform/rtl/Collation.h"

#include "tests/platform/rtl/CaselessReference.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class CollationOf : public ::testing::Test {
protected:
    // Runs even after a failed ASSERT has left the test body early, so a Hungarian locale can't
    // leak into the next test.
    void TearDown() override { Collation::UseLocale(QStringLiteral("C")); }

    static bool Equal(const QString& a, const QString& b) {
        return Collation::CaselessKey(a) == Collation::CaselessKey(b);
    }
};

struct TPair {
    const char* a;
    const char* b;
    bool equal;
};

TEST_F(CollationOf, TheUsersLocaleIgnoresCaseButNotAccents) {
    const TPair pairs[] = {
        {"straße", "STRASSE", true},
        {"Größe", "GRÖSSE", true},
        {"é", "É", true},
        {"é", "e\u0301", true}, // precomposed and decomposed
        {"É", "e\u0301", true},
        {"Ærø", "ÆRØ", true},
        {"σ", "ς", true},
        {"Σ", "σ", true},
        {"ﬁle", "FILE", true},
        {"e", "é", false},
        {"a", "ä", false},
        {"ss", "s", false},
        {"straße", "strase", false},
        {"abc", "abd", false},
        {"", "", true},
        {"", "a", false},
    };
    for (const char* locale : {"C", "de_DE", "fr_FR", "en_US"}) {
        Collation::UseLocale(QLatin1String(locale));
        for (const TPair& pair : pairs)
            EXPECT_EQ(Equal(QString::fromUtf8(pair.a), QString::fromUtf8(pair.b)), pair.equal)
                << locale << ": " << pair.a << " / " << pair.b;
    }
}

// Keys are equal exactly when the long way says the texts are: over pairs of
// short texts from letters that fold, expand, combine or are ignored.
TEST_F(CollationOf, KeysAgreeWithTheComparisonOfEachPair) {
    const QStringList pieces = {"a", "A",      "s", "S", "ß",      "ẞ", "e", "é",
                                "É", "\u0301", "σ", "ς", "\u0001", " ", "i", "İ"};
    // The empty text, 16 single pieces and 256 pairs make 273 texts, so 74529 comparisons for each
    // locale.
    QStringList texts{QString()};
    for (const QString& first : pieces) {
        texts.append(first);
        for (const QString& second : pieces)
            texts.append(first + second);
    }
    for (const char* locale : {"", "de_DE", "hu"}) {
        // ICU takes an empty name for its root locale; the keys are asked for the same rules under
        // the name "C".
        Collation::UseLocale(QLatin1String(*locale ? locale : "C"));
        const TCaselessReference reference(locale);
        for (const QString& a : texts)
            for (const QString& b : texts)
                ASSERT_EQ(Equal(a, b), reference.Equal(a, b))
                    << locale << ": " << a.toStdString() << " / " << b.toStdString();
    }
}

TEST_F(CollationOf, PlainAsciiFoldsAToZWhereTheLocaleKeepsTheRootRules) {
    for (const char* locale : {"C", "POSIX", "", "de_DE", "de", "fr_FR", "en_US", "xx_YY"}) {
        Collation::UseLocale(QLatin1String(locale));
        EXPECT_TRUE(Collation::PlainAsciiEqualsByFolding()) << locale;
    }
    // Hungarian contracts doubled letters: "ccs" is "cs" twice.
    Collation::UseLocale(QStringLiteral("hu_HU"));
    EXPECT_FALSE(Collation::PlainAsciiEqualsByFolding());
    EXPECT_TRUE(Equal(QStringLiteral("ccs"), QStringLiteral("cscs")));
    // The same pair under German rules shows that UseLocale replaced the Hungarian contractions.
    Collation::UseLocale(QStringLiteral("de_DE"));
    EXPECT_FALSE(Equal(QStringLiteral("ccs"), QStringLiteral("cscs")));
}

TEST_F(CollationOf, PlainAsciiIsThePrintableRange) {
    EXPECT_TRUE(Collation::IsPlainAscii(QUtf8StringView("")));
    EXPECT_TRUE(Collation::IsPlainAscii(QUtf8StringView(" az_AZ09~!")));
    // Tab and 0x01 lie below the space, 0x7F directly above "~", and the last two take two bytes
    // each in UTF-8.
    for (const char16_t c : {u'\t', u'\x01', u'\x7F', u'é', u'\u0100'}) {
        const QByteArray utf8 = QString(QChar(c)).toUtf8();
        EXPECT_FALSE(Collation::IsPlainAscii(QUtf8StringView(utf8))) << int(c);
    }
}

} // namespace
