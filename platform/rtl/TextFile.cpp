#include "platform/rtl/TextFile.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileErrors.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RtlTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <span>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString FullPath(const QString& fileName) {
    return fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath();
}

// Position of the first CR or LF in text at or after from; its size when
// there is none. Eight characters at a time where the processor can.
qsizetype NextBreak(QStringView text, qsizetype from) {
    const char16_t* const data = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr)));
        if (found != 0)
            return i + std::countr_zero(unsigned(found)) / 2;
    }
#endif
    for (; i < n; ++i) {
        if (data[i] == u'\n' || data[i] == u'\r')
            return i;
    }
    return n;
}

// The same for a text of bytes, sixteen at a time.
qsizetype NextBreak(QLatin1StringView text, qsizetype from) {
    const char* const data = text.data();
    const qsizetype n = text.size();
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (found != 0)
            return i + std::countr_zero(unsigned(found));
    }
#endif
    for (; i < n; ++i) {
        if (data[i] == '\n' || data[i] == '\r')
            return i;
    }
    return n;
}

// One bit for every CR or LF among the 64 bytes from at on (fewer at the
// end of the text), the first byte's the lowest.
std::uint64_t BreakMask(const char* data, qsizetype at, qsizetype n) {
    std::uint64_t mask = 0;
#ifdef __SSE2__
    if (at + 64 <= n) {
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        for (int k = 0; k < 4; ++k) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 16 * k));
            const auto found = unsigned(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
            mask |= std::uint64_t(found) << (16 * k);
        }
        return mask;
    }
#endif
    for (qsizetype i = at; i < std::min(n, at + 64); ++i) {
        if (data[i] == '\n' || data[i] == '\r')
            mask |= std::uint64_t(1) << (i - at);
    }
    return mask;
}

char16_t UnitAt(QStringView text, qsizetype i) {
    return text.utf16()[i];
}

// A string of size characters, not yet filled.
QString LargeString(qsizetype size) {
    QString text(size, Qt::Uninitialized);
    AdviseLargePages(text.data(), size * 2);
    return text;
}

// 1-based number of the line in which position pos of text lies.
int LineAt(QStringView text, qsizetype pos) {
    // A file at the size limit can hold more lines than an int counts: the
    // count stops at the largest.
    int line = 1;
    for (qsizetype i = 0; i < pos && i < text.size() && line < std::numeric_limits<int>::max();
         ++i) {
        if (text[i] == QLatin1Char('\n') ||
            (text[i] == QLatin1Char('\r') &&
             (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))))
            ++line;
    }
    return line;
}

[[noreturn]] void RaiseBadEncoding(const QString& fileName, const char* encoding, int line) {
    throw EEncodingError(Format(
        RtlText(QStringLiteral("File \"%s\" is marked as %s but is not valid %s (line %d).")),
        {FullPath(fileName), encoding, encoding, line}));
}

// Without a mark, NUL characters are most likely the high bytes of UTF-16.
void RaiseIfNul(const QString& text, const QString& fileName, bool marked) {
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul < 0)
        return;
    const QString message =
        marked ? QStringLiteral("File \"%s\" contains a NUL character (line %d).")
               : QStringLiteral("File \"%s\" contains NUL characters (line %d) and may be "
                                "UTF-16 without a byte-order mark.");
    throw EEncodingError(Format(RtlText(message), {FullPath(fileName), LineAt(text, nul)}));
}

// Position of the first byte above 0x7F; the size when there is none.
qsizetype FirstNonAscii(QByteArrayView bytes) {
    const char* const data = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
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

// Position of the first byte a compact text cannot hold, one above 0x7F or a
// NUL; the size when there is none.
qsizetype FirstNonCompact(QByteArrayView bytes) {
    const char* const data = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int bad = _mm_movemask_epi8(_mm_or_si128(block, _mm_cmpeq_epi8(block, zero)));
        if (bad != 0)
            return i + std::countr_zero(unsigned(bad));
    }
#endif
    for (; i < n; ++i) {
        if (data[i] == 0 || static_cast<unsigned char>(data[i]) > 0x7F)
            return i;
    }
    return n;
}

// Byte offset of the first invalid UTF-8 sequence, or -1.
qsizetype FirstInvalidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int length = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            // Runs of ASCII, eight bytes at a time.
            std::uint64_t word = 0;
            while (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080u) == 0))
                i += 8;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, code = c & 0x07;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

// Every character, a U+FEFF at the start included: the mark in front of the
// bytes has been skipped already, and QString::fromUtf8 would drop a second one.
QString Utf8ToUnicode(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = LargeString(decoder.requiredSpace(bytes.size()));
    const QChar* end = decoder.appendToBuffer(text.data(), bytes);
    text.truncate(end - text.constData());
    return text;
}

