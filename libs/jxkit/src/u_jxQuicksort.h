#pragma once

#include <functional>
#include <memory>
#include <vector>

// The sort and the search work on positions only and call back to the data.

// Compares and swaps the elements of whatever QuickSort sorts.
class IQSDataHandler {
public:
    virtual ~IQSDataHandler() = default;

    // Negative when the element at idx1 sorts before the one at idx2, 0 when they
    // sort equal, positive when it sorts after.
    virtual int CompareItems(int idx1, int idx2) = 0;
    // Swaps the elements at the two positions.
    virtual void ExchangeItems(int idx1, int idx2) = 0;
};

// Sorts positions left to right inclusive through dataHandler, which it holds
// while it runs. Not stable; the order of equal elements and the sequence of
// calls are fixed: the pivot is the middle position and follows its element
// when an exchange moves it, the first argument of CompareItems is always the
// scanning position and the second the pivot, ExchangeItems gets idx1 < idx2.
// Left parts are sorted before right parts, kept on an explicit stack, so no
// input can exhaust the call stack. A handler whose comparison is not
// consistent is never asked about a position outside left..right. A missing
// handler is std::invalid_argument when there is something to sort.
void QuickSort(int left, int right, std::shared_ptr<IQSDataHandler> dataHandler);
// The same for a handler the caller keeps alive.
void QuickSort(int left, int right, IQSDataHandler& dataHandler);

// The same sort and the same calls for a handler of a type known here (a
// final class calls its operations directly, without virtual dispatch).
template <typename THandler>
void QuickSortWith(int left, int right, THandler& dataHandler);

// Binary search over the sorted positions left to right inclusive.
// compare(idx) compares the caller's key with the element at idx: negative when
// the key sorts before it, 0 when equal, positive when after.
// Returns whether a matching element exists. index is always set: to the match
// the bisection met first (duplicates false) or to the lowest position of the
// run of equal elements (duplicates true); when nothing matches, to the
// position at which the key would be inserted (right + 1 when it sorts after
// every element).
bool BinarySearch(int left, int right, int& index, const std::function<int(int idx)>& compare,
                  bool duplicates);

namespace jxQuicksortDetail {

// One partition pass over left..right; leaves i > j.
template <typename THandler>
void Partition(THandler& handler, int left, int right, int& i, int& j) {
    i = left;
    j = right;
    int p = left + (right - left) / 2;
    do {
        // The bounds only matter for an inconsistent comparison: a consistent
        // one stops at the pivot's element at the latest.
        while (handler.CompareItems(i, p) < 0 && i < right)
            ++i;
        while (handler.CompareItems(j, p) > 0 && j > left)
            --j;
        if (i <= j) {
            if (i < j)
                handler.ExchangeItems(i, j);
            if (p == i)
                p = j;
            else if (p == j)
                p = i;
            ++i;
            --j;
        }
    } while (i <= j);
}

struct TRange {
    int Left;
    int Right;
};

} // namespace jxQuicksortDetail

template <typename THandler>
void QuickSortWith(int left, int right, THandler& dataHandler) {
    // Right parts still to sort; the most recent one is taken first, exactly
    // where the recursive form would return to it.
    std::vector<jxQuicksortDetail::TRange> pending;
    for (;;) {
        while (left < right) {
            int i = 0;
            int j = 0;
            jxQuicksortDetail::Partition(dataHandler, left, right, i, j);
            if (left < j) {
                pending.push_back({i, right});
                right = j;
            } else {
                left = i;
            }
        }
        if (pending.empty())
            return;
        left = pending.back().Left;
        right = pending.back().Right;
        pending.pop_back();
    }
}
