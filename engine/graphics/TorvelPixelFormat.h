#pragma once
// The seven pixel formats of software surfaces and the conversions between their pixels and
// 0xAARRGGBB colours.
#include <cstdint>

enum TorvelPixelFormat : int {
    TE_PIXEL_SCREEN = 0,   // only when creating: the application's screen format
    TE_PIXEL_PALETTE = 1,  // 1 byte: index into the application's palette
    TE_PIXEL_RGB444 = 2,   // 16-bit, red bits 8-11, green 4-7, blue 0-3
    TE_PIXEL_RGB555 = 3,   // 16-bit, red bits 10-14, green 5-9, blue 0-4
    TE_PIXEL_RGB565 = 4,   // 16-bit, red bits 11-15, green 5-10, blue 0-4
    TE_PIXEL_RGB888 = 5,   // bytes R, G, B
    TE_PIXEL_ARGB8888 = 6, // the word 0xAARRGGBB
    TE_PIXEL_RGBA8888 = 7, // bytes R, G, B, A
};

// Bytes per pixel of a stored format; 0 for one outside 1..7.
int TorvelBytesPerPixel(int format);

// The 12-bit key of the colour lookup: top nibbles of red, green and blue.
inline unsigned TorvelColourKey12(unsigned r, unsigned g, unsigned b)
{
    return ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
}

// Format 7 keeps the bytes R, G, B, A: the word with red and blue exchanged.
inline uint32_t TorvelSwapRedBlue(uint32_t c)
{
    return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}