QString DecodeUtf8(QByteArrayView bytes, const QString& fileName) {
    const qsizetype bad = FirstInvalidUtf8(bytes);
    if (bad >= 0)
        RaiseBadEncoding(fileName, "UTF-8", LineAt(Utf8ToUnicode(bytes.first(bad)), bad));
    return Utf8ToUnicode(bytes);
}

// Copies eight bytes to block; true when they are all ASCII.
bool CopyAsciiBlock(const unsigned char* from, unsigned char (&block)[8]) {
    std::memcpy(block, from, 8);
    std::uint64_t word = 0;
    std::memcpy(&word, block, 8);
    return (word & 0x8080808080808080u) == 0;
}

// Decodes bytes that are valid UTF-8 into out, which has room for
// bytes.size() characters; returns the number written. Every sequence is read
// before its characters are written, so the bytes may stand in the same
// memory from bytes.size() bytes after out on.
qsizetype Utf8ToUtf16Into(QByteArrayView bytes, char16_t* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype j = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned c = p[i];
        if (c < 0x80) {
            // Runs of ASCII, eight bytes at a time.
            unsigned char block[8];
            if (i + 8 <= n && CopyAsciiBlock(p + i, block)) {
                for (int k = 0; k < 8; ++k)
                    out[j + k] = block[k];
                i += 8;
                j += 8;
            } else {
                out[j++] = char16_t(c);
                ++i;
            }
        } else if (c < 0xE0) {
            const unsigned c1 = p[i + 1];
            out[j++] = char16_t((c & 0x1F) << 6 | (c1 & 0x3F));
            i += 2;
        } else if (c < 0xF0) {
            const unsigned c1 = p[i + 1];
            const unsigned c2 = p[i + 2];
            out[j++] = char16_t((c & 0x0F) << 12 | (c1 & 0x3F) << 6 | (c2 & 0x3F));
            i += 3;
        } else {
            const std::uint32_t code = ((c & 0x07u) << 18 | (p[i + 1] & 0x3Fu) << 12 |
                                        (p[i + 2] & 0x3Fu) << 6 | (p[i + 3] & 0x3Fu)) -
                                       0x10000u;
            out[j] = char16_t(0xD800 + (code >> 10));
            out[j + 1] = char16_t(0xDC00 + (code & 0x3FF));
            i += 4;
            j += 2;
        }
    }
    return j;
}

// Widens bytes into out block by block while they are ASCII; returns how many
// were widened, up to the start of the first block that is not all ASCII.
// Each block goes through a copy and is widened only when it is ASCII, so
// the bytes may stand in the same memory from bytes.size() bytes after out on
// and those not widened are left as they were.
qsizetype WidenAsciiInto(QByteArrayView bytes, char16_t* out) {
    constexpr qsizetype Block = 512;
    unsigned char in[Block];
    const qsizetype n = bytes.size();
    for (qsizetype start = 0; start < n; start += Block) {
        const qsizetype size = std::min(n - start, Block);
        std::memcpy(in, bytes.data() + start, size_t(size));
        unsigned char any = 0;
        for (qsizetype i = 0; i < size; ++i)
            any |= in[i];
        if (any >= 0x80)
            return start;
        for (qsizetype i = 0; i < size; ++i)
            out[start + i] = in[i];
    }
    return n;
}

// Decodes bytes without a mark into out, which has room for bytes.size()
// characters: UTF-8 when they are valid UTF-8, else Windows-1252. Returns the
// number of characters; the bytes may stand in the same memory from
// bytes.size() bytes after out on.
qsizetype DecodeUnmarkedInto(QByteArrayView bytes, char16_t* out, TTextEncoding& readAs) {
    // ASCII reads the same either way.
    const qsizetype ascii = WidenAsciiInto(bytes, out);
    const QByteArrayView rest = bytes.sliced(ascii);
    if (!rest.isEmpty() && FirstInvalidUtf8(rest) >= 0) {
        readAs = teAnsi;
        AnsiToUnicodeInto(rest, out + ascii);
        return bytes.size();
    }
    readAs = teUtf8;
    return ascii + Utf8ToUtf16Into(rest, out + ascii);
}

