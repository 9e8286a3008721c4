#pragma once
// Scrambles the entry data of keyed packs: every byte is XORed with a table byte chosen by
// the next character of a working key. The operation is its own inverse.
#include <cstdint>

#include "engine/runtime/TorvelString.h"

// Shortest key the scrambler takes; keys longer than this are used without their mirror.
constexpr int TE_SCRAMBLE_KEY_MIN = 3;
constexpr int TE_SCRAMBLE_KEY_MIRRORED_MAX = 62;

class CTorvelDataScrambler {
public:
    CTorvelDataScrambler() = default;
    virtual ~CTorvelDataScrambler() = default;

    static CTorvelDataScrambler* Create();

    // TE_OK; TE_ERR_ARGUMENT for no bytes or a key shorter than three characters (the
    // buffer is left alone).
    [[nodiscard]] int Scramble(const CTorvelString& key, void* buffer, int length);
    [[nodiscard]] int Process(const CTorvelString& key, uint8_t* buffer, int length);
    // The key followed by its characters in reverse order; a long key stands alone.
    CTorvelString* MakeWorkingKey(const CTorvelString& key, CTorvelString* out);
};
