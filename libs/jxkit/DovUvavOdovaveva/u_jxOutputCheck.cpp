#include "libs/jxkit/DovUvavOdovaveva/u_jxOutputCheck.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniReader.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/EndingSignals.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <future>
#include <memory>
#include <system_error>

using namespace jxIniReading;

namespace {

// Two numbers into one, in an order that counts.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    std::uint64_t x = (a * 0x9E3779B97F4A7C15ull) ^ b;
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

// The hash of a text's bytes.
std::uint64_t HashOf(QUtf8StringView text) {
    return qHashBits(text.data(), std::size_t(text.size()), 1);
}

// The hash of a name lower-cased as names compare (only "A" to "Z").
std::uint64_t NameKey(QUtf8StringView name) {
    QVarLengthArray<char, 64> lower(name.size());
    LowerCaseAsciiInto(name, lower.data());
    return qHashBits(lower.data(), std::size_t(lower.size()), 2);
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

// Sums up what the reader tells about into a print.
class TPrintMaker {
public:
    explicit TPrintMaker(TOutputOrder order)
        : FOrder(order) {}

    void Head(const TBlock& head) {
        FPrint.HeadText = QByteArray(head.Text.data(), head.Text.size());
    }
    void Section(TView line, const TBlock& comment) {
        EndSection();
        FInSection = true;
        FName = NameKey(line.sliced(1, line.size() - 2));
        FLine = HashOf(line);
        FComment = HashOf(comment.Text);
        if (FPrint.Sections.empty())
            FPrint.FirstHasComment = !comment.Text.isEmpty();
        FItems = 0;
        FCount = 0;
        FItemNames.Reset();
    }
    void Item(const TBlock& text, TView line, const TBlock& comment) {
        const std::uint64_t entry = Mix(HashOf(text.Text), HashOf(comment.Text));
        ++FCount;
        if (!FOrder.ItemsSorted) {
            FItems = Mix(FItems, entry);
            return;
        }
        // Items may move, but those of equal names keep their order.
        const auto* equals =
            static_cast<const char*>(std::memchr(line.data(), '=', std::size_t(line.size())));
        const std::uint64_t name = NameKey(line.first(equals - line.data()));
        FItems += Mix(Mix(name, FItemNames.Next(name)), entry);
    }
    void End(const TBlock& closing) {
        EndSection();
        FPrint.Closing = HashOf(closing.Text);
    }

    TIniPrint Take() {
        FPrint.SectionsSorted = FOrder.SectionsSorted;
        if (FOrder.SectionsSorted)
            std::sort(FPrint.Sections.begin(), FPrint.Sections.end());
        return std::move(FPrint);
    }

    // The number of a section.
    static std::uint64_t SectionPrint(std::uint64_t name, std::uint64_t line, std::uint64_t comment,
                                      std::uint64_t items, std::uint64_t count) {
        return Mix(Mix(name, Mix(line, comment)), Mix(items, count));
    }

private:
    void EndSection() {
        if (!FInSection)
            return;
        const std::uint64_t name =
            FOrder.SectionsSorted ? Mix(FName, FSectionNames.Next(FName)) : FName;
        FPrint.Sections.push_back(SectionPrint(name, FLine, FComment, FItems, FCount));
        if (FPrint.Sections.size() == 1) {
            FPrint.First = FPrint.Sections.front();
            FPrint.FirstWithComment = [name, line = FLine, items = FItems,
                                       count = FCount](std::uint64_t comment) {
                return SectionPrint(name, line, comment, items, count);
            };
        }
    }

    const TOutputOrder FOrder;
    TIniPrint FPrint;
    TOccurrences FSectionNames;
    TOccurrences FItemNames;
    bool FInSection = false;
    std::uint64_t FName = 0;
    std::uint64_t FLine = 0;
    std::uint64_t FComment = 0;
    std::uint64_t FItems = 0;
    std::uint64_t FCount = 0;
};

// Copies of the lines a reader may still view, in blocks that never move.
class TLineCopies {
public:
    QUtf8StringView Copy(QUtf8StringView line) {
        const char* const units = line.data();
        const qsizetype size = line.size();
        if (FBlocks.empty() || FUsed + size > FSize) {
            FSize = std::max<qsizetype>(size, BlockSize);
            FBlocks.push_back(std::make_unique<char[]>(std::size_t(FSize)));
            FUsed = 0;
        }
        char* to = FBlocks.back().get() + FUsed;
        std::copy(units, units + size, to);
        FUsed += size;
        return QUtf8StringView(to, size);
    }
    // Drops every copy; keeps one block.
    void Clear() {
        if (FBlocks.size() > 1) {
            FBlocks.erase(FBlocks.begin(), FBlocks.end() - 1);
        }
        FUsed = 0;
    }

private:
    static constexpr qsizetype BlockSize = 1 << 16;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    qsizetype FSize = 0;
    qsizetype FUsed = 0;
};

// Reads the lines handed to it by the INI rules and sums them up. What it
// hands on may be gone once the call returns: what the reader may still view
// is copied.
class TPrintSink final : public TLineSink {
public:
    TPrintSink(TOutputOrder order, TContinuations continuations)
        : FMaker(order)
        , FReader(FMaker, continuations) {}

    void AppendLine(QUtf8StringView piece) override {
        if (piece.isEmpty()) {
            FReader.Take(TView());
            return;
        }
        if (!FReader.HoldsLines())
            FCopies.Clear();
        TLineSplitter lines(FCopies.Copy(piece));
        for (TView line; lines.Next(line);)
            FReader.Take(line);
    }

    TIniPrint Finish() {
        FReader.End();
        return FMaker.Take();
    }

private:
    TPrintMaker FMaker;
    TIniReader<TPrintMaker> FReader;
    TLineCopies FCopies;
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
TIniPrint ReadBack(const TLineWriter& write, TLineSink* sink, TOutputOrder order,
                   TContinuations continuations) {
    TPrintSink check(order, continuations);
    if (sink) {
        TTeeSink tee(*sink, check);
        write(tee);
    } else {
        write(check);
    }
    return check.Finish();
}

// Above this many bytes the source is read on a thread of its own.
constexpr qsizetype LargeSource = qsizetype(1) << 20;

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
    *first = output.FirstWithComment(HashOf(QUtf8StringView(output.HeadText).sliced(joint.size())));
    if (output.SectionsSorted)
        std::sort(sections.begin(), sections.end());
    return sections == source.Sections;
}

TIniPrint IniPrintOf(const TTextLines& source, TOutputOrder order, TContinuations continuations) {
    TPrintMaker maker(order);
    TIniReader<TPrintMaker> reader(maker, continuations);
    TLineSplitter lines(source.View());
    for (TView line; lines.Next(line);)
        reader.Take(line);
    reader.End();
    return maker.Take();
}

bool OutputHoldsSource(const TTextLines& source, const TLineWriter& write, TOutputOrder order,
                       TContinuations continuations) {
    return HoldsEntriesOf(ReadBack(write, nullptr, order, continuations),
                          IniPrintOf(source, order, continuations));
}

TLineWriter CheckedWriter(TLineWriter write, const TTextLines& source, TOutputOrder order,
                          TContinuations continuations, std::function<void()> failed) {
    return [write = std::move(write), source, order, continuations,
            failed = std::move(failed)](TLineSink& sink) {
        const auto print = [&] { return IniPrintOf(source, order, continuations); };
        std::future<TIniPrint> expected;
        if (source.Bytes().size() > LargeSource) {
            try {
                const TEndingSignalsBlocked onlyHere;
                expected = std::async(std::launch::async, print);
            } catch (const std::system_error&) {
                // No thread could start (a limit on threads or memory): read it here.
            }
        }
        if (!expected.valid())
            expected = std::async(std::launch::deferred, print);
        const TIniPrint written = ReadBack(write, &sink, order, continuations);
        if (!HoldsEntriesOf(written, expected.get()))
            failed();
    };
}
