#include "libs/jxkit/DovUvavOdovaveva/u_jxSortKeys.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniNames.h"
#include "platform/rtl/AsciiCase.h"

#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int PrefixSize = 16;
// How many entries on a list's walk asks for.
constexpr int Ahead = 8;

struct TPrefix {
    std::uint64_t Head = 0;
    std::uint64_t Tail = 0;
    bool Whole = true;
};

// A byte of a UTF-8 name as it orders: lower-cased while ASCII, and the
// first bytes of U+E000 to U+FFFF (EE, EF) after those of U+10000 and up
// (F0 to F4), whose UTF-16 forms begin with surrogates (U+D800 to U+DFFF).
// Where two names first differ, their bytes there then order as the UTF-16
// code units there do: both begin a character, or both lie at the same
// place in characters that begin alike, and neither EE nor anything above
// ever continues one.
constexpr unsigned OrderByte(unsigned char b) {
    if (b >= 'A' && b <= 'Z')
        return b + ('a' - 'A');
    if (b == 0xEE || b == 0xEF)
        return b + 7u;
    if (b >= 0xF0)
        return b - 2u;
    return b;
}

constexpr std::uint64_t EveryByte(unsigned char b) {
    return 0x0101010101010101u * b;
}

// Eight bytes (zero after a name's end) as a word of OrderBytes, the first
// in the highest bits.
std::uint64_t PackedBytes(const unsigned char* bytes) {
    const std::uint64_t word = qFromBigEndian<quint64>(bytes);
    if (word & EveryByte(0x80)) {
        std::uint64_t ordered = 0;
        for (int i = 0; i < 8; ++i)
            ordered |= std::uint64_t(OrderByte(bytes[i])) << (56 - 8 * i);
        return ordered;
    }
    // All ASCII, as names mostly are: the bytes from 'A' to 'Z' are lower-cased
    // all at once (no byte below 0x80 carries into the next here).
    const std::uint64_t fromA = word + EveryByte(0x80 - 'A');
    const std::uint64_t pastZ = word + EveryByte(0x80 - 'Z' - 1);
    return word | ((fromA ^ pastZ) & EveryByte(0x80)) >> 2;
}

TPrefix PrefixOf(QUtf8StringView name) {
    unsigned char bytes[PrefixSize] = {};
    if (name.size() >= PrefixSize)
        std::memcpy(bytes, name.data(), PrefixSize);
    else if (!name.isEmpty())
        std::memcpy(bytes, name.data(), std::size_t(name.size()));
    return {PackedBytes(bytes), PackedBytes(bytes + 8), name.size() <= PrefixSize};
}

// The first UTF-16 code unit of the character whose UTF-8 form starts at p,
// lower-cased; with the second one (0 for none) in *second.
char16_t FirstUnit(const char* p, char16_t* second) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    *second = 0;
    if (u[0] < 0x80)
        return LowerCaseAsciiChar(u[0]);
    if (u[0] < 0xE0)
        return char16_t((u[0] & 0x1F) << 6 | (u[1] & 0x3F));
    if (u[0] < 0xF0)
        return char16_t((u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F));
    const char32_t code =
        char32_t((u[0] & 0x07) << 18 | (u[1] & 0x3F) << 12 | (u[2] & 0x3F) << 6 | (u[3] & 0x3F)) -
        0x10000;
    *second = char16_t(0xDC00 + (code & 0x3FF));
    return char16_t(0xD800 + (code >> 10));
}

// The difference of the lower-cased UTF-16 code units where two UTF-8 names
// first differ, at byte at (lower-cased).
int UnitDifference(const char* name1, const char* name2, int at) {
    // The character that holds the byte begins at the same place in both.
    int start = at;
    while (start > 0 && (static_cast<unsigned char>(name1[start]) & 0xC0) == 0x80)
        --start;
    char16_t second1 = 0;
    char16_t second2 = 0;
    const char16_t first1 = FirstUnit(name1 + start, &second1);
    const char16_t first2 = FirstUnit(name2 + start, &second2);
    if (first1 != first2)
        return int(first1) - int(first2);
    return int(second1) - int(second2);
}

// The number of UTF-16 code units of a UTF-8 name of size bytes.
int Utf16Length(const char* name, int size) {
    int length = 0;
    for (int i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        length += int((b & 0xC0) != 0x80) + int(b >= 0xF0);
    }
    return length;
}