bool StartsWithMark(QByteArrayView bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
           bytes.startsWith("\xEF\xBB\xBF");
}

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian, const QString& fileName) {
    QString text = LargeString(bytes.size() / 2);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = bigEndian ? char16_t(in[2 * i] << 8 | in[2 * i + 1])
                           : char16_t(in[2 * i + 1] << 8 | in[2 * i]);
    if (bytes.size() % 2 != 0)
        RaiseBadEncoding(fileName, "UTF-16", LineAt(text, text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (QChar::isHighSurrogate(out[i]) && i + 1 < text.size() &&
            QChar::isLowSurrogate(out[i + 1]))
            ++i;
        else if (QChar::isSurrogate(out[i]))
            RaiseBadEncoding(fileName, "UTF-16", LineAt(text, i));
    }
    return text;
}

// A file open for reading, closed when it goes; failures raise EFOpenError.
class TFileForReading {
public:
    explicit TFileForReading(const QString& fileName)
        : FFullPath(FullPath(fileName)) {
        FFd = ::open(QFile::encodeName(FFullPath).constData(), O_RDONLY | O_CLOEXEC);
        Check();
    }
    // What the open descriptor fd reads from where it stands, named name in
    // errors; fd itself stays open.
    TFileForReading(int fd, const QString& name)
        : FFullPath(name) {
        FFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        Check();
    }
    TFileForReading(const TFileForReading&) = delete;
    TFileForReading& operator=(const TFileForReading&) = delete;
    ~TFileForReading() { ::close(FFd); }

    // The size the file had when opened.
    qsizetype Size() const { return FSize; }

    // Reads up to size bytes into data; fewer only at the end of the file.
    qsizetype Read(char* data, qsizetype size) {
        qsizetype used = 0;
        while (used < size) {
            const ssize_t got = ::read(FFd, data + used, size_t(size - used));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                RaiseOpenError(FFullPath, errno);
            if (got == 0)
                break;
            used += got;
        }
        return used;
    }

    // What is left of the file, appended to bytes, up to its first NUL
    // character: the text is refused for that, and a stream without end
    // (/dev/zero) must not be read on. More than MaxTextFileSize bytes raise.
    void ReadRest(QByteArray& bytes) {
        for (;;) {
            const qsizetype used = bytes.size();
            const qsizetype wanted = qMax<qsizetype>(
                1, qMin(qMax<qsizetype>(used, 1 << 16), MaxTextFileSize + 1 - used));
            bytes.resize(used + wanted);
            const qsizetype got = Read(bytes.data() + used, wanted);
            bytes.truncate(used + got);
            const qsizetype end = EndAfterNul(bytes, used);
            if (end >= 0)
                return bytes.truncate(end);
            if (bytes.size() > MaxTextFileSize)
                RaiseTooLarge();
            if (got < wanted)
                return;
        }
    }

private:
    // Raises for a descriptor that could not be had, a folder and a file
    // over the size limit.
    void Check() {
        if (FFd < 0)
            RaiseOpenError(FFullPath, errno);
        struct stat st {};
        if (::fstat(FFd, &st) != 0 || S_ISDIR(st.st_mode)) {
            const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
            ::close(FFd);
            RaiseOpenError(FFullPath, error);
        }
        if (S_ISREG(st.st_mode) && st.st_size > MaxTextFileSize) {
            ::close(FFd);
            RaiseTooLarge();
        }
        // What is not a regular file (a pipe, a device) is read as a stream.
        FSize = S_ISREG(st.st_mode) ? qMax<qsizetype>(st.st_size, 0) : 0;
    }

    [[noreturn]] void RaiseTooLarge() const {
        RaiseFileTooLarge(FFullPath, int(MaxTextFileSize >> 20));
    }

    // Where the text of bytes ends for its first NUL character at or after
    // position from: just behind it; -1 when there is none there. Marked as
    // UTF-16, a NUL is two zero bytes at an even distance from the mark.
    static qsizetype EndAfterNul(QByteArrayView bytes, qsizetype from) {
        if (!bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")) {
            const qsizetype nul = bytes.indexOf('\0', from);
            return nul < 0 ? -1 : nul + 1;
        }
        for (qsizetype i = qMax<qsizetype>(2, from & ~qsizetype(1)); i + 1 < bytes.size(); i += 2) {
            if (bytes[i] == 0 && bytes[i + 1] == 0)
                return i + 2;
        }
        return -1;
    }

    QString FFullPath;
    int FFd = -1;
    qsizetype FSize = 0;
};

// The text of a file without a mark, decoded where it was read: the bytes go
// to the second half of the text's own memory and are decoded from the
// front. bytes holds those read from the file already, at most its size and
// one; they move there and go before the rest is read. Empty when the file
// turns out to have a mark or to have grown; then bytes holds what was read
// so far.
QString ReadUnmarkedInPlace(TFileForReading& file, QByteArray& bytes, TTextEncoding& readAs) {
    const qsizetype size = file.Size();
    QString text = LargeString(size + 1);
    char* const raw = reinterpret_cast<char*>(text.data()) + size + 1;
    const qsizetype start = bytes.size();
    if (start > 0)
        std::memcpy(raw, bytes.constData(), size_t(start));
    bytes = QByteArray();
    const qsizetype got = start + file.Read(raw + start, size + 1 - start);
    const QByteArrayView read(raw, got);
    if (got > size || StartsWithMark(read)) {
        bytes = read.toByteArray();
        return QString();
    }
    text.truncate(DecodeUnmarkedInto(read, reinterpret_cast<char16_t*>(text.data()), readAs));
    return text;
}

// Bytes encoded before they are written out.
constexpr qsizetype ChunkSize = qsizetype(1) << 20;

// Narrows text into out when it is all ASCII, in one pass the compiler can
// vectorise; false, with out partly written, when it is not.
bool NarrowAsciiInto(QStringView text, char* out) {
    const char16_t* in = text.utf16();
    char16_t any = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        any |= in[i];
        out[i] = char(in[i]);
    }
    return any < 0x80;
}

