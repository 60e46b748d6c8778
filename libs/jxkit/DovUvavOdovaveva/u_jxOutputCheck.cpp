#include "libs/jxkit/DovUvavOdovaveva/u_jxOutputCheck.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniReader.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <future>

using namespace jxIniReading;

namespace {

// Two numbers into one, in an order that counts.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    std::uint64_t x = (a * 0x9E3779B97F4A7C15ull) ^ b;
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return x;
}

// A hash of bytes, eight at a time, each word put through a step that
// loses nothing; lower() may change each word first.
template <typename TLower>
std::uint64_t HashBytes(const void* data, std::size_t size, TLower lower) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t h = size * 0x9E3779B97F4A7C15ull;
    for (; size >= 8; bytes += 8, size -= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        h = (h ^ lower(word)) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    if (size > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, size);
        h = (h ^ lower(word)) * 0x94D049BB133111EBull;
        h ^= h >> 29;
    }
    return h;
}

// The hash of a text's bytes.
std::uint64_t HashOf(TView text) {
    return HashBytes(text.data(), std::size_t(text.size()),
                     [](std::uint64_t word) { return word; });
}

// Eight bytes with "A" to "Z" lower-cased, all at once (the bytes of other
// characters are all above 0x7F and stay as they are).
std::uint64_t LowerCasedBytes(std::uint64_t word) {
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t Highs = 0x8080808080808080ull;
    const std::uint64_t low = word & ~Highs;
    // The high bit of every byte from "A" on, and of every byte beyond "Z".
    const std::uint64_t fromA = low + Ones * (0x80 - 'A');
    const std::uint64_t beyondZ = low + Ones * (0x80 - 'Z' - 1);
    const std::uint64_t upper = (fromA ^ beyondZ) & ~word & Highs;
    return word | (upper >> 2);
}

// The hash of a name lower-cased as names compare (only "A" to "Z").
std::uint64_t NameKey(TView name) {
    return HashBytes(name.data(), std::size_t(name.size()),
                     [](std::uint64_t word) { return LowerCasedBytes(word); });
}

// Counts how often each key was seen since the last Reset: an open table,
// reset by a new generation instead of being cleared.
class TOccurrences {
public:
    // How often key was seen before.
    std::uint32_t Next(std::uint64_t key) {
        if (2 * (FUsed + 1) > FSlots.size())
            Grow();
        TSlot* slot = Find(FSlots, key);
        if (slot->Generation != FGeneration) {
            *slot = {key, FGeneration, 0};
            ++FUsed;
        }
        return slot->Count++;
    }
    void Reset() {
        ++FGeneration;
        FUsed = 0;
    }

private:
    struct TSlot {
        std::uint64_t Key;
        std::uint32_t Generation;
        std::uint32_t Count;
    };

    TSlot* Find(std::vector<TSlot>& table, std::uint64_t key) const {
        const std::size_t mask = table.size() - 1;
        for (std::size_t i = std::size_t(key) & mask;; i = (i + 1) & mask) {
            if (table[i].Generation != FGeneration || table[i].Key == key)
                return &table[i];
        }
    }
    void Grow() {
        std::vector<TSlot> table(std::max<std::size_t>(64, 2 * FSlots.size()), TSlot{0, 0, 0});
        for (const TSlot& slot : FSlots)
            if (slot.Generation == FGeneration)
                *Find(table, slot.Key) = slot;
        FSlots.swap(table);
    }

    std::vector<TSlot> FSlots;
    std::size_t FUsed = 0;
    std::uint32_t FGeneration = 1;
};

// A section as the reader tells about it, before it is numbered.
struct TRawSection {
    std::uint64_t Name;
    std::uint64_t Line;
    std::uint64_t Comment;
    std::uint64_t Items;
    std::uint64_t Count;
    bool HasComment;
};

// What a text holds, as the reader tells about it.
struct TChunk {
    QByteArray HeadText;
    std::vector<TRawSection> Sections;
    std::uint64_t Closing = 0;
};

