#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxContinuations.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniOutput.h"
#include "platform/rtl/TextLines.h"

#include <memory>

class TDovUvavOdovaveva;

// How sections or items are ordered; the codes are those of SetSortSections
// and SetSortItems.
enum TIniSortMode : int {
    ismUnsorted = 0, // file order
    ismAlpha = 1,    // alphabetical
    ismTemplate = 2, // order of the template file
};

// What a text is formatted with.
struct TIniFormatSettings {
    TIniSortMode Sections = ismAlpha;
    TIniSortMode Items = ismAlpha;
    TContinuations Continuations = TContinuations::Indent;
    // Item lists of a large text may be sorted on up to this many threads.
    int SortWorkers = 1;

    bool NeedsTemplate() const { return Sections == ismTemplate || Items == ismTemplate; }
};

// The text a formatting reads at a moment, so that a failure can name its file.
enum class TIniText { Template, Source };

// The formatted output of a text: the sorted parse or, with both modes
// unsorted, the text itself, whose output is read from it when it is
// written (no entries are made for it).
class TIniFormatted final {
public:
    explicit TIniFormatted(std::unique_ptr<TDovUvavOdovaveva> sorted);
    TIniFormatted(TTextLines unsorted, TContinuations continuations);
    TIniFormatted(TIniFormatted&&) noexcept;
    ~TIniFormatted();

    // The output lines, a comment block as one piece.
    void WriteTo(TLineSink& sink) const { Output().WriteTo(sink); }
    // The same pieces one at a time; valid while this lives.
    TIniOutput Output() const;
    bool IsEmpty() const;

private:
    std::unique_ptr<TDovUvavOdovaveva> FFormatter; // none for an unsorted text
    TTextLines FUnsorted;
    TContinuations FContinuations = TContinuations::Indent;
};

// Formats source by settings: the template's names are read first when a mode
// needs them (templ may be empty), then the source is parsed and sorted.
// Raises what the parse raises (a header without its "]": EAssertionFailed);
// reading, when given, names the text being read while a failure can happen.
TIniFormatted FormatIni(const TTextLines& source, const TTextLines& templ,
                        const TIniFormatSettings& settings, TIniText* reading = nullptr);
