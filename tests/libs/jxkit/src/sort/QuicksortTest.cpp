/*
 * Drives QuickSort and BinarySearch, which know the data only by index and reach it through
 * callbacks. TRecordingHandler holds labelled elements and logs each comparison and exchange, so a
 * test can check the exact calls as well as the final order. The expected log is either worked out
 * by hand or taken from ReferenceQuickSort run on an equal copy of the elements. Quicksort is not
 * stable, so the final order of equal keys depends on that sequence, and the labels make it
 * visible.
 */
#include "libs/jxkit/src/u_jxQuicksort.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// One element: the key it sorts by and a label that tells equal keys apart.
struct TElement {
    int Key;
    char Label;
};

// One call of the sort: 'C' for CompareItems, 'X' for ExchangeItems, and
// its two indexes, kept apart so that 1, 12 and 11, 2 are two calls.
struct TCall {
    char Kind;
    int Idx1;
    int Idx2;
    bool operator==(const TCall&) const = default;
};

// GoogleTest finds this by argument lookup and uses it when two call lists differ, so a call reads
// as C1,12 in the failure text.
void PrintTo(const TCall& call, std::ostream* os) {
    *os << call.Kind << call.Idx1 << ',' << call.Idx2;
}

// Sorts a vector of elements by key and records every call.
class TRecordingHandler final : public IQSDataHandler {
public:
    explicit TRecordingHandler(std::vector<TElement> elements)
        : FElements(std::move(elements)) {}

    int CompareItems(int idx1, int idx2) override {
        // Logged before the element access: at() throws for an index outside the vector, and the
        // offending call is then already the last one in the log.
        FCalls.push_back({'C', idx1, idx2});
        // A plain difference gives the sign that is needed; the keys used here are small, so it
        // cannot overflow.
        return FElements.at(std::size_t(idx1)).Key - FElements.at(std::size_t(idx2)).Key;
    }
    void ExchangeItems(int idx1, int idx2) override {
        FCalls.push_back({'X', idx1, idx2});
        std::swap(FElements.at(std::size_t(idx1)), FElements.at(std::size_t(idx2)));
    }

    // The labels in their present order. Keys 2 1 2 1 start as "abcd" and end as "dbac", which
    // tells the two 1s (d, b) apart, where the keys alone would not.
    std::string Labels() const {
        std::string labels;
        for (const TElement& e : FElements)
            labels += e.Label;
        return labels;
    }
    const std::vector<TCall>& Calls() const { return FCalls; }

private:
    std::vector<TElement> FElements;
    std::vector<TCall> FCalls;
};

// The quicksort written down step by step, left parts by recursion.
void ReferenceQuickSort(int left, int right, IQSDataHandler& handler) {
    while (left < right) {
        int i = left;
        int j = right;
        // The pivot is held as an index, not as a value, because the handler can only compare two
        // positions.
        int p = (left + right) / 2;
        do {
            // There is no bounds check: the scans stop only because some element compares as not
            // before, or not after, the pivot. A handler that always answers "before" would send i
            // out of the range.
            while (handler.CompareItems(i, p) < 0)
                i = i + 1;
            while (handler.CompareItems(j, p) > 0)
                j = j - 1;
            // Equal keys stop both scans, so they are exchanged too. When i and j meet, no
            // exchange is made, but both still step on, which ends the pass.
            if (i <= j) {
                if (i < j)
                    handler.ExchangeItems(i, j);
                // The pivot's index must move with its element. With keys 1 2 3 2 1 the pivot is
                // at 2; exchanging 2 and 4 puts the 3 at position 4, and the next comparison has
                // to be (3, 4). Staying at 2 would compare against a 1.
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                i = i + 1;
                j = j - 1;
            }
        } while (!(i > j));
        if (left < j)
            ReferenceQuickSort(left, j, handler);
        // The right part is handled by going round the loop again, after the left part is
        // finished. This order is part of the expected call sequence.
        left = i;
    }
}

std::vector<TElement> Elements(const std::vector<int>& keys) {
    std::vector<TElement> elements;
    // With the 40 elements of the random test the labels run past 'z'; they are no longer letters
    // but still differ from each other.
    for (std::size_t i = 0; i < keys.size(); ++i)
        elements.push_back({keys[i], char('a' + i)});
    return elements;
}