std::uint64_t SectionPrint(std::uint64_t number, const TRawSection& section) {
    return Mix(Mix(number, Mix(section.Line, section.Comment)), Mix(section.Items, section.Count));
}

// Sums up what the reader tells about a text.
class TPrintMaker {
public:
    explicit TPrintMaker(TOutputOrder order)
        : FOrder(order) {}

    void Head(const TBlock& head) {
        FChunk.HeadText = QByteArray(head.Text.data(), head.Text.size());
    }
    void Section(TView line, const TBlock& comment) {
        EndSection();
        FInSection = true;
        FCurrent = {NameKey(line.sliced(1, line.size() - 2)),
                    HashOf(line),
                    HashOf(comment.Text),
                    0,
                    0,
                    !comment.Text.isEmpty()};
        FItemNames.Reset();
    }
    void Item(const TBlock& text, TView line, const TBlock& comment) {
        const std::uint64_t entry = Mix(HashOf(text.Text), HashOf(comment.Text));
        ++FCurrent.Count;
        if (!FOrder.ItemsSorted) {
            FCurrent.Items = Mix(FCurrent.Items, entry);
            return;
        }
        // Items may move, but those of equal names keep their order.
        const auto* equals =
            static_cast<const char*>(std::memchr(line.data(), '=', std::size_t(line.size())));
        const std::uint64_t name = NameKey(line.first(equals - line.data()));
        FCurrent.Items += Mix(Mix(name, FItemNames.Next(name)), entry);
    }
    void End(const TBlock& closing) {
        EndSection();
        FChunk.Closing = HashOf(closing.Text);
    }

    TChunk Take() { return std::move(FChunk); }

private:
    void EndSection() {
        if (FInSection)
            FChunk.Sections.push_back(FCurrent);
    }

    const TOutputOrder FOrder;
    TChunk FChunk;
    TOccurrences FItemNames;
    bool FInSection = false;
    TRawSection FCurrent{};
};

// The print of what a text holds: its sections numbered by their names
// and, where they may move, by the how-manieth of that name they are.
TIniPrint PrintOf(TChunk chunk, TOutputOrder order) {
    TIniPrint print;
    print.HeadText = std::move(chunk.HeadText);
    print.Closing = chunk.Closing;
    print.SectionsSorted = order.SectionsSorted;
    TOccurrences names;
    for (const TRawSection& section : chunk.Sections) {
        const std::uint64_t number =
            order.SectionsSorted ? Mix(section.Name, names.Next(section.Name)) : section.Name;
        print.Sections.push_back(SectionPrint(number, section));
        if (print.Sections.size() == 1) {
            print.First = print.Sections.front();
            print.FirstHasComment = section.HasComment;
            print.FirstWithComment = [number, section](std::uint64_t comment) {
                TRawSection commented = section;
                commented.Comment = comment;
                return SectionPrint(number, commented);
            };
        }
    }
    if (order.SectionsSorted)
        std::sort(print.Sections.begin(), print.Sections.end());
    return print;
}

// Reads the lines of a text.
class TChunkReader {
public:
    TChunkReader(TOutputOrder order, TContinuations continuations)
        : FMaker(order)
        , FReader(FMaker, continuations) {}

    // A piece of several lines is taken line by line.
    void Take(TView piece) {
        if (NextBreak(piece, 0) == piece.size()) {
            FReader.Take(piece);
            return;
        }
        TLineSplitter lines(piece);
        for (TView line; lines.Next(line);)
            FReader.Take(line);
    }
    // A line without breaks.
    void TakeLine(TView line) { FReader.Take(line); }
    TChunk Finish() {
        FReader.End();
        return FMaker.Take();
    }

private:
    TPrintMaker FMaker;
    TIniReader<TPrintMaker> FReader;
};

// Above this many bytes the source is read on a thread of its own.
constexpr qsizetype LargeSource = qsizetype(1) << 20;

// Reads the pieces handed to it. A piece that lies neither in the source
// text nor among lines that stay is copied: the reader may still view it
// after the call.
class TPrintSink final : public TLineSink {
public:
    TPrintSink(TView source, TOutputOrder order, TContinuations continuations, bool linesStay)
        : FSource(source)
        , FOrder(order)
        , FReader(order, continuations)
        , FLinesStay(linesStay) {}

