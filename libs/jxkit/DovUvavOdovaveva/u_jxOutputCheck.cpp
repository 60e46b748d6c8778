#include "libs/jxkit/DovUvavOdovaveva/u_jxOutputCheck.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniReader.h"
#include "platform/rtl/EndingSignals.h"
#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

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

constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t HashStep = 0x9FB21C651E98DF25ull;

// sizeof(T) bytes as one number, the first byte lowest.
template <typename T>
std::uint64_t Load(const char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = T(__builtin_bswap64(value) >> (64 - 8 * sizeof value));
    return value;
}

// The last n (1 to 7) bytes of a text as one number, the first byte lowest,
// read by loads of fixed sizes (a copy of a varying size is a call, and the
// load after it stalls): the text's last eight bytes shifted where it has
// eight, else two loads that may overlap.
std::uint64_t TailWord(const char* bytes, std::size_t n, bool eightBytesUpToEnd) {
    if (eightBytesUpToEnd)
        return Load<std::uint64_t>(bytes + n - 8) >> (64 - 8 * n);
    if (n >= 4)
        return Load<std::uint32_t>(bytes) | Load<std::uint32_t>(bytes + n - 4) << (8 * (n - 4));
    if (n >= 2)
        return Load<std::uint16_t>(bytes) | Load<std::uint16_t>(bytes + n - 2) << (8 * (n - 2));
    return static_cast<unsigned char>(bytes[0]);
}

// Up to eight bytes of a text of size bytes as one number, the first byte lowest.
std::uint64_t Word(const char* bytes, std::size_t n, std::size_t size) {
    return n >= 8 ? Load<std::uint64_t>(bytes) : TailWord(bytes, n, size >= 8);
}

// Eight bytes with "A" to "Z" lower-cased, as names compare.
std::uint64_t LowerCased(std::uint64_t word) {
    const std::uint64_t low = word & (0x7F * Ones);
    const std::uint64_t fromA = low + (0x80 - 'A') * Ones;     // top bit: at least "A"
    const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * Ones; // top bit: above "Z"
    const std::uint64_t upper = fromA & ~pastZ & ~word & (0x80 * Ones);
    return word | (upper >> 2);
}

// Hashes words one after the other: each step is one to one in the state,
// so two texts of a length that differ in one word always differ.
class TWordHash {
public:
    TWordHash(std::uint64_t seed, std::size_t size)
        : FState(seed ^ (std::uint64_t(size) * 0xC2B2AE3D27D4EB4Full)) {}
    void Add(std::uint64_t word) {
        FState = (FState ^ word) * HashStep;
        FState ^= FState >> 29;
    }
    std::uint64_t Value() const { return Mix(FState, HashStep); }

private:
    std::uint64_t FState;
};

// The hash of a text's bytes, lower-cased as names compare when Lower.
template <bool Lower>
std::uint64_t HashWords(QUtf8StringView text, std::uint64_t seed) {
    const char* bytes = text.data();
    std::size_t n = std::size_t(text.size());
    TWordHash hash(seed, n);
    const bool eightOrMore = n >= 8;
    const auto add = [&hash](std::uint64_t word) { hash.Add(Lower ? LowerCased(word) : word); };
    for (; n >= 8; bytes += 8, n -= 8)
        add(Load<std::uint64_t>(bytes));
    if (n > 0)
        add(TailWord(bytes, n, eightOrMore));
    return hash.Value();
}

// The hash of a text's bytes.
std::uint64_t HashOf(QUtf8StringView text) {
    return text.isEmpty() ? 0 : HashWords<false>(text, 1);
}

// The hash of a name lower-cased as names compare (only "A" to "Z").
std::uint64_t NameKey(QUtf8StringView name) {
    return HashWords<true>(name, 2);
}

