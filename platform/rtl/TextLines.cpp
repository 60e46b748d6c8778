/*
 * Finds line breaks in UTF-8 text 64 bytes at a time and builds on that the splitting, joining and
 * comparing of texts by line. The splitter keeps its position and the break mask of its current
 * block between calls, so one block can serve many short lines. Iteration, list conversion,
 * joining and comparison all draw their lines from it.
 */
#include "platform/rtl/TextLines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// One bit for every CR or LF among the 64 bytes from at on (fewer at the
// end of the text), the first byte's the lowest.
std::uint64_t BreakMask(const char* data, qsizetype at, qsizetype n) {
    std::uint64_t mask = 0;
#ifdef __SSE2__
    // The vector loads need 64 whole bytes; a shorter tail goes to the loop below, which stops at
    // n and leaves the bits past the end zero.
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

} // namespace

qsizetype NextBreak(QUtf8StringView text, qsizetype from) {
    const char* const data = text.data();
    const qsizetype n = text.size();
    for (qsizetype at = from; at < n; at += 64) {
        const std::uint64_t mask = BreakMask(data, at, n);
        if (mask != 0)
            return at + std::countr_zero(mask);
    }
    return n;
}

// Lines are short and many: the breaks of 64 bytes are found at once, and
// each line takes the next of them.
bool TLineSplitter::Next(QUtf8StringView& line) {
    const qsizetype n = FText.size();
    if (FPos >= n)
        return false;
    const char* const data = FText.data();
    qsizetype end = FPos;
    for (;;) {
        // FBreaksAt starts at -64, so the first call loads a block at 0. Later blocks start
        // wherever the search stands, not at multiples of 64.
        if (end >= FBreaksAt + 64) {
            FBreaksAt = end;
            FBreaks = BreakMask(data, end, n);
        }
        // Shifts out the breaks before end; the check above keeps the shift within 0 to 63.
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
    // After a last line without a break this is n + 1, which the test at the top also takes as the
    // end.
    FPos = end + 1;
    // CR LF counts as one break: in "a\r\nb" the first line ends at 1 and the next starts at 3.
    if (end < n && data[end] == '\r' && FPos < n && data[FPos] == '\n')
        ++FPos;
    return true;
}

TTextLines TTextLines::OfUtf8(QByteArray utf8, TTextEncoding readAs) {
    TTextLines lines;
    lines.FBytes = std::move(utf8);
    lines.FReadAs = readAs;
    return lines;
}

TTextLines::TIterator& TTextLines::TIterator::operator++() {
    QUtf8StringView line;
    FValid = FSplitter.Next(line);
    if (FValid)
        FLine = Utf8ToString(line);
    return *this;
}

QStringList TTextLines::ToStringList() const {
    QStringList lines;
    TLineSplitter splitter(View());
    for (QUtf8StringView line; splitter.Next(line);)
        lines.append(Utf8ToString(line));
    return lines;
}

QString TTextLines::Joined(QChar separator) const {
    QByteArray text;
    text.reserve(FBytes.size());
    TLineSplitter splitter(View());
    const QByteArray sep = QString(separator).toUtf8();
    bool first = true;
    for (QUtf8StringView line; splitter.Next(line);) {
        if (!first)
            text += sep;
        text.append(line.data(), line.size());
        first = false;
    }
    return Utf8ToString(QUtf8StringView(text));
}

bool operator==(const TTextLines& a, const TTextLines& b) {
    // Copies that share one array are equal without a scan.
    if (a.FBytes.constData() == b.FBytes.constData() && a.FBytes.size() == b.FBytes.size())
        return true;
    TLineSplitter as(a.View());
    TLineSplitter bs(b.View());
    return SameLines(as, bs);
}

QStringList SplitLines(QStringView text) {
    return TTextLines(text.toString()).ToStringList();
}
