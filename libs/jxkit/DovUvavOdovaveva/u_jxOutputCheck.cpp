#include "libs/jxkit/DovUvavOdovaveva/u_jxOutputCheck.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniReader.h"
#include "platform/rtl/TextUnits.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <future>
#include <memory>
#include <type_traits>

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

// The same for a text in either width: that of its UTF-16 units.
std::uint64_t HashOf(QStringView text) {
    return qHashBits(text.utf16(), std::size_t(text.size()) * sizeof(char16_t), 1);
}
std::uint64_t HashOf(QLatin1StringView text) {
    QVarLengthArray<char16_t, 256> wide(text.size());
    std::copy(UnitsOf(text), UnitsOf(text) + text.size(), wide.data());
    return HashOf(QStringView(wide.data(), wide.size()));
}

// The hash of a name lower-cased as names compare (only "A" to "Z").
template <typename TView>
std::uint64_t NameKey(TView name) {
    using TUnit = std::remove_cv_t<std::remove_pointer_t<decltype(UnitsOf(name))>>;
    QVarLengthArray<TUnit, 64> lower(name.size());
    const TUnit* units = UnitsOf(name);
    for (qsizetype i = 0; i < name.size(); ++i)
        lower[i] = units[i] >= u'A' && units[i] <= u'Z' ? TUnit(units[i] + 32) : units[i];
    return qHashBits(lower.data(), std::size_t(lower.size()) * sizeof(TUnit), 2);
}

