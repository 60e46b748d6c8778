#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniReader.h"

#include "platform/rtl/Collation.h"
#include "platform/rtl/TextFile.h"
#include "platform/rtl/TextUnits.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <exception>
#include <numeric>
#include <thread>
#include <type_traits>

using namespace jxIniReading;

namespace {

// A string that is a view into text kept alive elsewhere.
QString ViewString(QStringView text) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.utf16()), text.size());
}

// Whether a line holds lines of its own (joined by CR LF).
bool HoldsBreak(QAnyStringView line) {
    return VisitText(line, [](auto view) { return Contains(view, u'\r'); });
}

// Makes the entries the reader tells about, in a pool or (none) on the heap
// with strings of their own. The head and the closing block go to the
// formatter's blocks.
class TEntryMaker {
public:
    TEntryMaker(TIniEntryList& sections, TIniEntryPool* pool, TKeptBlock& head, TKeptBlock& closing)
        : FSections(sections)
        , FPool(pool)
        , FHead(head)
        , FClosing(closing) {}

    template <typename TView, typename THeld>
    void Section(TView /*line*/, const THeld& held, TBlock<TView> comment) {
        Finish();
        auto section = Make<TIniSection>(comment, held);
        FCurrent = section.get();
        FSections.Add(std::move(section));
    }
    template <typename TView, typename THeld>
    void Item(TBlock<TView> text, THeld held, TBlock<TView> comment) {
        if (text.Joined.isNull())
            FItems.push_back(Make<TIniItem>(comment, held));
        else if constexpr (std::is_same_v<TView, QStringView>)
            FItems.push_back(Make<TIniItem>(comment, std::move(text.Joined)));
        else
            FItems.push_back(Make<TIniItem>(comment, FPool->Keep(std::move(text.Joined))));
    }
    template <typename TView>
    void Head(TBlock<TView> head) {
        Keep(FHead, head);
    }
    template <typename TView>
    void End(TBlock<TView> closing) {
        Finish();
        Keep(FClosing, closing);
    }

private:
    // Hands the items read since the current section began to it, in a list
    // of just their size.
    void Finish() {
        if (FItems.empty())
            return;
        TIniEntryList& items = FCurrent->Items();
        items.Reserve(items.Count() + int(FItems.size()));
        for (std::unique_ptr<TIniItem>& item : FItems)
            items.Add(std::move(item));
        FItems.clear();
    }

    void Keep(TKeptBlock& kept, TBlock<QStringView>& block) const { kept.Wide = StringOf(block); }
    void Keep(TKeptBlock& kept, TBlock<QLatin1StringView>& block) const {
        kept.Ascii = Kept(block);
    }

    // An entry of line with comment, placed in the pool or made on the heap.
    template <typename T, typename TView, typename TLine>
    std::unique_ptr<T> Make(TBlock<TView>& comment, const TLine& line) {
        if constexpr (std::is_same_v<TView, QStringView>) {
            if (FPool)
                return FPool->MakeCommented<T>(StringOf(comment), line);
            auto entry = std::make_unique<T>(line);
            if (!comment.Text.isEmpty())
                entry->SetComment(StringOf(comment));
            return entry;
        } else {
            return FPool->MakeCommented<T>(Kept(comment), line);
        }
    }

    // A block of wide text as an entry holds it: a view into the text where
    // it is one and the entries are pooled, else a string of its own.
    QString StringOf(TBlock<QStringView>& block) const {
        if (!block.Joined.isNull())
            return std::move(block.Joined);
        return FPool ? ViewString(block.Text) : block.Text.toString();
    }
    // A block of compact text, kept while the pool is.
    QLatin1StringView Kept(TBlock<QLatin1StringView>& block) const {
        return block.Joined.isNull() ? block.Text : FPool->Keep(std::move(block.Joined));
    }

