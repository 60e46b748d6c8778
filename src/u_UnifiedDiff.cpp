#include "src/u_UnifiedDiff.h"

#include <dtl/dtl.hpp>

#include <string_view>
#include <vector>

namespace {

using TLines = std::vector<std::string_view>;

enum class TOp { Common, Delete, Add };

struct TEdit {
    TOp Op;
    std::string_view Line;
};

// The lines of bytes, each with its LF; the last one may lack it.
TLines SplitAtLf(QByteArrayView bytes) {
    TLines lines;
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t lf = text.find('\n', from);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(from, end - from));
        from = end;
    }
    return lines;
}

// The shortest edit script from before to after, found by the diff library.
std::vector<TEdit> EditScript(const TLines& before, const TLines& after) {
    dtl::Diff<std::string_view, TLines> diff(before, after);
    diff.compose();
    std::vector<TEdit> edits;
    for (const auto& [line, info] : diff.getSes().getSequence()) {
        const TOp op = info.type == dtl::SES_ADD      ? TOp::Add
                       : info.type == dtl::SES_DELETE ? TOp::Delete
                                                      : TOp::Common;
        edits.push_back({op, line});
    }
    return edits;
}

// "-start,count" or "+start,count" as diff writes it: ",1" left out, and an
// empty range starting at the line before it.
void AppendRange(QByteArray& out, char sign, qsizetype linesBefore, qsizetype count) {
    out += sign;
    out += QByteArray::number(count == 0 ? linesBefore : linesBefore + 1);
    if (count != 1) {
        out += ',';
        out += QByteArray::number(count);
    }
}

void AppendLine(QByteArray& out, char prefix, std::string_view line) {
    out += prefix;
    out.append(line.data(), qsizetype(line.size()));
    if (line.empty() || line.back() != '\n')
        out += "\n\\ No newline at end of file\n";
}

// The lines of edits [from, to): within every run of changes the deletions
// first, then the additions.
void AppendBody(QByteArray& out, const std::vector<TEdit>& edits, std::size_t from,
                std::size_t to) {
    for (std::size_t i = from; i < to;) {
        if (edits[i].Op == TOp::Common) {
            AppendLine(out, ' ', edits[i++].Line);
            continue;
        }
        std::size_t end = i;
        while (end < to && edits[end].Op != TOp::Common)
            ++end;
        for (std::size_t k = i; k < end; ++k) {
            if (edits[k].Op == TOp::Delete)
                AppendLine(out, '-', edits[k].Line);
        }
        for (std::size_t k = i; k < end; ++k) {
            if (edits[k].Op == TOp::Add)
                AppendLine(out, '+', edits[k].Line);
        }
        i = end;
    }
}

// Where the hunk that begins with the change at first ends: after the last
// change that follows with at most twice the context between, and its context.
std::size_t HunkEnd(const std::vector<TEdit>& edits, std::size_t first) {
    const std::size_t n = edits.size();
    std::size_t lastChange = first;
    for (std::size_t i = first + 1; i < n;) {
        if (edits[i].Op != TOp::Common) {
            lastChange = i++;
            continue;
        }
        std::size_t commons = i;
        while (commons < n && edits[commons].Op == TOp::Common)
            ++commons;
        if (commons == n || commons - i > 2 * UnifiedDiffContext)
            break;
        i = commons;
    }
    return std::min(n, lastChange + 1 + UnifiedDiffContext);
}

} // namespace

QByteArray UnifiedDiff(QByteArrayView before, QByteArrayView after, QByteArrayView oldName,
                       QByteArrayView newName) {
    if (before == after)
        return QByteArray();
    const TLines oldLines = SplitAtLf(before);
    const TLines newLines = SplitAtLf(after);
    const std::vector<TEdit> edits = EditScript(oldLines, newLines);

    QByteArray out;
    out += "--- ";
    out += oldName;
    out += "\n+++ ";
    out += newName;
    out += '\n';
    // The old and new lines before edit i, counted as i advances.
    qsizetype oldBefore = 0;
    qsizetype newBefore = 0;
    const auto advance = [&](const TEdit& edit) {
        oldBefore += edit.Op != TOp::Add;
        newBefore += edit.Op != TOp::Delete;
    };
    std::size_t i = 0;
    while (i < edits.size()) {
        std::size_t change = i;
        while (change < edits.size() && edits[change].Op == TOp::Common)
            ++change;
        if (change == edits.size())
            break;
        const std::size_t start =
            std::max(i, change - std::min<std::size_t>(change, UnifiedDiffContext));
        for (; i < start; ++i)
            advance(edits[i]);
        const std::size_t end = HunkEnd(edits, change);
        qsizetype oldCount = 0;
        qsizetype newCount = 0;
        for (std::size_t k = start; k < end; ++k) {
            oldCount += edits[k].Op != TOp::Add;
            newCount += edits[k].Op != TOp::Delete;
        }
        out += "@@ ";
        AppendRange(out, '-', oldBefore, oldCount);
        out += ' ';
        AppendRange(out, '+', newBefore, newCount);
        out += " @@\n";
        AppendBody(out, edits, start, end);
        for (; i < end; ++i)
            advance(edits[i]);
    }
    return out;
}
