#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"

#include "platform/rtl/Collation.h"
#include "platform/rtl/TextFile.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <numeric>

namespace {

// The first four code units, the first in the highest bits, 0 where the text ends:
// when two prefixes differ, their first differing unit is that of the texts.
quint64 PackedPrefix(QStringView text) {
    quint64 prefix = 0;
    for (qsizetype i = 0; i < 4; ++i)
        prefix = (prefix << 16) | (i < text.size() ? text[i].unicode() : 0u);
    return prefix;
}

// A string that is a view into text kept alive elsewhere.
QString ViewString(QStringView text) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.utf16()), text.size());
}

// Looks at the first characters only: lines are many, and a call to compare
// two of them costs more than the test.
bool IsCommentLine(QStringView line) {
    const char16_t first = line.isEmpty() ? 0 : line.front().unicode();
    return first == u';' || first == u'#' || (first == u'/' && line.size() > 1 && line[1] == u'/');
}

// Position of the first (last) character above U+0020, -1 when there is none.
qsizetype FirstVisible(QStringView line) {
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line[i].unicode() > 0x20)
            return i;
    return -1;
}
qsizetype LastVisible(QStringView line) {
    for (qsizetype i = line.size() - 1; i >= 0; --i)
        if (line[i].unicode() > 0x20)
            return i;
    return -1;
}

// The INI input rules: tells its receiver about every section and item, in
// file order, with the comment block that stood above it, as
// Section(line, keep, comment) and Item(line, keep, comment); keep() gives
// the string an entry made from the line would hold. End() hands it the
// block of the lines left after the last entry as End(closing). With
// keepViews the lines stay where they are while the receiver needs them, and
// a comment of one line can be a view into its line too.
template <typename TReceiver>
class TIniReader {
public:
    TIniReader(TReceiver& receiver, bool keepViews)
        : FReceiver(receiver)
        , FKeepViews(keepViews) {}

    template <typename TKeep>
    void Take(QStringView line, TKeep keep) {
        if (!line.isEmpty() && line.front() == u'[') {
            FInSection = true;
            FReceiver.Section(line, keep, TakePending());
        } else if (line.isEmpty()) {
            return;
        } else if (IsCommentLine(line) || !FInSection ||
                   std::find(line.begin(), line.end(), u'=') == line.end()) {
            FPending.push_back(line);
        } else {
            FReceiver.Item(line, keep, TakePending());
        }
    }

    // The input has ended.
    void End() { FReceiver.End(TakePending()); }

private:
    // The pending lines joined, each followed by CR LF, with every leading and
    // trailing character up to U+0020 removed: the block runs from the first
    // such character of the first line that has one to the last of the last.
    QString TakePending() {
        if (FPending.empty())
            return QString();
        QString block;
        std::size_t first = 0;
        qsizetype from = -1;
        for (; first < FPending.size() && from < 0; ++first)
            from = FirstVisible(FPending[first]);
        if (from >= 0) {
            --first;
            std::size_t last = FPending.size() - 1;
            qsizetype to = LastVisible(FPending[last]);
            for (; to < 0; to = LastVisible(FPending[last]))
                --last;
            block = Block(first, from, last, to);
        }
        FPending.clear();
        return block;
    }

    QString Block(std::size_t first, qsizetype from, std::size_t last, qsizetype to) const {
        if (first == last) {
            const QStringView line = FPending[first].sliced(from, to + 1 - from);
            return FKeepViews ? ViewString(line) : line.toString();
        }
        QString block;
        block += FPending[first].sliced(from);
        for (std::size_t i = first + 1; i < last; ++i) {
            block += u"\r\n";
            block += FPending[i];
        }
        block += u"\r\n";
        block += FPending[last].first(to + 1);
        return block;
    }

    TReceiver& FReceiver;
    bool FKeepViews;
    bool FInSection = false;
    std::vector<QStringView> FPending;
};

// Makes the entries the reader tells about, in a pool or (none) on the heap.
// The closing block goes to the last section or, without one, to headerless.
class TEntryMaker {
public:
    TEntryMaker(TIniEntryList& sections, TIniEntryPool* pool, QString& headerless)
        : FSections(sections)
        , FPool(pool)
        , FHeaderless(headerless) {}