// The hashes of an item's line and of its name (what stands before the
// first "="), lower-cased as names compare, in one pass.
struct TItemHashes {
    std::uint64_t Line;
    std::uint64_t Name;
};
TItemHashes ItemHashes(QUtf8StringView line) {
    const char* bytes = line.data();
    const std::size_t size = std::size_t(line.size());
    TWordHash text(1, size);
    TWordHash name(3, 0);
    bool inName = true;
    for (std::size_t at = 0; at < size; at += 8) {
        const std::uint64_t word = Word(bytes + at, size - at, size);
        text.Add(word);
        if (!inName)
            continue;
        const std::uint64_t equals = word ^ ('=' * Ones);
        const std::uint64_t found = (equals - Ones) & ~equals & (0x80 * Ones);
        // The lowest bit found is exact: the bytes before the first "=".
        if (found != 0) {
            const int before = std::countr_zero(found) / 8;
            if (before > 0)
                name.Add(LowerCased(word & ((std::uint64_t(1) << (8 * before)) - 1)));
            name.Add(std::uint64_t(at + std::size_t(before)));
            inName = false;
        } else {
            name.Add(LowerCased(word));
        }
    }
    return {text.Value(), name.Value()};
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
        // A header the reader takes may lack its "]" (a faulty output).
        FName = NameKey(line.size() >= 2 ? line.sliced(1, line.size() - 2) : line);
        FLine = HashOf(line);
        FComment = HashOf(comment.Text);
        if (FPrint.Sections.empty())
            FPrint.FirstHasComment = !comment.Text.isEmpty();
        FItems = 0;
        FItemsInOrder = TWordHash(4, 0);
        FCount = 0;
        FItemNames.Reset();
    }
    void Item(const TBlock& text, TView line, const TBlock& comment) {
        ++FCount;
        if (!FOrder.ItemsSorted) {
            FItemsInOrder.Add(HashOf(text.Text));
            FItemsInOrder.Add(HashOf(comment.Text));
            return;
        }
        // Items may move, but those of equal names keep their order.
        const TItemHashes hashes = ItemHashes(line);
        const bool continued = text.Text.data() != line.data() || text.Text.size() != line.size();
        const std::uint64_t entry =
            Mix(continued ? HashOf(text.Text) : hashes.Line, HashOf(comment.Text));
        FItems += Mix(Mix(hashes.Name, FItemNames.Next(hashes.Name)), entry);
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
        const std::uint64_t items = FOrder.ItemsSorted ? FItems : FItemsInOrder.Value();
        FPrint.Sections.push_back(SectionPrint(name, FLine, FComment, items, FCount));
        if (FPrint.Sections.size() == 1) {
            FPrint.First = FPrint.Sections.front();
            FPrint.FirstWithComment = [name, line = FLine, items,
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
    std::uint64_t FItems = 0;      // sorted: a sum, as the items may move
    TWordHash FItemsInOrder{4, 0}; // unsorted: the items one after the other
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

using TPrintReader = TIniReader<TPrintMaker>;

// Hands the lines of piece, a line as a sink is given it, to reader.
void ReadPiece(TPrintReader& reader, TView piece) {
    // Most pieces are one line: they need no splitter.
    if (!Contains(piece, '\n') && !Contains(piece, '\r')) {
        reader.Take(piece);
        return;
    }
    TLineSplitter lines(piece);
    for (TView line; lines.Next(line);)
        reader.Take(line);
}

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
        ReadPiece(FReader, FCopies.Copy(piece));
    }

    TIniPrint Finish() {
        FReader.End();
        return FMaker.Take();
    }

private:
    TPrintMaker FMaker;
    TPrintReader FReader;
    TLineCopies FCopies;
};

// Lines handed from the writing thread to the reading one: views of the
// source's text, which stays where it is while both run, and copies of the
// others. Viewed, the reading thread finds the lines in shared caches rather
// than in the lines the writing thread has just filled.
struct TLineBatch {
    struct TLine {
        const char* Data; // nullptr: the next Size bytes of Copies
        qsizetype Size;
    };
    std::vector<TLine> Lines;
    std::vector<char> Copies;
    std::size_t Bytes = 0; // of all its lines
};
using TBatchPtr = std::unique_ptr<TLineBatch>;

// A batch is handed over once it holds this many bytes.
constexpr std::size_t BatchBytes = std::size_t(1) << 18;

// The batches on their way to the reading thread: a few at most, so that the
// writer waits rather than copying the whole output ahead. Batches read are
// handed back to be filled again.
class TBatchQueue {
public:
    explicit TBatchQueue(std::size_t mostQueued)
        : FMostQueued(mostQueued) {}

    // Waits while the queue is full; drops batch once the reader gave up.
    void Push(TBatchPtr batch) {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FFull.size() < FMostQueued || FAbandoned; });
        if (!FAbandoned)
            FFull.push_back(std::move(batch));
        FChanged.notify_all();
    }
    // The next batch, or none once Close was called and every batch taken.
    TBatchPtr Pop() {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return !FFull.empty() || FClosed; });
        if (FFull.empty())
            return nullptr;
        TBatchPtr batch = std::move(FFull.front());
        FFull.pop_front();
        FChanged.notify_all();
        return batch;
    }
    void Close() {
        const std::lock_guard lock(FMutex);
        FClosed = true;
        FChanged.notify_all();
    }
    void Abandon() {
        const std::lock_guard lock(FMutex);
        FAbandoned = true;
        FFull.clear();
        FChanged.notify_all();
    }
    void GiveBack(TBatchPtr batch) {
        const std::lock_guard lock(FMutex);
        if (FEmpty.size() < FMostQueued + 2)
            FEmpty.push_back(std::move(batch));
    }
    TBatchPtr Empty() {
        const std::lock_guard lock(FMutex);
        if (FEmpty.empty())
            return std::make_unique<TLineBatch>();
        TBatchPtr batch = std::move(FEmpty.back());
        FEmpty.pop_back();
        batch->Lines.clear();
        batch->Copies.clear();
        batch->Bytes = 0;
        return batch;
    }

