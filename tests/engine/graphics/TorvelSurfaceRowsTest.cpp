// The vector row loops against the portable ones: the same pixels for every alpha and every
// colour value, at every length and misalignment a row can have.
#include "engine/graphics/TorvelSurfaceRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace torvel_surface;

namespace {

#if defined(__SSE2__)

uint32_t Load(const std::vector<uint8_t>& row, size_t i)
{
    uint32_t v;
    std::memcpy(&v, row.data() + 4 * i, 4);
    return v;
}

void Store(std::vector<uint8_t>& row, size_t i, uint32_t v)
{
    std::memcpy(row.data() + 4 * i, &v, 4);
}

// Rows of 256 pixels: the source runs through every alpha with colour bytes sc, sc ^ 0x5A and
// 255 - sc (premultiplied or not: a straight source must clamp alike); the destination
// has every byte, alpha included, at dc and its mirrors. Every (alpha, source byte,
// destination byte) triple meets in every channel.
TEST(SurfaceRows, BlendIsTheSameForEveryAlphaAndColour)
{
    std::vector<uint8_t> src(256 * 4), portable(256 * 4), vector(256 * 4), dst(256 * 4);
    for (uint32_t sc = 0; sc < 256; ++sc) {
        for (uint32_t a = 0; a < 256; ++a)
            Store(src, a, (a << 24) | (sc << 16) | ((sc ^ 0x5A) << 8) | (255 - sc));
        for (uint32_t dc = 0; dc < 256; ++dc) {
            for (uint32_t i = 0; i < 256; ++i)
                Store(dst, i, (dc << 24) | (dc << 16) | ((255 - dc) << 8) | (dc ^ i));
            // Copied into the rows already sized; GCC 12 misreads a vector assignment here.
            std::copy(dst.begin(), dst.end(), portable.begin());
            std::copy(dst.begin(), dst.end(), vector.begin());
            BlendPremultipliedRowPortable(portable.data(), src.data(), 256);
            BlendPremultipliedRowSse2(vector.data(), src.data(), 256);
            ASSERT_EQ(portable, vector) << "source byte " << sc << ", destination byte " << dc;
        }
    }
    // The portable loop is the formula: spot checks of the clamp, alpha 0 and alpha 255.
    Store(src, 0, 0x80FF0000u);
    Store(dst, 0, 0x11FF2040u);
    BlendPremultipliedRowPortable(dst.data(), src.data(), 1);
    EXPECT_EQ(Load(dst, 0), 0x11FF0F1Fu);
    Store(src, 0, 0x00FFFFFFu);
    BlendPremultipliedRowPortable(dst.data(), src.data(), 1);
    EXPECT_EQ(Load(dst, 0), 0x11FF0F1Fu);
    Store(src, 0, 0xFF010203u);
    BlendPremultipliedRowPortable(dst.data(), src.data(), 1);
    EXPECT_EQ(Load(dst, 0), 0x11010203u);
}

TEST(SurfaceRows, BlendTowardIsTheSameForEveryStrengthAndColour)
{
    std::vector<uint8_t> dst(256 * 4), portable(256 * 4), vector(256 * 4);
    for (uint32_t i = 0; i < 256; ++i)
        Store(dst, i, (i << 24) | (i << 16) | ((255 - i) << 8) | (i ^ 0xA5));
    for (int a = 1; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t colour = 0xFF000000u | (c << 16) | ((c * 7 & 0xFF) << 8) | (255 - c);
            // Copied into the rows already sized; GCC 12 misreads a vector assignment here.
            std::copy(dst.begin(), dst.end(), portable.begin());
            std::copy(dst.begin(), dst.end(), vector.begin());
            BlendTowardRowPortable(portable.data(), 256, colour, a);
            BlendTowardRowSse2(vector.data(), 256, colour, a);
            ASSERT_EQ(portable, vector) << "strength " << a << ", colour byte " << c;
        }
    }
}

// Lengths around the vector width at every byte offset of a 16-byte line: the tails, rows
// that reach the boundary and rows that never do.
TEST(SurfaceRows, EveryLengthAndOffsetGivesTheSamePixels)
{
    constexpr int kLongest = 41;
    std::vector<uint8_t> src(kLongest * 8 + 16), dst(kLongest * 8 + 16);
    for (size_t i = 0; i < src.size(); ++i) {
        src[i] = static_cast<uint8_t>(i * 37 + 11);
        dst[i] = static_cast<uint8_t>(i * 91 + 3);
    }
    // Every fourth source pixel carries the key.
    for (int i = 0; i < kLongest * 2; i += 4) {
        src[4 * i + 1] = 0x10;
        src[4 * i + 2] = 0x20;
        src[4 * i + 3] = 0x30;
    }
    for (int offset = 0; offset < 16; ++offset) {
        for (int count = 0; count <= kLongest; ++count) {
            const uint8_t* s = src.data() + 1; // never aligned; the destination moves
            std::vector<uint8_t> p = dst, v = dst;
            BlendPremultipliedRowPortable(p.data() + offset, s, count);
            BlendPremultipliedRowSse2(v.data() + offset, s, count);
            EXPECT_EQ(p, v) << "blend " << count << " at " << offset;
            p = v = dst;
            CopyKeyedRowPortable(p.data() + offset, s, count, 0x302010);
            CopyKeyedRowSse2(v.data() + offset, s, count, 0x302010);
            EXPECT_EQ(p, v) << "keyed " << count << " at " << offset;
            p = v = dst;
            DoubleRowPortable(p.data() + offset, s, count);
            DoubleRowSse2(v.data() + offset, s, count);
            EXPECT_EQ(p, v) << "double " << count << " at " << offset;
            p = v = dst;
            BlendTowardRowPortable(p.data() + offset, count, 0x80C04020u, 77);
            BlendTowardRowSse2(v.data() + offset, count, 0x80C04020u, 77);
            EXPECT_EQ(p, v) << "toward " << count << " at " << offset;
            p = v = dst;
            FillRow32Portable(p.data() + offset, count, 0x80C04020u);
            FillRow32Sse2(v.data() + offset, count, 0x80C04020u);
            EXPECT_EQ(p, v) << "fill " << count << " at " << offset;
        }
    }
}

TEST(SurfaceRows, KeyedCopySkipsOnlyTheKeyWhateverTheAlpha)
{
    const uint32_t key = 0x00ABCDEF;
    const uint32_t pixels[] = {0xFFABCDEFu, 0x00ABCDEFu, 0x12ABCDEEu, 0x7F000000u, 0x80ABCDEFu};
    const bool copied[] = {false, false, true, true, false};
    constexpr int kCount = sizeof pixels / sizeof pixels[0];
    std::vector<uint8_t> src(kCount * 4), p(kCount * 4, 0x55), v(kCount * 4, 0x55);
    std::memcpy(src.data(), pixels, sizeof pixels);
    CopyKeyedRowPortable(p.data(), src.data(), kCount, key);
    CopyKeyedRowSse2(v.data(), src.data(), kCount, key);
    EXPECT_EQ(p, v);
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(Load(p, size_t(i)), copied[i] ? pixels[i] : 0x55555555u) << i;
}

#endif

} // namespace
