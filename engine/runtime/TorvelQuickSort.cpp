/*
 * Sorts items it never sees, through index callbacks, with the item at first as pivot.
 */
#include "engine/runtime/TorvelQuickSort.h"

int TorvelPartition(TorvelContext context, TorvelContext extra, int first, int last,
                    TorvelCompareFunc compare, TorvelSwapFunc swap)
{
    if (first >= last) {
        swap(context, extra, first, last);
        return last;
    }
    // The pivot stays at first during the scans, because compare finds it by index; an item must
    // therefore compare >= 0 with itself.
    int j = first;
    int i = last;
    for (;;) {
        while (j < last && compare(context, j, first) >= 0) ++j;
        while (i > first && compare(context, i, first) < 0) --i;
        if (j >= i) break;
        swap(context, extra, j, i);
    }
    // Index i now holds the last item >= pivot. For 2, 5, 1 descending, i ends at 1 and the swap
    // gives 5, 2, 1.
    swap(context, extra, first, i);
    return i;
}

void TorvelQuickSort(TorvelContext context, TorvelContext extra, int first, int last,
                     TorvelCompareFunc compare, TorvelSwapFunc swap)
{
    // Recurse into the smaller side and loop on the larger one, so sorted input costs
    // time but not stack.
    while (first < last) {
        const int pivot = TorvelPartition(context, extra, first, last, compare, swap);
        if (pivot - first < last - pivot) {
            TorvelQuickSort(context, extra, first, pivot - 1, compare, swap);
            first = pivot + 1;
        } else {
            TorvelQuickSort(context, extra, pivot + 1, last, compare, swap);
            last = pivot - 1;
        }
    }
}
