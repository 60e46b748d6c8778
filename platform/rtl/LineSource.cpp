#include "platform/rtl/LineSource.h"

#include <algorithm>
#include <cstring>

namespace {

// Code units of one block of copies: few allocations for many short lines.
constexpr qsizetype CopyBlockSize = 64 * 1024;

} // namespace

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
    FLines.emplace_back(FBlockEnd, line.size());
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
    // Counted first: the list of views is made in its final size.
    qsizetype count = 0;
    for (auto it = text->begin(); it != text->end(); ++it)
        ++count;
    source->Reserve(count);
    for (QStringView line : *text)
        source->Append(line);
    source->Keep(std::move(text));
    return source;
}