// The comparison of two whole names lower-cased, n1 and n2 bytes long: the
// difference of the first code units that differ, 0 when one name is the
// start of the other.
int CompareLowered(const char* name1, int n1, const char* name2, int n2) {
    // Equal bytes are equal lower-cased: only where they differ does the
    // case count.
    const int n = std::min(n1, n2);
    for (int i = 0;; ++i) {
        i = int(std::mismatch(name1 + i, name1 + n, name2 + i).first - name1);
        if (i == n)
            return 0;
        if (LowerCaseAsciiChar(static_cast<unsigned char>(name1[i])) !=
            LowerCaseAsciiChar(static_cast<unsigned char>(name2[i])))
            return UnitDifference(name1, name2, i);
    }
}

} // namespace

// ---- TSortKeys

void TSortKeys::Prepare(const TIniEntryList& list, const TSortTemplate& templ) {
    const std::size_t count = std::size_t(list.Count());
    FRecords.clear();
    FNames.clear();
    FOtherNames.clear();
    FRecords.reserve(count);
    FNames.reserve(count);
    QByteArray storage;
    QVarLengthArray<char, 128> lower;
    for (int i = 0; i < list.Count(); ++i) {
        // The entries and their lines were last read long ago: the ones a few
        // places on are asked for, so that waiting for them overlaps the work.
        if (i + Ahead < list.Count())
            PrefetchForReading(list.Items(i + Ahead));
        if (i + Ahead / 2 < list.Count())
            PrefetchForReading(list.Items(i + Ahead / 2)->LineView().data());
        QUtf8StringView name = list.Items(i)->NameView(storage);
        if (!storage.isNull() && name.data() == storage.constData())
            name = QUtf8StringView(FOtherNames.emplace_back(std::exchange(storage, QByteArray())));
        int position = -1;
        if (!templ.IsEmpty()) {
            lower.resize(name.size());
            LowerCaseAsciiInto(name, lower.data());
            position = templ.PositionOf(QUtf8StringView(lower.data(), name.size()));
        }
        const TPrefix prefix = PrefixOf(name);
        FRecords.push_back({prefix.Head, prefix.Tail, position, std::int32_t(name.size()),
                            std::int32_t(FNames.size()), prefix.Whole});
        FNames.push_back(name.data());
    }
}

void TSortKeys::Sort() {
    std::sort(FRecords.begin(), FRecords.end(),
              [this](const TRecord& a, const TRecord& b) { return Order(a, b) < 0; });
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
        return LengthDifference(a, b);
    const int result = CompareNames(a, b);
    return result != 0 ? result : LengthDifference(a, b);
}

int TSortKeys::LengthDifference(const TRecord& a, const TRecord& b) const {
    return Utf16Length(FNames[std::size_t(a.Origin)], a.Length) -
           Utf16Length(FNames[std::size_t(b.Origin)], b.Length);
}

// The prefixes agree before byte at, so do the names: where one of them ends
// there, it is the start of the other.
int TSortKeys::DifferenceAt(const TRecord& a, const TRecord& b, int at) const {
    if (at >= std::min(a.Length, b.Length))
        return LengthDifference(a, b);
    return UnitDifference(FNames[std::size_t(a.Origin)], FNames[std::size_t(b.Origin)], at);
}

int TSortKeys::CompareNames(const TRecord& a, const TRecord& b) const {
    return CompareLowered(FNames[std::size_t(a.Origin)], a.Length, FNames[std::size_t(b.Origin)],
                          b.Length);
}

// ---- TEntrySorter

bool TEntrySorter::Sort(TIniEntryList& list, const TSortTemplate& templ, int times) {
    if (times < 1 || list.Count() < 2)
        return false;
    FKeys.Prepare(list, templ);
    FKeys.Sort();
    FOrder.resize(std::size_t(FKeys.Count()));
    bool moved = false;
    for (int i = 0; i < FKeys.Count(); ++i) {
        FOrder[std::size_t(i)] = FKeys.Origin(i);
        moved = moved || FKeys.Origin(i) != i;
    }
    // A list in order stays as it is, as QuickSort leaves it without an
    // exchange. Equal names keep their order, so the sorted list is in
    // order: a further sort changes nothing.
    if (!moved)
        return false;
    list.Rearrange(FOrder);
    return true;
}
