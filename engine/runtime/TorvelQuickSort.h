#pragma once
// Quicksort over callbacks: compare (context, i, j) compares the items at two indices and
// swap (context, extra, i, j) exchanges them. Items that compare >= 0 against the pivot end
// before it, so compare = item i - item j sorts descending.
#include "engine/runtime/TorvelTypes.h"

using TorvelCompareFunc = int (*)(TorvelContext context, int i, int j);
using TorvelSwapFunc = void (*)(TorvelContext context, TorvelContext extra, int i, int j);

// Sorts first to last inclusive.
void TorvelQuickSort(TorvelContext context, TorvelContext extra, int first, int last,
                     TorvelCompareFunc compare, TorvelSwapFunc swap);
// One partition step; returns the pivot's final index.
int TorvelPartition(TorvelContext context, TorvelContext extra, int first, int last,
                    TorvelCompareFunc compare, TorvelSwapFunc swap);
