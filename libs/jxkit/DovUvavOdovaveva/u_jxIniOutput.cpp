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
// made and last read: each is asked for this many items ahead, and its line
// half as many, so the wait for memory overlaps the work. Pieces are made a
// batch at a time, quickly, so ahead reaches into the next batch.
constexpr int Ahead = 32;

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

    void Section(TView line, TBlock&& comment) {
        if (!EndsWith(line, ']')) {
            FMalformedHeader = line;
            return;
        }
        if (FInSection)
            Put(TView());
        PutUnlessEmpty(std::move(comment));
        Put(line);
        FInSection = true;
        FPreviousItem = -1;
    }
    void Item(TBlock&& text, TView line, TBlock&& comment) {
        if (comment.Text.isEmpty() && FPreviousItem >= 0 &&
            FContinuations == TContinuations::Indent && ContinuesItem(line, FPreviousItem))
            Put(TView());
        PutUnlessEmpty(std::move(comment));
        Put(std::move(text));
        FPreviousItem = Indentation(line);
    }
    void Head(TBlock&& head) { Put(std::move(head)); }
    void End(TBlock&& closing) {
        PutUnlessEmpty(std::move(closing));
        if (FInSection)
            Put(TView());
    }

    // The next piece put and not yet taken; false when there is none. The
    // piece lasts as long as the text unless it was joined.
    bool Take(QUtf8StringView& piece, bool& lasts) {
        if (FTaken == FPieces.size()) {
            if (!FMalformedHeader.isNull())
                jxIniLines::CheckedSectionLine(FMalformedHeader);
            return false;
        }
        const TPiece& taken = FPieces[FTaken++];
        piece = taken.Text;
        lasts = taken.Lasts;
        return true;
    }
    // Drops the pieces taken, which their taker no longer views.
    void Clear() {
        FPieces.clear();
        FTaken = 0;
        if (!FJoined.empty())
            FJoined.clear();
    }

private:
    struct TPiece {
        TView Text;
        bool Lasts;
    };

    void PutUnlessEmpty(TBlock&& block) {
        if (!block.Text.isEmpty())
            Put(std::move(block));
    }
    void Put(TView text) { FPieces.push_back({text, true}); }
    void Put(TBlock&& block) {
        if (block.Joined.isNull())
            return Put(block.Text);
        FJoined.push_back(std::move(block.Joined));
        FPieces.push_back({TView(FJoined.back()), false});
    }

    const TContinuations FContinuations;
    bool FInSection = false;
    qsizetype FPreviousItem = -1; // the indentation of the item put last, -1: none
    TView FMalformedHeader;
    std::vector<TPiece> FPieces; // of the line read last
    std::size_t FTaken = 0;
    std::vector<QByteArray> FJoined; // the blocks among them that were joined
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
    if (FGiven == FFilled) {
        FFilled = FillSorted(FBatch);
        FGiven = 0;
        if (FFilled == 0)
            return false;
    }
    piece = FBatch[FGiven++];
    return true;
}

void TIniOutput::WriteTo(TLineSink& sink) {
    QUtf8StringView piece;
    if (FUnsorted) {
        while (FUnsorted->Next(piece, FPieceLasts))
            sink.AppendLine(piece);
        return;
    }
    for (; FGiven < FFilled; ++FGiven)
        sink.AppendLine(FBatch[FGiven]);
    while (const int filled = FillSorted(FBatch)) {
        for (int i = 0; i < filled; ++i)
            sink.AppendLine(FBatch[i]);
    }
}

void TIniOutput::StartSection() {
    const TIniEntryList& sections = FFormatter->Sections();
    if (FSection + 1 < sections.Count())
        PrefetchForReading(sections.Items(FSection + 1));
    FItems = &static_cast<const TIniSection*>(sections.Items(FSection))->Items();
    FItemCount = FItems->Count();
    for (int i = 0; i < std::min(FItemCount, Ahead); ++i)
        PrefetchForReading(FItems->Items(i));
    FItem = 0;
}

int TIniOutput::FillSorted(QUtf8StringView* pieces) {
    const TDovUvavOdovaveva& formatter = *FFormatter;
    const TIniEntryList& sections = formatter.Sections();
    int n = 0;
    const auto putIfAny = [pieces, &n](QUtf8StringView piece) {
        if (!piece.isEmpty())
            pieces[n++] = piece;
    };
    const auto putEntry = [&](const TIniEntryAbstract& entry) {
        putIfAny(entry.CommentView());
        pieces[n++] = entry.LineView();
    };
    // Every step puts at most three pieces.
    while (n + 3 <= BatchSize) {
        switch (FStep) {
        case sHead:
            putIfAny(formatter.HeadView());
            FStep = sSection;
            break;
        case sSection:
            if (FSection >= sections.Count()) {
                FStep = sHeaderless;
                break;
            }
            StartSection();
            putEntry(*sections.Items(FSection));
            FStep = sItems;
            break;
        case sItems:
            for (; FItem < FItemCount && n + 3 <= BatchSize; ++FItem) {
                if (FItem + Ahead < FItemCount)
                    PrefetchForReading(FItems->Items(FItem + Ahead));
                if (FItem + Ahead / 2 < FItemCount)
                    PrefetchForReading(FItems->Items(FItem + Ahead / 2)->LineView().data());
                const TIniEntryAbstract& item = *FItems->Items(FItem);
                if (FItem > 0 &&
                    NeedsGap(*FItems->Items(FItem - 1), item, formatter.Continuations()))
                    pieces[n++] = QUtf8StringView();
                putEntry(item);
            }
            if (FItem == FItemCount)
                FStep = sSectionEnd;
            break;
        case sSectionEnd:
            if (FSection == sections.Count() - 1)
                putIfAny(formatter.ClosingView());
            pieces[n++] = QUtf8StringView();
            ++FSection;
            FStep = sSection;
            break;
        case sHeaderless:
            putIfAny(formatter.HeaderlessView());
            FStep = sDone;
            break;
        case sDone:
            return n;
        }
    }
    return n;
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
