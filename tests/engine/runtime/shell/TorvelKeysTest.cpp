#include "engine/runtime/shell/TorvelKeys.h"

#include <gtest/gtest.h>

TEST(TorvelKeys, KeysymsMapToEngineCodes)
{
    struct Case {
        unsigned keysym;
        int code;
    } cases[] = {
        {0xFF51, 10},
        {0xFF54, 13},
        {0xFF0D, 14},
        {0xFF8D, 14},
        {'a', 15},
        {'z', 40},
        {'1', 41},
        {'9', 49},
        {'0', 50},
        {0xFFBE, 51},
        {0xFFD5, 74},
        {0xFF1B, 75},
        {' ', 76},
        {0xFFE3, 78},
        {0xFFE2, 81},
        {0xFFE5, 82},
        {',', 83},
        {'.', 84},
        {0xFF09, 85},
        {0xFF55, 88},
        {0xFF56, 89},
        {'-', 90},
        {0xFF7F, 96},
        {0xFF14, 97},
        {0xFFB1, 98},
        {0xFFB9, 106},
        {0xFF9C, 98},
        {0xFF9A, 106},
        {0xFF9D, 102},
        {0xFFB0, 107},
        {0xFF9E, 107},
        {0xFFE9, 108},
        {0xFFEA, 109},
        {0xFF63, 110},
        {0xFFFF, 111},
        {0xFFEE, 112},
        {0xFF9F, 120},
        {0xFFAC, 120},
        {0xFFAE, 120},
        {0xFFAF, 121},
        {0xFFAA, 122},
        {0xFFAB, 123},
        {0xFFAD, 124},
        {0xFFBD, 125},
        {0xFF13, 126},
        {0xFF08, 130},
        // upper-case letters and keys the table does not know have no code
        {'A', 255},
        {'Z', 255},
        {'=', 255},
        {0xFF67, 255},
        {0xFFEB, 255},
        {0, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TorvelKeysymToKeyCode(c.keysym), c.code) << std::hex << c.keysym;
    }
}

TEST(TorvelKeys, CodesMapBackToTheirFirstKeysymWithTheReverseTablesOwnEntries)
{
    struct Case {
        unsigned code;
        int keysym;
    } cases[] = {
        {0, ' '},      {1, 0xFFE4},   {2, 0xFFE2},   {3, 0xFF0D},   {4, '4'},      {9, '9'},
        {10, 0xFF51},  {14, 0xFF0D},  {15, 'a'},     {50, '0'},     {74, 0xFFD5},  {77, 0xFF1B},
        {91, '='},     {94, ';'},     {95, '\\'},    {98, 0xFFB1},  {107, 0xFFB0}, {112, 0xFF67},
        {113, 0xFFEB}, {114, 0xFFEC}, {116, 0xFF0D}, {117, 0xFF08}, {118, 0xFFAA}, {120, -1},
        {125, -1},     {126, 0xFF13}, {130, 0xFF08}, {127, -1},     {131, -1},     {255, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TorvelKeyCodeToKeysym(c.code), c.keysym) << c.code;
    }
}

TEST(TorvelKeys, APressTypesItsLatin1LetterWhateverEncodingTheLookupWrote)
{
    // The first byte as XLookupString writes it under a Latin-1 or C locale, and under a
    // UTF-8 one, with the keysym it reports.
    struct Case {
        unsigned firstByte;
        unsigned keysym;
        int character;
    } cases[] = {
        {'a', 'a', 'a'},         {'A', 'a', 'A'}, // the keysym of the level the lookup took is not the letter typed
        {0x01, 'a', 0x01},                        // control and a: the control code stays
        {0x0D, 0xFF0D, 13},      {0x08, 0xFF08, 8},  {0x1B, 0xFF1B, 27},
        {0x7F, 0xFFFF, 0x7F},    {0xE4, 0xE4, 0xE4}, // ä, Latin-1 locale
        {0xC3, 0xE4, 0xE4},                          // ä, UTF-8 locale: C3 A4
        {0xC2, 0xA1, 0xA1},                          // ¡
        {0xC3, 0xDF, 0xDF},                          // ß
        {0xC3, 0xFC, 0xFC},                          // ü
        {0xC3, 0xE7, 0xE7},                          // ç
        {0xC3, 0xFF, 0xFF},                          // ÿ, the last one
        {0xC2, 0xA0, 0xA0},                          // no-break space, the first one
        {0xC3, 0x10000E4, 0xE4},                     // ä as a Unicode keysym
        {0x41, 0x1000041, 'A'},  {0xE2, 0x20AC, 0},  // € has no Latin-1 code: it types nothing
        {0xE2, 0x10020AC, 0},                        // nor as a Unicode keysym
        {0xA1, 0x1A1, 0},     // Ą under a Latin-2 locale writes A1: no "¡" for it
        {0xC2, 0x1000085, 0}, // a C1 control as a Unicode keysym is no letter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TorvelKeyCharacter(c.firstByte, c.keysym), c.character)
            << std::hex << c.firstByte << " " << c.keysym;
    }
}
