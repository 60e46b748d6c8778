#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = AnsiToUnicode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x81], QChar(0x0081));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0xE4], QChar(0x00E4));
    bool lossless = false;
    EXPECT_EQ(UnicodeToAnsi(text, &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(CodePage, UnmappedCharactersBecomeQuestionMarks) {
    bool lossless = true;
    EXPECT_EQ(UnicodeToAnsi(QString::fromUtf8("a€Ωb"), &lossless), QByteArray("a\x80?b"));
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(IsAnsiRepresentable(QString::fromUtf8("Ω")));
    EXPECT_TRUE(IsAnsiRepresentable(QString::fromUtf8("Grüße €")));
}

} // namespace