TEST(QuickSort, MakesNoCallForZeroOrOneElements) {
    // A count of 0 gives the range 0..-1, so a right end below the left one must count as empty.
    for (int count : {0, 1}) {
        auto handler = std::make_shared<TRecordingHandler>(Elements(std::vector<int>(count, 7)));
        QuickSort(0, count - 1, handler);
        EXPECT_TRUE(handler->Calls().empty()) << count;
    }
}

TEST(QuickSort, FollowsTheExactCallSequenceWithDuplicates) {
    // Keys 3 1 2 3 1, labelled a to e. Worked out by hand from the steps:
    // first pass with pivot 2 at position 2, then the left part 0..1 and the
    // right part 3..4; the equal keys change places.
    const std::vector<TCall> expected = {
        {'C', 0, 2}, {'C', 4, 2}, {'X', 0, 4}, {'C', 1, 2}, {'C', 2, 2}, {'C', 3, 2}, {'C', 2, 2},
        {'C', 0, 0}, {'C', 1, 0}, {'X', 0, 1}, {'C', 3, 3}, {'C', 4, 3}, {'X', 3, 4}};
    auto handler = std::make_shared<TRecordingHandler>(Elements({3, 1, 2, 3, 1}));
    QuickSort(0, 4, handler);
    EXPECT_EQ(handler->Calls(), expected);
    EXPECT_EQ(handler->Labels(), "becad");

    TRecordingHandler reference(Elements({3, 1, 2, 3, 1}));
    ReferenceQuickSort(0, 4, reference);
    EXPECT_EQ(reference.Calls(), expected);
}

TEST(QuickSort, PivotFollowsItsElementWhenExchanged) {
    // Keys 2 1 2 1: the pivot (position 1) is met by i and moves to j.
    const std::vector<TCall> expected = {{'C', 0, 1}, {'C', 3, 1}, {'X', 0, 3},
                                         {'C', 1, 1}, {'C', 2, 1}, {'C', 1, 1},
                                         {'C', 2, 2}, {'C', 3, 2}, {'X', 2, 3}};
    auto handler = std::make_shared<TRecordingHandler>(Elements({2, 1, 2, 1}));
    QuickSort(0, 3, handler);
    EXPECT_EQ(handler->Calls(), expected);
    EXPECT_EQ(handler->Labels(), "dbac");
}

TEST(QuickSort, MatchesTheRecursiveFormOnRandomInput) {
    // The fixed seed repeats the same rounds on each run, so a reported round number can be looked
    // up again.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        // At most 13 different keys for up to 40 elements make duplicates frequent, and these are
        // where the order of calls matters most.
        const int spread = std::uniform_int_distribution<int>(1, 12)(random);
        std::vector<int> keys;
        for (int i = 0; i < count; ++i)
            keys.push_back(std::uniform_int_distribution<int>(0, spread)(random));
        auto handler = std::make_shared<TRecordingHandler>(Elements(keys));
        TRecordingHandler reference(Elements(keys));
        QuickSort(0, count - 1, handler);
        ReferenceQuickSort(0, count - 1, reference);
        ASSERT_EQ(handler->Calls(), reference.Calls()) << "round " << round;
        ASSERT_EQ(handler->Labels(), reference.Labels());
    }
}

TEST(QuickSort, SortsASubrangeOnly) {
    // The 9 and the 0 lie outside 1..3 and are both out of order, so they would move if the sort
    // went beyond its range.
    auto handler = std::make_shared<TRecordingHandler>(Elements({9, 5, 4, 3, 0}));
    QuickSort(1, 3, handler);
    EXPECT_EQ(handler->Labels(), "adcbe");
}

