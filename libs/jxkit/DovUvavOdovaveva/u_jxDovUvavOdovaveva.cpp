#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniReader.h"

#include "platform/rtl/Collation.h"
#include "platform/rtl/EndingSignals.h"
#include "platform/rtl/TextFile.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <exception>
#include <numeric>
#include <system_error>
#include <thread>

using namespace jxIniReading;

namespace {

// Makes the entries the reader tells about, in a pool. The head and the
// closing block go to the formatter's blocks.
class TEntryMaker {
public:
    TEntryMaker(TIniEntryList& sections, TIniEntryPool& pool, TView& head, TView& closing)
        : FSections(sections)
        , FPool(pool)
        , FHead(head)
        , FClosing(closing) {}

    void Section(TView line, TBlock comment) {
        Finish();
        auto section = FPool.MakeCommented<TIniSection>(Kept(comment), line);
        FCurrent = section.get();
        FSections.Add(std::move(section));
    }
    void Item(TBlock text, TView /*line*/, TBlock comment) {
        const TView comments = Kept(comment);
        FItems.push_back(FPool.MakeCommented<TIniItem>(comments, Kept(text)));
    }
    void Head(TBlock head) { FHead = Kept(head); }
    void End(TBlock closing) {
        Finish();
        FClosing = Kept(closing);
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

    // A block as a view that lives while the pool does.
    TView Kept(TBlock& block) const {
        return block.Joined.isNull() ? block.Text : FPool.Keep(std::move(block.Joined));
    }

    TIniEntryList& FSections;
    TIniEntryPool& FPool;
    TView& FHead;
    TView& FClosing;
    TIniSection* FCurrent = nullptr;
    std::vector<std::unique_ptr<TIniItem>> FItems; // of FCurrent, not yet handed over
};

// Keeps the names of the sections and items the reader tells about, as views
// into their lines, in file order; the items of section s from ItemStarts[s] on.
class TNameReader {
public:
    void Section(TView line, const TBlock& /*comment*/) {
        jxIniLines::CheckedSectionLine(line);
        Sections.push_back(line.sliced(1, line.size() - 2));
        ItemStarts.push_back(Items.size());
    }
    // line is the item's own line in the text; text may be a joined copy.
    void Item(const TBlock& /*text*/, TView line, const TBlock& /*comment*/) {
        const auto* equals =
            static_cast<const char*>(std::memchr(line.data(), '=', std::size_t(line.size())));
        Items.push_back(line.first(equals - line.data()));
    }
    void Head(const TBlock& /*head*/) {}
    void End(const TBlock& /*closing*/) {}

