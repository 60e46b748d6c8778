#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxContinuations.h"
#include "platform/rtl/TextFile.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <future>
#include <vector>

// The check that an output holds what its source holds, made before it is
// written: the output is read back by the INI rules and must hold the same
// entries as the source (every section header with its comment, every item
// with its continuation lines and comment under a section of the same name,
// the head and the closing lines) in an order the sort modes allow.

// What the sort modes allow to differ. Entries whose names are equal keep
// their order in every mode.
struct TOutputOrder {
    bool SectionsSorted = false; // the sections may stand in another order
    bool ItemsSorted = false;    // the items of a section may stand in another order
    bool operator==(const TOutputOrder&) const = default;
};

// The entries of a text read by the INI rules, summed up in a few numbers
// per section (64-bit hashes: a difference goes unseen only where two of
// them collide).
struct TIniPrint {
    QByteArray HeadText; // UTF-8
    std::uint64_t Closing = 0;
    // One number per section: its name and the how-manieth of that name it
    // is, its header and comment, its items; sorted where sections may move.
    std::vector<std::uint64_t> Sections;
    bool SectionsSorted = false;
    // The number of the section read first, and it again with a comment of
    // its own (its number is made from the hash of its comment).
    std::uint64_t First = 0;
    std::function<std::uint64_t(std::uint64_t commentHash)> FirstWithComment;
    bool FirstHasComment = false;
};

// Whether output, the print of an output, holds the entries of source, the
// print of its source, in an order allowed. Behind the head of the output
// stands the comment of the section it shows first: read back, the two are
// one block, which counts as the head and that comment.
bool HoldsEntriesOf(const TIniPrint& output, const TIniPrint& source);

// The print of the lines of source.
TIniPrint IniPrintOf(const TTextLines& source, TOutputOrder order, TContinuations continuations);

// Whether the lines write hands to a sink hold the entries of source in an
// order allowed. Lines of several lines (joined by CR LF) count as their lines.
bool OutputHoldsSource(const TTextLines& source, const TLineWriter& write, TOutputOrder order,
                       TContinuations continuations);

// The print of a source, made on a thread of its own from the moment it is
// made when the source is large (on the calling thread, when first asked
// for, where no thread can start or the source is small).
class TSourcePrint {
public:
    TSourcePrint(const TTextLines& source, TOutputOrder order, TContinuations continuations);
    // Whether it is the print of source read for order and continuations.
    bool IsOf(const TTextLines& source, TOutputOrder order, TContinuations continuations) const;
    const TTextLines& Source() const { return FSource; }
    TOutputOrder Order() const { return FOrder; }
    TContinuations Continuations() const { return FContinuations; }
    // Whether the source is large enough to be read on threads of their own.
    bool IsLarge() const;
    // Waits for the print.
    const TIniPrint& Get() const { return FPrint.get(); }

private:
    TTextLines FSource;
    TOutputOrder FOrder;
    TContinuations FContinuations;
    std::shared_future<TIniPrint> FPrint;
};

// Whether the lines write gives hold the entries of expected's source in an
// order allowed, read as they are made (beside them when the source is
// large) and written nowhere.
bool OutputHoldsSource(const TLineWriter& write, const TSourcePrint& expected);

// write, checked: every line it gives goes on to the sink and is read back
// at the same time (on a thread of its own when the source is large); after
// the last one, failed() is called (and is expected to raise) when they do
// not hold the entries of expected's source in an order allowed.
TLineWriter CheckedWriter(TLineWriter write, TSourcePrint expected, std::function<void()> failed);
TLineWriter CheckedWriter(TLineWriter write, const TTextLines& source, TOutputOrder order,
                          TContinuations continuations, std::function<void()> failed);
