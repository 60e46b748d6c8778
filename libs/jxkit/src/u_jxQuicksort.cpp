/*
 * Checks the shared handler before handing over to the sorting template, and bisects sorted
 * positions through a callback.
 */
#include "libs/jxkit/src/u_jxQuicksort.h"

#include <stdexcept>

void QuickSort(int left, int right, IQSDataHandler& dataHandler) {
    QuickSortWith(left, right, dataHandler);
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
                // As right is already mid - 1, this ends the loop with index = mid. With
                // duplicates the search goes on to the left: for equal items at 1 to 3 of 0 to 4
                // it tests 2, 0, 1 and returns 1.
                if (!duplicates)
                    left = mid;
            }
        }
    }
    index = left;
    return result;
}
