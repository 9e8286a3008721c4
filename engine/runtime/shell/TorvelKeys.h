#pragma once
// Engine key codes: layout-independent key numbers 0 to 130 made from X keysyms; 255
// stands for no key.

enum : int {
    TE_KEY_LEFT = 10,
    TE_KEY_UP = 11,
    TE_KEY_RIGHT = 12,
    TE_KEY_DOWN = 13,
    TE_KEY_ENTER = 14,
    TE_KEY_A = 15,
    TE_KEY_Z = 40,
    TE_KEY_1 = 41,
    TE_KEY_0 = 50,
    TE_KEY_F1 = 51,
    TE_KEY_ESCAPE = 75,
    TE_KEY_SPACE = 76,
    TE_KEY_BACK = 77,
    TE_KEY_LSHIFT = 80,
    TE_KEY_BACKSPACE = 130,
    TE_KEY_LAST = 130,
    TE_KEY_NONE = 255,
};

// The engine key code of an X keysym, 255 for a keysym without one.
int TorvelKeysymToKeyCode(unsigned keysym);

// The keysym that stands for an engine key code, -1 for a code without one.
int TorvelKeyCodeToKeysym(unsigned code);

// The character (1 to 255, Latin-1) that a key press types, from the first byte that
// XLookupString wrote and the keysym it reported; 0 when the key types no Latin-1
// character.
int TorvelKeyCharacter(unsigned firstByte, unsigned keysym);
