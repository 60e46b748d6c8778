#include "libs/jxkit/DovUvavOdovaveva/u_jxIniOutput.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniReader.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniSections.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace jxIniReading;

namespace {

// Sorted, the entries are visited far from the order in which they were
// made and last read: each is asked for this many steps ahead, and its line
// half as many, so the wait for memory overlaps the work.
constexpr int Ahead = 8;

// Whether an item without a comment, written right after previous, would
// read back as a continuation of it: then an empty line stands between them.
bool NeedsGap(const TIniEntryAbstract& previous, const TIniEntryAbstract& item,
              TContinuations continuations) {
    if (continuations != TContinuations::Indent || !item.CommentView().isEmpty())
        return false;
    return ContinuesItem(item.LineView(), Indentation(previous.LineView()));
}

// Takes what the reader tells about as the pieces of the output in file
// order, until they are taken. A malformed header is raised once the pieces
// before it are taken.
class TPiecesInFileOrder {
public:
    explicit TPiecesInFileOrder(TContinuations continuations)
        : FContinuations(continuations) {}

    void Section(TView line, TBlock comment) {
        if (!EndsWith(line, ']')) {
            FMalformedHeader = line;
            return;
        }
        if (FInSection)
            Put({});
        PutEntry(TBlock{line, {}}, std::move(comment));
        FInSection = true;
        FPreviousItem = -1;
    }
    void Item(TBlock text, TView line, TBlock comment) {
        if (comment.Text.isEmpty() && FPreviousItem >= 0 &&
            FContinuations == TContinuations::Indent && ContinuesItem(line, FPreviousItem))
            Put({});
        PutEntry(std::move(text), std::move(comment));
        FPreviousItem = Indentation(line);
    }
    void Head(TBlock head) { Put(std::move(head)); }
    void End(TBlock closing) {
        if (!closing.Text.isEmpty())
            Put(std::move(closing));
        if (FInSection)
            Put({});
    }

    // The next piece put and not yet taken; false when there is none. The
    // piece lasts as long as the text unless it was joined.
    bool Take(QUtf8StringView& piece, bool& lasts) {
        if (FTaken == FPieces.size()) {
            if (!FMalformedHeader.isNull())
                CheckSectionHeader(FMalformedHeader);
            return false;
        }
        const TBlock& block = FPieces[FTaken++];
        piece = block.Text;
        lasts = block.Joined.isNull();
        return true;
    }
    // Drops the pieces taken, which their taker no longer views.
    void Clear() {
        FPieces.clear();
        FTaken = 0;
    }

private:
    void PutEntry(TBlock line, TBlock comment) {
        if (!comment.Text.isEmpty())
            Put(std::move(comment));
        Put(std::move(line));
    }
    void Put(TBlock block) {
        FPieces.push_back(std::move(block));
        TBlock& kept = FPieces.back();
        if (!kept.Joined.isNull())
            kept.Text = TView(kept.Joined);
    }

    const TContinuations FContinuations;
    bool FInSection = false;
    qsizetype FPreviousItem = -1; // the indentation of the item put last, -1: none
    TView FMalformedHeader;
    std::vector<TBlock> FPieces; // of the line read last
    std::size_t FTaken = 0;
};

} // namespace

// The output of a text in file order: its lines read one at a time, as
// their pieces are asked for.
class TIniOutput::TUnsorted {
public:
    TUnsorted(const TTextLines& lines, TContinuations continuations)
        : FLines(lines.View())
        , FPieces(continuations)
        , FReader(FPieces, continuations) {}

    bool Next(QUtf8StringView& piece, bool& lasts) {
        while (!FPieces.Take(piece, lasts)) {
            if (FEnded)
                return false;
            FPieces.Clear();
            QUtf8StringView line;
            if (FLines.Next(line)) {
                FReader.Take(line);
            } else {
                FReader.End();
                FEnded = true;
            }
        }
        return true;
    }

private:
    TLineSplitter FLines;
    TPiecesInFileOrder FPieces;
    TIniReader<TPiecesInFileOrder> FReader;
    bool FEnded = false;
};

