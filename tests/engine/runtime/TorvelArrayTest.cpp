/*
 * Pins down the growth, ordering and copying rules of the runtime containers. The plain array is
 * tested first, since its capacity steps and its handling of slots above the count show up in
 * later behaviour. The sorted array and the sorted map follow, with their key orders and their
 * treatment of duplicates, and then the pointer array, which grows by a fixed block, and its typed
 * form. Several tests read capacities or leftover slots on purpose, so a change of allocation
 * policy fails here even if the stored values stay right.
 */
#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelSortedArray.h"
#include "engine/runtime/TorvelSortedMap.h"
#include "engine/runtime/TorvelString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The first block is exactly as large as needed. After that the step is an eighth of the old
// count, but at least 4 and at most 1024: 33 grows by 4 to 37, 41 by 5 to 46, 64 by 8 to 72.
TEST(TorvelArray, AppendingGrowsByTheAutomaticStep)
{
    CTorvelArray<int> a;
    std::vector<int> capacities;
    for (int k = 0; k < 91; ++k) {
        a.SetAt(a.Count(), k);
        if (capacities.empty() || capacities.back() != a.Capacity())
            capacities.push_back(a.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 46, 51, 57, 64,
                                            72, 81, 91}));
    for (int k = 0; k < 91; ++k) EXPECT_EQ(a.At(k), k);
}

TEST(TorvelArray, GrowthStepFollowsTheOldCount)
{
    struct Case {
        int size;
        int grown;
    };
    const Case cases[] = {{100, 112}, {10000, 11024}, {20, 24}, {8192, 9216}};
    for (const Case& c : cases) {
        CTorvelArray<int> a;
        a.SetSize(c.size);
        ASSERT_EQ(a.Capacity(), c.size);
        a.SetSize(c.size + 1);
        EXPECT_EQ(a.Capacity(), c.grown) << c.size;
        // For the size 100 the block is now 112; a request for 2112 is far above any step, so the
        // capacity becomes exactly 2112.
        a.SetSize(c.grown + 2000);
        EXPECT_EQ(a.Capacity(), c.grown + 2000) << "a need above the step wins";
    }
    CTorvelArray<int> own;
    // The second argument replaces the automatic step: going from 3 to 4 elements gives 3 + 10 =
    // 13 slots.
    own.SetSize(3, 10);
    own.SetSize(4);
    EXPECT_EQ(own.Capacity(), 13);
}

TEST(TorvelArray, SizeAndSlots)
{
    CTorvelArray<int> a;
    a.SetSize(0);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Data(), nullptr);
    a.SetAt(5, 7);
    EXPECT_EQ(a.Count(), 6);
    EXPECT_EQ(a.Capacity(), 6);
    EXPECT_EQ(a.At(5), 7);
    a.SetSize(0);
    EXPECT_EQ(a.Data(), nullptr);

    CTorvelArray<CTorvelString> s;
    for (const wchar_t* t : {L"a", L"b", L"c", L"d", L"e"}) s.SetAt(s.Count(), CTorvelString(t));
    // Shrinking to a nonzero size keeps the block and the elements above the count. Growing again
    // within the capacity shows the old values, so callers must not expect fresh slots.
    s.SetSize(3);
    s.SetSize(5);
    EXPECT_EQ(s.At(3), CTorvelString(L"d"));
    EXPECT_EQ(s.At(4), CTorvelString(L"e"));
}