private:
    const std::size_t FMostQueued;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<TBatchPtr> FFull;
    std::vector<TBatchPtr> FEmpty;
    bool FClosed = false;
    bool FAbandoned = false;
};

// Reads the batches of queue by the INI rules until it is closed. A batch is
// kept while the reader may still view its lines.
TIniPrint ReadBatches(TBatchQueue& queue, TOutputOrder order, TContinuations continuations) {
    TPrintMaker maker(order);
    TPrintReader reader(maker, continuations);
    std::vector<TBatchPtr> held;
    while (TBatchPtr batch = queue.Pop()) {
        const char* copied = batch->Copies.data();
        for (const TLineBatch::TLine& line : batch->Lines) {
            if (!held.empty() && !reader.HoldsLines()) {
                for (TBatchPtr& done : held)
                    queue.GiveBack(std::move(done));
                held.clear();
            }
            const char* const data = line.Data ? line.Data : copied;
            if (!line.Data)
                copied += line.Size;
            ReadPiece(reader, TView(data, line.Size));
        }
        held.push_back(std::move(batch));
    }
    reader.End();
    return maker.Take();
}

// Hands every line on to sink and into batches for the reading thread: a view
// where it lies in stable (which stays unchanged until the reading ends), else
// a copy.
class TBatchingSink final : public TLineSink {
public:
    TBatchingSink(TLineSink& sink, TBatchQueue& queue, QByteArrayView stable)
        : FSink(sink)
        , FQueue(queue)
        , FBatch(queue.Empty())
        , FStableBegin(reinterpret_cast<std::uintptr_t>(stable.data()))
        , FStableEnd(FStableBegin + std::uintptr_t(stable.size())) {}

