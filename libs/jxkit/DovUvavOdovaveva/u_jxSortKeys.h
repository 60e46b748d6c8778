#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class TSortTemplate;

// The sort keys of the entries of one list, a small record per entry, by
// position: what decides the order of two entries, so that a sort reads and
// moves these records instead of the entries. A record holds the entry's
// template position and the first 16 bytes of its lower-cased UTF-8 name,
// in an order of bytes that is that of UTF-16 code units; only names that
// agree in all of them are compared whole. Entries
// whose names compare equal are ordered by their positions when the keys
// were prepared, so that a sort keeps their order.
class TSortKeys final {
public:
    // Works out the keys of the entries of list, in list order. Names that
    // are a part of an entry's line are read there when compared whole: the
    // entries must stay unchanged while the keys are used.
    void Prepare(const TIniEntryList& list, const TSortTemplate& templ);

    int Count() const { return int(FRecords.size()); }
    // The comparison of two entries: the difference of their template
    // positions (those missing from the template after the others), else
    // of the first UTF-16 code units that differ lower-cased, else of the
    // lengths in UTF-16 code units, else of their origins.
    int Compare(int idx1, int idx2) const;
    // Puts the keys in the order of Compare. No two keys compare equal, so
    // that order is the one every sort gives.
    void Sort();
    void Exchange(int idx1, int idx2) {
        std::swap(FRecords[std::size_t(idx1)], FRecords[std::size_t(idx2)]);
    }
    // The position that the entry whose key is now at idx had when the keys
    // were prepared.
    int Origin(int idx) const { return FRecords[std::size_t(idx)].Origin; }

private:
    struct TRecord {
        std::uint64_t Head;    // bytes 0 to 7 of the prefix, the first in the highest bits
        std::uint64_t Tail;    // bytes 8 to 15
        std::int32_t Position; // in the template, -1 when missing there
        std::int32_t Length;   // of the name, in bytes
        std::int32_t Origin;   // and of its name in FNames
        bool Whole;            // whether the prefix is the whole name
    };

    // Negative, zero or positive exactly when Compare is, in fewer steps.
    int Order(const TRecord& a, const TRecord& b) const;
    // Compare and Order before the origins decide.
    int CompareNamesOnly(const TRecord& a, const TRecord& b) const;
    int OrderByNamesOnly(const TRecord& a, const TRecord& b) const;
    int DifferenceAt(const TRecord& a, const TRecord& b, int at) const;
    int LengthDifference(const TRecord& a, const TRecord& b) const;
    // The difference of the first code units that differ, 0 when one name
    // is the start of the other.
    int CompareNames(const TRecord& a, const TRecord& b) const;

    std::vector<TRecord> FRecords;
    std::vector<const char*> FNames;    // the first bytes, by origin
    std::deque<QByteArray> FOtherNames; // names that are no part of their entry's line
};

// Sorts lists of entries on their keys into the order QuickSort with a
// TComparer for the same template gives (the only order of the keys, which
// no two compare equal); the entries are put in that order once, at the
// end. Keeps its memory for the next list.
class TEntrySorter final {
public:
    // Puts list in the order that times sorts in a row with a TComparer for
    // templ give (the first one's: equal names keep their order); returns
    // whether it exchanged anything.
    bool Sort(TIniEntryList& list, const TSortTemplate& templ, int times = 1);

private:
    TSortKeys FKeys;
    std::vector<int> FOrder;
};

inline int TSortKeys::Order(const TRecord& a, const TRecord& b) const {
    const int order = OrderByNamesOnly(a, b);
    return order != 0 ? order : a.Origin - b.Origin;
}

inline int TSortKeys::OrderByNamesOnly(const TRecord& a, const TRecord& b) const {
    // -1 as unsigned sorts after every position.
    if (a.Position != b.Position)
        return std::uint32_t(a.Position) < std::uint32_t(b.Position) ? -1 : 1;
    // Where the prefixes differ they order as the names do: a name that
    // ends there has a 0 byte where the other has more.
    if (a.Head != b.Head)
        return a.Head < b.Head ? -1 : 1;
    if (a.Tail != b.Tail)
        return a.Tail < b.Tail ? -1 : 1;
    // Equal prefixes, one of them a whole name: it is the start of the other.
    if (a.Whole || b.Whole)
        return a.Length - b.Length;
    const int order = CompareNames(a, b);
    return order != 0 ? order : a.Length - b.Length;
}