    template <typename TKeep>
    void Section(QStringView /*line*/, TKeep keep, const QString& comment) {
        Finish();
        auto section = Make<TIniSection>(keep());
        SetComment(*section, comment);
        FCurrent = section.get();
        FSections.Add(std::move(section));
    }
    template <typename TKeep>
    void Item(QStringView /*line*/, TKeep keep, const QString& comment) {
        auto item = Make<TIniItem>(keep());
        SetComment(*item, comment);
        FItems.push_back(std::move(item));
    }
    void End(const QString& closing) {
        Finish();
        if (FCurrent)
            FCurrent->SetClosing(closing);
        else
            FHeaderless = closing;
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

    template <typename T>
    std::unique_ptr<T> Make(const QString& line) {
        return FPool ? FPool->Make<T>(line) : std::make_unique<T>(line);
    }

    void SetComment(TIniEntryAbstract& entry, const QString& comment) {
        if (FPool)
            FPool->SetComment(entry, comment);
        else
            entry.SetComment(comment);
    }

    TIniEntryList& FSections;
    TIniEntryPool* FPool;
    QString& FHeaderless;
    TIniSection* FCurrent = nullptr;
    std::vector<std::unique_ptr<TIniItem>> FItems; // of FCurrent, not yet handed over
};

// Raises what making a section from line raises, if anything.
void CheckHeader(QStringView line) {
    if (!line.endsWith(u']'))
        TIniSection section(line.toString());
}

// Writes what the entries the reader tells about give as output, in file order.
class TUnsortedWriter {
public:
    explicit TUnsortedWriter(TLineSink& sink)
        : FSink(sink) {}

    template <typename TKeep>
    void Section(QStringView line, TKeep /*keep*/, const QString& comment) {
        CheckHeader(line);
        if (FInSection)
            FSink.AppendLine(QStringView());
        Item(line, nullptr, comment);
        FInSection = true;
    }
    template <typename TKeep>
    void Item(QStringView line, TKeep /*keep*/, const QString& comment) {
        if (!comment.isEmpty())
            FSink.AppendLine(comment);
        FSink.AppendLine(line);
    }
    void End(const QString& closing) {
        if (!closing.isEmpty())
            FSink.AppendLine(closing);
        if (FInSection)
            FSink.AppendLine(QStringView());
    }

private:
    TLineSink& FSink;
    bool FInSection = false;
};

// Calls entryOut for every entry in output order and sectionEnd(section)
// after the items of each section. Sorted, the entries are visited far from
// the order in which they were made and last read: each is asked for a few
// steps ahead, and then its line, so the wait for memory overlaps the work.
template <typename TEntryOut, typename TSectionEnd>
void WalkOutput(const TIniEntryList& sections, TEntryOut entryOut, TSectionEnd sectionEnd) {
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
                PrefetchForReading(items.Items(i + Ahead / 2)->LineView().utf16());
            entryOut(*items.Items(i));
        }
        sectionEnd(*section);
    }
}

// Rearranges list so that position i holds the entry now at perm^times(i).
void ApplyPermutationPower(TIniEntryList& list, const std::vector<int>& perm, int times) {
    const int n = static_cast<int>(perm.size());
    std::vector<int> target(perm.size());
    std::vector<bool> seen(perm.size());
    std::vector<int> cycle;
    for (int i = 0; i < n; ++i) {
        if (seen[std::size_t(i)])
            continue;
        cycle.clear();
        for (int j = i; !seen[std::size_t(j)]; j = perm[std::size_t(j)]) {
            seen[std::size_t(j)] = true;
            cycle.push_back(j);
        }
        const std::size_t length = cycle.size();
        const std::size_t shift = std::size_t(times) % length;
        for (std::size_t k = 0; k < length; ++k)
            target[std::size_t(cycle[k])] = cycle[(k + shift) % length];
    }
    // at[pos]: where the entry now at pos stood; where[old]: where it stands now.
    std::vector<int> at(perm.size());
    std::iota(at.begin(), at.end(), 0);
    std::vector<int> where = at;
    for (int i = 0; i < n; ++i) {
        const int wanted = target[std::size_t(i)];
        const int j = where[std::size_t(wanted)];
        if (j == i)
            continue;
        list.Exchange(i, j);
        const int moved = at[std::size_t(i)];
        at[std::size_t(i)] = wanted;
        at[std::size_t(j)] = moved;
        where[std::size_t(wanted)] = i;
        where[std::size_t(moved)] = j;
    }
}

