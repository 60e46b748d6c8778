#include "libs/jxkit/DovUvavOdovaveva/u_jxSortKeys.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniNames.h"
#include "libs/jxkit/src/u_jxQuicksort.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/TextUnits.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <type_traits>

namespace {

constexpr int PrefixSize = 16;
// Stands for a code unit from U+0080 up: above every byte of the units below.
constexpr unsigned char OtherUnit = 0x80;
// How many entries on a list's walk asks for.
constexpr int Ahead = 8;

struct TPrefix {
    std::uint64_t Head = 0;
    std::uint64_t Tail = 0;
    bool Whole = true;
};

// Up to eight units from units on as the bytes of a word, the first in the
// highest bits: lower-cased while they are below U+0080; a unit from there up
// is the byte OtherUnit and the last one taken, and then *other is set.
template <typename TUnit>
std::uint64_t PackedUnits(const TUnit* units, qsizetype count, bool* other) {
    std::uint64_t word = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const unsigned unit = units[i];
        if (unit >= 0x80) {
            word |= std::uint64_t(OtherUnit) << (56 - 8 * i);
            *other = true;
            break;
        }
        word |= std::uint64_t(LowerCaseAsciiChar(char16_t(unit))) << (56 - 8 * i);
    }
    return word;
}

// The prefix of name: its first 16 units as PackedUnits makes them.
template <typename TView>
TPrefix PrefixOf(TView name) {
    TPrefix prefix;
    bool other = false;
    const qsizetype n = std::min<qsizetype>(name.size(), PrefixSize);
    prefix.Head = PackedUnits(UnitsOf(name), std::min<qsizetype>(n, 8), &other);
    if (n > 8 && !other)
        prefix.Tail = PackedUnits(UnitsOf(name) + 8, n - 8, &other);
    prefix.Whole = name.size() <= PrefixSize && !other;
    return prefix;
}

// The code unit at of a name, as the record's width says it is kept.
char16_t NameUnit(const void* name, bool latin1, int at) {
    return latin1 ? char16_t(static_cast<const unsigned char*>(name)[at])
                  : static_cast<const char16_t*>(name)[at];
}

// The comparison of two whole names lower-cased, n1 and n2 units long.
template <typename TUnit1, typename TUnit2>
int CompareLowered(const TUnit1* name1, int n1, const TUnit2* name2, int n2) {
    // Equal code units are equal lower-cased: only where they differ does the
    // case count.
    const int n = std::min(n1, n2);
    for (int i = 0;; ++i) {
        if constexpr (std::is_same_v<TUnit1, TUnit2>)
            i = int(std::mismatch(name1 + i, name1 + n, name2 + i).first - name1);
        else
            i = int(std::mismatch(name1 + i, name1 + n, name2 + i,
                                  [](auto c1, auto c2) { return char16_t(c1) == char16_t(c2); })
                        .first -
                    name1);
        if (i == n)
            return n1 - n2;
        const char16_t c1 = LowerCaseAsciiChar(char16_t(name1[i]));
        const char16_t c2 = LowerCaseAsciiChar(char16_t(name2[i]));
        if (c1 != c2)
            return int(c1) - int(c2);
    }
}

// The quicksort's data handler for the keys alone.
class TKeyHandler final {
public:
    explicit TKeyHandler(TSortKeys& keys)
        : FKeys(keys) {}

    int CompareItems(int idx1, int idx2) const {
        // The partition compares the pivot with itself, too.
        return idx1 == idx2 ? 0 : FKeys.Order(idx1, idx2);
    }
    void ExchangeItems(int idx1, int idx2) {
        FKeys.Exchange(idx1, idx2);
        ++FExchanges;
    }
    int Exchanges() const { return FExchanges; }

private:
    TSortKeys& FKeys;
    int FExchanges = 0;
};

} // namespace

// ---- TSortKeys

