#pragma once
// A key-to-value map over the sorted layer; Get inserts a default value for an absent key.
#include "engine/runtime/TorvelSortedArray.h"

template <class K, class V>
struct CTorvelMapEntry {
    K key{};
    V value{};
};

template <class K, class V, class KeyOrder>
struct TorvelMapEntryOrder {
    using Entry = CTorvelMapEntry<K, V>;
    static bool Less(const Entry& a, const Entry& b) { return KeyOrder::Less(a.key, b.key); }
    static bool Less(const K& a, const Entry& b) { return KeyOrder::Less(a, b.key); }
    static bool Less(const Entry& a, const K& b) { return KeyOrder::Less(a.key, b); }
};

template <class K, class V, class KeyOrder = TorvelKeyOrder<K>>
class CTorvelSortedMap
    : public CTorvelSortedArray<CTorvelMapEntry<K, V>, TorvelMapEntryOrder<K, V, KeyOrder>> {
    using Entry = CTorvelMapEntry<K, V>;
    using Base = CTorvelSortedArray<Entry, TorvelMapEntryOrder<K, V, KeyOrder>>;

public:
    int Find(const K& key) const
    {
        int lo;
        return Base::Search(key, &lo);
    }
    bool Contains(const K& key) const { return Find(key) != -1; }

    // 1 when added; 0 when the key is present, whose value then stays as it was.
    int Add(const K& key, const V& value)
    {
        Entry entry;
        entry.key = key;
        entry.value = value;
        return Base::Add(entry);
    }

    // The reference stays valid until the map changes.
    V& Get(const K& key)
    {
        int index = Find(key);
        if (index < 0) {
            Add(key, V{});
            index = Find(key);
        }
        return Base::At(index).value;
    }

    // The names the front end's widget and shop maps also use for Count and At.
    int Size() const { return Base::Count(); }
    Entry& GetAt(int index) { return Base::At(index); }
    const Entry& GetAt(int index) const { return Base::At(index); }

    int Remove(const K& key)
    {
        const int index = Find(key);
        if (index < 0) return 0;
        Base::RemoveAt(index);
        return 1;
    }
};
