#include "platform/rtl/LineSource.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes of one block of copies: few allocations for many short lines.
constexpr qsizetype CopyBlockSize = 64 * 1024;

} // namespace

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