TEST(TorvelArray, InsertAndRemove)
{
    CTorvelArray<int> a;
    for (int v : {1, 2, 3}) a.SetAt(a.Count(), v);
    // A negative index is ignored, while an index past the end, as below, first extends the array:
    // inserting at 6 into four elements leaves a gap at 4 and 5 and a count of 7.
    a.InsertAt(-1, 9);
    EXPECT_EQ(a.Count(), 3);
    a.InsertAt(1, 8);
    EXPECT_EQ((std::vector<int>{a.At(0), a.At(1), a.At(2), a.At(3)}),
              (std::vector<int>{1, 8, 2, 3}));
    a.InsertAt(a.Count() + 2, 5);
    EXPECT_EQ(a.Count(), 7);
    EXPECT_EQ(a.At(6), 5);
    a.RemoveRange(0, 0);
    a.RemoveRange(0, -3);
    EXPECT_EQ(a.Count(), 7);
    a.RemoveRange(1, 2);
    EXPECT_EQ(a.Count(), 5);
    EXPECT_EQ(a.At(0), 1);
    EXPECT_EQ(a.At(1), 3);
    a.RemoveAt(0);
    EXPECT_EQ(a.At(0), 3);
    // An element of the array itself may be inserted while the block grows.
    CTorvelArray<CTorvelString> s;
    s.SetAt(0, CTorvelString(L"x"));
    // The argument refers into the block that this call replaces, since one element fills a
    // capacity of 1. The value has to survive the move; the SetAt below repeats this when index 5
    // outgrows five slots.
    s.InsertAt(0, s.At(0));
    s.SetAt(5, s.At(1));
    EXPECT_EQ(s.At(0), CTorvelString(L"x"));
    EXPECT_EQ(s.At(5), CTorvelString(L"x"));
}

TEST(TorvelArray, RemovalLeavesCopiesOfTheLastElementAbove)
{
    CTorvelArray<CTorvelString> s;
    for (const wchar_t* t : {L"a", L"b", L"c", L"d", L"e"}) s.SetAt(s.Count(), CTorvelString(t));
    // Removing b and c moves d and e down, and the two freed slots receive copies of e. SetSize
    // makes them visible again.
    s.RemoveRange(1, 2);
    s.SetSize(5);
    const wchar_t* expected[] = {L"a", L"d", L"e", L"e", L"e"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(s.At(k), CTorvelString(expected[k])) << k;
}

TEST(TorvelArray, AssignCopiesElements)
{
    CTorvelArray<CTorvelString> a, b;
    a.SetAt(0, CTorvelString(L"one"));
    a.SetAt(1, CTorvelString(L"two"));
    b.Assign(a);
    a.At(0) = CTorvelString(L"changed");
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.At(0), CTorvelString(L"one"));
    // Assigning an array to itself must not free the elements before they are copied.
    b.Assign(b);
    EXPECT_EQ(b.Count(), 2);
}

TEST(TorvelSortedArray, KeyOrders)
{
    CTorvelSortedArray<int> ints;
    for (int v : {7, -5, 3}) ints.Add(v);
    EXPECT_EQ((std::vector<int>{ints.At(0), ints.At(1), ints.At(2)}), (std::vector<int>{-5, 3, 7}));

    CTorvelSortedArray<void*> pointers;
    // An address with its top bit set must sort last. A signed comparison would put it first, and
    // a comparison of the low 32 bits would take far for low and refuse to add it.
    void* high = reinterpret_cast<void*>(uintptr_t(1) << (sizeof(void*) * 8 - 1));
    void* low = reinterpret_cast<void*>(uintptr_t(0x1000));
    // Distinct addresses that agree in their low 32 bits stay distinct.
    void* far = reinterpret_cast<void*>((uintptr_t(1) << 32) | 0x1000);
    pointers.Add(high);
    pointers.Add(far);
    pointers.Add(low);
    ASSERT_EQ(pointers.Count(), 3);
    EXPECT_EQ(pointers.At(0), low);
    EXPECT_EQ(pointers.At(1), far);
    EXPECT_EQ(pointers.At(2), high);

    CTorvelSortedArray<int64_t> wide;
    wide.Add(1);
    wide.Add(-1);
    EXPECT_EQ(wide.At(0), -1);

    CTorvelSortedArray<CTorvelString> texts;
    for (const wchar_t* t : {L"b", L"ab", L"a", L""}) texts.Add(CTorvelString(t));
    EXPECT_EQ(texts.At(0), CTorvelString());
    EXPECT_EQ(texts.At(1), CTorvelString(L"a"));
    EXPECT_EQ(texts.At(2), CTorvelString(L"ab"));
}

