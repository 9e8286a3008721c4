#pragma once
// A list of untyped pointers that grows by five slots and never owns what it points to.
// Users read count and items[0..count-1] directly.
class CTorvelPtrArray {
public:
    CTorvelPtrArray() = default;
    CTorvelPtrArray(const CTorvelPtrArray& other);
    CTorvelPtrArray& operator=(const CTorvelPtrArray& other);
    ~CTorvelPtrArray() { Clear(); }

    static CTorvelPtrArray* Create() { return new CTorvelPtrArray; }

    int Add(void* item);
    // index == count appends; otherwise the items from index on move up one slot.
    void InsertAt(int index, void* item);
    void RemoveAt(int index);
    void SetAt(int index, void* item) { items[index] = item; }
    void Clear();
    void Grow();

    int count = 0;
    int spare = 0;
    void** items = nullptr;
};

// The same list with its item type kept: readers get T* back without a cast, and nothing
// of another type goes in. It owns nothing either; owners delete the items themselves.
template <class T>
class CTorvelPtrArrayOf {
public:
    int Count() const { return m_list.count; }
    bool IsEmpty() const { return m_list.count == 0; }
    T* At(int index) const { return static_cast<T*>(m_list.items[index]); }
    T* operator[](int index) const { return At(index); }
    // The index of item, -1 when it is not in the list.
    int IndexOf(const T* item) const
    {
        for (int i = 0; i < m_list.count; ++i) {
            if (m_list.items[i] == item) {
                return i;
            }
        }
        return -1;
    }

    int Add(T* item) { return m_list.Add(const_cast<void*>(static_cast<const void*>(item))); }
    // index == Count() appends; otherwise the items from index on move up one slot.
    void InsertAt(int index, T* item)
    {
        m_list.InsertAt(index, const_cast<void*>(static_cast<const void*>(item)));
    }
    void RemoveAt(int index) { m_list.RemoveAt(index); }
    void SetAt(int index, T* item)
    {
        m_list.SetAt(index, const_cast<void*>(static_cast<const void*>(item)));
    }
    void Clear() { m_list.Clear(); }

private:
    CTorvelPtrArray m_list;
};
