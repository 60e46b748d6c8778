#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxContinuations.h"
#include "platform/rtl/TextUnits.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

// The INI input rules, once for every reader of INI lines: the formatter,
// the writer of unsorted lines, the template's names and the check of an
// output against its source. For lines of either width (QStringView,
// QLatin1StringView).

namespace jxIniReading {

// What the lines of a text of view type TView are joined into.
template <typename TView>
using TJoinedOf = std::conditional_t<std::is_same_v<TView, QStringView>, QString, QByteArray>;

// Looks at the first characters only: lines are many, and a call to compare
// two of them costs more than the test.
template <typename TView>
bool IsCommentLine(TView line) {
    const auto* units = UnitsOf(line);
    const char16_t first = line.isEmpty() ? 0 : char16_t(units[0]);
    return first == u';' || first == u'#' || (first == u'/' && line.size() > 1 && units[1] == u'/');
}

// Position of the first (last) character above U+0020, -1 when there is none.
template <typename TView>
qsizetype FirstVisible(TView line) {
    const auto* units = UnitsOf(line);
    for (qsizetype i = 0; i < line.size(); ++i)
        if (char16_t(units[i]) > 0x20)
            return i;
    return -1;
}
template <typename TView>
qsizetype LastVisible(TView line) {
    const auto* units = UnitsOf(line);
    for (qsizetype i = line.size() - 1; i >= 0; --i)
        if (char16_t(units[i]) > 0x20)
            return i;
    return -1;
}

template <typename TView>
bool StartsWith(TView line, char16_t c) {
    return !line.isEmpty() && char16_t(UnitsOf(line)[0]) == c;
}
template <typename TView>
bool EndsWith(TView line, char16_t c) {
    return !line.isEmpty() && char16_t(UnitsOf(line)[line.size() - 1]) == c;
}
template <typename TView>
bool Contains(TView line, char16_t c) {
    const auto* units = UnitsOf(line);
    if constexpr (std::is_same_v<TView, QLatin1StringView>)
        return c < 0x100 && std::memchr(units, c, std::size_t(line.size())) != nullptr;
    else
        return std::find(units, units + line.size(), c) != units + line.size();
}

// A block of lines that stood together: a view into the text, or the lines
// joined, which Joined then holds and Text views.
template <typename TView>
struct TBlock {
    TView Text;
    TJoinedOf<TView> Joined;
};

// The number of blanks and tabs a line begins with.
template <typename TView>
qsizetype Indentation(TView line) {
    const auto* units = UnitsOf(line);
    qsizetype n = 0;
    while (n < line.size() && (units[n] == u' ' || units[n] == u'\t'))
        ++n;
    return n;
}

// Whether line continues an item whose line begins with itemIndent blanks
// and tabs: it begins with more, and trimmed it is neither empty nor a
// comment nor a bracket.
template <typename TView>
bool ContinuesItem(TView line, qsizetype itemIndent) {
    if (Indentation(line) <= itemIndent)
        return false;
    const qsizetype first = FirstVisible(line);
    return first >= 0 && !IsCommentLine(line.sliced(first)) &&
           !StartsWith(line.sliced(first), u'[');
}

// Appends part to joined, a QString or (for Latin-1 parts) a QByteArray.
template <typename TJoined, typename TPart>
void AppendTo(TJoined& joined, TPart part) {
    if constexpr (std::is_same_v<TJoined, QString>)
        joined += part;
    else
        joined.append(part.data(), part.size());
}

// The INI input rules, for the lines of a text of either width: tells its
// receiver about every section and item, in file order, with the comment
// block that stood above it, as Section(line, held, comment) and
// Item(text, held, comment); held is what keep() gave for the entry's line
// (the receiver's own form of it), text the item's line, or it and its
// continuation lines joined by CR LF (then held by text.Joined). Before the
// first section it hands over Head(head) when the lines before that section
// hold a key (the section then has no comment). End() hands it the block of
// the lines left after the last entry as End(closing). The lines must stay
// where they are while the receiver needs them.
template <typename TReceiver, typename TView, typename THeld = std::nullptr_t>
class TIniReader {
public:
    TIniReader(TReceiver& receiver, TContinuations continuations)
        : FReceiver(receiver)
        , FContinuations(continuations == TContinuations::Indent) {}

