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

// The more of widest and the columns of line.
qsizetype Wider(qsizetype widest, QUtf8StringView line, int tabColumns) {
    // No line takes more columns than all its bytes as tabs.
    if (line.size() * tabColumns <= widest)
        return widest;
    return std::max(widest, ColumnsOf(line, tabColumns));
}

// The lines of a text, found again from where every Stride-th line starts: a
// view of every line would take 16 bytes, half as much as short lines themselves.
class TTextLineSource final : public TLineSource {
public:
    explicit TTextLineSource(const TTextLines& lines);

    qsizetype LineCount() const override { return FCount; }
    QString Line(qsizetype index) const override;
    qsizetype WidestColumns(int tabColumns) const override;

private:
    // Few enough lines to step over for every line a view paints or copies.
    static constexpr qsizetype Stride = 16;

    TTextLines FText;
    std::vector<qsizetype> FStarts; // where line k * Stride starts
    qsizetype FCount = 0;
};

TTextLineSource::TTextLineSource(const TTextLines& lines)
    : FText(lines) {
    const QUtf8StringView text = FText.View();
    TLineSplitter split(text);
    for (QUtf8StringView line; split.Next(line); ++FCount) {
        if (FCount % Stride == 0)
            FStarts.push_back(line.data() - text.data());
    }
}

// A line starts where the splitter of the whole text starts it, so the
// splitter of the rest of the text from there gives the same lines.
QString TTextLineSource::Line(qsizetype index) const {
    TLineSplitter split(FText.View().sliced(FStarts[std::size_t(index / Stride)]));
    QUtf8StringView line;
    for (qsizetype skip = index % Stride; skip >= 0; --skip)
        split.Next(line);
    return Utf8ToString(line);
}

qsizetype TTextLineSource::WidestColumns(int tabColumns) const {
    qsizetype widest = 0;
    TLineSplitter split(FText.View());
    for (QUtf8StringView line; split.Next(line);)
        widest = Wider(widest, line, tabColumns);
    return widest;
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
    for (const QUtf8StringView& line : FLines)
        widest = Wider(widest, line, tabColumns);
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

std::shared_ptr<const TLineSource> LineSourceOf(const TTextLines& lines) {
    return std::make_shared<TTextLineSource>(lines);
}
