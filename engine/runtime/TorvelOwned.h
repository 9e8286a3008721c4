#pragma once
// Ends an object its owner holds by pointer: the object's last call (shut down, clear,
// close, ...), its deletion and the pointer cleared in one step, so that no path forgets the
// clearing and reaches the freed object later. Nothing happens when nothing is held.
template <class T, class Finish>
void DestroyOwned(T*& owned, Finish finish)
{
    if (!owned) return;
    (owned->*finish)();
    delete owned;
    owned = nullptr;
}
