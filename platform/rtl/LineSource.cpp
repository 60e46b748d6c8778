#include "platform/rtl/LineSource.h"

#include <algorithm>
#include <cstring>

namespace {

// Code units of one block of copies: few allocations for many short lines.
constexpr qsizetype CopyBlockSize = 64 * 1024;

template <typename TView>
qsizetype ColumnsOf(TView line, int tabColumns) {
    // Most lines hold no tab: a byte search tells at once.
    if constexpr (sizeof(*line.data()) == 1) {
        if (!std::memchr(line.data(), '\t', std::size_t(line.size())))
            return line.size();
    }
    return line.size() + std::count(line.begin(), line.end(), u'\t') * (tabColumns - 1);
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
    for (const QAnyStringView& line : FLines) {
        // No line takes more columns than all its characters as tabs.
        if (line.size() * tabColumns <= widest)
            continue;
        widest = std::max(
            widest, line.visit([tabColumns](auto view) { return ColumnsOf(view, tabColumns); }));
    }
    return widest;
}

void TLineViews::AppendCopy(QStringView line) {
    if (line.isEmpty()) {
        FLines.emplace_back();
        return;
    }
    if (line.size() > FBlockFree) {
        const qsizetype size = std::max(CopyBlockSize, line.size());
        FBlocks.push_back(std::make_unique<char16_t[]>(std::size_t(size)));
        FBlockEnd = FBlocks.back().get();
        FBlockFree = size;
    }
    std::memcpy(FBlockEnd, line.utf16(), std::size_t(line.size()) * sizeof(char16_t));
    FLines.emplace_back(QStringView(FBlockEnd, line.size()));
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
    // In the form the text is kept in: the views are into it. Counted first,
    // so the list of views is made in its final size.
    text->Visit([&source](auto view) {
        using TView = decltype(view);
        qsizetype count = 0;
        TLineSplitterOf<TView> counting(view);
        for (TView line; counting.Next(line);)
            ++count;
        source->Reserve(count);
        TLineSplitterOf<TView> split(view);
        for (TView line; split.Next(line);)
            source->Append(line);
    });
    source->Keep(std::move(text));
    return source;
}
