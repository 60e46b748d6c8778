#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxContinuations.h"
#include "platform/rtl/TextLines.h"

#include <QUtf8StringView>

#include <memory>

class TDovUvavOdovaveva;
class TIniEntryAbstract;
class TIniEntryList;

// The output of a formatting, piece by piece, in the order it is written:
// the head; for every section its comment, its line and its items, each
// item with its comment and an empty line before an item that would read
// back as a continuation of the one above it; after the items of the section
// that comes last the closing block; an empty line after every section; for
// a text without sections its block alone. A piece is one line or a block of
// lines joined by CR LF (the head, a comment, an item with its continuation
// lines, the closing block); an empty piece is an empty line.
class TIniOutput {
public:
    // The output of formatter as it is sorted now; valid while it lives unchanged.
    explicit TIniOutput(const TDovUvavOdovaveva& formatter);
    // The output of lines parsed and left in file order, read from the text
    // as it is asked for (no entries are made); valid while lines live. A
    // header that a parse refuses raises in Next, after the pieces before it.
    TIniOutput(const TTextLines& lines, TContinuations continuations);
    TIniOutput(TIniOutput&&) noexcept;
    ~TIniOutput();

    // The next piece; false when none is left.
    bool Next(QUtf8StringView& piece);
    // Whether the piece Next gave last lives as long as the formatter or the
    // text; else only until the next call (a block joined as it was read).
    bool PieceLasts() const { return FPieceLasts; }
    // Every piece left, in order.
    void WriteTo(TLineSink& sink);

private:
    class TUnsorted;
    enum TStep { sHead, sSection, sItems, sSectionEnd, sHeaderless, sDone };
    // Pieces are made this many at a time: the walk over the entries runs
    // without a call in between.
    static constexpr int BatchSize = 64;

    // Puts up to BatchSize next pieces of a sorted output into pieces;
    // gives how many, 0 when none is left.
    int FillSorted(QUtf8StringView* pieces);
    void StartSection();

    const TDovUvavOdovaveva* FFormatter = nullptr;
    std::unique_ptr<TUnsorted> FUnsorted;
    bool FPieceLasts = true;
    TStep FStep = sHead;
    int FSection = 0;
    const TIniEntryList* FItems = nullptr;
    int FItemCount = 0;
    int FItem = 0; // the next item of the section
    // The pieces filled and how many of them were given.
    QUtf8StringView FBatch[BatchSize];
    int FFilled = 0;
    int FGiven = 0;
};

// The same output line by line: a piece of several lines is given as its
// lines (split at CR, LF and CR LF).
class TIniOutputLines {
public:
    explicit TIniOutputLines(TIniOutput output)
        : FOutput(std::move(output)) {}
    explicit TIniOutputLines(const TDovUvavOdovaveva& formatter)
        : FOutput(formatter) {}

    // The next line; false when there is none left.
    bool Next(QUtf8StringView& line);
    // Whether the line Next gave last lives as long as the output's source.
    bool LineLasts() const { return FOutput.PieceLasts(); }

private:
    TIniOutput FOutput;
    TLineSplitter FPiece{QUtf8StringView()};
};
