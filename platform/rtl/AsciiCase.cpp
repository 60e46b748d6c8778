#include "platform/rtl/AsciiCase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

QString LowerCaseAscii(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        c = QChar(LowerCaseAsciiChar(c.unicode()));
    return result;
}

void LowerCaseAsciiInto(QUtf8StringView text, char* out) {
    const char* in = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Eight bytes at a time (names are many): a byte from "A" to "Z" gets
    // 0x20. The sums stay within their bytes, so byte order does not matter.
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        const std::uint64_t low = word & (0x7F * Ones);
        const std::uint64_t fromA = low + (0x80 - 'A') * Ones;     // top bit: at least "A"
        const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * Ones; // top bit: above "Z"
        word |= (fromA & ~pastZ & ~word & (0x80 * Ones)) >> 2;
        std::memcpy(out + i, &word, sizeof word);
    }
    for (; i < n; ++i)
        out[i] = char(LowerCaseAsciiChar(char16_t(static_cast<unsigned char>(in[i]))));
}