void TSortKeys::Prepare(const TIniEntryList& list, const TSortTemplate& templ) {
    const std::size_t count = std::size_t(list.Count());
    FRecords.clear();
    FNames.clear();
    FOtherNames.clear();
    FRecords.reserve(count);
    FNames.reserve(count);
    QString storage;
    QVarLengthArray<char16_t, 128> lower;
    for (int i = 0; i < list.Count(); ++i) {
        // The entries and their lines were last read long ago: the ones a few
        // places on are asked for, so that waiting for them overlaps the work.
        if (i + Ahead < list.Count())
            PrefetchForReading(list.Items(i + Ahead));
        if (i + Ahead / 2 < list.Count())
            PrefetchForReading(list.Items(i + Ahead / 2)->LineView().data());
        const TIniEntryAbstract* entry = list.Items(i);
        QAnyStringView name = entry->NameView(storage);
        if (!storage.isNull() && name.data() == storage.constData())
            name = FOtherNames.emplace_back(std::exchange(storage, QString()));
        int position = -1;
        if (!templ.IsEmpty()) {
            lower.resize(name.size());
            LowerCaseAsciiInto(name, lower.data());
            position = templ.PositionOf(QStringView(lower.data(), name.size()));
        }
        const TPrefix prefix = VisitText(name, [](auto view) { return PrefixOf(view); });
        FRecords.push_back({prefix.Head, prefix.Tail, position, std::int32_t(name.size()),
                            std::int32_t(FNames.size()), prefix.Whole, IsLatin1(name)});
        FNames.push_back(name.data());
    }
}

int TSortKeys::Compare(int idx1, int idx2) const {
    const TRecord& a = FRecords[std::size_t(idx1)];
    const TRecord& b = FRecords[std::size_t(idx2)];
    const int result = CompareNamesOnly(a, b);
    return result != 0 ? result : a.Origin - b.Origin;
}

int TSortKeys::CompareNamesOnly(const TRecord& a, const TRecord& b) const {
    if (a.Position != b.Position) {
        if (a.Position == -1)
            return 1;
        if (b.Position == -1)
            return -1;
        return a.Position - b.Position;
    }
    if (a.Head != b.Head)
        return DifferenceAt(a, b, std::countl_zero(a.Head ^ b.Head) / 8);
    if (a.Tail != b.Tail)
        return DifferenceAt(a, b, 8 + std::countl_zero(a.Tail ^ b.Tail) / 8);
    if (a.Whole || b.Whole)
        return a.Length - b.Length;
    return CompareNames(a, b);
}

// The prefixes agree before byte at, so do the names: where one of them ends
// there, it is the start of the other.
int TSortKeys::DifferenceAt(const TRecord& a, const TRecord& b, int at) const {
    if (at >= std::min(a.Length, b.Length))
        return a.Length - b.Length;
    return int(UnitAt(a, at)) - int(UnitAt(b, at));
}

// The lower-cased code unit at position at, which lies in the prefix.
char16_t TSortKeys::UnitAt(const TRecord& record, int at) const {
    const std::uint64_t word = at < 8 ? record.Head : record.Tail;
    const auto byte = static_cast<unsigned char>(word >> (56 - 8 * (at % 8)));
    // Lower-casing leaves the units from U+0080 up as they are.
    return byte == OtherUnit ? NameUnit(FNames[std::size_t(record.Origin)], record.Latin1, at)
                             : char16_t(byte);
}

int TSortKeys::CompareNames(const TRecord& a, const TRecord& b) const {
    const void* name1 = FNames[std::size_t(a.Origin)];
    const void* name2 = FNames[std::size_t(b.Origin)];
    const auto latin1 = [](const void* name) { return static_cast<const unsigned char*>(name); };
    const auto utf16 = [](const void* name) { return static_cast<const char16_t*>(name); };
    if (a.Latin1 && b.Latin1)
        return CompareLowered(latin1(name1), a.Length, latin1(name2), b.Length);
    if (a.Latin1)
        return CompareLowered(latin1(name1), a.Length, utf16(name2), b.Length);
    if (b.Latin1)
        return CompareLowered(utf16(name1), a.Length, latin1(name2), b.Length);
    return CompareLowered(utf16(name1), a.Length, utf16(name2), b.Length);
}

// ---- TEntrySorter

bool TEntrySorter::Sort(TIniEntryList& list, const TSortTemplate& templ, int times) {
    if (times < 1 || list.Count() < 2)
        return false;
    FKeys.Prepare(list, templ);
    if (!SortKeys())
        return false;
    FOrder.resize(std::size_t(FKeys.Count()));
    for (int i = 0; i < FKeys.Count(); ++i)
        FOrder[std::size_t(i)] = FKeys.Origin(i);
    // Equal names keep their order, so the sorted list is in order: a
    // further sort exchanges nothing.
    list.Rearrange(FOrder);
    return true;
}

bool TEntrySorter::SortKeys() {
    TKeyHandler handler(FKeys);
    QuickSortWith(0, FKeys.Count() - 1, handler);
    return handler.Exchanges() > 0;
}
