#pragma once
// The inner loops of the software blits and stretches, one row at a time. Each has a portable
// form and, where the processor has SSE2, a vector form that gives the same pixels; the plain
// name picks the faster one.
#include <cstdint>

namespace torvel_surface {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;

// s + (d x (255 - a) >> 8) per colour byte: the source is premultiplied; a straight source
// could pass 255, so each channel is clamped. The destination keeps its alpha. Red and blue
// are worked side by side in one word.
inline uint32_t BlendPremultipliedPixel(uint32_t s, uint32_t d)
{
    const uint32_t a = s >> 24;
    if (a == 255) return (d & kAlphaMask) | (s & kColourMask);
    const uint32_t ia = 255 - a;
    auto saturate = [](uint32_t sum) {
        const uint32_t over = sum & 0x01000100u;
        return (sum | (over - (over >> 8))) & 0x00FF00FFu;
    };
    const uint32_t rb =
        saturate((s & 0x00FF00FFu) + ((((d & 0x00FF00FFu) * ia) >> 8) & 0x00FF00FFu));
    const uint32_t g = saturate(((s >> 8) & 0xFFu) + ((((d >> 8) & 0xFFu) * ia) >> 8));
    return (d & kAlphaMask) | rb | (g << 8);
}

// d = s + (d x (255 - a) >> 8) per colour byte, clamped, keeping d's alpha byte; a source
// pixel of alpha 0 leaves d as it is. 32-bit pixels, count of them.
void BlendPremultipliedRowPortable(uint8_t* d, const uint8_t* s, int count);
// Copies the source pixels whose low 24 bits differ from key.
void CopyKeyedRowPortable(uint8_t* d, const uint8_t* s, int count, uint32_t key);
// Every source pixel twice: d gets 2 x count pixels.
void DoubleRowPortable(uint8_t* d, const uint8_t* s, int count);
// Sets count 32-bit pixels to value.
void FillRow32Portable(uint8_t* d, int count, uint32_t value);
// Moves every colour byte c of the 32-bit pixels toward the byte of colour by
// c + ((a x (C - c)) >> 8), strength a in 1..255; alpha bytes stay.
void BlendTowardRowPortable(uint8_t* d, int count, uint32_t colour, int a);

#if defined(__SSE2__)
void BlendPremultipliedRowSse2(uint8_t* d, const uint8_t* s, int count);
void CopyKeyedRowSse2(uint8_t* d, const uint8_t* s, int count, uint32_t key);
void DoubleRowSse2(uint8_t* d, const uint8_t* s, int count);
void BlendTowardRowSse2(uint8_t* d, int count, uint32_t colour, int a);
void FillRow32Sse2(uint8_t* d, int count, uint32_t value);
#endif

inline void BlendPremultipliedRow(uint8_t* d, const uint8_t* s, int count)
{
#if defined(__SSE2__)
    BlendPremultipliedRowSse2(d, s, count);
#else
    BlendPremultipliedRowPortable(d, s, count);
#endif
}

inline void CopyKeyedRow(uint8_t* d, const uint8_t* s, int count, uint32_t key)
{
#if defined(__SSE2__)
    CopyKeyedRowSse2(d, s, count, key);
#else
    CopyKeyedRowPortable(d, s, count, key);
#endif
}

inline void DoubleRow(uint8_t* d, const uint8_t* s, int count)
{
#if defined(__SSE2__)
    DoubleRowSse2(d, s, count);
#else
    DoubleRowPortable(d, s, count);
#endif
}

inline void BlendTowardRow(uint8_t* d, int count, uint32_t colour, int a)
{
#if defined(__SSE2__)
    BlendTowardRowSse2(d, count, colour, a);
#else
    BlendTowardRowPortable(d, count, colour, a);
#endif
}

inline void FillRow32(uint8_t* d, int count, uint32_t value)
{
#if defined(__SSE2__)
    FillRow32Sse2(d, count, value);
#else
    FillRow32Portable(d, count, value);
#endif
}

} // namespace torvel_surface