TEST(TorvelSortedArray, EveryInsertionOrderSorts)
{
    std::vector<int> keys = {4, 1, 3, 2, 5};
    // next_permutation reaches all 120 orders only when it starts from the smallest one.
    std::sort(keys.begin(), keys.end());
    do {
        CTorvelSortedArray<int> s;
        for (int k : keys) s.Insert(k);
        for (int i = 0; i < 5; ++i) ASSERT_EQ(s.At(i), i + 1);
        for (int k : keys) ASSERT_EQ(s.At(s.Find(k)), k);
        ASSERT_EQ(s.Find(0), -1);
        ASSERT_EQ(s.Find(6), -1);
    } while (std::next_permutation(keys.begin(), keys.end()));
}

TEST(TorvelSortedArray, DuplicatesGoBeforeTheEqualElementMet)
{
    struct Item {
        int key;
        int tag;
    };
    struct ByKey {
        static bool Less(const Item& a, const Item& b) { return a.key < b.key; }
    };
    CTorvelSortedArray<Item, ByKey> s;
    s.Insert({1, 0});
    s.Insert({2, 0});
    s.Insert({3, 0});
    // Among the keys 1, 2, 3 the middle one is equal, so the new item goes in front of it and the
    // tags at positions 1 and 2 read 1, 0. Insert accepts duplicates; Add, below, returns 0 and
    // leaves the array alone.
    s.Insert({2, 1}); // the search meets the middle element first
    ASSERT_EQ(s.Count(), 4);
    EXPECT_EQ(s.At(1).tag, 1);
    EXPECT_EQ(s.At(2).tag, 0);
    EXPECT_EQ(s.Add({2, 5}), 0);
    EXPECT_EQ(s.Count(), 4);
    // Only the key is compared, so the tag does not choose which of the two equal items goes.
    EXPECT_EQ(s.Remove({2, 0}), 1);
    EXPECT_EQ(s.Remove({2, 0}), 1);
    EXPECT_EQ(s.Remove({2, 0}), 0);
    EXPECT_EQ(s.Count(), 2);
    s.Clear();
    EXPECT_EQ(s.Data(), nullptr);
}

TEST(TorvelSortedArray, ObserverRegisteredTwiceIsRemovedTwice)
{
    int a = 0, b = 0;
    CTorvelSortedArray<int*> observers;
    observers.Insert(&a);
    observers.Insert(&b);
    observers.Insert(&a);
    EXPECT_EQ(observers.Count(), 3);
    EXPECT_EQ(observers.Remove(&a), 1);
    EXPECT_EQ(observers.Find(&a) >= 0, true);
    EXPECT_EQ(observers.Remove(&a), 1);
    EXPECT_EQ(observers.Remove(&a), 0);
    EXPECT_EQ(observers.Count(), 1);
}

TEST(TorvelSortedMap, GetAddsOneDefaultEntry)
{
    CTorvelSortedMap<int, void*> widgets;
    // Get is not a pure read: an absent key gains an entry with a null value, and the returned
    // reference lets the caller fill it in.
    EXPECT_EQ(widgets.Get(5), nullptr);
    EXPECT_EQ(widgets.Count(), 1);
    widgets.Get(5) = &widgets;
    EXPECT_EQ(widgets.Get(5), &widgets);
    EXPECT_EQ(widgets.Count(), 1);
    EXPECT_EQ(widgets.Size(), 1);
    EXPECT_EQ(widgets.GetAt(0).value, &widgets);
    EXPECT_TRUE(widgets.Contains(5));
    EXPECT_FALSE(widgets.Contains(6));
}

TEST(TorvelSortedMap, AddKeepsThePresentValue)
{
    CTorvelSortedMap<CTorvelString, int> m;
    EXPECT_EQ(m.Add(CTorvelString(L"b"), 2), 1);
    EXPECT_EQ(m.Add(CTorvelString(L"a"), 1), 1);
    EXPECT_EQ(m.Add(CTorvelString(L"b"), 9), 0);
    EXPECT_EQ(m.Get(CTorvelString(L"b")), 2);
    EXPECT_EQ(m.At(0).key, CTorvelString(L"a"));
    EXPECT_EQ(m.Find(CTorvelString(L"c")), -1);
    EXPECT_EQ(m.Remove(CTorvelString(L"a")), 1);
    EXPECT_EQ(m.Remove(CTorvelString(L"a")), 0);
    m.RemoveAt(0);
    EXPECT_EQ(m.Count(), 0);

    CTorvelSortedMap<int64_t, int> requests;
    // Cut to 32 bits, both large keys would be 0 and the second Add would be refused. In full
    // width the order is -(2^40), 0xFFFFFFFF, 2^40.
    requests.Add(int64_t(1) << 40, 1);
    requests.Add(-(int64_t(1) << 40), 2);
    requests.Add(0xFFFFFFFFll, 3);
    EXPECT_EQ(requests.At(0).value, 2);
    EXPECT_EQ(requests.At(1).value, 3);
}

