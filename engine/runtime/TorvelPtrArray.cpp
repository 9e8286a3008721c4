/*
 * Keeps one block with count used slots followed by spare free ones, so count + spare is the
 * block's size. Adding takes a spare slot and removing gives one back; the block shrinks only
 * through Clear or assignment. Indices are not checked.
 */
#include "engine/runtime/TorvelPtrArray.h"

#include <cstring>

CTorvelPtrArray::CTorvelPtrArray(const CTorvelPtrArray& other) { *this = other; }

CTorvelPtrArray& CTorvelPtrArray::operator=(const CTorvelPtrArray& other)
{
    if (&other == this) return *this;
    Clear();
    // Copies the pointers, not the items, so both lists then refer to the same objects.
    if (other.items) {
        items = new void*[other.count + other.spare];
        std::memcpy(items, other.items, sizeof(void*) * (other.count + other.spare));
        count = other.count;
        spare = other.spare;
    }
    return *this;
}

void CTorvelPtrArray::Grow()
{
    if (spare != 0) return;
    void** block = new void*[count + 5];
    if (items) {
        if (count) std::memcpy(block, items, sizeof(void*) * count);
        delete[] items;
    }
    items = block;
    spare = 5;
}

// Returns the new count, so the item's index is one less.
int CTorvelPtrArray::Add(void* item)
{
    if (spare == 0) Grow();
    items[count++] = item;
    --spare;
    return count;
}

void CTorvelPtrArray::InsertAt(int index, void* item)
{
    if (index == count) {
        Add(item);
        return;
    }
    if (spare == 0) Grow();
    std::memmove(items + index + 1, items + index, sizeof(void*) * (count - index));
    items[index] = item;
    ++count;
    --spare;
}

void CTorvelPtrArray::RemoveAt(int index)
{
    std::memmove(items + index, items + index + 1, sizeof(void*) * (count - index - 1));
    --count;
    ++spare;
}

void CTorvelPtrArray::Clear()
{
    delete[] items;
    items = nullptr;
    count = 0;
    spare = 0;
}