TIniOutput::TIniOutput(const TDovUvavOdovaveva& formatter)
    : FFormatter(&formatter) {}

TIniOutput::TIniOutput(const TTextLines& lines, TContinuations continuations)
    : FUnsorted(std::make_unique<TUnsorted>(lines, continuations)) {}

TIniOutput::TIniOutput(TIniOutput&&) noexcept = default;

TIniOutput::~TIniOutput() = default;

bool TIniOutput::Next(QUtf8StringView& piece) {
    if (FUnsorted)
        return FUnsorted->Next(piece, FPieceLasts);
    return NextSorted(piece);
}

void TIniOutput::WriteTo(TLineSink& sink) {
    for (QUtf8StringView piece; Next(piece);)
        sink.AppendLine(piece);
}

void TIniOutput::StartSection() {
    const TIniEntryList& sections = FFormatter->Sections();
    const auto* section = static_cast<const TIniSection*>(sections.Items(FSection));
    if (FSection + 1 < sections.Count())
        PrefetchForReading(sections.Items(FSection + 1));
    FItems = &section->Items();
    FItemCount = FItems->Count();
    for (int i = 0; i < std::min(FItemCount, Ahead); ++i)
        PrefetchForReading(FItems->Items(i));
    FItem = -1;
    FEntry = section;
}

bool TIniOutput::NextSorted(QUtf8StringView& piece) {
    const TDovUvavOdovaveva& formatter = *FFormatter;
    for (;;) {
        switch (FStep) {
        case sHead:
            FStep = sSection;
            if (!formatter.HeadView().isEmpty()) {
                piece = formatter.HeadView();
                return true;
            }
            break;
        case sSection:
            if (FSection >= formatter.Sections().Count()) {
                FStep = sHeaderless;
                break;
            }
            StartSection();
            FStep = sComment;
            break;
        case sComment:
            FStep = sLine;
            if (!FEntry->CommentView().isEmpty()) {
                piece = FEntry->CommentView();
                return true;
            }
            [[fallthrough]];
        case sLine:
            FStep = sNextItem;
            piece = FEntry->LineView();
            return true;
        case sNextItem: {
            if (++FItem >= FItemCount) {
                FStep = sClosing;
                break;
            }
            if (FItem + Ahead < FItemCount)
                PrefetchForReading(FItems->Items(FItem + Ahead));
            if (FItem + Ahead / 2 < FItemCount)
                PrefetchForReading(FItems->Items(FItem + Ahead / 2)->LineView().data());
            const TIniEntryAbstract* previous = FEntry;
            FEntry = FItems->Items(FItem);
            FStep = sComment;
            if (FItem > 0 && NeedsGap(*previous, *FEntry, formatter.Continuations())) {
                piece = QUtf8StringView();
                return true;
            }
            break;
        }
        case sClosing:
            FStep = sGap;
            if (FSection == formatter.Sections().Count() - 1 &&
                !formatter.ClosingView().isEmpty()) {
                piece = formatter.ClosingView();
                return true;
            }
            [[fallthrough]];
        case sGap:
            ++FSection;
            FStep = sSection;
            piece = QUtf8StringView();
            return true;
        case sHeaderless:
            FStep = sDone;
            if (!formatter.HeaderlessView().isEmpty()) {
                piece = formatter.HeaderlessView();
                return true;
            }
            [[fallthrough]];
        case sDone:
            return false;
        }
    }
}

bool TIniOutputLines::Next(QUtf8StringView& line) {
    for (;;) {
        if (FPiece.Next(line))
            return true;
        QUtf8StringView piece;
        if (!FOutput.Next(piece))
            return false;
        if (piece.isEmpty()) {
            line = piece;
            return true;
        }
        FPiece = TLineSplitter(piece);
    }
}