// Follows the bytes written and tells whether they would be read back as
// UTF-8 holding more than ASCII: Windows-1252 bytes that would, must not be
// written as they are. Stops looking at the first byte that is no UTF-8.
class TUtf8ReadBack {
public:
    void Feed(QByteArrayView bytes) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const qsizetype n = bytes.size();
        for (qsizetype i = 0; i < n && !FInvalid; ++i) {
            if (FNeed == 0) {
                i += FirstNonAscii(bytes.sliced(i));
                if (i < n)
                    Lead(p[i]);
            } else if (p[i] < FLow || p[i] > FHigh) {
                FInvalid = true;
            } else {
                --FNeed;
                FLow = 0x80;
                FHigh = 0xBF;
            }
        }
    }
    bool ReadsAsUtf8() const { return !FInvalid && FNeed == 0 && FBeyondAscii; }

private:
    // The first byte of a sequence: how many follow, and the range of the next.
    void Lead(unsigned char b) {
        if (b < 0x80)
            return;
        FBeyondAscii = true;
        if (b >= 0xC2 && b <= 0xDF)
            FNeed = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            FNeed = 2;
        else if (b >= 0xF0 && b <= 0xF4)
            FNeed = 3;
        else
            FInvalid = true;
        // No overlong forms, no surrogates, nothing above U+10FFFF.
        if (b == 0xE0)
            FLow = 0xA0;
        else if (b == 0xED)
            FHigh = 0x9F;
        else if (b == 0xF0)
            FLow = 0x90;
        else if (b == 0xF4)
            FHigh = 0x8F;
    }

    int FNeed = 0;
    unsigned char FLow = 0x80;
    unsigned char FHigh = 0xBF;
    bool FBeyondAscii = false;
    bool FInvalid = false;
};

// What the bytes of a file are written in.
enum TOutput {
    eoAnsi,         // Windows-1252
    eoUtf8,         // UTF-8, with a mark only before a text that begins with U+FEFF
    eoUtf8WithMark, // UTF-8 behind its mark
};

// Encodes lines, each followed by CR LF, in one of the outputs into a file
// piece by piece or, without one, all into memory. Windows-1252 stops at the
// first character it cannot hold, and fails when its bytes begin like a mark
// or would be read as UTF-8: then the lines are encoded again, in UTF-8 with
// its mark.
class TLineEncoder final : public TLineSink {
public:
    enum TResult { erDone, erNeedsUtf8, erWriteFailed };

    TLineEncoder(TOutput output, int fd, TLineBreak lineBreak)
        : FOutput(output)
        , FFd(fd)
        , FCrLf(lineBreak == TLineBreak::CrLf)
        , FEncoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless) {
        if (output == eoUtf8WithMark)
            Append(Utf8Mark);
    }

    void AppendLine(QStringView line) override {
        // Without a mark the reader would take a leading U+FEFF for one.
        if (FFirstLine && FOutput == eoUtf8 && line.startsWith(QChar(0xFEFF)))
            Append(Utf8Mark);
        FFirstLine = false;
        AppendParts(line, [this](QStringView part) { AppendOneLine(part); });
    }

    // ASCII is the same bytes in every output: copied as it is. It never
    // begins with U+FEFF, and what it holds feeds FReadBack as the rest does.
    void AppendAsciiLine(QLatin1StringView line) override {
        Q_ASSERT(FirstNonAscii(QByteArrayView(line.data(), line.size())) == line.size());
        FFirstLine = false;
        AppendParts(line, [this](QLatin1StringView part) { AppendOneAsciiLine(part); });
    }

    TResult Finish() {
        FeedReadBack();
        if (FResult == erDone && FOutput == eoAnsi && FReadBack.ReadsAsUtf8())
            FResult = erNeedsUtf8;
        if (FResult == erDone)
            Flush();
        return FResult;
    }
    int Error() const { return FError; }
    QByteArray TakeBytes() {
        FBytes.truncate(FUsed);
        return std::move(FBytes);
    }

