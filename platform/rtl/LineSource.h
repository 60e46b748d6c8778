#pragma once

#include "platform/rtl/TextFile.h"

#include <QString>
#include <QUtf8StringView>

#include <deque>
#include <memory>
#include <vector>

// Lines read one by one by their index, by whoever shows them, without
// holding a copy of them all. What a source holds does not change while it
// lives: new lines are a new source.
class TLineSource {
public:
    virtual ~TLineSource() = default;
    virtual qsizetype LineCount() const = 0;
    // The line at index, 0 <= index < LineCount().
    virtual QString Line(qsizetype index) const = 0;
    // The most columns any line takes when a tab takes tabColumns of them.
    virtual qsizetype WidestColumns(int tabColumns) const;
};

// A line source over views into texts that live elsewhere: Keep holds
// whatever keeps them alive. A line that lives nowhere else is copied into
// the source (AppendCopy).
class TLineViews final : public TLineSource {
public:
    TLineViews() = default;
    TLineViews(const TLineViews&) = delete;
    TLineViews& operator=(const TLineViews&) = delete;

    // Keeps owner alive as long as the source: the texts the views point into.
    void Keep(std::shared_ptr<const void> owner) { FOwners.push_back(std::move(owner)); }
    void Append(QUtf8StringView line) { FLines.push_back(line); }
    void AppendCopy(QUtf8StringView line);

    qsizetype LineCount() const override { return qsizetype(FLines.size()); }
    // Made from its bytes when asked for: a window converts the lines it shows.
    QString Line(qsizetype index) const override { return Utf8ToString(View(index)); }
    QUtf8StringView View(qsizetype index) const { return FLines[std::size_t(index)]; }
    // Read from the views, without a string made for each line.
    qsizetype WidestColumns(int tabColumns) const override;

private:
    std::vector<std::shared_ptr<const void>> FOwners;
    // In blocks that stay where they are: a list of views that grows is
    // never copied, nor held twice while it is.
    std::deque<QUtf8StringView> FLines;
    // Copies, in blocks that never move once made.
    std::vector<std::unique_ptr<char[]>> FBlocks;
    qsizetype FBlockFree = 0;
    char* FBlockEnd = nullptr;
};

// The lines of a text as a line source; the source shares the text.
std::shared_ptr<const TLineSource> LineSourceOf(const TTextLines& lines);
