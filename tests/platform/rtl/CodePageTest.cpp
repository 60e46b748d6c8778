/*
 * Converts between bytes and UTF-16 text in both directions and checks the flag that tells whether
 * a text survived. The first test sends all 256 byte values through as one string, which any
 * one-to-one mapping would pass, so the table test pins single characters to fixed values. The
 * last test covers a character the code page cannot hold.
 */
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <ios>

namespace {

TEST(CodePage, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = AnsiToUnicode(all);
    ASSERT_EQ(text.size(), 256);
    // Starts as the opposite of what is expected, so a call that never sets the flag fails the
    // test.
    bool lossless = false;
    EXPECT_EQ(UnicodeToAnsi(text, &lossless), all);
    EXPECT_TRUE(lossless);
}

// The five bytes Windows-1252 leaves without a character stand for the C1
// control of the same number; their neighbours keep their Windows-1252 ones.
TEST(CodePage, BytesMapToTheirCharactersAndBack) {
    struct TCase {
        unsigned char byte;
        char16_t character;
    };
    const TCase cases[] = {
        {0x41, u'A'},   {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A},
        {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090},
        {0x91, 0x2018}, {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9E, 0x017E}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xE4, 0x00E4}, {0xFF, 0x00FF},
    };
    for (const TCase& c : cases) {
        const QByteArray byte(1, char(c.byte));
        EXPECT_EQ(AnsiToUnicode(byte), QString(QChar(c.character))) << std::hex << int(c.byte);
        bool lossless = false;
        EXPECT_EQ(UnicodeToAnsi(QString(QChar(c.character)), &lossless), byte)
            << std::hex << int(c.byte);
        EXPECT_TRUE(lossless) << std::hex << int(c.byte);
    }
}

TEST(CodePage, UnmappedCharactersBecomeQuestionMarks) {
    bool lossless = true;
    // The result has one byte per character: 61 80 3F 62. The hex escape ends at the question
    // mark, which is no hex digit.
    EXPECT_EQ(UnicodeToAnsi(QString::fromUtf8("a€Ωb"), &lossless), QByteArray("a\x80?b"));
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(IsAnsiRepresentable(QString::fromUtf8("Ω")));
    EXPECT_TRUE(IsAnsiRepresentable(QString::fromUtf8("Grüße €")));
}

} // namespace
