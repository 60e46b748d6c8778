/*
 * Turns the raw bytes of a text file into checked UTF-8. DecodeToUtf8 leads: a mark picks the
 * encoding, UTF-16 is rebuilt unit by unit, marked UTF-8 is verified, and unmarked bytes count as
 * UTF-8 unless FirstInvalidUtf8 finds a fault, which sends them to the ANSI conversion. The result
 * is then searched for NUL, and failures raise EEncodingError with a line number from LineAt.
 */
#include "platform/rtl/TextCodec.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RtlTexts.h"

#include <QFileInfo>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/mman.h>

namespace {

QString FullPath(const QString& fileName) {
    return fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath();
}

// 1-based number of the line in which position pos of units lies.
template <typename TUnit>
int LineAt(const TUnit* units, qsizetype size, qsizetype pos) {
    // A file at the size limit can hold more lines than an int counts: the
    // count stops at the largest.
    int line = 1;
    for (qsizetype i = 0; i < pos && i < size && line < std::numeric_limits<int>::max(); ++i) {
        if (units[i] == '\n' || (units[i] == '\r' && (i + 1 >= size || units[i + 1] != '\n')))
            ++line;
    }
    return line;
}

int LineAt(QByteArrayView text, qsizetype pos) {
    return LineAt(text.data(), text.size(), pos);
}

[[noreturn]] void RaiseBadEncoding(const QString& fileName, const char* encoding, int line) {
    throw EEncodingError(Format(
        RtlText(QStringLiteral("File \"%s\" is marked as %s but is not valid %s (line %d).")),
        {FullPath(fileName), encoding, encoding, line}));
}

// Without a mark, NUL characters are most likely the high bytes of UTF-16.
void RaiseIfNul(QByteArrayView text, const QString& fileName, bool marked) {
    // An empty view may have a null data pointer, which memchr must not be given.
    const void* nul =
        text.isEmpty() ? nullptr : std::memchr(text.data(), 0, std::size_t(text.size()));
    if (!nul)
        return;
    const QString message =
        marked ? QStringLiteral("File \"%s\" contains a NUL character (line %d).")
               : QStringLiteral("File \"%s\" contains NUL characters (line %d) and may be "
                                "UTF-16 without a byte-order mark.");
    throw EEncodingError(
        Format(RtlText(message),
               {FullPath(fileName), LineAt(text, static_cast<const char*>(nul) - text.data())}));
}

void CheckUtf8(QByteArrayView bytes, const QString& fileName) {
    const qsizetype bad = FirstInvalidUtf8(bytes);
    if (bad >= 0)
        RaiseBadEncoding(fileName, "UTF-8", LineAt(bytes, bad));
}

// UTF-16 as UTF-8; an unpaired surrogate raises.
QByteArray Utf16ToUtf8(QByteArrayView bytes, bool bigEndian, const QString& fileName) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size() / 2;
    QString text(n, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = bigEndian ? char16_t(in[2 * i] << 8 | in[2 * i + 1])
                           : char16_t(in[2 * i + 1] << 8 | in[2 * i]);
    // An odd byte count means half a unit is left over at the end, so the error names the last
    // line. The check waits until the units are built because LineAt counts in them.
    if (bytes.size() % 2 != 0)
        RaiseBadEncoding(fileName, "UTF-16", LineAt(out, n, n));
    for (qsizetype i = 0; i < n; ++i) {
        // A high surrogate with a low one behind it is a valid pair, and both are stepped over:
        // D83D DE00 passes. Any surrogate that gets past this test stands alone, such as a low one
        // first or a high one at the very end.
        if (QChar::isHighSurrogate(out[i]) && i + 1 < n && QChar::isLowSurrogate(out[i + 1]))
            ++i;
        else if (QChar::isSurrogate(out[i]))
            RaiseBadEncoding(fileName, "UTF-16", LineAt(out, n, i));
    }
    return text.toUtf8();
}

} // namespace

qsizetype FirstNonAscii(QByteArrayView bytes) {
    const char* const data = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        // Bit k of the mask is the top bit of byte k, so the lowest set bit is the first byte
        // above 0x7F: a mask of 0b1000 at i = 16 gives position 19.
        const int high =
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
        if (high != 0)
            return i + std::countr_zero(unsigned(high));
    }
#endif
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(data[i]) > 0x7F)
            return i;
    }
    return n;
}

qsizetype FirstInvalidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int length = 0;
        std::uint32_t code = 0;
        // Since this byte is ASCII, FirstNonAscii returns at least 1 and the loop moves forward.
        if (c < 0x80) {
            // Runs of ASCII, sixteen bytes at a time where the processor can.
            i += FirstNonAscii(bytes.sliced(i));
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // C0 and C1 could only begin overlong forms, so they are left to the last branch along
            // with stray continuation bytes; that is why the overlong test below skips length 2.
            length = 2, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, code = c & 0x07;
        } else {
            return i;
        }
        // A sequence cut off by the end of the bytes is invalid from its first byte; this also
        // keeps the reads below in range.
        if (i + length > n)
            return i;
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Well-formed bits can still spell a forbidden code: E0 80 80 gives 0, which is below
        // 0x800 and so overlong, and ED A0 80 gives the surrogate D800.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

bool StartsWithMark(QByteArrayView bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
           bytes.startsWith("\xEF\xBB\xBF");
}

QByteArray DecodeToUtf8(QByteArray bytes, const QString& fileName, TTextEncoding* readAs) {
    TTextEncoding encoding = teUtf8;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool bigEndian = bytes.startsWith("\xFE\xFF");
        encoding = bigEndian ? teUtf16BE : teUtf16LE;
        bytes = Utf16ToUtf8(QByteArrayView(bytes).sliced(2), bigEndian, fileName);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = teUtf8Mark;
        // Dropping the front of an array moves no bytes.
        bytes.remove(0, 3);
        CheckUtf8(bytes, fileName);
    } else if (FirstInvalidUtf8(bytes) >= 0) {
        encoding = teAnsi;
        AnsiToUtf8InPlace(bytes);
    }
    // Searched only after decoding: the zero high bytes of marked UTF-16 are gone by then, so a
    // zero byte left here is a real U+0000. Unmarked bytes get the message that suggests UTF-16.
    RaiseIfNul(bytes, fileName, encoding != teUtf8 && encoding != teAnsi);
    if (readAs)
        *readAs = encoding;
    return bytes;
}

QString DecodeFileText(QByteArrayView bytes, const QString& fileName, TTextEncoding* readAs) {
    return Utf8ToString(DecodeToUtf8(bytes.toByteArray(), fileName, readAs));
}

QString Utf8ToString(QUtf8StringView text) {
    const QByteArrayView bytes(text.data(), text.size());
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return text.toString();
    // The rest goes through this function again because it may begin with another mark, which the
    // conversion would drop as well.
    return QChar(0xFEFF) + Utf8ToString(QUtf8StringView(bytes.sliced(3)));
}

void AdviseLargePages(void* data, qsizetype size) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t Large = std::uintptr_t(2) << 20;
    // Only whole 2 MiB pages inside the buffer are advised, so the start is rounded up and the end
    // down: 6 MiB at address 3 MiB gives 4 to 8 MiB. A buffer that holds no whole page leaves end
    // at or below start, and nothing is asked.
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + Large - 1) & ~(Large - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size)) & ~(Large - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    static_cast<void>(data);
    static_cast<void>(size);
#endif
}