    TIniEntryList& FSections;
    TIniEntryPool* FPool;
    TKeptBlock& FHead;
    TKeptBlock& FClosing;
    TIniSection* FCurrent = nullptr;
    std::vector<std::unique_ptr<TIniItem>> FItems; // of FCurrent, not yet handed over
};

// Raises what making a section from line raises, if anything.
template <typename TView>
void CheckHeader(TView line) {
    if (!EndsWith(line, u']'))
        TIniSection section(QAnyStringView(line).toString());
}

// Whether an item of line without a comment, written right after an item
// of previous, would read back as a continuation of it: then an empty line
// stands between them.
bool NeedsGap(const TIniEntryAbstract& previous, const TIniEntryAbstract& item,
              TContinuations continuations) {
    if (continuations != TContinuations::Indent || !item.CommentView().isEmpty())
        return false;
    return VisitText(item.LineView(), [&previous](auto line) {
        const qsizetype indent =
            VisitText(previous.LineView(), [](auto view) { return Indentation(view); });
        return ContinuesItem(line, indent);
    });
}

// Writes what the entries the reader tells about give as output, in file order.
class TUnsortedWriter {
public:
    TUnsortedWriter(TLineSink& sink, TContinuations continuations)
        : FSink(sink)
        , FContinuations(continuations) {}

    template <typename TView>
    void Section(TView line, TView /*held*/, const TBlock<TView>& comment) {
        CheckHeader(line);
        if (FInSection)
            FSink.AppendLine(QStringView());
        AppendEntry(line, comment);
        FInSection = true;
        FPreviousItem = -1;
    }
    template <typename TView>
    void Item(const TBlock<TView>& text, TView line, const TBlock<TView>& comment) {
        if (comment.Text.isEmpty() && FPreviousItem >= 0 &&
            FContinuations == TContinuations::Indent && ContinuesItem(line, FPreviousItem))
            FSink.AppendLine(QStringView());
        AppendEntry(text.Text, comment);
        FPreviousItem = Indentation(line);
    }
    template <typename TView>
    void Head(const TBlock<TView>& head) {
        Append(head.Text);
    }
    template <typename TView>
    void End(const TBlock<TView>& closing) {
        if (!closing.Text.isEmpty())
            Append(closing.Text);
        if (FInSection)
            FSink.AppendLine(QStringView());
    }

private:
    template <typename TView>
    void AppendEntry(TView line, const TBlock<TView>& comment) {
        if (!comment.Text.isEmpty())
            Append(comment.Text);
        Append(line);
    }
    template <typename TView>
    void Append(TView line) {
        if constexpr (std::is_same_v<TView, QLatin1StringView>)
            FSink.AppendAsciiLine(line);
        else
            FSink.AppendLine(line);
    }

    TLineSink& FSink;
    const TContinuations FContinuations;
    bool FInSection = false;
    qsizetype FPreviousItem = -1; // the indentation of the item written last, -1: none
};

// Keeps the names of the sections and items the reader tells about, as views
// into their lines, in file order; the items of section s from ItemStarts[s] on.
class TNameReader {
public:
    template <typename TView>
    void Section(TView line, TView /*held*/, const TBlock<TView>& /*comment*/) {
        CheckHeader(line);
        Sections.push_back(line.sliced(1, line.size() - 2));
        ItemStarts.push_back(Items.size());
    }
    // line is the item's own line in the text; text may be a joined copy.
    template <typename TView>
    void Item(const TBlock<TView>& /*text*/, TView line, const TBlock<TView>& /*comment*/) {
        const auto* units = UnitsOf(line);
        Items.push_back(line.first(std::find(units, units + line.size(), u'=') - units));
    }
    template <typename TView>
    void Head(const TBlock<TView>& /*head*/) {}
    template <typename TView>
    void End(const TBlock<TView>& /*closing*/) {}

    std::vector<QAnyStringView> Sections;
    std::vector<std::size_t> ItemStarts;
    std::vector<QAnyStringView> Items;
};