// Sorts list times times. Once sorted, the list has its keys in order, so every
// further sort compares the same keys and moves the entries by the same
// permutation; that permutation is taken from the second sort and applied for
// the rest. A sort that exchanged nothing is the last that changes anything.
void SortListRepeatedly(TIniEntryList& list, const std::shared_ptr<const TSortTemplate>& templ,
                        int times) {
    if (times < 1)
        return;
    TComparer first(&list, templ);
    QuickSortWith(0, list.Count() - 1, first);
    if (times < 2 || first.ExchangeCount() == 0)
        return;

    QHash<const TIniEntryAbstract*, int> positionBefore;
    positionBefore.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        positionBefore.insert(list.Items(i), i);
    TComparer second(&list, templ);
    QuickSortWith(0, list.Count() - 1, second);
    if (times < 3 || second.ExchangeCount() == 0)
        return;

    std::vector<int> perm(std::size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        perm[std::size_t(i)] = positionBefore.value(list.Items(i));
    ApplyPermutationPower(list, perm, times - 2);
}

} // namespace

// ---- TSortTemplate

TSortTemplate::TSortTemplate(const QStringList& names) {
    const std::vector<QStringView> views(names.cbegin(), names.cend());
    Fill(views);
}

TSortTemplate::TSortTemplate(std::span<const QStringView> names) {
    Fill(names);
}

void TSortTemplate::Fill(std::span<const QStringView> names) {
    if (names.empty())
        return;
    FPlainByFolding = Collation::PlainAsciiEqualsByFolding();
    std::size_t size = 0;
    for (QStringView name : names)
        size += std::size_t(name.size());
    FText.resize(size); // never again: the lookups view it
    FEnds.reserve(names.size());
    FFirstByPlain.reserve(qsizetype(names.size()));
    std::size_t end = 0;
    for (QStringView name : names) {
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
    if (!FPlainByKey) {
        TPositionsByKey byKey;
        byKey.reserve(FFirstByPlain.size());
        for (auto it = FFirstByPlain.cbegin(); it != FFirstByPlain.cend(); ++it) {
            int& first = byKey[Collation::CaselessKey(it.key())];
            if (first == 0 || it.value() < first)
                first = it.value();
        }
        FPlainByKey = std::move(byKey);
    }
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
    FHeads.clear();
    FNames.clear();
    FOtherNames.clear();
    FNameText.clear();
    FHeads.reserve(std::size_t(FCount));
    FNames.reserve(std::size_t(FCount));
    QString storage;
    QVarLengthArray<char16_t, 128> lower;
    for (TIniEntryAbstract* entry : *FList) {
        QStringView name = entry->NameView(storage);
        if (!storage.isNull() && name.data() == storage.constData())
            name = FOtherNames.emplace_back(std::exchange(storage, QString()));
        // The template is asked about the whole name, the prefix needs four units.
        const qsizetype lowered =
            FTemplate->IsEmpty() ? std::min<qsizetype>(name.size(), 4) : name.size();
        lower.resize(lowered);
        LowerCaseAsciiInto(name.first(lowered), lower.data());
        const QStringView lowerName(lower.data(), lowered);
        FHeads.push_back({PackedPrefix(lowerName),
                          FTemplate->IsEmpty() ? -1 : FTemplate->PositionOf(lowerName),
                          int(name.size())});
        FNames.push_back(name.utf16());
    }
    // In a long list the names lie far apart: copied together, the
    // comparisons that need them whole read close memory.
    if (FCount > 4096) {
        std::size_t size = 0;
        for (const THead& head : FHeads)
            size += std::size_t(head.Length);
        FNameText.resize(size);
        char16_t* copy = FNameText.data();
        for (std::size_t i = 0; i < FNames.size(); ++i) {
            LowerCaseAsciiInto(QStringView(FNames[i], FHeads[i].Length), copy);
            FNames[i] = copy;
            copy += FHeads[i].Length;
        }
    }
}

void TComparer::RaiseIndexError(int idx1, int idx2) const {
    RaiseListIndexError(idx1 < 0 || idx1 >= FCount ? idx1 : idx2);
}

int TComparer::CompareNames(int idx1, int idx2) const {
    const char16_t* name1 = FNames[std::size_t(idx1)];
    const char16_t* name2 = FNames[std::size_t(idx2)];
    const int length1 = FHeads[std::size_t(idx1)].Length;
    const int length2 = FHeads[std::size_t(idx2)].Length;
    const auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    };
    // Equal code units are equal lower-cased: only where they differ does the
    // case count.
    const int n = std::min(length1, length2);
    for (int i = 0;; ++i) {
        i = int(std::mismatch(name1 + i, name1 + n, name2 + i).first - name1);
        if (i == n)
            return length1 - length2;
        const char16_t c1 = lower(name1[i]);
        const char16_t c2 = lower(name2[i]);
        if (c1 != c2)
            return int(c1) - int(c2);
    }
}

