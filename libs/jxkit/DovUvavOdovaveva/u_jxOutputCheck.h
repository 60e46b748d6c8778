#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxContinuations.h"
#include "platform/rtl/TextFile.h"

#include <cstdint>
#include <functional>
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
};

// The entries of a text read by the INI rules, summed up in a few numbers
// per section (64-bit hashes: a difference goes unseen only where two of
// them collide). Two prints are equal when their texts hold the same entries
// in an order allowed.
struct TIniPrint {
    std::uint64_t Head = 0;
    std::uint64_t Closing = 0;
    // One number per section: its name and the how-manieth of that name it
    // is, its header and comment, its items; sorted where sections may move.
    std::vector<std::uint64_t> Sections;
    // A line of a width the source cannot hold was handed over.
    bool Foreign = false;

    bool operator==(const TIniPrint&) const = default;
};

// The print of the lines of source.
TIniPrint IniPrintOf(const TTextLines& source, TOutputOrder order, TContinuations continuations);

// Whether the lines write hands to a sink hold the entries of source in an
// order allowed. Lines of several lines (joined by CR LF) count as their lines.
bool OutputHoldsSource(const TTextLines& source, const TLineWriter& write, TOutputOrder order,
                       TContinuations continuations);

// write, checked: every line it gives goes on to the sink and is read back
// at the same time; after the last one, failed() is called (and is expected
// to raise) when they do not hold the entries of source in an order allowed.
// The source is read on a thread of its own meanwhile when it is large.
TLineWriter CheckedWriter(TLineWriter write, const TTextLines& source, TOutputOrder order,
                          TContinuations continuations, std::function<void()> failed);
