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