private:
    // A line given with CR LF breaks of its own is written as the lines it
    // holds when the breaks are LF, each by appendOne.
    template <typename TView, typename TAppendOne>
    void AppendParts(TView line, TAppendOne appendOne) {
        if (FCrLf || NextBreak(line, 0) == line.size())
            return appendOne(line);
        TLineSplitterOf<TView> lines(line);
        for (TView part; lines.Next(part);)
            appendOne(part);
    }

    void AppendOneLine(QStringView line) {
        while (line.size() > ChunkSize && FResult == erDone) {
            qsizetype size = ChunkSize;
            // A surrogate pair stays in one piece.
            if (line[size - 1].isHighSurrogate())
                --size;
            Append(line.first(size), false);
            line = line.sliced(size);
        }
        Append(line, true);
    }

    void AppendOneAsciiLine(QLatin1StringView line) {
        while (line.size() > ChunkSize && FResult == erDone) {
            AppendAscii(line.first(ChunkSize), false);
            line = line.sliced(ChunkSize);
        }
        AppendAscii(line, true);
    }

    void AppendAscii(QLatin1StringView text, bool lineEnds) {
        if (FResult != erDone)
            return;
        std::memcpy(Room(text.size() + 2), text.data(), size_t(text.size()));
        FUsed += text.size();
        if (lineEnds)
            EndLine();
    }

    // Room for size more bytes at FBytes.data() + FUsed; what is encoded
    // already goes to the file first when there is one.
    char* Room(qsizetype size) {
        if (FUsed + size > FBytes.size()) {
            if (FFd >= 0 && FUsed >= ChunkSize)
                Flush();
            if (FUsed + size > FBytes.size())
                FBytes.resize(qMax(2 * FBytes.size(), qMax(FUsed + size, ChunkSize + 64)));
        }
        return FBytes.data() + FUsed;
    }

    void Append(QByteArrayView bytes) {
        std::memcpy(Room(bytes.size()), bytes.data(), size_t(bytes.size()));
        FUsed += bytes.size();
    }

    void Append(QStringView text, bool lineEnds) {
        if (FResult != erDone)
            return;
        if (FOutput != eoAnsi) {
            // Room for ASCII first: asking for the most UTF-8 could need would
            // grow the buffer beyond its chunk.
            char* out = Room(text.size() + 2);
            if (NarrowAsciiInto(text, out)) {
                FUsed += text.size();
            } else {
                out = Room(FEncoder.requiredSpace(text.size()) + 2);
                FUsed += AppendUtf8(out, text) - out;
            }
        } else {
            char* out = Room(text.size() + 2);
            if (!UnicodeToAnsiInto(text, out)) {
                FResult = erNeedsUtf8;
                return;
            }
            FUsed += text.size();
        }
        if (lineEnds)
            EndLine();
    }

    // The break behind a line; Room has left space for it.
    void EndLine() {
        if (FCrLf) {
            FBytes.data()[FUsed] = '\r';
            FBytes.data()[FUsed + 1] = '\n';
            FUsed += 2;
        } else {
            FBytes.data()[FUsed++] = '\n';
        }
    }

    // As QString::toUtf8 encodes: a surrogate without its partner becomes "?".
    char* AppendUtf8(char* out, QStringView text) {
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!text[i].isSurrogate())
                continue;
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            out = FEncoder.appendToBuffer(out, text.sliced(start, i - start));
            *out++ = '?';
            start = i + 1;
        }
        return FEncoder.appendToBuffer(out, text.sliced(start));
    }

    // Windows-1252 bytes encoded since the last look go to FReadBack.
    void FeedReadBack() {
        if (FOutput != eoAnsi || FResult != erDone)
            return;
        FReadBack.Feed(QByteArrayView(FBytes.constData() + FFed, FUsed - FFed));
        FFed = FUsed;
    }

    void Flush() {
        FeedReadBack();
        if (FOutput == eoAnsi && !FFlushed &&
            StartsWithMark(QByteArrayView(FBytes.constData(), FUsed))) {
            FResult = erNeedsUtf8;
            return;
        }
        if (FFd < 0)
            return;
        if (!WriteAll(FFd, FBytes.constData(), FUsed)) {
            FError = errno;
            FResult = erWriteFailed;
        }
        StartWritingBack(FFd);
        FFlushed = true;
        FUsed = 0;
        FFed = 0;
    }

    static constexpr QByteArrayView Utf8Mark{"\xEF\xBB\xBF"};

    TOutput FOutput;
    int FFd;
    bool FCrLf;
    QStringEncoder FEncoder;
    QByteArray FBytes; // its size is the room; FUsed bytes of it are encoded
    qsizetype FUsed = 0;
    qsizetype FFed = 0; // of FUsed, the bytes FReadBack has seen
    bool FFlushed = false;
    bool FFirstLine = true;
    TUtf8ReadBack FReadBack;
    TResult FResult = erDone;
    int FError = 0;
};

