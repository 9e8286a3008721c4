#pragma once
// A sorted layer over CTorvelArray with a binary search on each element's leading key.
// Insert goes before the equal element the search meets, so duplicates are possible; Add
// inserts only an absent key.
#include <cstdint>

#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelString.h"

// Key orders. Numbers compare by value (64-bit keys as signed 64-bit numbers); pointers by
// their whole address as an unsigned number; strings by CTorvelString::Compare.
template <class K>
struct TorvelKeyOrder {
    static bool Less(const K& a, const K& b) { return a < b; }
};

template <class T>
struct TorvelKeyOrder<T*> {
    static bool Less(T* a, T* b)
    {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    }
};

template <>
struct TorvelKeyOrder<CTorvelString> {
    static bool Less(const CTorvelString& a, const CTorvelString& b) { return a.Compare(b) < 0; }
};

template <class T, class Order = TorvelKeyOrder<T>>
class CTorvelSortedArray : public CTorvelArray<T> {
    using Base = CTorvelArray<T>;

public:
    CTorvelSortedArray() = default;
    CTorvelSortedArray(const CTorvelSortedArray&) = default;
    CTorvelSortedArray& operator=(const CTorvelSortedArray&) = default;
    ~CTorvelSortedArray() { Clear(); }

    // Keys are passed as an element whose leading key is set.
    int Find(const T& key) const
    {
        int lo;
        return Search(key, &lo);
    }

    void Insert(const T& element)
    {
        if (Base::Count() == 0) {
            Base::SetAt(0, element);
            return;
        }
        int lo;
        const int found = Search(element, &lo);
        Base::InsertAt(found >= 0 ? found : lo, element);
    }

    int Add(const T& element)
    {
        if (Find(element) >= 0) return 0;
        Insert(element);
        return 1;
    }

    int Remove(const T& key)
    {
        const int index = Find(key);
        if (index < 0) return 0;
        Base::RemoveAt(index);
        return 1;
    }

    void Clear() { Base::SetSize(0); }

protected:
    // Index of an equal element or -1; *lo receives the first greater element's index.
    template <class Key>
    int Search(const Key& key, int* lo) const
    {
        int low = 0;
        int high = Base::Count() - 1;
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (Order::Less(key, Base::At(mid)))
                high = mid - 1;
            else if (Order::Less(Base::At(mid), key))
                low = mid + 1;
            else {
                *lo = low;
                return mid;
            }
        }
        *lo = low;
        return -1;
    }
};
