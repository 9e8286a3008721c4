#pragma once
// Typed access to the engine's untyped pointer arrays.
#include "engine/runtime/TorvelPtrArray.h"

template <class T>
inline T* KibAt(const CTorvelPtrArray& list, int index)
{
    return static_cast<T*>(list.items[index]);
}

inline int KibCount(const CTorvelPtrArray& list) { return list.count; }