TEST(TorvelPtrArray, GrowsByFiveSlots)
{
    CTorvelPtrArray list;
    int objects[12];
    std::vector<int> sizes;
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(list.Add(&objects[k]), k + 1);
        // count plus spare is the size of the block. It goes from 5 to 10 at the sixth Add and to
        // 15 at the eleventh, so twelve items leave 3 spare slots, and 4 after one removal.
        sizes.push_back(list.count + list.spare);
    }
    EXPECT_EQ(sizes, (std::vector<int>{5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15, 15}));
    list.RemoveAt(0);
    EXPECT_EQ(list.count, 11);
    EXPECT_EQ(list.spare, 4);
    EXPECT_EQ(list.items[0], &objects[1]);
    list.InsertAt(0, &objects[0]);
    list.InsertAt(list.count, &objects[0]);
    EXPECT_EQ(list.count, 13);
    EXPECT_EQ(list.items[0], &objects[0]);
    EXPECT_EQ(list.items[1], &objects[1]);
    EXPECT_EQ(list.items[12], &objects[0]);
    CTorvelPtrArray copy(list);
    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(copy.count, 13);
    EXPECT_EQ(copy.items[1], &objects[1]);
}

TEST(TorvelPtrArray, InsertIntoAFullBlockGrows)
{
    CTorvelPtrArray* list = CTorvelPtrArray::Create();
    int a = 0, b = 0;
    for (int k = 0; k < 5; ++k) list->Add(&a);
    // Five items fill the block, so the insertion has to grow it to ten and still open the gap at
    // index 2.
    list->InsertAt(2, &b);
    EXPECT_EQ(list->count, 6);
    EXPECT_EQ(list->spare, 4);
    EXPECT_EQ(list->items[2], &b);
    EXPECT_EQ(list->items[5], &a);
    list->Grow(); // spare slots left: nothing to do
    EXPECT_EQ(list->spare, 4);
    delete list;
}

namespace {
struct Named {
    const char* name;
};
std::string Names(const CTorvelPtrArrayOf<Named>& list)
{
    std::string out;
    for (int i = 0; i < list.Count(); ++i) out += list.At(i)->name;
    return out;
}
} // namespace

TEST(TorvelPtrArrayOf, KeepsItsTypeAndOrder)
{
    Named a{"a"}, b{"b"}, c{"c"}, d{"d"};
    CTorvelPtrArrayOf<Named> list;
    EXPECT_TRUE(list.IsEmpty());
    for (Named* n : {&a, &b, &c, &d, &a, &b}) list.Add(n); // past the first block of five
    EXPECT_EQ(Names(list), "abcdab");
    // From abcdab the steps give adbcdab, adbcdabc, dbcdabc and finally abcdabc. Inserting at
    // Count() is allowed and appends.
    list.InsertAt(1, &d);
    list.InsertAt(list.Count(), &c);
    list.RemoveAt(0);
    list.SetAt(0, &a);
    EXPECT_EQ(Names(list), "abcdabc");
    EXPECT_EQ(list[3], &d);
    EXPECT_EQ(list.IndexOf(&c), 2) << "the first of two";
    Named absent{"x"};
    EXPECT_EQ(list.IndexOf(&absent), -1);
    CTorvelPtrArrayOf<Named> copy(list);
    // Clear lets go of the slots but not of the objects: they are locals, and the copy still reads
    // their names.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Names(copy), "abcdabc") << "a copy has its own slots";
}
