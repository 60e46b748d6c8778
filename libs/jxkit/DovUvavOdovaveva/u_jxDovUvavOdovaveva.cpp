#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"

#include "platform/rtl/TextFile.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace {

// Difference of the first differing UTF-16 code units, else of the lengths.
int OrdinalCompare(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return int(a[i].unicode()) - int(b[i].unicode());
    }
    return static_cast<int>(a.size() - b.size());
}

// The first four code units, the first in the highest bits, 0 where the text ends:
// when two prefixes differ, their first differing unit is that of the texts.
quint64 PackedPrefix(const QString& text) {
    quint64 prefix = 0;
    for (qsizetype i = 0; i < 4; ++i)
        prefix = (prefix << 16) | (i < text.size() ? text[i].unicode() : 0u);
    return prefix;
}

// Removes every leading and trailing character up to U+0020.
QString TrimBlanksAndControls(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.sliced(first, last - first);
}

bool IsCommentLine(const QString& line) {
    return line.startsWith(QLatin1String("//")) || line.startsWith(QLatin1Char(';')) ||
           line.startsWith(QLatin1Char('#'));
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
    auto first = std::make_shared<TComparer>(&list, templ);
    list.Sort(first);
    if (times < 2 || first->ExchangeCount() == 0)
        return;

    QHash<const TIniEntryAbstract*, int> positionBefore;
    positionBefore.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        positionBefore.insert(list.Items(i), i);
    auto second = std::make_shared<TComparer>(&list, templ);
    list.Sort(second);
    if (times < 3 || second->ExchangeCount() == 0)
        return;

    std::vector<int> perm(std::size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        perm[std::size_t(i)] = positionBefore.value(list.Items(i));
    ApplyPermutationPower(list, perm, times - 2);
}

const std::vector<TIniSection*> NoSections;

} // namespace

QString LowerCaseAscii(const QString& text) {
    QString result = text;
    const qsizetype n = result.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = result.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            result[i] = QChar(char16_t(c + (u'a' - u'A')));
    }
    return result;
}

// ---- TSortTemplate

TSortTemplate::TSortTemplate(const QStringList& names) {
    FNames.reserve(names.size());
    FFirstByFolded.reserve(names.size());
    for (const QString& name : names) {
        FNames.append(LowerCaseAscii(name));
        // Case folding agrees with QString::compare ignoring case, so equal keys
        // are exactly the names a search from the top would take as equal.
        QString key = FNames.constLast().toCaseFolded();
        if (!FFirstByFolded.contains(key))
            FFirstByFolded.insert(std::move(key), int(FNames.size() - 1));
    }
}

int TSortTemplate::PositionOf(const QString& lowerName) const {
    if (FFirstByFolded.isEmpty())
        return -1;
    return FFirstByFolded.value(lowerName.toCaseFolded(), -1);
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
    FHeads.clear();
    FNames.clear();
    FHeads.reserve(std::size_t(FList->Count()));
    FNames.reserve(std::size_t(FList->Count()));
    for (TIniEntryAbstract* entry : *FList) {
        QString name = LowerCaseAscii(entry->NameOnly());
        FHeads.push_back({PackedPrefix(name), FTemplate->PositionOf(name), int(name.size())});
        FNames.push_back(std::move(name));
    }
}

void TComparer::CheckIndex(int idx) const {
    if (idx < 0 || std::size_t(idx) >= FHeads.size())
        RaiseListIndexError(idx);
}

int TComparer::CompareItems(int idx1, int idx2) {
    if (FHeads.size() != std::size_t(FList->Count()))
        PrepareKeys();
    CheckIndex(idx1);
    CheckIndex(idx2);
    const THead& h1 = FHeads[std::size_t(idx1)];
    const THead& h2 = FHeads[std::size_t(idx2)];
    if (h1.Position == -1 && h2.Position != -1)
        return 1;
    if (h1.Position != -1 && h2.Position == -1)
        return -1;
    if (h1.Position != h2.Position)
        return h1.Position - h2.Position;
    if (h1.Prefix == h2.Prefix)
        return OrdinalCompare(FNames[std::size_t(idx1)], FNames[std::size_t(idx2)]);
    // The first differing code unit lies in the prefix, or one name ends there.
    const int unit = std::countl_zero(h1.Prefix ^ h2.Prefix) / 16;
    if (unit >= std::min(h1.Length, h2.Length))
        return h1.Length - h2.Length;
    const int shift = 48 - 16 * unit;
    return int((h1.Prefix >> shift) & 0xFFFF) - int((h2.Prefix >> shift) & 0xFFFF);
}

