#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxContinuations.h"

#include <QByteArray>
#include <QUtf8StringView>

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

// The INI input rules, once for every reader of INI lines: the formatter,
// the writer of unsorted lines, the template's names and the check of an
// output against its source. Lines are UTF-8 views.

namespace jxIniReading {

using TView = QUtf8StringView;

inline unsigned char ByteAt(TView line, qsizetype i) {
    return static_cast<unsigned char>(line.data()[i]);
}

// Looks at the first characters only: lines are many, and a call to compare
// two of them costs more than the test.
inline bool IsCommentLine(TView line) {
    const char first = line.isEmpty() ? 0 : line.data()[0];
    return first == ';' || first == '#' ||
           (first == '/' && line.size() > 1 && line.data()[1] == '/');
}

// Position of the first (last) character above U+0020, -1 when there is none.
inline qsizetype FirstVisible(TView line) {
    for (qsizetype i = 0; i < line.size(); ++i)
        if (ByteAt(line, i) > 0x20)
            return i;
    return -1;
}
inline qsizetype LastVisible(TView line) {
    for (qsizetype i = line.size() - 1; i >= 0; --i)
        if (ByteAt(line, i) > 0x20)
            return i;
    return -1;
}

inline bool StartsWith(TView line, char c) {
    return !line.isEmpty() && line.data()[0] == c;
}
inline bool EndsWith(TView line, char c) {
    return !line.isEmpty() && line.data()[line.size() - 1] == c;
}
inline bool Contains(TView line, char c) {
    return !line.isEmpty() && std::memchr(line.data(), c, std::size_t(line.size())) != nullptr;
}

// A block of lines that stood together: a view into the text, or the lines
// joined, which Joined then holds and Text views.
struct TBlock {
    TView Text;
    QByteArray Joined;
};

// The number of blanks and tabs a line begins with.
inline qsizetype Indentation(TView line) {
    qsizetype n = 0;
    while (n < line.size() && (line.data()[n] == ' ' || line.data()[n] == '\t'))
        ++n;
    return n;
}

// Whether line continues an item whose line begins with itemIndent blanks
// and tabs: it begins with more, and trimmed it is neither empty nor a
// comment nor a bracket.
inline bool ContinuesItem(TView line, qsizetype itemIndent) {
    if (Indentation(line) <= itemIndent)
        return false;
    const qsizetype first = FirstVisible(line);
    return first >= 0 && !IsCommentLine(line.sliced(first)) && !StartsWith(line.sliced(first), '[');
}

inline void AppendTo(QByteArray& joined, TView part) {
    joined.append(part.data(), part.size());
}

// The INI input rules: tells its receiver about every section and item, in
// file order, with the comment block that stood above it, as
// Section(line, comment) and Item(text, line, comment); text is the item's
// line, or it and its continuation lines joined by CR LF (then held by
// text.Joined). Before the first section it hands over Head(head) when the
// lines before that section hold a key (the section then has no comment).
// End() hands it the block of the lines left after the last entry as
// End(closing). The lines must stay where they are while the receiver needs them.
template <typename TReceiver>
class TIniReader {
public:
    TIniReader(TReceiver& receiver, TContinuations continuations)
        : FReceiver(receiver)
        , FContinuations(continuations == TContinuations::Indent) {}

    void Take(TView line) {
        if (FItemIndent >= 0) {
            if (FContinuations && ContinuesItem(line, FItemIndent)) {
                if (FItemText.Joined.isNull())
                    AppendTo(FItemText.Joined, FItemText.Text);
                AppendTo(FItemText.Joined, TView("\r\n"));
                AppendTo(FItemText.Joined, line);
                return;
            }
            HandOverItem();
        }
        if (StartsWith(line, '[')) {
            if (!FInSection && FPendingHasKey)
                FReceiver.Head(TakePending());
            FInSection = true;
            FReceiver.Section(line, TakePending());
        } else if (line.isEmpty()) {
            return;
        } else if (IsCommentLine(line)) {
            FPending.push_back(line);
        } else if (!FInSection || !Contains(line, '=')) {
            FPendingHasKey = FPendingHasKey || (!FInSection && Contains(line, '='));
            FPending.push_back(line);
        } else {
            FItemText = {line, {}};
            FItemLine = line;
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
        FReceiver.Item(std::move(FItemText), FItemLine, std::move(FItemComment));
        FItemIndent = -1;
    }

    // The pending lines joined, each followed by CR LF, with every leading and
    // trailing character up to U+0020 removed: the block runs from the first
    // such character of the first line that has one to the last of the last.
    // A block that would then begin with "[" keeps its leading characters,
    // so that it never reads as a header.
    TBlock TakePending() {
        TBlock block;
        if (FPending.empty())
            return block;
        std::size_t first = 0;
        qsizetype from = -1;
        for (; first < FPending.size() && from < 0; ++first)
            from = FirstVisible(FPending[first]);
        if (from >= 0) {
            --first;
            if (StartsWith(FPending[first].sliced(from), '[')) {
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

    void Join(TBlock& block, std::size_t first, qsizetype from, std::size_t last,
              qsizetype to) const {
        if (first == last) {
            block.Text = FPending[first].sliced(from, to + 1 - from);
            return;
        }
        const TView lineBreak("\r\n");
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
    // (-1: none), its text so far, its own line, its comment.
    qsizetype FItemIndent = -1;
    TBlock FItemText;
    TView FItemLine;
    TBlock FItemComment;
};

} // namespace jxIniReading