    template <typename TKeep>
    void Take(TView line, TKeep keep) {
        if (FItemIndent >= 0) {
            if (FContinuations && ContinuesItem(line, FItemIndent)) {
                if (FItemText.Joined.isNull())
                    AppendTo(FItemText.Joined, FItemText.Text);
                AppendTo(FItemText.Joined, QLatin1StringView("\r\n"));
                AppendTo(FItemText.Joined, line);
                return;
            }
            HandOverItem();
        }
        if (StartsWith(line, u'[')) {
            if (!FInSection && FPendingHasKey)
                FReceiver.Head(TakePending());
            FInSection = true;
            FReceiver.Section(line, keep(), TakePending());
        } else if (line.isEmpty()) {
            return;
        } else if (IsCommentLine(line)) {
            FPending.push_back(line);
        } else if (!FInSection || !Contains(line, u'=')) {
            FPendingHasKey = FPendingHasKey || (!FInSection && Contains(line, u'='));
            FPending.push_back(line);
        } else {
            FItemText = {line, {}};
            FItemHeld = keep();
            FItemComment = TakePending();
            FItemIndent = Indentation(line);
        }
    }

    // The input has ended.
    void End() {
        if (FItemIndent >= 0)
            HandOverItem();
        FReceiver.End(TakePending());
    }

private:
    void HandOverItem() {
        if (!FItemText.Joined.isNull())
            FItemText.Text = TView(FItemText.Joined);
        FReceiver.Item(std::move(FItemText), std::move(FItemHeld), std::move(FItemComment));
        FItemIndent = -1;
    }

    // The pending lines joined, each followed by CR LF, with every leading and
    // trailing character up to U+0020 removed: the block runs from the first
    // such character of the first line that has one to the last of the last.
    // A block that would then begin with "[" keeps its leading characters,
    // so that it never reads as a header.
    TBlock<TView> TakePending() {
        TBlock<TView> block;
        if (FPending.empty())
            return block;
        std::size_t first = 0;
        qsizetype from = -1;
        for (; first < FPending.size() && from < 0; ++first)
            from = FirstVisible(FPending[first]);
        if (from >= 0) {
            --first;
            if (StartsWith(FPending[first].sliced(from), u'[')) {
                first = 0;
                from = 0;
            }
            std::size_t last = FPending.size() - 1;
            qsizetype to = LastVisible(FPending[last]);
            for (; to < 0; to = LastVisible(FPending[last]))
                --last;
            Join(block, first, from, last, to);
        }
        FPending.clear();
        FPendingHasKey = false;
        return block;
    }

    void Join(TBlock<TView>& block, std::size_t first, qsizetype from, std::size_t last,
              qsizetype to) const {
        if (first == last) {
            block.Text = FPending[first].sliced(from, to + 1 - from);
            return;
        }
        const QLatin1StringView lineBreak("\r\n");
        AppendTo(block.Joined, FPending[first].sliced(from));
        for (std::size_t i = first + 1; i < last; ++i) {
            AppendTo(block.Joined, lineBreak);
            AppendTo(block.Joined, FPending[i]);
        }
        AppendTo(block.Joined, lineBreak);
        AppendTo(block.Joined, FPending[last].first(to + 1));
        block.Text = TView(block.Joined);
    }

    TReceiver& FReceiver;
    const bool FContinuations;
    bool FInSection = false;
    bool FPendingHasKey = false; // a line before the first header holds a key
    std::vector<TView> FPending;
    // The item read last, while lines may still continue it: its indentation
    // (-1: none), its text so far, its line in the receiver's form, its comment.
    qsizetype FItemIndent = -1;
    TBlock<TView> FItemText;
    THeld FItemHeld{};
    TBlock<TView> FItemComment;
};

} // namespace jxIniReading
