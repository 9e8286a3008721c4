#include "engine/graphics/TorvelSurfaceRows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torvel_surface {

namespace {

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

} // namespace

void BlendPremultipliedRowPortable(uint8_t* d, const uint8_t* s, int count)
{
    for (int i = 0; i < count; ++i, d += 4, s += 4) {
        const uint32_t sv = Load32(s);
        if ((sv >> 24) != 0) Store32(d, BlendPremultipliedPixel(sv, Load32(d)));
    }
}

void CopyKeyedRowPortable(uint8_t* d, const uint8_t* s, int count, uint32_t key)
{
    for (int i = 0; i < count; ++i, d += 4, s += 4) {
        const uint32_t sv = Load32(s);
        if ((sv & kColourMask) != key) Store32(d, sv);
    }
}

void DoubleRowPortable(uint8_t* d, const uint8_t* s, int count)
{
    for (int i = 0; i < count; ++i, d += 8, s += 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + 4, s, 4);
    }
}

void FillRow32Portable(uint8_t* d, int count, uint32_t value)
{
    for (int i = 0; i < count; ++i) Store32(d + 4 * i, value);
}

void BlendTowardRowPortable(uint8_t* d, int count, uint32_t colour, int a)
{
    for (int i = 0; i < count; ++i, d += 4) {
        const uint32_t v = Load32(d);
        uint32_t out = v & kAlphaMask;
        for (int shift = 0; shift < 24; shift += 8) {
            const int c = int((v >> shift) & 0xFF), target = int((colour >> shift) & 0xFF);
            // Always between c and the target: no clamp needed.
            out |= uint32_t(c + ((a * (target - c)) >> 8)) << shift;
        }
        Store32(d, out);
    }
}

#if defined(__SSE2__)

void BlendPremultipliedRowSse2(uint8_t* d, const uint8_t* s, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(kAlphaMask));
    // 256 in the alpha lane: (d x 256) >> 8 is d, so the destination's alpha passes through.
    const __m128i keepAlpha = _mm_set1_epi32(256 << 16);
    int i = 0;
    for (; i + 4 <= count; i += 4, d += 16, s += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i a = _mm_srli_epi32(sv, 24);
        const __m128i transparent = _mm_cmpeq_epi32(a, zero);
        // The factor is 255 - a, and 256 for a transparent pixel, whose source is then taken
        // as 0: the destination comes out unchanged.
        const __m128i ia = _mm_sub_epi32(_mm_xor_si128(a, byteMask), transparent);
        const __m128i pair = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
        const __m128i colourAlpha = _mm_or_si128(ia, keepAlpha);
        const __m128i lo = _mm_srli_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi32(pair, colourAlpha)), 8);
        const __m128i hi = _mm_srli_epi16(
            _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi32(pair, colourAlpha)), 8);
        const __m128i source = _mm_andnot_si128(_mm_or_si128(transparent, alphaMask), sv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_adds_epu8(source, _mm_packus_epi16(lo, hi)));
    }
    BlendPremultipliedRowPortable(d, s, count - i);
}

void CopyKeyedRowSse2(uint8_t* d, const uint8_t* s, int count, uint32_t key)
{
    const __m128i colourMask = _mm_set1_epi32(static_cast<int>(kColourMask));
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    int i = 0;
    for (; i + 4 <= count; i += 4, d += 16, s += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(sv, colourMask), keys);
        // No branch on the mask: keyed pixels come in runs of any length and place.
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i out = _mm_or_si128(_mm_and_si128(keyed, dv), _mm_andnot_si128(keyed, sv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
    }
    CopyKeyedRowPortable(d, s, count - i, key);
}

void DoubleRowSse2(uint8_t* d, const uint8_t* s, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4, d += 32, s += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi32(sv, sv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi32(sv, sv));
    }
    DoubleRowPortable(d, s, count - i);
}

void BlendTowardRowSse2(uint8_t* d, int count, uint32_t colour, int a)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(kAlphaMask));
    const __m128i target = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    // (2 x (C - c)) x (a << 7) >> 16 is (a x (C - c)) >> 8, rounded down like the shift of
    // the portable loop, with both factors inside 16 signed bits.
    const __m128i strength = _mm_set1_epi16(static_cast<short>(a << 7));
    auto half = [&](__m128i c) {
        const __m128i diff = _mm_slli_epi16(_mm_sub_epi16(target, c), 1);
        return _mm_add_epi16(c, _mm_mulhi_epi16(diff, strength));
    };
    int i = 0;
    for (; i + 4 <= count; i += 4, d += 16) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i out =
            _mm_packus_epi16(half(_mm_unpacklo_epi8(dv, zero)), half(_mm_unpackhi_epi8(dv, zero)));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(d),
            _mm_or_si128(_mm_andnot_si128(alphaMask, out), _mm_and_si128(alphaMask, dv)));
    }
    BlendTowardRowPortable(d, count - i, colour, a);
}

void FillRow32Sse2(uint8_t* d, int count, uint32_t value)
{
    // Single pixels up to a 16-byte boundary, then four aligned stores a step: two stores a
    // cycle is what the row needs to keep up with the cache.
    constexpr uintptr_t kVector = 16;
    int i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(d) & (kVector - 1)) != 0; ++i, d += 4)
        Store32(d, value);
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    // A row of pixels that are not 4-byte aligned never reaches the boundary: it stays on the
    // single-pixel loop above and below.
    if ((reinterpret_cast<uintptr_t>(d) & (kVector - 1)) == 0) {
        for (; i + 16 <= count; i += 16, d += 64) {
            auto* out = reinterpret_cast<__m128i*>(d);
            _mm_store_si128(out, v);
            _mm_store_si128(out + 1, v);
            _mm_store_si128(out + 2, v);
            _mm_store_si128(out + 3, v);
        }
        for (; i + 4 <= count; i += 4, d += 16) _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
    }
    FillRow32Portable(d, count - i, value);
}

#endif

} // namespace torvel_surface
