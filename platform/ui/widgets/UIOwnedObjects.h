#pragma once
// Widgets that share an object no resource manager holds (a copy shares its original's
// image or font) count their references here, so that exactly one of them frees it.
// Private to the folder.
#include "engine/runtime/TorvelSortedMap.h"

class UIOwnedObjects {
public:
    static void Hold(void* object) { ++Counts().Get(object); }
    // True when the caller let go of the last reference and must free the object.
    static bool Drop(void* object)
    {
        CTorvelSortedMap<void*, int>& counts = Counts();
        const int index = counts.Find(object);
        if (index < 0) return true;
        if (--counts.At(index).value > 0) return false;
        counts.RemoveAt(index);
        return true;
    }
    static int References(void* object)
    {
        const int index = Counts().Find(object);
        return index < 0 ? 0 : Counts().At(index).value;
    }

private:
    static CTorvelSortedMap<void*, int>& Counts()
    {
        static CTorvelSortedMap<void*, int> counts;
        return counts;
    }
};