    std::vector<TView> Sections;
    std::vector<std::size_t> ItemStarts;
    std::vector<TView> Items;
};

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
        std::size_t started = 1;
        try {
            const TEndingSignalsBlocked onlyHere;
            for (; started < ends.size(); ++started)
                threads.emplace_back(run, started);
        } catch (const std::system_error&) {
            // A thread that cannot start (a limit on threads or memory): its
            // share is done here, after this thread's own.
        }
        run(0);
        for (std::size_t w = started; w < ends.size(); ++w)
            run(w);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace

// ---- TSortTemplate

TSortTemplate::TSortTemplate(const QStringList& names) {
    std::vector<QByteArray> utf8;
    utf8.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        utf8.push_back(name.toUtf8());
    const std::vector<QUtf8StringView> views(utf8.cbegin(), utf8.cend());
    Fill(views);
}

TSortTemplate::TSortTemplate(std::span<const QUtf8StringView> names) {
    Fill(names);
}

void TSortTemplate::Fill(std::span<const QUtf8StringView> names) {
    if (names.empty())
        return;
    FPlainByFolding = Collation::PlainAsciiEqualsByFolding();
    std::size_t size = 0;
    for (QUtf8StringView name : names)
        size += std::size_t(name.size());
    FText.resize(size); // never again: the lookups view it
    FEnds.reserve(names.size());
    FFirstByPlain.reserve(qsizetype(names.size()));
    std::size_t end = 0;
    for (QUtf8StringView name : names) {
        LowerCaseAsciiInto(name, FText.data() + end);
        const QUtf8StringView lower(FText.data() + end, name.size());
        end += std::size_t(name.size());
        FEnds.push_back(end);
        // The maps hold position + 1, so a new entry (0) takes the first one.
        const int number = int(FEnds.size());
        int& first = FPlainByFolding && Collation::IsPlainAscii(lower)
                         ? FFirstByPlain[QByteArrayView(lower.data(), lower.size())]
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
        names.append(Utf8ToString(QUtf8StringView(FText.data() + start, qsizetype(end - start))));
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

int TSortTemplate::PositionOf(QUtf8StringView lowerName) const {
    if (FEnds.empty())
        return -1;
    if (FPlainByFolding && Collation::IsPlainAscii(lowerName)) {
        const int position =
            FFirstByPlain.value(QByteArrayView(lowerName.data(), lowerName.size())) - 1;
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
            int& first =
                byKey[Collation::CaselessKey(QUtf8StringView(it.key().data(), it.key().size()))];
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
    // The lines one after the other, in the pool, and read from there.
    QByteArray text;
    std::vector<qsizetype> ends;
    ends.reserve(std::size_t(lines.size()));
    for (const QString& line : lines) {
        text += line.toUtf8();
        ends.push_back(text.size());
    }
    FPool = std::make_unique<TIniEntryPool>();
    const QUtf8StringView all = FPool->Keep(std::move(text));
    TEntryMaker maker(FSections, *FPool, FHead, FClosing);
    TIniReader<TEntryMaker> reader(maker, FContinuations);
    qsizetype start = 0;
    for (const qsizetype end : ends) {
        reader.Take(all.sliced(start, end - start));
        start = end;
    }
    reader.End();
}

void TDovUvavOdovaveva::AssignText(const TTextLines& lines) {
    Clear();
    FText = lines;
    FPool = std::make_unique<TIniEntryPool>();
    TEntryMaker maker(FSections, *FPool, FHead, FClosing);
    TIniReader<TEntryMaker> reader(maker, FContinuations);
    TLineSplitter split(FText.View());
    for (QUtf8StringView line; split.Next(line);)
        reader.Take(line);
    reader.End();
}

void TDovUvavOdovaveva::Clear() {
    ListChanged();
    FSections.Clear();
    FPool.reset();
    FText = TTextLines();
    FHead = QUtf8StringView();
    FClosing = QUtf8StringView();
}

namespace {

// Tells the reader for receiver about the lines.
template <typename TReceiver>
void ReadLines(QUtf8StringView text, TReceiver& receiver, TContinuations continuations) {
    TIniReader<TReceiver> reader(receiver, continuations);
    TLineSplitter split(text);
    for (QUtf8StringView line; split.Next(line);)
        reader.Take(line);
    reader.End();
}

} // namespace

// Only headers can fail, and they are few: the text is searched for "[",
// with the processor's wide search, instead of being taken line by line.
void TDovUvavOdovaveva::CheckText(const TTextLines& lines) {
    const QUtf8StringView text = lines.View();
    const char* const data = text.data();
    const qsizetype n = text.size();
    const auto isBreak = [data](qsizetype at) { return data[at] == '\n' || data[at] == '\r'; };
    for (qsizetype at = 0; at < n; ++at) {
        const void* bracket = std::memchr(data + at, '[', std::size_t(n - at));
        if (!bracket)
            return;
        at = static_cast<const char*>(bracket) - data;
        if (at > 0 && !isBreak(at - 1))
            continue;
        qsizetype end = at + 1;
        while (end < n && !isBreak(end))
            ++end;
        jxIniLines::CheckedSectionLine(text.sliced(at, end - at));
        at = end;
    }
}

void TDovUvavOdovaveva::WriteUnsorted(const TTextLines& lines, TLineSink& sink,
                                      TContinuations continuations) {
    TIniOutput(lines, continuations).WriteTo(sink);
}

bool TDovUvavOdovaveva::GivesNoLines(const TTextLines& lines) {
    // Without a header every line is pending: only blanks leave the block empty.
    TLineSplitter split(lines.View());
    for (QUtf8StringView line; split.Next(line);) {
        if (StartsWith(line, '[') || FirstVisible(line) >= 0)
            return false;
    }
    return true;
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
    // The lines WriteTo hands out, each as a string.
    class TListSink final : public TLineSink {
    public:
        explicit TListSink(QStringList& lines)
            : FLines(lines) {}
        void AppendLine(QUtf8StringView line) override { FLines.append(Utf8ToString(line)); }

    private:
        QStringList& FLines;
    };
    lines.clear();
    TListSink sink(lines);
    WriteTo(sink);
}

void TDovUvavOdovaveva::WriteTo(TLineSink& sink) const {
    TIniOutput(*this).WriteTo(sink);
}

QString TDovUvavOdovaveva::HeaderlessBlock() const {
    return Utf8ToString(HeaderlessView());
}

void TDovUvavOdovaveva::SaveTo(const QString& fileName) const {
    SaveLinesToFileFrom([this](TLineSink& sink) { WriteTo(sink); }, fileName, FText.ReadAs());
}

const TSectionGroups& TDovUvavOdovaveva::Groups() const {
    if (!FGroups)
        FGroups = std::make_unique<TSectionGroups>(FSections);
    return *FGroups;
}

// ---- TIniTemplateNames

TIniTemplateNames::TIniTemplateNames(const TDovUvavOdovaveva& templ) {
    // Names are a part of their entries' lines: the views stay valid here.
    std::vector<QUtf8StringView> sections;
    std::vector<std::size_t> itemStarts;
    std::vector<QUtf8StringView> items;
    sections.reserve(std::size_t(templ.Sections().Count()));
    itemStarts.reserve(std::size_t(templ.Sections().Count()));
    QByteArray storage;
    for (const TIniEntryAbstract* entry : templ.Sections()) {
        const auto* section = static_cast<const TIniSection*>(entry);
        sections.push_back(section->NameView(storage));
        itemStarts.push_back(items.size());
        for (const TIniEntryAbstract* item : section->Items())
            items.push_back(item->NameView(storage));
    }
    // The item names go with the formatter: they are copied one after the
    // other, and viewed there.
    qsizetype size = 0;
    for (const QUtf8StringView name : items)
        size += name.size();
    FNamesText.reserve(size);
    for (const QUtf8StringView name : items)
        FNamesText.append(name.data(), name.size());
    qsizetype at = 0;
    for (QUtf8StringView& name : items) {
        const qsizetype nameSize = name.size();
        name = QUtf8StringView(FNamesText.constData() + at, nameSize);
        at += nameSize;
    }
    Take(sections, itemStarts, items);
}

TIniTemplateNames::TIniTemplateNames(const TTextLines& lines, TContinuations continuations)
    : FNamesText(lines.Bytes()) {
    TNameReader names;
    // Room for a name a line at once: grown step by step, the list is copied
    // into fresh memory again and again, which costs more than the count.
    names.Items.reserve(std::size_t(std::count(FNamesText.cbegin(), FNamesText.cend(), '\n')) + 1);
    ReadLines(QUtf8StringView(FNamesText), names, continuations);
    Take(names.Sections, names.ItemStarts, names.Items);
}

void TIniTemplateNames::Take(std::span<const QUtf8StringView> sections,
                             std::span<const std::size_t> itemStarts,
                             std::span<const QUtf8StringView> items) {
    FSections = std::make_shared<const TSortTemplate>(sections);
    // The sections of every group in order, counted and then placed.
    std::vector<int> groupOf;
    groupOf.reserve(sections.size());
    for (const QUtf8StringView name : sections)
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
    const char* const base = FNamesText.constData();
    FItems.reserve(items.size());
    FGroupEnds.reserve(std::size_t(FGroupNames.Count()));
    for (std::size_t g = 0; g + 1 < starts.size(); ++g) {
        for (std::size_t k = starts[g]; k < starts[g + 1]; ++k) {
            const std::size_t s = byGroup[k];
            const std::size_t end = s + 1 < itemStarts.size() ? itemStarts[s + 1] : items.size();
            for (std::size_t i = itemStarts[s]; i < end; ++i)
                FItems.push_back(
                    {std::uint32_t(items[i].data() - base), std::uint32_t(items[i].size())});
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
    std::vector<QUtf8StringView> names;
    names.reserve(FGroupEnds[std::size_t(group)] - first);
    for (std::size_t i = first; i < FGroupEnds[std::size_t(group)]; ++i)
        names.emplace_back(FNamesText.constData() + FItems[i].Start, qsizetype(FItems[i].Size));
    return std::make_shared<const TSortTemplate>(names);
}