// ---- TDovUvavOdovaveva

TDovUvavOdovaveva::TDovUvavOdovaveva() = default;

TDovUvavOdovaveva::~TDovUvavOdovaveva() = default;

void TDovUvavOdovaveva::LoadFrom(const QString& fileName) {
    AssignText(LoadTextLinesFromFile(fileName));
}

void TDovUvavOdovaveva::Assign(const QStringList& lines) {
    ListChanged();
    FSections.Clear();
    FPool.reset();
    FText = TTextLines();
    FHeaderless.clear();
    TEntryMaker maker(FSections, nullptr, FHeaderless);
    TIniReader reader(maker, false);
    for (const QString& line : lines)
        reader.Take(line, [&line] { return line; });
    reader.End();
}

void TDovUvavOdovaveva::AssignText(const TTextLines& lines) {
    ListChanged();
    FSections.Clear();
    // Views need text that owns its characters.
    const QString& text = lines.Text();
    FText = text.capacity() == 0
                ? TTextLines(QString(text.constData(), text.size()), lines.ReadAs())
                : lines;
    FHeaderless.clear();
    FPool = std::make_unique<TIniEntryPool>();
    TEntryMaker maker(FSections, FPool.get(), FHeaderless);
    TIniReader reader(maker, true);
    for (QStringView line : FText)
        reader.Take(line, [line] { return ViewString(line); });
    reader.End();
}

void TDovUvavOdovaveva::CheckText(const TTextLines& lines) {
    for (QStringView line : lines) {
        if (!line.isEmpty() && line.front() == u'[')
            CheckHeader(line);
    }
}

void TDovUvavOdovaveva::WriteUnsorted(const TTextLines& lines, TLineSink& sink) {
    TUnsortedWriter writer(sink);
    TIniReader reader(writer, true);
    for (QStringView line : lines)
        reader.Take(line, nullptr);
    reader.End();
}