// Encodes what writeLines hands out into fd (fd -1: into *bytes): UTF-8, or
// for lines read as Windows-1252 Windows-1252 when that gives the same text
// back, else UTF-8 with a mark. False, with errno set, when writing failed.
bool EncodeLines(const TLineWriter& writeLines, TTextEncoding readAs, TLineBreak lineBreak, int fd,
                 QByteArray* bytes) {
    static constexpr TOutput AnsiFirst[] = {eoAnsi, eoUtf8WithMark};
    static constexpr TOutput Utf8Only[] = {eoUtf8};
    const std::span<const TOutput> outputs =
        readAs == teAnsi ? std::span<const TOutput>(AnsiFirst) : std::span<const TOutput>(Utf8Only);
    for (std::size_t attempt = 0; attempt < outputs.size(); ++attempt) {
        if (attempt > 0 && fd >= 0 && (::lseek(fd, 0, SEEK_SET) != 0 || ::ftruncate(fd, 0) != 0))
            return false;
        TLineEncoder encoder(outputs[attempt], fd, lineBreak);
        writeLines(encoder);
        switch (encoder.Finish()) {
        case TLineEncoder::erDone:
            if (bytes)
                *bytes = encoder.TakeBytes();
            return true;
        case TLineEncoder::erWriteFailed:
            errno = encoder.Error();
            return false;
        case TLineEncoder::erNeedsUtf8:
            break;
        }
    }
    return false; // not reached: UTF-8 holds every text
}

TLineWriter LinesOf(const QStringList& lines) {
    return [&lines](TLineSink& sink) {
        for (const QString& line : lines)
            sink.AppendLine(line);
    };
}

} // namespace

QString DecodeFileText(QByteArrayView bytes, const QString& fileName, TTextEncoding* readAs) {
    QString text;
    TTextEncoding encoding = teUtf8;
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = teUtf16LE;
        text = DecodeUtf16(bytes.sliced(2), false, fileName);
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = teUtf16BE;
        text = DecodeUtf16(bytes.sliced(2), true, fileName);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = teUtf8Mark;
        text = DecodeUtf8(bytes.sliced(3), fileName);
    } else {
        text = LargeString(bytes.size());
        text.truncate(
            DecodeUnmarkedInto(bytes, reinterpret_cast<char16_t*>(text.data()), encoding));
    }
    RaiseIfNul(text, fileName, encoding != teUtf8 && encoding != teAnsi);
    if (readAs)
        *readAs = encoding;
    return text;
}

void TLineSink::AppendAsciiLine(QLatin1StringView line) {
    AppendLine(line.toString());
}

void AdviseLargePages(void* data, qsizetype size) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t Large = std::uintptr_t(2) << 20;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + Large - 1) & ~(Large - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size)) & ~(Large - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    static_cast<void>(data);
    static_cast<void>(size);
#endif
}

template <typename TView>
bool TLineSplitterOf<TView>::Next(TView& line) {
    const qsizetype n = FText.size();
    if (FPos >= n)
        return false;
    const qsizetype end = NextBreak(FText, FPos);
    line = FText.sliced(FPos, end - FPos);
    FPos = end + 1;
    if (end < n && UnitAt(FText, end) == u'\r' && FPos < n && UnitAt(FText, FPos) == u'\n')
        ++FPos;
    return true;
}

// Lines of bytes are short and many: the breaks of 64 bytes are found at
// once, and each line takes the next of them.
template <>
bool TLineSplitterOf<QLatin1StringView>::Next(QLatin1StringView& line) {
    const qsizetype n = FText.size();
    if (FPos >= n)
        return false;
    const char* const data = FText.data();
    qsizetype end = FPos;
    for (;;) {
        if (end >= FBreaksAt + 64) {
            FBreaksAt = end;
            FBreaks = BreakMask(data, end, n);
        }
        const std::uint64_t ahead = FBreaks >> (end - FBreaksAt);
        if (ahead != 0) {
            end += std::countr_zero(ahead);
            break;
        }
        end = FBreaksAt + 64;
        if (end >= n) {
            end = n;
            break;
        }
    }
    line = FText.sliced(FPos, end - FPos);
    FPos = end + 1;
    if (end < n && data[end] == '\r' && FPos < n && data[FPos] == '\n')
        ++FPos;
    return true;
}

template class TLineSplitterOf<QStringView>;
template class TLineSplitterOf<QLatin1StringView>;

namespace {

// ASCII widened into out, in a loop the compiler vectorises.
void WidenInto(QLatin1StringView text, char16_t* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        out[i] = in[i];
}

template <typename TA, typename TB>
bool SameLines(TA a, TB b) {
    TLineSplitterOf<TA> as(a);
    TLineSplitterOf<TB> bs(b);
    TA x;
    TB y;
    for (;;) {
        const bool more = as.Next(x);
        if (more != bs.Next(y))
            return false;
        if (!more)
            return true;
        if (!(x == y))
            return false;
    }
}

} // namespace