    void AppendLine(QUtf8StringView piece) override { FReader.Take(Kept(piece)); }

    TIniPrint Finish() { return PrintOf(FReader.Finish(), FOrder); }

private:
    TView Kept(TView piece) {
        const char* const at = piece.data();
        if (FLinesStay || piece.isEmpty() ||
            (at >= FSource.data() && at + piece.size() <= FSource.data() + FSource.size()))
            return piece;
        return TView(FCopies.emplace_back(piece.data(), piece.size()));
    }

    const TView FSource;
    const TOutputOrder FOrder;
    TChunkReader FReader;
    const bool FLinesStay;
    std::deque<QByteArray> FCopies;
};

// Hands every line to both sinks.
class TTeeSink final : public TLineSink {
public:
    TTeeSink(TLineSink& first, TLineSink& second)
        : FFirst(first)
        , FSecond(second) {}
    void AppendLine(QUtf8StringView line) override {
        FFirst.AppendLine(line);
        FSecond.AppendLine(line);
    }

private:
    TLineSink& FFirst;
    TLineSink& FSecond;
};

// Reads the output write gives, handed on to sink too.
TIniPrint ReadBack(const TTextLines& source, const TLineWriter& write, TLineSink* sink,
                   TOutputOrder order, TContinuations continuations, bool linesStay) {
    TPrintSink check(source.View(), order, continuations, linesStay);
    if (sink) {
        TTeeSink tee(*sink, check);
        write(tee);
    } else {
        write(check);
    }
    return check.Finish();
}

} // namespace

bool HoldsEntriesOf(const TIniPrint& output, const TIniPrint& source) {
    if (output.Closing != source.Closing)
        return false;
    if (output.HeadText == source.HeadText)
        return output.Sections == source.Sections;
    // The head read back may hold the comment of the first section behind it.
    const QByteArray joint = source.HeadText + "\r\n";
    if (source.HeadText.isEmpty() || output.FirstHasComment || !output.FirstWithComment ||
        !output.HeadText.startsWith(joint))
        return false;
    std::vector<std::uint64_t> sections = output.Sections;
    const auto first = std::find(sections.begin(), sections.end(), output.First);
    *first = output.FirstWithComment(HashOf(TView(output.HeadText).sliced(joint.size())));
    if (output.SectionsSorted)
        std::sort(sections.begin(), sections.end());
    return sections == source.Sections;
}

TIniPrint IniPrintOf(const TTextLines& source, TOutputOrder order, TContinuations continuations) {
    TChunkReader reader(order, continuations);
    TLineSplitter lines(source.View());
    for (TView line; lines.Next(line);)
        reader.TakeLine(line);
    return PrintOf(reader.Finish(), order);
}

bool OutputHoldsSource(const TTextLines& source, const TLineWriter& write, TOutputOrder order,
                       TContinuations continuations) {
    return HoldsEntriesOf(ReadBack(source, write, nullptr, order, continuations, false),
                          IniPrintOf(source, order, continuations));
}

std::shared_future<TIniPrint> SourcePrintLater(const TTextLines& source, TOutputOrder order,
                                               TContinuations continuations) {
    const auto policy =
        source.Bytes().size() > LargeSource ? std::launch::async : std::launch::deferred;
    return std::async(policy, [source, order,
                               continuations] { return IniPrintOf(source, order, continuations); })
        .share();
}

TLineWriter CheckedWriter(TLineWriter write, const TTextLines& source,
                          std::shared_future<TIniPrint> expected, TOutputOrder order,
                          TContinuations continuations, bool linesStay,
                          std::function<void()> failed) {
    return [write = std::move(write), source, expected = std::move(expected), order, continuations,
            linesStay, failed = std::move(failed)](TLineSink& sink) {
        const TIniPrint written = ReadBack(source, write, &sink, order, continuations, linesStay);
        if (!HoldsEntriesOf(written, expected.get()))
            failed();
    };
}