void TComparer::ExchangeItems(int idx1, int idx2) {
    FList->Exchange(idx1, idx2);
    if (FHeads.size() == std::size_t(FList->Count())) {
        std::swap(FHeads[std::size_t(idx1)], FHeads[std::size_t(idx2)]);
        std::swap(FNames[std::size_t(idx1)], FNames[std::size_t(idx2)]);
    }
    ++FExchangeCount;
}

// ---- TDovUvavOdovaveva

TDovUvavOdovaveva::TDovUvavOdovaveva() = default;

TDovUvavOdovaveva::~TDovUvavOdovaveva() = default;

void TDovUvavOdovaveva::LoadFrom(const QString& fileName) {
    Assign(LoadLinesFromFile(fileName));
}

void TDovUvavOdovaveva::Assign(const QStringList& lines) {
    FSectionsByNameValid = false;
    FSections.Clear();
    TIniSection* current = nullptr;
    QStringList pending;
    const auto takePending = [&pending]() {
        QString block = TrimBlanksAndControls(pending.join(QLatin1String("\r\n")));
        pending.clear();
        return block;
    };
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            auto section = std::make_unique<TIniSection>(line);
            section->SetComment(takePending());
            current = section.get();
            FSections.Add(std::move(section));
            FSectionsByNameValid = false;
        } else if (line.isEmpty()) {
            continue;
        } else if (IsCommentLine(line) || !current || !line.contains(QLatin1Char('='))) {
            pending.append(line);
        } else {
            auto item = std::make_unique<TIniItem>(line);
            item->SetComment(takePending());
            current->Items().Add(std::move(item));
        }
    }
}

void TDovUvavOdovaveva::AssignSectionsTo(QStringList& names) const {
    names.clear();
    names.reserve(FSections.Count());
    for (const TIniEntryAbstract* section : FSections)
        names.append(section->NameOnly());
}

void TDovUvavOdovaveva::AssignItemsTo(const QString& section, QStringList& names) const {
    names.clear();
    for (const TIniSection* match : SectionsNamed(section)) {
        for (const TIniEntryAbstract* item : match->Items())
            names.append(item->NameOnly());
    }
}

void TDovUvavOdovaveva::SortSections(const QStringList& templ) {
    FSections.Sort(std::make_shared<TComparer>(&FSections, templ));
    FSectionsByNameValid = false;
}

void TDovUvavOdovaveva::SortItems(const QString& section, const QStringList& templ) {
    SortItemsRepeatedly(section, templ, 1);
}

void TDovUvavOdovaveva::SortItemsRepeatedly(const QString& section, const QStringList& templ,
                                            int times) {
    const std::vector<TIniSection*>& matches = SectionsNamed(section);
    if (matches.empty() || times < 1)
        return;
    const auto sortTemplate = std::make_shared<const TSortTemplate>(templ);
    for (TIniSection* match : matches)
        SortListRepeatedly(match->Items(), sortTemplate, times);
}

void TDovUvavOdovaveva::AssignTo(QStringList& lines) const {
    lines.clear();
    for (const TIniEntryAbstract* entry : FSections) {
        const auto* section = static_cast<const TIniSection*>(entry);
        if (!section->Comment().isEmpty())
            lines.append(section->Comment());
        lines.append(section->Line());
        for (const TIniEntryAbstract* item : section->Items()) {
            if (!item->Comment().isEmpty())
                lines.append(item->Comment());
            lines.append(item->Line());
        }
        lines.append(QString());
    }
}

void TDovUvavOdovaveva::SaveTo(const QString& fileName) const {
    QStringList lines;
    AssignTo(lines);
    SaveLinesToFile(lines, fileName);
}

const std::vector<TIniSection*>& TDovUvavOdovaveva::SectionsNamed(const QString& name) const {
    if (!FSectionsByNameValid) {
        FSectionsByName.clear();
        for (TIniEntryAbstract* entry : FSections) {
            auto* section = static_cast<TIniSection*>(entry);
            FSectionsByName[LowerCaseAscii(section->NameOnly())].push_back(section);
        }
        FSectionsByNameValid = true;
    }
    const auto it = FSectionsByName.constFind(LowerCaseAscii(name));
    return it == FSectionsByName.constEnd() ? NoSections : *it;
}