// Calls entryOut for every entry in output order, gapOut() before an item
// that needs an empty line before it (NeedsGap), and sectionEnd(section)
// after the items of each section. Sorted, the entries are visited far from
// the order in which they were made and last read: each is asked for a few
// steps ahead, and then its line, so the wait for memory overlaps the work.
template <typename TEntryOut, typename TGapOut, typename TSectionEnd>
void WalkOutput(const TIniEntryList& sections, TContinuations continuations, TEntryOut entryOut,
                TGapOut gapOut, TSectionEnd sectionEnd) {
    constexpr int Ahead = 8;
    for (int s = 0, sectionCount = sections.Count(); s < sectionCount; ++s) {
        const auto* section = static_cast<const TIniSection*>(sections.Items(s));
        if (s + 1 < sectionCount)
            PrefetchForReading(sections.Items(s + 1));
        const TIniEntryList& items = section->Items();
        const int count = items.Count();
        for (int i = 0; i < std::min(count, Ahead); ++i)
            PrefetchForReading(items.Items(i));
        entryOut(*section);
        for (int i = 0; i < count; ++i) {
            if (i + Ahead < count)
                PrefetchForReading(items.Items(i + Ahead));
            if (i + Ahead / 2 < count)
                PrefetchForReading(items.Items(i + Ahead / 2)->LineView().data());
            if (i > 0 && NeedsGap(*items.Items(i - 1), *items.Items(i), continuations))
                gapOut();
            entryOut(*items.Items(i));
        }
        sectionEnd(*section);
    }
}

// lines, or a copy where their text is a view: views need text that owns
// its characters.
TTextLines OwningText(const TTextLines& lines) {
    if (lines.IsCompact() || !IsRawView(lines.Text()))
        return lines;
    return TTextLines(QString(lines.Text().constData(), lines.Text().size()), lines.ReadAs());
}

// The template a sort follows; none is the empty one: alphabetical order.
const TSortTemplate& TemplateOrNone(const std::shared_ptr<const TSortTemplate>& templ) {
    static const TSortTemplate none;
    return templ ? *templ : none;
}