TTextLines TTextLines::Compact(QByteArray ascii, TTextEncoding readAs) {
    Q_ASSERT(FirstNonCompact(ascii) == ascii.size());
    TTextLines lines;
    lines.FAscii = std::move(ascii);
    lines.FCompact = true;
    lines.FReadAs = readAs;
    return lines;
}

const QString& TTextLines::Text() const {
    if (FCompact && FText.size() != FAscii.size()) {
        QString text = LargeString(FAscii.size());
        WidenInto(QLatin1StringView(FAscii), reinterpret_cast<char16_t*>(text.data()));
        FText = std::move(text);
    }
    return FText;
}

TTextLines::TIterator& TTextLines::TIterator::operator++() {
    if (!FCompact) {
        FValid = FSplitter.Next(FLine);
        return *this;
    }
    QLatin1StringView line;
    FValid = FCompactSplitter.Next(line);
    if (FValid) {
        // Resizing keeps the memory of a longer line before.
        FWidened.resize(line.size());
        WidenInto(line, reinterpret_cast<char16_t*>(FWidened.data()));
        FLine = FWidened;
    }
    return *this;
}

QStringList TTextLines::ToStringList() const {
    return Visit([](auto text) {
        QStringList lines;
        TLineSplitterOf<decltype(text)> splitter(text);
        for (decltype(text) line; splitter.Next(line);)
            lines.append(line.toString());
        return lines;
    });
}

QString TTextLines::Joined(QChar separator) const {
    return Visit([separator](auto all) {
        QString text;
        text.reserve(all.size());
        TLineSplitterOf<decltype(all)> splitter(all);
        bool first = true;
        for (decltype(all) line; splitter.Next(line);) {
            if (!first)
                text += separator;
            text += line;
            first = false;
        }
        return text;
    });
}

bool operator==(const TTextLines& a, const TTextLines& b) {
    if (!a.FCompact && !b.FCompact && a.FText.constData() == b.FText.constData() &&
        a.FText.size() == b.FText.size())
        return true;
    if (a.FCompact && b.FCompact && a.FAscii.constData() == b.FAscii.constData() &&
        a.FAscii.size() == b.FAscii.size())
        return true;
    return a.Visit([&b](auto x) { return b.Visit([x](auto y) { return SameLines(x, y); }); });
}

QStringList SplitLines(QStringView text) {
    QStringList lines;
    TLineSplitter splitter(text);
    for (QStringView line; splitter.Next(line);)
        lines.append(line.toString());
    return lines;
}

QByteArray EncodeLinesForFile(const QStringList& lines, TTextEncoding readAs) {
    return EncodeLinesForFileFrom(LinesOf(lines), readAs);
}

QByteArray EncodeLinesForFileFrom(const TLineWriter& writeLines, TTextEncoding readAs,
                                  TLineBreak lineBreak) {
    QByteArray bytes;
    EncodeLines(writeLines, readAs, lineBreak, -1, &bytes);
    return bytes;
}

QStringList LoadLinesFromFile(const QString& fileName) {
    return LoadTextLinesFromFile(fileName).ToStringList();
}

