#include "platform/rtl/LineSource.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes of one block of copies: few allocations for many short lines.
constexpr qsizetype CopyBlockSize = 64 * 1024;

qsizetype ColumnsOf(QStringView line, int tabColumns) {
    return line.size() + std::count(line.begin(), line.end(), u'\t') * (tabColumns - 1);
}

// The same for UTF-8, counted in UTF-16 units as the string of the line has them.
qsizetype ColumnsOf(QUtf8StringView line, int tabColumns) {
    qsizetype units = 0;
    qsizetype tabs = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80; // a character begins
        units += byte >= 0xF0;          // one that takes two units
        tabs += byte == '\t';
    }
    return units + tabs * (tabColumns - 1);
}

} // namespace

qsizetype TLineSource::WidestColumns(int tabColumns) const {
    qsizetype widest = 0;
    for (qsizetype index = 0, count = LineCount(); index < count; ++index)
        widest = std::max(widest, ColumnsOf(QStringView(Line(index)), tabColumns));
    return widest;
}

qsizetype TLineViews::WidestColumns(int tabColumns) const {
    qsizetype widest = 0;
    for (const QUtf8StringView& line : FLines) {
        // No line takes more columns than all its bytes as tabs.
        if (line.size() * tabColumns <= widest)
            continue;
        widest = std::max(widest, ColumnsOf(line, tabColumns));
    }
    return widest;
}

void TLineViews::AppendCopy(QUtf8StringView line) {
    if (line.isEmpty()) {
        FLines.emplace_back();
        return;
    }
    if (line.size() > FBlockFree) {
        const qsizetype size = std::max(CopyBlockSize, line.size());
        FBlocks.push_back(std::make_unique<char[]>(std::size_t(size)));
        FBlockEnd = FBlocks.back().get();
        FBlockFree = size;
    }
    std::memcpy(FBlockEnd, line.data(), std::size_t(line.size()));
    FLines.emplace_back(QUtf8StringView(FBlockEnd, line.size()));
    FBlockEnd += line.size();
    FBlockFree -= line.size();
}

void TLineViews::Finish() {
    if (FLines.capacity() - FLines.size() > FLines.size() / 8)
        FLines.shrink_to_fit();
}

std::shared_ptr<const TLineSource> LineSourceOf(const TTextLines& lines) {
    auto source = std::make_shared<TLineViews>();
    auto text = std::make_shared<const TTextLines>(lines);
    // The views are into the text. Counted first, so the list of views is
    // made in its final size.
    qsizetype count = 0;
    TLineSplitter counting(text->View());
    for (QUtf8StringView line; counting.Next(line);)
        ++count;
    source->Reserve(count);
    TLineSplitter split(text->View());
    for (QUtf8StringView line; split.Next(line);)
        source->Append(line);
    source->Keep(std::move(text));
    return source;
}