TEST(QuickSort, SortsLargeAdverseInputWithoutRecursion) {
    // Sorted and reversed runs of a million keys, and all keys equal.
    class TVectorHandler final : public IQSDataHandler {
    public:
        std::vector<int> Keys;
        // Keeps no log, unlike TRecordingHandler, since a million keys cause many millions of
        // calls.
        int CompareItems(int a, int b) override {
            return Keys[std::size_t(a)] < Keys[std::size_t(b)]   ? -1
                   : Keys[std::size_t(a)] > Keys[std::size_t(b)] ? 1
                                                                 : 0;
        }
        void ExchangeItems(int a, int b) override {
            std::swap(Keys[std::size_t(a)], Keys[std::size_t(b)]);
        }
    };
    const int n = 1000000;
    for (int kind = 0; kind < 3; ++kind) {
        auto handler = std::make_shared<TVectorHandler>();
        for (int i = 0; i < n; ++i)
            handler->Keys.push_back(kind == 0 ? i : kind == 1 ? n - i : 42);
        QuickSort(0, n - 1, handler);
        EXPECT_TRUE(std::is_sorted(handler->Keys.begin(), handler->Keys.end())) << kind;
    }
}

TEST(QuickSort, InconsistentComparisonStaysInsideTheRange) {
    // Says "before" for everything, even an element compared with itself.
    class TLiar final : public IQSDataHandler {
    public:
        int Left = 0;
        int Right = 0;
        // Once set it stays set, so a single index outside Left..Right anywhere in the run is
        // enough to fail the test.
        bool Outside = false;
        int CompareItems(int a, int b) override {
            Check(a);
            Check(b);
            // The scan from the left never meets a stopping element this way, so QuickSort has to
            // limit it by the range itself. ReferenceQuickSort would not end here.
            return -1;
        }
        void ExchangeItems(int a, int b) override {
            Check(a);
            Check(b);
        }
        void Check(int idx) { Outside = Outside || idx < Left || idx > Right; }
    };
    auto liar = std::make_shared<TLiar>();
    liar->Left = 2;
    liar->Right = 30;
    QuickSort(2, 30, liar);
    EXPECT_FALSE(liar->Outside);
}

TEST(QuickSort, RefusesAMissingHandler) {
    // With nothing to sort the handler is not needed, so null is accepted; two elements are the
    // smallest range that demands one.
    EXPECT_NO_THROW(QuickSort(0, 0, nullptr));
    EXPECT_THROW(QuickSort(0, 1, nullptr), std::invalid_argument);
}

TEST(BinarySearch, FindsAndPlaces) {
    struct TCase {
        const char* name;
        std::vector<int> keys;
        int key;
        bool duplicates;
        bool found;
        int index;
    };
    const std::vector<TCase> cases = {
        {"empty range", {}, 5, false, false, 0},
        {"after every element", {1, 3, 5}, 9, false, false, 3},
        {"before every element", {1, 3, 5}, 0, false, false, 0},
        {"between elements", {1, 3, 5}, 4, false, false, 2},
        {"single match", {1, 3, 5}, 3, false, true, 1},
        {"run of duplicates, lowest", {1, 2, 7, 7, 7, 9}, 7, true, true, 2},
        {"run of duplicates, first met", {1, 2, 7, 7, 7, 9}, 7, false, true, 2},
        {"long run, first met", {7, 7, 7, 7, 7, 7, 7}, 7, false, true, 3},
        {"long run, lowest", {7, 7, 7, 7, 7, 7, 7}, 7, true, true, 0},
        {"duplicates allowed, absent", {1, 2, 7, 7, 9}, 8, true, false, 4},
    };
    for (const TCase& c : cases) {
        // No case expects -99, so an index that BinarySearch leaves unset shows up.
        int index = -99;
        const bool found = BinarySearch(
            0, int(c.keys.size()) - 1, index,
            [&c](int idx) { return c.key - c.keys.at(std::size_t(idx)); }, c.duplicates);
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

TEST(BinarySearch, SearchesASubrangeOnly) {
    const std::vector<int> keys = {9, 1, 2, 3, 0};
    int index = -1;
    EXPECT_FALSE(BinarySearch(
        1, 3, index, [&keys](int idx) { return 7 - keys.at(std::size_t(idx)); }, false));
    // The position counts from the start of the whole vector, not of the subrange: 7 comes after
    // all of 1..3, so the result is 3 + 1.
    EXPECT_EQ(index, 4);
}

} // namespace