bool TDovUvavOdovaveva::GivesNoLines(const TTextLines& lines) {
    // Without a header every line is pending: only blanks leave the block empty.
    for (QStringView line : lines) {
        if (line.startsWith(u'[') || FirstVisible(line) >= 0)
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
    TComparer comparer(&FSections, std::move(templ));
    QuickSortWith(0, FSections.Count() - 1, comparer);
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
    if (!templ)
        templ = std::make_shared<const TSortTemplate>();
    for (TIniSection* match : matches)
        SortListRepeatedly(match->Items(), templ, times);
}

void TDovUvavOdovaveva::SortAllItems(const TTemplateOf& templateOf) {
    const TSectionGroups& groups = Groups();
    for (int g = 0; g < groups.Count(); ++g) {
        const std::span<TIniSection* const> sections = groups.Group(g);
        // A list of one entry or none stays as it is, whatever the template.
        if (std::none_of(sections.begin(), sections.end(),
                         [](const TIniSection* s) { return s->Items().Count() > 1; }))
            continue;
        auto templ = templateOf ? templateOf(sections.front()->NameOnly()) : nullptr;
        if (!templ)
            templ = std::make_shared<const TSortTemplate>();
        for (TIniSection* section : sections)
            SortListRepeatedly(section->Items(), templ, int(sections.size()));
    }
}

void TDovUvavOdovaveva::AssignTo(QStringList& lines) const {
    lines.clear();
    WalkOutput(
        FSections,
        [&lines](const TIniEntryAbstract& entry) {
            if (!entry.CommentView().isEmpty())
                lines.append(entry.Comment());
            lines.append(entry.Line());
        },
        [&lines](const TIniSection& section) {
            if (!section.ClosingView().isEmpty())
                lines.append(section.Closing());
            lines.append(QString());
        });
    if (!FHeaderless.isEmpty())
        lines.append(HeaderlessBlock());
}

void TDovUvavOdovaveva::WriteTo(TLineSink& sink) const {
    WalkOutput(
        FSections,
        [&sink](const TIniEntryAbstract& entry) {
            if (!entry.CommentView().isEmpty())
                sink.AppendLine(entry.CommentView());
            sink.AppendLine(entry.LineView());
        },
        [&sink](const TIniSection& section) {
            if (!section.ClosingView().isEmpty())
                sink.AppendLine(section.ClosingView());
            sink.AppendLine(QStringView());
        });
    if (!FHeaderless.isEmpty())
        sink.AppendLine(FHeaderless);
}

QString TDovUvavOdovaveva::HeaderlessBlock() const {
    if (FHeaderless.capacity() == 0 && !FHeaderless.isEmpty())
        return QString(FHeaderless.constData(), FHeaderless.size());
    return FHeaderless;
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

bool TIniOutputLines::Next(QStringView& line) {
    for (;;) {
        if (FInBlock) {
            if (FBlock.Next(line))
                return true;
            FInBlock = false;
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
        const int entrySteps = 2 * (section->Items().Count() + 1);
        const int step = FStep++;
        if (step < entrySteps) {
            const int entry = step / 2;
            const TIniEntryAbstract* at = entry == 0 ? section : section->Items().Items(entry - 1);
            if (step % 2 == 0) {
                StartBlock(at->CommentView());
                continue;
            }
            line = at->LineView();
            return true;
        }
        if (step == entrySteps) {
            StartBlock(section->ClosingView());
            continue;
        }
        FStep = 0;
        ++FSection;
        line = QStringView();
        return true;
    }
}

void TIniOutputLines::StartBlock(QStringView block) {
    FBlock = TLineSplitter(block);
    FInBlock = true;
}

// ---- TIniTemplateNames

TIniTemplateNames::TIniTemplateNames(const TDovUvavOdovaveva& templ) {
    // A section's name is a part of its line: the views stay valid.
    std::vector<QStringView> names;
    names.reserve(std::size_t(templ.Sections().Count()));
    QString storage;
    for (const TIniEntryAbstract* section : templ.Sections())
        names.push_back(static_cast<const TIniSection*>(section)->NameView(storage));
    FSections = std::make_shared<const TSortTemplate>(names);

    TSectionGroups groups(templ.Sections());
    for (int g = 0; g < groups.Count(); ++g) {
        for (const TIniSection* section : groups.Group(g)) {
            for (const TIniEntryAbstract* item : section->Items()) {
                const QStringView name = item->NameView(storage);
                FItemNames.append(name.utf16(), std::size_t(name.size()));
                FItemEnds.push_back(FItemNames.size());
            }
        }
        FGroupEnds.push_back(FItemEnds.size());
    }
    FGroupNames = groups.TakeNames();
}

std::shared_ptr<const TSortTemplate>
TIniTemplateNames::ItemsTemplate(const QString& section) const {
    const int group = FGroupNames.Find(section);
    if (group < 0)
        return std::make_shared<const TSortTemplate>();
    const std::size_t first = group == 0 ? 0 : FGroupEnds[std::size_t(group) - 1];
    std::vector<QStringView> names;
    names.reserve(FGroupEnds[std::size_t(group)] - first);
    for (std::size_t i = first; i < FGroupEnds[std::size_t(group)]; ++i) {
        const std::size_t start = i == 0 ? 0 : FItemEnds[i - 1];
        names.emplace_back(FItemNames.data() + start, qsizetype(FItemEnds[i] - start));
    }
    return std::make_shared<const TSortTemplate>(names);
}