namespace {

// Bytes read in one go while they are checked for the compact form.
constexpr qsizetype ReadChunk = qsizetype(1) << 20;

TTextLines DecodedTextLines(QByteArray bytes, const QString& fileName) {
    TTextEncoding readAs = teUtf8;
    // The bytes go as soon as they are decoded.
    QString text = DecodeFileText(std::exchange(bytes, QByteArray()), fileName, &readAs);
    return TTextLines(std::move(text), readAs);
}

// Bytes a compact text can hold behind a UTF-8 mark or none, kept without
// the mark: dropping the front of an array moves no bytes.
TTextLines CompactTextLines(QByteArray bytes) {
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return TTextLines::Compact(std::move(bytes), teUtf8);
    bytes.remove(0, 3);
    return TTextLines::Compact(std::move(bytes), teUtf8Mark);
}

bool HoldsCompactText(QByteArrayView bytes) {
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return FirstNonCompact(bytes.sliced(start)) == bytes.size() - start;
}

TTextLines TextLinesOf(QByteArray bytes, const QString& fileName, TTextForm form) {
    if (form == TTextForm::Compact && HoldsCompactText(bytes))
        return CompactTextLines(std::move(bytes));
    return DecodedTextLines(std::move(bytes), fileName);
}

// The text of file decoded; bytes holds those read from it already, if any.
TTextLines LoadTextLines(TFileForReading& file, const QString& fileName, QByteArray bytes) {
    TTextEncoding readAs = teUtf8;
    QString text = ReadUnmarkedInPlace(file, bytes, readAs);
    if (text.isNull()) {
        if (bytes.size() > file.Size())
            file.ReadRest(bytes);
        return DecodedTextLines(std::move(bytes), fileName);
    }
    RaiseIfNul(text, fileName, false);
    return TTextLines(std::move(text), readAs);
}

// The text of the file, compact when it can be. The bytes are checked chunk
// by chunk as they come in: the first one a compact text cannot hold in a
// file without a mark hands over to decoding in place with those read so far,
// which takes no more memory than the wide form does.
TTextLines LoadCompactTextLines(TFileForReading& file, const QString& fileName) {
    const qsizetype size = file.Size();
    // One byte more than the size tells whether the file has grown.
    QByteArray bytes(size + 1, Qt::Uninitialized);
    AdviseLargePages(bytes.data(), bytes.size());
    qsizetype got = 0;
    bool compact = true; // what was read so far, behind a UTF-8 mark if any
    for (;;) {
        const qsizetype wanted = qMin(ReadChunk, bytes.size() - got);
        const qsizetype read = file.Read(bytes.data() + got, wanted);
        if (compact) {
            // A whole chunk or the whole file: a mark is in the first read.
            const qsizetype from =
                got == 0 && QByteArrayView(bytes.constData(), read).startsWith("\xEF\xBB\xBF")
                    ? 3
                    : got;
            const QByteArrayView fresh(bytes.constData() + from, got + read - from);
            compact = FirstNonCompact(fresh) == fresh.size();
        }
        got += read;
        if (!compact && got <= size && !StartsWithMark(QByteArrayView(bytes.constData(), got))) {
            bytes.truncate(got);
            return LoadTextLines(file, fileName, std::move(bytes));
        }
        if (read < wanted || got == bytes.size())
            break;
    }
    bytes.truncate(got);
    if (got > size) {
        file.ReadRest(bytes);
        return TextLinesOf(std::move(bytes), fileName, TTextForm::Compact);
    }
    return compact ? CompactTextLines(std::move(bytes))
                   : DecodedTextLines(std::move(bytes), fileName);
}

} // namespace

namespace {

TTextLines LoadTextLinesFrom(TFileForReading& file, const QString& fileName, TTextForm form) {
    if (form == TTextForm::Compact)
        return LoadCompactTextLines(file, fileName);
    return LoadTextLines(file, fileName, QByteArray());
}

} // namespace

TTextLines LoadTextLinesFromFile(const QString& fileName, TTextForm form) {
    try {
        TFileForReading file(fileName);
        return LoadTextLinesFrom(file, fileName, form);
    } catch (const std::bad_alloc&) {
        RaiseFileTooLargeForMemory(FullPath(fileName));
    }
}

TTextLines LoadTextLinesFromDescriptor(int fd, const QString& fileName, TTextForm form) {
    try {
        TFileForReading file(fd, FullPath(fileName));
        return LoadTextLinesFrom(file, fileName, form);
    } catch (const std::bad_alloc&) {
        RaiseFileTooLargeForMemory(FullPath(fileName));
    }
}

TTextLines TextLinesFromBytes(QByteArray bytes, const QString& fileName, TTextForm form) {
    return TextLinesOf(std::move(bytes), fileName, form);
}

namespace {

QByteArray LoadBytes(TFileForReading& file) {
    // One byte more than the size tells whether the file has grown.
    QByteArray bytes(file.Size() + 1, Qt::Uninitialized);
    bytes.truncate(file.Read(bytes.data(), bytes.size()));
    if (bytes.size() > file.Size())
        file.ReadRest(bytes);
    return bytes;
}

} // namespace

QByteArray LoadBytesFromFile(const QString& fileName) {
    try {
        TFileForReading file(fileName);
        return LoadBytes(file);
    } catch (const std::bad_alloc&) {
        RaiseFileTooLargeForMemory(FullPath(fileName));
    }
}

QByteArray LoadBytesFromDescriptor(int fd, const QString& name) {
    try {
        TFileForReading file(fd, name);
        return LoadBytes(file);
    } catch (const std::bad_alloc&) {
        RaiseFileTooLargeForMemory(name);
    }
}

void SaveLinesToFile(const QStringList& lines, const QString& fileName, TTextEncoding readAs) {
    SaveLinesToFileFrom(LinesOf(lines), fileName, readAs);
}

void SaveLinesToFileFrom(const TLineWriter& writeLines, const QString& fileName,
                         TTextEncoding readAs, TLineBreak lineBreak) {
    ReplaceFileContent(FullPath(fileName), [&writeLines, readAs, lineBreak](int fd) {
        return EncodeLines(writeLines, readAs, lineBreak, fd, nullptr);
    });
}

void SaveLinesToFileFrom(const TLineWriter& writeLines, const THeldFile& file, TTextEncoding readAs,
                         TLineBreak lineBreak) {
    ReplaceFileContent(file, [&writeLines, readAs, lineBreak](int fd) {
        return EncodeLines(writeLines, readAs, lineBreak, fd, nullptr);
    });
}