// Calls work(from, to) for runs of the indexes of weights, on up to workers
// threads, this one included: contiguous runs of about the same weight. The
// first failure is raised here once all have ended.
void RunOnWorkers(const std::vector<std::size_t>& weights, int workers,
                  const std::function<void(std::size_t from, std::size_t to)>& work) {
    const std::size_t total = std::accumulate(weights.begin(), weights.end(), std::size_t(0));
    std::vector<std::size_t> ends;
    std::size_t end = 0;
    std::size_t taken = 0;
    for (int w = 1; w < workers; ++w) {
        const std::size_t until = total * std::size_t(w) / std::size_t(workers);
        while (end < weights.size() && taken < until)
            taken += weights[end++];
        ends.push_back(end);
    }
    ends.push_back(weights.size());
    std::vector<std::exception_ptr> failures(ends.size());
    const auto run = [&](std::size_t w) {
        try {
            work(w == 0 ? 0 : ends[w - 1], ends[w]);
        } catch (...) {
            failures[w] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t w = 1; w < ends.size(); ++w)
            threads.emplace_back(run, w);
        run(0);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace

// ---- TSortTemplate

TSortTemplate::TSortTemplate(const QStringList& names) {
    const std::vector<QAnyStringView> views(names.cbegin(), names.cend());
    Fill(views);
}

TSortTemplate::TSortTemplate(std::span<const QAnyStringView> names) {
    Fill(names);
}

void TSortTemplate::Fill(std::span<const QAnyStringView> names) {
    if (names.empty())
        return;
    FPlainByFolding = Collation::PlainAsciiEqualsByFolding();
    std::size_t size = 0;
    for (QAnyStringView name : names)
        size += std::size_t(name.size());
    FText.resize(size); // never again: the lookups view it
    FEnds.reserve(names.size());
    FFirstByPlain.reserve(qsizetype(names.size()));
    std::size_t end = 0;
    for (QAnyStringView name : names) {
        LowerCaseAsciiInto(name, FText.data() + end);
        const QStringView lower(FText.data() + end, name.size());
        end += std::size_t(name.size());
        FEnds.push_back(end);
        // The maps hold position + 1, so a new entry (0) takes the first one.
        const int number = int(FEnds.size());
        int& first = FPlainByFolding && Collation::IsPlainAscii(lower)
                         ? FFirstByPlain[lower]
                         : FFirstByKey[Collation::CaselessKey(lower)];
        if (first == 0)
            first = number;
    }
}

QStringList TSortTemplate::Names() const {
    QStringList names;
    names.reserve(qsizetype(FEnds.size()));
    std::size_t start = 0;
    for (const std::size_t end : FEnds) {
        names.append(QStringView(FText.data() + start, qsizetype(end - start)).toString());
        start = end;
    }
    return names;
}

namespace {

// The earlier of two positions, -1 standing for none.
int Earlier(int a, int b) {
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

} // namespace

int TSortTemplate::PositionOf(QStringView lowerName) const {
    if (FEnds.empty())
        return -1;
    if (FPlainByFolding && Collation::IsPlainAscii(lowerName)) {
        const int position = FFirstByPlain.value(lowerName) - 1;
        if (FFirstByKey.isEmpty())
            return position;
        return Earlier(position, FFirstByKey.value(Collation::CaselessKey(lowerName)) - 1);
    }
    const QByteArray key = Collation::CaselessKey(lowerName);
    return Earlier(FFirstByKey.value(key) - 1, PlainNamesByKey().value(key) - 1);
}

const TSortTemplate::TPositionsByKey& TSortTemplate::PlainNamesByKey() const {
    std::call_once(FPlainByKeyMade, [this] {
        TPositionsByKey byKey;
        byKey.reserve(FFirstByPlain.size());
        for (auto it = FFirstByPlain.cbegin(); it != FFirstByPlain.cend(); ++it) {
            int& first = byKey[Collation::CaselessKey(it.key())];
            if (first == 0 || it.value() < first)
                first = it.value();
        }
        FPlainByKey = std::move(byKey);
    });
    return *FPlainByKey;
}

// ---- TComparer

TComparer::TComparer(TIniEntryList* list, const QStringList& templ)
    : TComparer(list, std::make_shared<const TSortTemplate>(templ)) {}

TComparer::TComparer(TIniEntryList* list, std::shared_ptr<const TSortTemplate> templ)
    : FList(list)
    , FTemplate(templ ? std::move(templ) : std::make_shared<const TSortTemplate>()) {
    Assert(list != nullptr, QStringLiteral("Assertion failure"), "u_jxDovUvavOdovaveva", 52);
}

void TComparer::PrepareKeys() {
    FCount = FList->Count();
    FKeys.Prepare(*FList, *FTemplate);
}

void TComparer::RaiseIndexError(int idx1, int idx2) const {
    RaiseListIndexError(idx1 < 0 || idx1 >= FCount ? idx1 : idx2);
}

// ---- TDovUvavOdovaveva

TDovUvavOdovaveva::TDovUvavOdovaveva() = default;

TDovUvavOdovaveva::~TDovUvavOdovaveva() = default;

void TDovUvavOdovaveva::LoadFrom(const QString& fileName) {
    AssignText(LoadTextLinesFromFile(fileName));
}

void TDovUvavOdovaveva::Assign(const QStringList& lines) {
    Clear();
    TEntryMaker maker(FSections, nullptr, FHead, FClosing);
    TIniReader<TEntryMaker, QStringView, QString> reader(maker, FContinuations);
    for (const QString& line : lines)
        reader.Take(line, [&line] { return line; });
    reader.End();
}

void TDovUvavOdovaveva::AssignText(const TTextLines& lines) {
    Clear();
    FText = OwningText(lines);
    FPool = std::make_unique<TIniEntryPool>();
    TEntryMaker maker(FSections, FPool.get(), FHead, FClosing);
    FText.Visit([this, &maker](auto text) {
        using TView = decltype(text);
        TLineSplitterOf<TView> lines(text);
        if constexpr (std::is_same_v<TView, QStringView>) {
            TIniReader<TEntryMaker, TView, QString> reader(maker, FContinuations);
            for (TView line; lines.Next(line);)
                reader.Take(line, [line] { return ViewString(line); });
            reader.End();
        } else {
            TIniReader<TEntryMaker, TView, TView> reader(maker, FContinuations);
            for (TView line; lines.Next(line);)
                reader.Take(line, [line] { return line; });
            reader.End();
        }
    });
}

void TDovUvavOdovaveva::Clear() {
    ListChanged();
    FSections.Clear();
    FPool.reset();
    FText = TTextLines();
    FHead = TKeptBlock();
    FClosing = TKeptBlock();
}

namespace {

// Tells the reader for receiver about the lines, in the form the text is
// kept in; an entry's line is held as its view.
template <typename TReceiver>
void ReadLines(const TTextLines& lines, TReceiver& receiver, TContinuations continuations) {
    lines.Visit([&receiver, continuations](auto text) {
        using TView = decltype(text);
        TIniReader<TReceiver, TView, TView> reader(receiver, continuations);
        TLineSplitterOf<TView> split(text);
        for (TView line; split.Next(line);)
            reader.Take(line, [line] { return line; });
        reader.End();
    });
}

} // namespace

// Only headers can fail, and they are few: the text is searched for "[",
// with the processor's wide search, instead of being taken line by line.
void TDovUvavOdovaveva::CheckText(const TTextLines& lines) {
    lines.Visit([](auto text) {
        const auto* units = UnitsOf(text);
        const auto isBreak = [units](qsizetype at) {
            return units[at] == u'\n' || units[at] == u'\r';
        };
        for (qsizetype at = text.indexOf(QLatin1Char('[')); at >= 0;
             at = text.indexOf(QLatin1Char('['), at + 1)) {
            if (at > 0 && !isBreak(at - 1))
                continue;
            qsizetype end = at + 1;
            while (end < text.size() && !isBreak(end))
                ++end;
            CheckHeader(text.sliced(at, end - at));
            at = end;
        }
    });
}

void TDovUvavOdovaveva::WriteUnsorted(const TTextLines& lines, TLineSink& sink,
                                      TContinuations continuations) {
    TUnsortedWriter writer(sink, continuations);
    ReadLines(lines, writer, continuations);
}

bool TDovUvavOdovaveva::GivesNoLines(const TTextLines& lines) {
    // Without a header every line is pending: only blanks leave the block empty.
    return lines.Visit([](auto text) {
        TLineSplitterOf<decltype(text)> split(text);
        for (decltype(text) line; split.Next(line);) {
            if (StartsWith(line, u'[') || FirstVisible(line) >= 0)
                return false;
        }
        return true;
    });
}

void TDovUvavOdovaveva::AssignSectionsTo(QStringList& names) const {
    names.clear();
    names.reserve(FSections.Count());
    for (const TIniEntryAbstract* section : FSections)
        names.append(section->NameOnly());
}

void TDovUvavOdovaveva::AssignItemsTo(const QString& section, QStringList& names) const {
    names.clear();
    for (const TIniSection* match : Groups().Named(section)) {
        for (const TIniEntryAbstract* item : match->Items())
            names.append(item->NameOnly());
    }
}

void TDovUvavOdovaveva::SortSections(const QStringList& templ) {
    SortSectionsBy(std::make_shared<const TSortTemplate>(templ));
}

void TDovUvavOdovaveva::SortSectionsBy(std::shared_ptr<const TSortTemplate> templ) {
    TEntrySorter().Sort(FSections, TemplateOrNone(templ));
    ListChanged();
}

void TDovUvavOdovaveva::SortItems(const QString& section, const QStringList& templ) {
    SortItemsRepeatedly(section, templ, 1);
}

void TDovUvavOdovaveva::SortItemsRepeatedly(const QString& section, const QStringList& templ,
                                            int times) {
    if (times >= 1 && !Groups().Named(section).empty())
        SortItemsRepeatedlyBy(section, std::make_shared<const TSortTemplate>(templ), times);
}

void TDovUvavOdovaveva::SortItemsRepeatedlyBy(const QString& section,
                                              std::shared_ptr<const TSortTemplate> templ,
                                              int times) {
    const std::span<TIniSection* const> matches = Groups().Named(section);
    if (matches.empty() || times < 1)
        return;
    TEntrySorter sorter;
    for (TIniSection* match : matches)
        sorter.Sort(match->Items(), TemplateOrNone(templ), times);
}

void TDovUvavOdovaveva::SortAllItems(const TTemplateOf& templateOf, int workers) {
    const TSectionGroups& groups = Groups();
    std::vector<std::size_t> items(std::size_t(groups.Count()), 0);
    for (int g = 0; g < groups.Count(); ++g)
        for (const TIniSection* section : groups.Group(g))
            items[std::size_t(g)] += std::size_t(section->Items().Count());
    // The groups share no entry, and each template is made and read by the
    // thread that sorts its group.
    const auto sortGroups = [&](std::size_t from, std::size_t to) {
        TEntrySorter sorter;
        for (std::size_t g = from; g < to; ++g) {
            const std::span<TIniSection* const> sections = groups.Group(int(g));
            // A list of one entry or none stays as it is, whatever the template.
            if (std::none_of(sections.begin(), sections.end(),
                             [](const TIniSection* s) { return s->Items().Count() > 1; }))
                continue;
            const auto templ = templateOf ? templateOf(sections.front()->NameOnly()) : nullptr;
            for (TIniSection* section : sections)
                sorter.Sort(section->Items(), TemplateOrNone(templ), int(sections.size()));
        }
    };
    // Below this many items a thread costs about what it saves.
    constexpr std::size_t ItemsPerWorker = 50000;
    const std::size_t total = std::accumulate(items.begin(), items.end(), std::size_t(0));
    workers =
        int(std::clamp<std::size_t>(total / ItemsPerWorker, 1, std::size_t(std::max(workers, 1))));
    if (workers == 1)
        sortGroups(0, items.size());
    else
        RunOnWorkers(items, workers, sortGroups);
}

int TDovUvavOdovaveva::SortWorkersAvailable() {
    // More than a few gain little: reading the entries' names is much of the work.
    constexpr unsigned MostWorkers = 4;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, MostWorkers));
}

void TDovUvavOdovaveva::AssignTo(QStringList& lines) const {
    lines.clear();
    if (!FHead.IsEmpty())
        lines.append(Head());
    const TIniEntryAbstract* last = FSections.Count() > 0 ? FSections.GetLastItem() : nullptr;
    WalkOutput(
        FSections, FContinuations,
        [&lines](const TIniEntryAbstract& entry) {
            if (!entry.CommentView().isEmpty())
                lines.append(entry.Comment());
            lines.append(entry.Line());
        },
        [&lines] { lines.append(QString()); },
        [this, &lines, last](const TIniSection& section) {
            if (&section == last && !FClosing.IsEmpty())
                lines.append(Closing());
            lines.append(QString());
        });
    if (!HeaderlessView().isEmpty())
        lines.append(HeaderlessBlock());
}

void TDovUvavOdovaveva::WriteTo(TLineSink& sink) const {
    if (!FHead.IsEmpty())
        sink.AppendAnyLine(HeadView());
    const TIniEntryAbstract* last = FSections.Count() > 0 ? FSections.GetLastItem() : nullptr;
    WalkOutput(
        FSections, FContinuations,
        [&sink](const TIniEntryAbstract& entry) {
            if (!entry.CommentView().isEmpty())
                sink.AppendAnyLine(entry.CommentView());
            sink.AppendAnyLine(entry.LineView());
        },
        [&sink] { sink.AppendLine(QStringView()); },
        [this, &sink, last](const TIniSection& section) {
            if (&section == last && !FClosing.IsEmpty())
                sink.AppendAnyLine(ClosingView());
            sink.AppendLine(QStringView());
        });
    if (!HeaderlessView().isEmpty())
        sink.AppendAnyLine(HeaderlessView());
}

QString TDovUvavOdovaveva::HeaderlessBlock() const {
    return HeaderlessView().toString();
}

void TDovUvavOdovaveva::SaveTo(const QString& fileName) const {
    SaveLinesToFileFrom([this](TLineSink& sink) { WriteTo(sink); }, fileName, FText.ReadAs());
}

const TSectionGroups& TDovUvavOdovaveva::Groups() const {
    if (!FGroups)
        FGroups = std::make_unique<TSectionGroups>(FSections);
    return *FGroups;
}

// ---- TIniOutputLines

bool TIniOutputLines::Next(QAnyStringView& line) {
    for (;;) {
        if (FInBlock) {
            if (NextOfBlock(line))
                return true;
            FInBlock = false;
        }
        if (!FStarted) {
            FStarted = true;
            StartBlock(FFormatter.HeadView());
            continue;
        }
        const TIniEntryList& sections = FFormatter.Sections();
        if (FSection >= sections.Count()) {
            if (FEnded)
                return false;
            FEnded = true;
            StartBlock(FFormatter.HeaderlessView());
            continue;
        }
        const auto* section = static_cast<const TIniSection*>(sections.Items(FSection));
        // Every entry gives two steps, its comment and its line; then come
        // the closing block and the empty line.
        const qsizetype entrySteps = 2 * (qsizetype(section->Items().Count()) + 1);
        const qsizetype step = FStep++;
        if (step < entrySteps) {
            const int entry = int(step / 2);
            const TIniEntryAbstract* at = entry == 0 ? section : section->Items().Items(entry - 1);
            if (step % 2 == 0) {
                if (entry >= 2 &&
                    NeedsGap(*section->Items().Items(entry - 2), *at, FFormatter.Continuations())) {
                    line = QStringView();
                    return true;
                }
                StartBlock(at->CommentView());
                continue;
            }
            line = at->LineView();
            // An item may hold its continuation lines.
            if (entry == 0 || !HoldsBreak(line))
                return true;
            StartBlock(line);
            continue;
        }
        if (step == entrySteps) {
            if (FSection == sections.Count() - 1)
                StartBlock(FFormatter.ClosingView());
            continue;
        }
        FStep = 0;
        ++FSection;
        line = QStringView();
        return true;
    }
}

void TIniOutputLines::StartBlock(QAnyStringView block) {
    VisitText(block, [this](auto text) {
        if constexpr (std::is_same_v<decltype(text), QLatin1StringView>)
            FAsciiBlock = TLatin1LineSplitter(text);
        else
            FBlock = TLineSplitter(text);
        FBlockIsAscii = std::is_same_v<decltype(text), QLatin1StringView>;
    });
    FInBlock = true;
}

namespace {

template <typename TView>
bool NextOf(TLineSplitterOf<TView>& splitter, QAnyStringView& line) {
    TView next;
    if (!splitter.Next(next))
        return false;
    line = next;
    return true;
}

} // namespace

bool TIniOutputLines::NextOfBlock(QAnyStringView& line) {
    return FBlockIsAscii ? NextOf(FAsciiBlock, line) : NextOf(FBlock, line);
}

// ---- TIniTemplateNames

TIniTemplateNames::TIniTemplateNames(const TDovUvavOdovaveva& templ) {
    // Names are a part of their entries' lines: the views stay valid here.
    std::vector<QAnyStringView> sections;
    std::vector<std::size_t> itemStarts;
    std::vector<QAnyStringView> items;
    sections.reserve(std::size_t(templ.Sections().Count()));
    itemStarts.reserve(std::size_t(templ.Sections().Count()));
    QString storage;
    for (const TIniEntryAbstract* entry : templ.Sections()) {
        const auto* section = static_cast<const TIniSection*>(entry);
        sections.push_back(section->NameView(storage));
        itemStarts.push_back(items.size());
        for (const TIniEntryAbstract* item : section->Items())
            items.push_back(item->NameView(storage));
    }
    // The item names go with the formatter: they are copied one after the
    // other, and viewed there.
    qsizetype units = 0;
    for (const QAnyStringView name : items)
        units += name.size();
    QString names;
    names.reserve(units);
    for (const QAnyStringView name : items)
        VisitText(name, [&names](auto view) { names.append(view); });
    FNamesText = TTextLines(names);
    qsizetype at = 0;
    for (QAnyStringView& name : items) {
        const qsizetype size = name.size();
        name = QStringView(names).sliced(at, size);
        at += size;
    }
    Take(sections, itemStarts, items);
}

TIniTemplateNames::TIniTemplateNames(const TTextLines& lines, TContinuations continuations)
    : FNamesText(OwningText(lines)) {
    TNameReader names;
    ReadLines(FNamesText, names, continuations);
    Take(names.Sections, names.ItemStarts, names.Items);
}

void TIniTemplateNames::Take(std::span<const QAnyStringView> sections,
                             std::span<const std::size_t> itemStarts,
                             std::span<const QAnyStringView> items) {
    FSections = std::make_shared<const TSortTemplate>(sections);
    // The sections of every group in order, counted and then placed.
    std::vector<int> groupOf;
    groupOf.reserve(sections.size());
    for (const QAnyStringView name : sections)
        groupOf.push_back(FGroupNames.Add(name));
    std::vector<std::size_t> starts(std::size_t(FGroupNames.Count()) + 1, 0);
    for (const int group : groupOf)
        ++starts[std::size_t(group) + 1];
    for (std::size_t g = 1; g < starts.size(); ++g)
        starts[g] += starts[g - 1];
    std::vector<std::size_t> byGroup(sections.size());
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t s = 0; s < sections.size(); ++s)
        byGroup[next[std::size_t(groupOf[s])]++] = s;

    // Each name by where it lies in FNamesText, which the views view.
    const auto* base = static_cast<const char*>(FNamesText.AnyText().data());
    const std::size_t unit = FNamesText.IsCompact() ? 1 : sizeof(char16_t);
    FItems.reserve(items.size());
    FGroupEnds.reserve(std::size_t(FGroupNames.Count()));
    for (std::size_t g = 0; g + 1 < starts.size(); ++g) {
        for (std::size_t k = starts[g]; k < starts[g + 1]; ++k) {
            const std::size_t s = byGroup[k];
            const std::size_t end = s + 1 < itemStarts.size() ? itemStarts[s + 1] : items.size();
            for (std::size_t i = itemStarts[s]; i < end; ++i) {
                const auto offset = std::size_t(static_cast<const char*>(items[i].data()) - base);
                FItems.push_back({std::uint32_t(offset / unit), std::uint32_t(items[i].size())});
            }
        }
        FGroupEnds.push_back(FItems.size());
    }
}

std::shared_ptr<const TSortTemplate>
TIniTemplateNames::ItemsTemplate(const QString& section) const {
    const int group = FGroupNames.Find(section);
    if (group < 0)
        return std::make_shared<const TSortTemplate>();
    const std::size_t first = group == 0 ? 0 : FGroupEnds[std::size_t(group) - 1];
    std::vector<QAnyStringView> names;
    names.reserve(FGroupEnds[std::size_t(group)] - first);
    FNamesText.Visit([&](auto text) {
        for (std::size_t i = first; i < FGroupEnds[std::size_t(group)]; ++i)
            names.emplace_back(text.sliced(FItems[i].Start, FItems[i].Size));
    });
    return std::make_shared<const TSortTemplate>(names);
}