// A view of size units from units on.
inline QStringView ViewOf(const char16_t* units, qsizetype size) {
    return QStringView(units, size);
}
inline QLatin1StringView ViewOf(const unsigned char* units, qsizetype size) {
    return QLatin1StringView(reinterpret_cast<const char*>(units), size);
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
template <typename TView>
class TPrintMaker {
public:
    explicit TPrintMaker(TOutputOrder order)
        : FOrder(order) {}

    void Head(const TBlock<TView>& head) { FPrint.HeadText = QAnyStringView(head.Text).toString(); }
    void Section(TView line, TView /*held*/, const TBlock<TView>& comment) {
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
    void Item(const TBlock<TView>& text, TView line, const TBlock<TView>& comment) {
        const std::uint64_t entry = Mix(HashOf(text.Text), HashOf(comment.Text));
        ++FCount;
        if (!FOrder.ItemsSorted) {
            FItems = Mix(FItems, entry);
            return;
        }
        // Items may move, but those of equal names keep their order.
        const auto* units = UnitsOf(line);
        const std::uint64_t name =
            NameKey(line.first(std::find(units, units + line.size(), u'=') - units));
        FItems += Mix(Mix(name, FItemNames.Next(name)), entry);
    }
    void End(const TBlock<TView>& closing) {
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
    void SetForeign() { FPrint.Foreign = true; }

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
template <typename TUnit>
class TLineCopies {
public:
    const TUnit* Copy(const TUnit* units, qsizetype size) {
        if (FBlocks.empty() || FUsed + size > FSize) {
            FSize = std::max<qsizetype>(size, BlockSize);
            FBlocks.push_back(std::make_unique<TUnit[]>(std::size_t(FSize)));
            FUsed = 0;
        }
        TUnit* to = FBlocks.back().get() + FUsed;
        std::copy(units, units + size, to);
        FUsed += size;
        return to;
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
    std::vector<std::unique_ptr<TUnit[]>> FBlocks;
    qsizetype FSize = 0;
    qsizetype FUsed = 0;
};

// Reads the lines handed to it by the INI rules, in the width TView of the
// source they are checked against, and sums them up. What it hands on may be
// gone once the call returns: what the reader may still view is copied.
template <typename TView>
class TPrintSink final : public TLineSink {
public:
    TPrintSink(TOutputOrder order, TContinuations continuations)
        : FMaker(order)
        , FReader(FMaker, continuations) {}

    void AppendLine(QStringView piece) override { Take(piece); }
    void AppendAsciiLine(QLatin1StringView piece) override { Take(piece); }

    TIniPrint Finish() {
        FReader.End();
        return FMaker.Take();
    }

private:
    using TUnit = std::remove_cv_t<std::remove_pointer_t<decltype(UnitsOf(TView()))>>;

    template <typename TPiece>
    void Take(TPiece piece) {
        if (piece.isEmpty()) {
            FReader.Take(TView(), [] { return TView(); });
            return;
        }
        if (!FReader.HoldsLines())
            FCopies.Clear();
        const TView copy = CopyOf(piece);
        TLineSplitterOf<TView> lines(copy);
        for (TView line; lines.Next(line);)
            FReader.Take(line, [line] { return line; });
    }

    template <typename TPiece>
    TView CopyOf(TPiece piece) {
        const auto* units = UnitsOf(piece);
        if constexpr (std::is_same_v<TPiece, TView>) {
            return ViewOf(FCopies.Copy(units, piece.size()), piece.size());
        } else {
            QVarLengthArray<TUnit, 256> converted(piece.size());
            for (qsizetype i = 0; i < piece.size(); ++i) {
                if constexpr (sizeof(TUnit) == 1) {
                    if (unsigned(units[i]) > 0xFF)
                        FMaker.SetForeign();
                }
                converted[i] = TUnit(units[i]);
            }
            return ViewOf(FCopies.Copy(converted.data(), piece.size()), piece.size());
        }
    }

    TPrintMaker<TView> FMaker;
    TIniReader<TPrintMaker<TView>, TView, TView> FReader;
    TLineCopies<TUnit> FCopies;
};

// Hands every line to both sinks.
class TTeeSink final : public TLineSink {
public:
    TTeeSink(TLineSink& first, TLineSink& second)
        : FFirst(first)
        , FSecond(second) {}
    void AppendLine(QStringView line) override {
        FFirst.AppendLine(line);
        FSecond.AppendLine(line);
    }
    void AppendAsciiLine(QLatin1StringView line) override {
        FFirst.AppendAsciiLine(line);
        FSecond.AppendAsciiLine(line);
    }

private:
    TLineSink& FFirst;
    TLineSink& FSecond;
};

// Reads the output write gives, handed on to sink too, in the width of source.
TIniPrint ReadBack(const TTextLines& source, const TLineWriter& write, TLineSink* sink,
                   TOutputOrder order, TContinuations continuations) {
    return source.Visit([&](auto text) {
        TPrintSink<decltype(text)> check(order, continuations);
        if (sink) {
            TTeeSink tee(*sink, check);
            write(tee);
        } else {
            write(check);
        }
        return check.Finish();
    });
}

// Above this many code units the source is read on a thread of its own.
constexpr qsizetype LargeSource = qsizetype(1) << 20;

} // namespace

bool HoldsEntriesOf(const TIniPrint& output, const TIniPrint& source) {
    if (output.Foreign || source.Foreign || output.Closing != source.Closing)
        return false;
    if (output.HeadText == source.HeadText)
        return output.Sections == source.Sections;
    // The head read back may hold the comment of the first section behind it.
    const QString joint = source.HeadText + QLatin1StringView("\r\n");
    if (source.HeadText.isEmpty() || output.FirstHasComment || !output.FirstWithComment ||
        !output.HeadText.startsWith(joint))
        return false;
    std::vector<std::uint64_t> sections = output.Sections;
    const auto first = std::find(sections.begin(), sections.end(), output.First);
    *first = output.FirstWithComment(HashOf(QStringView(output.HeadText).sliced(joint.size())));
    if (output.SectionsSorted)
        std::sort(sections.begin(), sections.end());
    return sections == source.Sections;
}

TIniPrint IniPrintOf(const TTextLines& source, TOutputOrder order, TContinuations continuations) {
    return source.Visit([order, continuations](auto text) {
        using TView = decltype(text);
        TPrintMaker<TView> maker(order);
        TIniReader<TPrintMaker<TView>, TView, TView> reader(maker, continuations);
        TLineSplitterOf<TView> lines(text);
        for (TView line; lines.Next(line);)
            reader.Take(line, [line] { return line; });
        reader.End();
        return maker.Take();
    });
}

bool OutputHoldsSource(const TTextLines& source, const TLineWriter& write, TOutputOrder order,
                       TContinuations continuations) {
    return HoldsEntriesOf(ReadBack(source, write, nullptr, order, continuations),
                          IniPrintOf(source, order, continuations));
}

TLineWriter CheckedWriter(TLineWriter write, const TTextLines& source, TOutputOrder order,
                          TContinuations continuations, std::function<void()> failed) {
    return [write = std::move(write), source, order, continuations,
            failed = std::move(failed)](TLineSink& sink) {
        const auto policy =
            source.AnyText().size() > LargeSource ? std::launch::async : std::launch::deferred;
        auto expected =
            std::async(policy, [&] { return IniPrintOf(source, order, continuations); });
        const TIniPrint written = ReadBack(source, write, &sink, order, continuations);
        if (!HoldsEntriesOf(written, expected.get()))
            failed();
    };
}
