#include "libs/jxkit/src/u_jxQuicksort.h"

#include <stdexcept>
#include <vector>

namespace {

struct TRange {
    int Left;
    int Right;
};

// One partition pass over left..right; leaves i > j.
void Partition(IQSDataHandler& handler, int left, int right, int& i, int& j) {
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

} // namespace

void QuickSort(int left, int right, IQSDataHandler& dataHandler) {
    // Right parts still to sort; the most recent one is taken first, exactly
    // where the recursive form would return to it.
    std::vector<TRange> pending;
    for (;;) {
        while (left < right) {
            int i = 0;
            int j = 0;
            Partition(dataHandler, left, right, i, j);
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

void QuickSort(int left, int right, std::shared_ptr<IQSDataHandler> dataHandler) {
    if (left >= right)
        return;
    if (!dataHandler)
        throw std::invalid_argument("QuickSort needs a data handler");
    QuickSort(left, right, *dataHandler);
}

bool BinarySearch(int left, int right, int& index, const std::function<int(int idx)>& compare,
                  bool duplicates) {
    bool result = false;
    while (left <= right) {
        const int mid = left + (right - left) / 2;
        const int c = compare(mid);
        if (c > 0) {
            left = mid + 1;
        } else {
            right = mid - 1;
            if (c == 0) {
                result = true;
                if (!duplicates)
                    left = mid;
            }
        }
    }
    index = left;
    return result;
}
