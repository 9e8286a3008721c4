#include "engine/runtime/shell/TorvelKeys.h"

namespace {
struct KeyPair {
    unsigned keysym;
    int code;
};

// Keysyms outside the contiguous runs (letters, digits, function keys, keypad digits).
constexpr KeyPair kSingles[] = {
    {0xFF51, 10},  {0xFF52, 11},  {0xFF53, 12},  {0xFF54, 13},  {0xFF0D, 14},  {0xFF8D, 14},
    {0x30, 50},    {0xFF1B, 75},  {0x20, 76},    {0xFFE3, 78},  {0xFFE4, 79},  {0xFFE1, 80},
    {0xFFE2, 81},  {0xFFE5, 82},  {0x2C, 83},    {0x2E, 84},    {0xFF09, 85},  {0xFF50, 86},
    {0xFF57, 87},  {0xFF55, 88},  {0xFF56, 89},  {0x2D, 90},    {0xFF7F, 96},  {0xFF14, 97},
    {0xFF9C, 98},  {0xFF99, 99},  {0xFF9B, 100}, {0xFF96, 101}, {0xFF9D, 102}, {0xFF98, 103},
    {0xFF95, 104}, {0xFF97, 105}, {0xFF9A, 106}, {0xFFB0, 107}, {0xFF9E, 107}, {0xFFE9, 108},
    {0xFFEA, 109}, {0xFF63, 110}, {0xFFFF, 111}, {0xFFEE, 112}, {0xFF9F, 120}, {0xFFAC, 120},
    {0xFFAE, 120}, {0xFFAF, 121}, {0xFFAA, 122}, {0xFFAB, 123}, {0xFFAD, 124}, {0xFFBD, 125},
    {0xFF13, 126}, {0xFF08, 130},
};

// Codes whose keysym is not the first one the forward table lists for them, and the
// codes that only this direction knows.
constexpr KeyPair kReverseOnly[] = {
    {0x20, 0},     {0xFFE4, 1},   {0xFFE2, 2},   {0xFF0D, 3},   {0x34, 4},
    {0x35, 5},     {0x36, 6},     {0x37, 7},     {0x38, 8},     {0x39, 9},
    {0xFF1B, 77},  {0x3D, 91},    {0x3B, 94},    {0x5C, 95},    {0xFF67, 112},
    {0xFFEB, 113}, {0xFFEC, 114}, {0xFF0D, 116}, {0xFF08, 117}, {0xFFAA, 118},
};
} // namespace

int TorvelKeysymToKeyCode(unsigned keysym)
{
    if (keysym >= 0x61 && keysym <= 0x7A) {
        return 15 + (int)(keysym - 0x61);
    }
    if (keysym >= 0x31 && keysym <= 0x39) {
        return 41 + (int)(keysym - 0x31);
    }
    if (keysym >= 0xFFBE && keysym <= 0xFFD5) {
        return 51 + (int)(keysym - 0xFFBE);
    }
    if (keysym >= 0xFFB1 && keysym <= 0xFFB9) {
        return 98 + (int)(keysym - 0xFFB1);
    }
    for (const KeyPair& k : kSingles) {
        if (k.keysym == keysym) {
            return k.code;
        }
    }
    return TE_KEY_NONE;
}

int TorvelKeyCodeToKeysym(unsigned code)
{
    for (const KeyPair& k : kReverseOnly) {
        if ((unsigned)k.code == code) {
            return (int)k.keysym;
        }
    }
    if (code >= 120 && code <= 125) {
        return -1;
    }
    if (code >= 15 && code <= 40) {
        return (int)(0x61 + code - 15);
    }
    if (code >= 41 && code <= 49) {
        return (int)(0x31 + code - 41);
    }
    if (code >= 51 && code <= 74) {
        return (int)(0xFFBE + code - 51);
    }
    if (code >= 98 && code <= 106) {
        return (int)(0xFFB1 + code - 98);
    }
    for (const KeyPair& k : kSingles) {
        if ((unsigned)k.code == code) {
            return (int)k.keysym;
        }
    }
    return -1;
}

int TorvelKeyCharacter(unsigned firstByte, unsigned keysym)
{
    // XLookupString writes the locale's encoding, not Latin-1: under a UTF-8 locale (the
    // toolkit sets the process locale from the environment) "ä" comes as C3 A4, and its
    // first byte alone would type "Ã". ASCII and the control codes are the same bytes in
    // every encoding it writes; beyond them the keysym says the letter, whatever the locale.
    const unsigned kUnicodeKeysym = 0x1000000;
    if (firstByte < 0x80) {
        return (int)firstByte;
    }
    if (keysym >= 0xA0 && keysym <= 0xFF) {
        return (int)keysym;
    }
    if (keysym >= kUnicodeKeysym + 0xA0 && keysym <= kUnicodeKeysym + 0xFF) {
        return (int)(keysym - kUnicodeKeysym);
    }
    return 0;
}
