#include "engine/runtime/TorvelID.h"

#include <cinttypes>
#include <cstdio>

CTorvelID::CTorvelID()
{
    // "0x%08x" of the address, widened to the whole address on a 64-bit machine.
    char text[32];
    snprintf(text, sizeof text, "0x%08" PRIxPTR, (uintptr_t)this);
    m_name.AssignChars(text);
}

// A copy is another object: it gets a name of its own address, not the original's.
CTorvelID::CTorvelID(const CTorvelID&) : CTorvelID() {}

CTorvelID& CTorvelID::operator=(const CTorvelID&) { return *this; }

CTorvelID::~CTorvelID() = default;
