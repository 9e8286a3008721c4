#pragma once
// Status codes and basic types shared by every subsystem. Every operation that can fail
// answers one of these codes; callers pass them up unchanged and no exception crosses an
// interface.
#include <cstddef>
#include <cstdint>

enum : int {
    TE_FAILED = 0,           // a failure that the call answers as 0, with no reason given
    TE_OK = 1,               // success
    TE_ERR_ARGUMENT = 2,     // a missing or refused argument
    TE_ERR_NOTHING = 3,      // nothing to work on
    TE_ERR_MALFORMED = 4,    // malformed data or a failed open
    TE_ERR_MEMORY = 7,       // out of memory
    TE_ERR_NOT_FOUND = 8,    // a pack, file or resource not found
    TE_ERR_DEVICE = 9,       // a device or driver failure, or a sound that cannot be decoded
    TE_ERR_OPEN = 10,        // a file that cannot be opened
    TE_ERR_UNSUPPORTED = 11, // a wrong version or unsupported format
    TE_ERR_LOCKED = 1000,    // a voice already locked
};

// A "context word" handed back to callbacks: wide enough for a pointer on every target.
using TorvelContext = uintptr_t;