    void AppendLine(QUtf8StringView piece) override {
        FSink.AppendLine(piece);
        const auto begin = reinterpret_cast<std::uintptr_t>(piece.data());
        if (begin >= FStableBegin && begin + std::uintptr_t(piece.size()) <= FStableEnd) {
            FBatch->Lines.push_back({piece.data(), piece.size()});
        } else {
            FBatch->Copies.insert(FBatch->Copies.end(), piece.data(), piece.data() + piece.size());
            FBatch->Lines.push_back({nullptr, piece.size()});
        }
        FBatch->Bytes += std::size_t(piece.size());
        if (FBatch->Bytes >= BatchBytes)
            Flush();
    }
    void Flush() {
        if (FBatch->Lines.empty())
            return;
        FQueue.Push(std::move(FBatch));
        FBatch = FQueue.Empty();
    }

private:
    TLineSink& FSink;
    TBatchQueue& FQueue;
    TBatchPtr FBatch;
    const std::uintptr_t FStableBegin;
    const std::uintptr_t FStableEnd;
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

// Batches the writing may run ahead of the reading thread while it hands
// the lines on to a sink (which takes time of its own, unevenly), and while
// it hands them on to none (when it only waits, and would only fill memory).
constexpr std::size_t BatchesAheadOfASink = 8;
constexpr std::size_t BatchesAheadAlone = 2;

// ReadBack on a thread of its own, so that reading costs time only where it
// outlasts the writing; on the calling thread when no thread can start.
TIniPrint ReadBackAside(const TLineWriter& write, TLineSink& sink, const TSourcePrint& expected,
                        std::size_t batchesAhead) {
    const TOutputOrder order = expected.Order();
    const TContinuations continuations = expected.Continuations();
    // Lines are viewed in the source where the output follows its order
    // (read ahead by the hardware); sorted sections would be read at random.
    const QByteArrayView stable =
        order.SectionsSorted ? QByteArrayView() : QByteArrayView(expected.Source().Bytes());
    TBatchQueue queue(batchesAhead);
    TIniPrint print;
    std::exception_ptr readFailure;
    std::thread reader;
    try {
        const TEndingSignalsBlocked onlyHere;
        reader = std::thread([&] {
            try {
                print = ReadBatches(queue, order, continuations);
            } catch (...) {
                readFailure = std::current_exception();
                queue.Abandon();
            }
        });
    } catch (const std::system_error&) {
        return ReadBack(write, &sink, order, continuations);
    }
    // The reader ends, and is waited for, however the writing ends.
    struct TJoin {
        TBatchQueue& Queue;
        std::thread& Reader;
        ~TJoin() {
            Queue.Close();
            Reader.join();
        }
    };
    {
        const TJoin join{queue, reader};
        TBatchingSink batches(sink, queue, stable);
        write(batches);
        batches.Flush();
    }
    if (readFailure)
        std::rethrow_exception(readFailure);
    return print;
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

bool OutputHoldsSource(const TLineWriter& write, const TSourcePrint& expected) {
    class TNoSink final : public TLineSink {
    public:
        void AppendLine(QUtf8StringView /*line*/) override {}
    };
    TNoSink none;
    const TIniPrint written =
        expected.IsLarge() ? ReadBackAside(write, none, expected, BatchesAheadAlone)
                           : ReadBack(write, nullptr, expected.Order(), expected.Continuations());
    return HoldsEntriesOf(written, expected.Get());
}

TSourcePrint::TSourcePrint(const TTextLines& source, TOutputOrder order,
                           TContinuations continuations)
    : FSource(source)
    , FOrder(order)
    , FContinuations(continuations) {
    const auto print = [source, order, continuations] {
        return IniPrintOf(source, order, continuations);
    };
    if (IsLarge()) {
        try {
            const TEndingSignalsBlocked onlyHere;
            FPrint = std::async(std::launch::async, print).share();
            return;
        } catch (const std::system_error&) {
        }
    }
    FPrint = std::async(std::launch::deferred, print).share();
}

bool TSourcePrint::IsOf(const TTextLines& source, TOutputOrder order,
                        TContinuations continuations) const {
    const QByteArray& text = source.Bytes();
    return text.constData() == FSource.Bytes().constData() &&
           text.size() == FSource.Bytes().size() && order == FOrder &&
           continuations == FContinuations;
}

bool TSourcePrint::IsLarge() const {
    return FSource.Bytes().size() > LargeSource;
}

TLineWriter CheckedWriter(TLineWriter write, TSourcePrint expected, std::function<void()> failed) {
    return [write = std::move(write), expected = std::move(expected),
            failed = std::move(failed)](TLineSink& sink) {
        const TIniPrint written =
            expected.IsLarge() ? ReadBackAside(write, sink, expected, BatchesAheadOfASink)
                               : ReadBack(write, &sink, expected.Order(), expected.Continuations());
        if (!HoldsEntriesOf(written, expected.Get()))
            failed();
    };
}

TLineWriter CheckedWriter(TLineWriter write, const TTextLines& source, TOutputOrder order,
                          TContinuations continuations, std::function<void()> failed) {
    return CheckedWriter(std::move(write), TSourcePrint(source, order, continuations),
                         std::move(failed));
}
