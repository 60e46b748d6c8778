#include "platform/rtl/CodePage.h"

#include "platform/rtl/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Characters of the bytes 0x80 to 0x9F; the unassigned ones map to themselves.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a character, or -1 when the code page has none.
int AnsiByteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return int(0x80 + i);
    return -1;
}

} // namespace

QString AnsiToUnicode(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    AnsiToUnicodeInto(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

void AnsiToUnicodeInto(QByteArrayView bytes, char16_t* out) {
    // Block by block through a copy, so out may hold the bytes in its second
    // half; only the bytes 0x80 to 0x9F differ from Latin-1, and a block
    // without any byte of 0x80 or above is widened as it is.
    constexpr qsizetype Block = 512;
    unsigned char in[Block];
    for (qsizetype start = 0, n = bytes.size(); start < n; start += Block) {
        const qsizetype size = std::min(n - start, Block);
        std::memcpy(in, bytes.data() + start, size_t(size));
        char16_t* const to = out + start;
        unsigned char any = 0;
        for (qsizetype i = 0; i < size; ++i) {
            any |= in[i];
            to[i] = in[i];
        }
        if (any < 0x80)
            continue;
        for (qsizetype i = 0; i < size; ++i)
            if (to[i] >= 0x80 && to[i] <= 0x9F)
                to[i] = kHighControls[to[i] - 0x80];
    }
}

bool UnicodeToAnsiInto(QStringView text, char* out) {
    const char16_t* in = text.utf16();
    const qsizetype n = text.size();
    // ASCII, the common case, in one pass the compiler can vectorise.
    char16_t any = 0;
    for (qsizetype i = 0; i < n; ++i) {
        any |= in[i];
        out[i] = char(in[i]);
    }
    if (any < 0x80)
        return true;
    for (qsizetype i = 0; i < n; ++i) {
        const int b = AnsiByteOf(in[i]);
        if (b < 0)
            return false;
        out[i] = char(b);
    }
    return true;
}

QByteArray UnicodeToAnsi(QStringView text, bool* lossless) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bool allMapped = true;
    char* out = bytes.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = text[i].unicode();
        const int b = c < 0x80 ? c : AnsiByteOf(c);
        if (b < 0)
            allMapped = false;
        out[i] = char(b < 0 ? '?' : b);
    }
    if (lossless)
        *lossless = allMapped;
    return bytes;
}

bool IsAnsiRepresentable(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80 && AnsiByteOf(c.unicode()) < 0)
            return false;
    return true;
}

namespace {

// The character of a byte.
char16_t CharOfAnsi(unsigned char b) {
    return b >= 0x80 && b <= 0x9F ? kHighControls[b - 0x80] : char16_t(b);
}

// The UTF-8 bytes of a character below U+10000 written before end; returns the new end.
char* PutUtf8Before(char* end, char16_t c) {
    if (c < 0x80) {
        *--end = char(c);
    } else if (c < 0x800) {
        *--end = char(0x80 | (c & 0x3F));
        *--end = char(0xC0 | (c >> 6));
    } else {
        *--end = char(0x80 | (c & 0x3F));
        *--end = char(0x80 | ((c >> 6) & 0x3F));
        *--end = char(0xE0 | (c >> 12));
    }
    return end;
}

qsizetype Utf8SizeOf(char16_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

} // namespace

void AnsiToUtf8InPlace(QByteArray& bytes) {
    // The ASCII before the first other byte stays where it is.
    const qsizetype n = bytes.size();
    const qsizetype first = FirstNonAscii(bytes);
    if (first == n)
        return;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype size = first;
    for (qsizetype i = first; i < n; ++i)
        size += Utf8SizeOf(CharOfAnsi(in[i]));
    bytes.resize(size);
    char* const data = bytes.data();
    char* end = data + size;
    for (qsizetype i = n - 1; i >= first; --i)
        end = PutUtf8Before(end, CharOfAnsi(static_cast<unsigned char>(data[i])));
}

bool Utf8ToAnsiInto(QByteArrayView utf8, char* out, qsizetype* size) {
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype n = utf8.size();
    qsizetype j = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned c = in[i];
        if (c < 0x80) {
            // Runs of ASCII are the same bytes.
            const qsizetype run = FirstNonAscii(utf8.sliced(i));
            std::memmove(out + j, in + i, std::size_t(run));
            i += run;
            j += run;
            continue;
        }
        // Only characters below U+0800 and a few from U+2000 map: two or three bytes.
        if (c >= 0xF0)
            return false;
        char16_t code = 0;
        if (c < 0xE0) {
            code = char16_t((c & 0x1F) << 6 | (in[i + 1] & 0x3F));
            i += 2;
        } else {
            code = char16_t((c & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
            i += 3;
        }
        const int b = AnsiByteOf(code);
        if (b < 0)
            return false;
        out[j++] = char(b);
    }
    *size = j;
    return true;
}
