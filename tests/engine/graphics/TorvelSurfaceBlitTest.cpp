// The software blit: every flag on every format, clipping and the error answers.
#include "tests/engine/graphics/TestSurface.h"
#include "engine/graphics/TorvelSurfaceInternal.h"

#include <gtest/gtest.h>

using torvel_surface::MakeRect;

namespace {

// Format 1 is the 8-bit palette, 2 to 4 are the 16-bit RGB444, RGB555 and RGB565, 5 is 24-bit, and
// 6 and 7 are 32-bit.
const int kFormats[] = {1, 2, 3, 4, 5, 6, 7};

// Distinct raw pixel values that fit every pixel size.
uint32_t Value(int x, int y, int bpp)
{
    // Starting at 1 keeps a pattern pixel from equalling a destination cleared to 0. The values
    // stay distinct while x is below 16, or on a surface of a single row. They must also stay
    // small: the largest here, x 3 and y 2, gives 36, and 36 x 0x21 is 0x4A4, which still fits the
    // 12 bits of RGB444.
    const uint32_t v = uint32_t(1 + x + 16 * y);
    switch (bpp) {
    case 1: return v;
    case 2: return v * 0x21;
    case 3: return v * 0x10101;
    default: return 0xFF000000u | (v * 0x10101);
    }
}

// Writes raw values, so no colour conversion can merge two neighbouring pixels into one value.
void Pattern(CTorvelSurface& s)
{
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            EXPECT_EQ(s.PutPixelRaw(x, y, Value(x, y, s.GetBytesPerPixel())), TE_OK);
}

uint32_t Raw(const CTorvelSurface& s, int x, int y) { return uint32_t(s.GetPixelRaw(x, y)); }

// The flags go to the blit, while the two booleans drive the expected source position, so the test
// does not decode the flags itself.
struct MirrorCase {
    int flags;
    bool mirrorX, mirrorY;
};

TEST(Blit, CopiesAndMirrorsOnEveryFormat)
{
    FakeGraphicsHost host;
    const MirrorCase cases[] = {{0, false, false},
                                {TE_BLT_MIRROR_X, true, false},
                                {TE_BLT_MIRROR_Y, false, true},
                                {TE_BLT_MIRROR_X | TE_BLT_MIRROR_Y, true, true}};
    for (int format : kFormats) {
        for (const MirrorCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << format << " flags " << c.flags);
            TestSurface src(&host, 4, 3, format), dst(&host, 8, 6, format);
            Pattern(src);
            EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
            // Right and bottom are exclusive: columns 1 to 3 and rows 0 to 1. Leaving out column 0
            // and row 2 shows whether mirroring turns around the rectangle or around the whole
            // surface.
            const CRect r = MakeRect(1, 0, 4, 2); // 3 x 2
            EXPECT_EQ(dst.Blit(2, 3, &src, &r, c.flags), TE_OK);
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 3; ++i) {
                    // Mirroring stays inside the source rectangle. With mirror X, i = 0, 1, 2
                    // reads columns 3, 2, 1; with mirror Y, j = 0 reads row 1 and not row 2, the
                    // last of the surface.
                    const int sx = c.mirrorX ? 3 - i : 1 + i, sy = c.mirrorY ? 1 - j : j;
                    EXPECT_EQ(Raw(dst, 2 + i, 3 + j), Value(sx, sy, src.GetBytesPerPixel()))
                        << i << "," << j;
                }
            // The copy fills columns 2 to 4, so columns 1 and 5 must keep the cleared value; an
            // off-by-one width or start would show here.
            EXPECT_EQ(Raw(dst, 1, 3), 0u);
            EXPECT_EQ(Raw(dst, 5, 3), 0u);
        }
    }
}

TEST(Blit, ColourKeySkipsKeyPixelsOnEveryFormat)
{
    FakeGraphicsHost host;
    for (int format : kFormats) {
        SCOPED_TRACE(format);
        TestSurface src(&host, 2, 1, format), dst(&host, 2, 1, format);
        const int bpp = src.GetBytesPerPixel();
        EXPECT_EQ(src.PutPixelRaw(0, 0, Value(5, 0, bpp)), TE_OK);
        EXPECT_EQ(src.PutPixelRaw(1, 0, Value(6, 0, bpp)), TE_OK);
        // The key is taken from a pixel already stored in the surface, so the same test works for
        // palette indices and for packed colours alike.
        EXPECT_EQ(src.SetColorKeyFromPixel(1, 0), TE_OK);
        EXPECT_EQ(dst.PutPixelRaw(0, 0, Value(9, 0, bpp)), TE_OK);
        EXPECT_EQ(dst.PutPixelRaw(1, 0, Value(9, 0, bpp)), TE_OK);
        EXPECT_EQ(dst.Blit(0, 0, &src, nullptr, TE_BLT_COLORKEY), TE_OK);
        EXPECT_EQ(Raw(dst, 0, 0), Value(5, 0, bpp));
        // The source pixel equals the key, so the destination keeps the value it had before the
        // blit.
        EXPECT_EQ(Raw(dst, 1, 0), Value(9, 0, bpp));
    }
}

// All three colours are raw pixel values in the given format, not ARGB.
struct HalfCase {
    int format;
    uint32_t s, d, expected;
};

// Each field is halved with its lowest bit dropped, and the two halves are added, so no bit slips
// into the neighbouring field. In RGB565, 0xFFFF gives 31 -> 15 and 63 -> 31, which is 0x7BEF,
// while the destination 0x0821 has 1 in every field and adds nothing. Blending a colour with
// itself, as for format 7, gives it back when its channels are even. The alpha byte is halved like
// the others.
TEST(Blit, HalfBlendUsesTheFormatsMask)
{
    FakeGraphicsHost host;
    const HalfCase cases[] = {
        {2, 0x0FFF, 0x0000, 0x0777},
        {3, 0x7FFF, 0x0000, 0x3DEF},
        {4, 0xFFFF, 0x0821, 0x7BEF},
        {5, 0xFFFFFF, 0x020202, 0x7F7F7F + 0x010101},
        {6, 0xFFFFFFFF, 0x00000000, 0x7F7F7F7F},
        {7, 0x80402010, 0x80402010, 0x80402010},
    };
    for (const HalfCase& c : cases) {
        SCOPED_TRACE(c.format);
        TestSurface src(&host, 1, 1, c.format), dst(&host, 1, 1, c.format);
        EXPECT_EQ(src.PutPixelRaw(0, 0, c.s), TE_OK);
        EXPECT_EQ(dst.PutPixelRaw(0, 0, c.d), TE_OK);
        EXPECT_EQ(dst.Blit(0, 0, &src, nullptr, TE_BLT_HALF), TE_OK);
        EXPECT_EQ(Raw(dst, 0, 0), c.expected);
    }
}

// The average of two palette indices is not the average of their colours, so this format draws
// every other pixel instead.
TEST(Blit, PaletteHalfBlendIsACheckerboard)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 4, 2, 1), dst(&host, 6, 3, 1);
    Pattern(src);
    EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(dst.Blit(1, 1, &src, nullptr, TE_BLT_HALF), TE_OK);
    // Source pixels with an even x + y are drawn: columns 0 and 2 of row 0, then 1 and 3 of row 1.
    // Placed at 1,1 they land in columns 1 and 3, then 2 and 4.
    const uint32_t row0[6] = {0, Value(0, 0, 1), 0, Value(2, 0, 1), 0, 0};
    const uint32_t row1[6] = {0, 0, Value(1, 1, 1), 0, Value(3, 1, 1), 0};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(Raw(dst, x, 1), row0[x]) << x;
        EXPECT_EQ(Raw(dst, x, 2), row1[x]) << x;
    }
}

// One horizontal blit of a rectangle 10 columns wide that starts at sourceLeft, with the outermost
// destination columns written and the source column expected in each.
struct ClipCase {
    int x;
    int sourceLeft;
    int flags;
    int firstDest;   // first destination column written
    int firstSource; // source column drawn there
    int lastDest;    // last destination column written
    int lastSource;
};

TEST(Blit, ClipsAgainstTheClipRectMirrorAware)
{
    FakeGraphicsHost host;
    const int W = 40;
    // Under mirroring, a cut on the left of the destination has to drop columns from the right of
    // the source. At x = -3 a plain copy of columns 0 to 9 shows 3 at destination 0, but mirrored,
    // columns 9, 8 and 7 fall outside and 6 comes first. At x = 36 only four columns fit: 0 to 3
    // plain, 9 down to 6 mirrored. The last case moves the rectangle to column 20, so its offset
    // must be added too.
    const ClipCase cases[] = {
        {-3, 0, 0, 0, 3, 6, 9},
        {-3, 0, TE_BLT_MIRROR_X, 0, 6, 6, 0},
        {W - 4, 0, 0, W - 4, 0, W - 1, 3},
        {W - 4, 0, TE_BLT_MIRROR_X, W - 4, 9, W - 1, 6},
        {W - 4, 20, TE_BLT_MIRROR_X, W - 4, 29, W - 1, 26},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " flags " << c.flags);
        // The source is wider than the rectangle, so reading past its ends would give other
        // pattern values instead of leaving the surface.
        TestSurface src(&host, 32, 1, 6), dst(&host, W, 1, 6);
        Pattern(src);
        EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
        const CRect r = MakeRect(c.sourceLeft, 0, c.sourceLeft + 10, 1);
        EXPECT_EQ(dst.Blit(c.x, 0, &src, &r, c.flags), TE_OK);
        EXPECT_EQ(Raw(dst, c.firstDest, 0), Value(c.firstSource, 0, 4));
        EXPECT_EQ(Raw(dst, c.lastDest, 0), Value(c.lastSource, 0, 4));
        // Where the picture touches the edge of the surface there is no neighbouring column to
        // check.
        if (c.firstDest > 0) {
            EXPECT_EQ(Raw(dst, c.firstDest - 1, 0), 0u);
        }
        if (c.lastDest < W - 1) {
            EXPECT_EQ(Raw(dst, c.lastDest + 1, 0), 0u);
        }
    }
}

TEST(Blit, ClipRectLimitsAndNoClipStillStaysInTheSurface)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 4, 4, 7), dst(&host, 6, 6, 7);
    EXPECT_EQ(src.Fill(0xFF0000FF, nullptr), TE_OK);
    EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
    const CRect clip = MakeRect(2, 2, 4, 4);
    dst.SetClipRect(&clip);
    // The source has a single colour, so mirroring cannot change the picture; what is checked is
    // where the clip rectangle cuts it. Its right and bottom are exclusive, leaving pixels 2 and 3
    // on each axis.
    EXPECT_EQ(dst.Blit(0, 0, &src, nullptr, TE_BLT_MIRROR_Y), TE_OK);
    EXPECT_EQ(dst.GetPixel(1, 1), 0u);
    EXPECT_EQ(dst.GetPixel(2, 2), 0xFF0000FFu);
    EXPECT_EQ(dst.GetPixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(dst.GetPixel(4, 3), 0u);
    // Unclipped, a placement half outside is cut at the surface, not written past it.
    EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
    // The clip rectangle from 2,2 to 4,4 is still set. Pixel 5,5 lies outside it and is written
    // all the same, so the flag bypasses the clip rectangle but not the bounds of the surface.
    EXPECT_EQ(dst.Blit(4, 4, &src, nullptr, TE_BLT_NOCLIP), TE_OK);
    EXPECT_EQ(dst.GetPixel(1, 1), 0u);
    EXPECT_EQ(dst.GetPixel(5, 5), 0xFF0000FFu);
    // At -2,-2 the source pixel 2,2 is the one that lands on 0,0; the rows and columns before it
    // are cut.
    EXPECT_EQ(dst.Blit(-2, -2, &src, nullptr, TE_BLT_NOCLIP), TE_OK);
    EXPECT_EQ(dst.GetPixel(0, 0), 0xFF0000FFu);
}

TEST(Blit, CentringIgnoresThePassedCoordinate)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 2, 2, 6), dst(&host, 7, 7, 6);
    EXPECT_EQ(src.Fill(0xFFFFFFFF, nullptr), TE_OK);
    // Taken literally, -100 and 55 would place the source wholly outside. Centred, it starts at (7
    // - 2) / 2, which is 2 in whole numbers, and covers pixels 2 and 3 on both axes.
    for (int x : {-100, 0, 55}) {
        EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
        EXPECT_EQ(dst.Blit(x, 0, &src, nullptr, TE_BLT_CENTER_X | TE_BLT_CENTER_Y), TE_OK);
        EXPECT_EQ(dst.GetPixel(1, 1), 0u);
        EXPECT_EQ(dst.GetPixel(2, 2), 0xFFFFFFFFu);
        EXPECT_EQ(dst.GetPixel(3, 3), 0xFFFFFFFFu);
        EXPECT_EQ(dst.GetPixel(4, 4), 0u);
    }
}

TEST(Blit, SourceRectIsKeptInsideTheSource)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 4, 4, 6), dst(&host, 10, 10, 6);
    Pattern(src);
    EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
    // The cut leaves source columns 0 to 3 and rows 2 to 3. Two columns are lost on the left, so
    // the destination moves from 3 to 5 and the copy covers columns 5 to 8 and rows 3 to 4.
    const CRect beyond = MakeRect(-2, 2, 9, 9);
    EXPECT_EQ(dst.Blit(3, 3, &src, &beyond, 0), TE_OK);
    // Source column 0 lands where it would have without the cut: two columns right.
    EXPECT_EQ(Raw(dst, 5, 3), Value(0, 2, 4));
    EXPECT_EQ(Raw(dst, 8, 4), Value(3, 3, 4));
    EXPECT_EQ(Raw(dst, 4, 3), 0u);
    EXPECT_EQ(Raw(dst, 9, 3), 0u);
    EXPECT_EQ(Raw(dst, 5, 5), 0u);
    const CRect outside = MakeRect(10, 10, 20, 20);
    // A rectangle that misses the source entirely leaves nothing to draw, which counts as success
    // and not as an argument error.
    EXPECT_EQ(dst.Blit(0, 0, &src, &outside, 0), TE_OK);
}

TEST(Blit, WholeSurfaceCopyOnlyForMatchingBuffers)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 4, 2, 7), dst(&host, 4, 2, 7);
    EXPECT_EQ(src.Fill(0x80112233, nullptr), TE_OK);
    // Same size, same format and no flags: the pixel comes over whole, with its alpha byte 0x80
    // and without blending.
    EXPECT_EQ(dst.Blit(0, 0, &src, nullptr, 0), TE_OK);
    EXPECT_EQ(dst.GetPixel(3, 1), 0x80112233u);
    // A 16-bit source of the same size is not read as 32-bit pixels.
    TestSurface narrow(&host, 4, 2, 4);
    EXPECT_EQ(dst.Blit(0, 0, &narrow, nullptr, 0), TE_ERR_UNSUPPORTED);
    EXPECT_EQ(dst.GetPixel(3, 1), 0x80112233u);
    // The format mismatch must be refused on the unclipped path as well.
    EXPECT_EQ(dst.Blit(0, 0, &narrow, nullptr, TE_BLT_NOCLIP), TE_ERR_UNSUPPORTED);
}

TEST(Blit, ErrorAnswers)
{
    FakeGraphicsHost host;
    TestSurface dst(&host, 2, 2, 7);
    CTorvelSurface empty;
    EXPECT_EQ(dst.Blit(0, 0, nullptr, nullptr, 0), TE_ERR_ARGUMENT);
    EXPECT_EQ(dst.Blit(0, 0, &empty, nullptr, 0), TE_ERR_ARGUMENT);
    TestSurface src(&host, 2, 2, 7);
    // A surface that was never created is a bad argument as a source, but an unsupported operation
    // as a destination, so the two answers differ.
    EXPECT_EQ(empty.Blit(0, 0, &src, nullptr, 0), TE_ERR_UNSUPPORTED);
}

// An alpha blit of 0x80 / 0x10, 0x20, 0x30 over an opaque 0x80 pixel gives s + 63 per channel
// and keeps the destination's alpha byte.
TEST(Blit, AlphaBlendOf32BitSources)
{
    FakeGraphicsHost host;
    for (int format : {6, 7}) {
        SCOPED_TRACE(format);
        TestSurface src(&host, 3, 1, format), dst(&host, 3, 1, format);
        EXPECT_EQ(src.PutPixelRaw(0, 0, 0x80102030), TE_OK);
        EXPECT_EQ(src.PutPixelRaw(1, 0, 0x00FFFFFF), TE_OK); // transparent: skipped
        EXPECT_EQ(src.PutPixelRaw(2, 0, 0xFF0A0B0C),
                  TE_OK); // opaque: colour copied, alpha byte kept
        // The alpha byte 0x7F differs from all three source alphas, so a blend that wrote the
        // source's alpha would be noticed. For the first pixel, 0x80 x (255 - 0x80) >> 8 is 63, or
        // 0x3F, and 0x10 + 0x3F gives the 0x4F expected below.
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.PutPixelRaw(x, 0, 0x7F808080), TE_OK);
        EXPECT_EQ(dst.Blit(0, 0, &src, nullptr, TE_BLT_ALPHA), TE_OK);
        EXPECT_EQ(Raw(dst, 0, 0), 0x7F4F5F6Fu);
        EXPECT_EQ(Raw(dst, 1, 0), 0x7F808080u);
        EXPECT_EQ(Raw(dst, 2, 0), 0x7F0A0B0Cu);
    }
}

TEST(Blit, AlphaBlendClampsStraightAlphaSources)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 1, 1, 6), dst(&host, 1, 1, 6);
    EXPECT_EQ(src.PutPixelRaw(0, 0, 0x40FFFFFF), TE_OK); // not premultiplied
    EXPECT_EQ(dst.PutPixelRaw(0, 0, 0xFFC0C0C0), TE_OK);
    EXPECT_EQ(dst.Blit(0, 0, &src, nullptr, TE_BLT_ALPHA), TE_OK);
    // Premultiplied blending adds 255 + (192 x 191 >> 8) = 398 per channel. Without a clamp to 255
    // the extra bit would run into the next channel.
    EXPECT_EQ(Raw(dst, 0, 0), 0xFFFFFFFFu) << "no carry into the neighbouring channel";
}

TEST(Blit, AlphaPathOnPlaneFormats)
{
    FakeGraphicsHost host;
    // RGB565 with a plane: half alpha of white over black; the plane is not copied.
    TestSurface src(&host, 2, 1, 4), dst(&host, 2, 1, 4);
    ASSERT_EQ(src.CreateAlphaPlane(), TE_OK);
    EXPECT_EQ(src.PutPixelRaw(0, 0, 0x8410),
              TE_OK); // premultiplied half grey (R 16, G 32, B 16 -> 128, 128, 128)
    // White with alpha 0: adding it to the destination would saturate the pixel, so the unchanged
    // 0x1234 below proves that it was skipped.
    EXPECT_EQ(src.PutPixelRaw(1, 0, 0xFFFF), TE_OK);
    src.GetAlphaPlane()[0] = 128;
    src.GetAlphaPlane()[1] = 0;
    EXPECT_EQ(dst.PutPixelRaw(0, 0, 0xFFFF), TE_OK);
    EXPECT_EQ(dst.PutPixelRaw(1, 0, 0x1234), TE_OK);
    EXPECT_EQ(dst.Blit(0, 0, &src, nullptr, TE_BLT_ALPHA), TE_OK);
    // 128 + (248 x 127 >> 8) = 251 -> R 31; 128 + (252 x 127 >> 8) = 253 -> G 63.
    EXPECT_EQ(Raw(dst, 0, 0), 0xFFFFu);
    EXPECT_EQ(Raw(dst, 1, 0), 0x1234u);
    // Without a plane the alpha flag is dropped: an opaque copy.
    TestSurface bare(&host, 2, 1, 4);
    EXPECT_EQ(bare.PutPixelRaw(0, 0, 0x0001), TE_OK);
    EXPECT_EQ(bare.PutPixelRaw(1, 0, 0x0002), TE_OK);
    EXPECT_EQ(dst.Blit(0, 0, &bare, nullptr, TE_BLT_ALPHA), TE_OK);
    EXPECT_EQ(Raw(dst, 0, 0), 1u);
    EXPECT_EQ(Raw(dst, 1, 0), 2u);
    // Palette: a half-covered white index over black blends through the palette.
    TestSurface ps(&host, 1, 1, 1), pd(&host, 1, 1, 1);
    ASSERT_EQ(ps.CreateAlphaPlane(), TE_OK);
    EXPECT_EQ(ps.PutPixelRaw(0, 0, 0x6D), TE_OK); // 0x6D = red 109, green 182? index bits rrrgggbb
    ps.GetAlphaPlane()[0] = 128;
    EXPECT_EQ(pd.PutPixelRaw(0, 0, 0x00), TE_OK);
    EXPECT_EQ(pd.Blit(0, 0, &ps, nullptr, TE_BLT_ALPHA), TE_OK);
    EXPECT_EQ(Raw(pd, 0, 0), 0x6Du) << "black destination: the premultiplied source stays";
    // 24-bit: alpha is not used, the key still is.
    TestSurface s24(&host, 2, 1, 5), d24(&host, 2, 1, 5);
    // The plane exists but its values are not set, because the result must not depend on them for
    // this format.
    ASSERT_EQ(s24.CreateAlphaPlane(), TE_OK);
    EXPECT_EQ(s24.PutPixelRaw(0, 0, 0x010203), TE_OK);
    EXPECT_EQ(s24.PutPixelRaw(1, 0, 0x040506), TE_OK);
    EXPECT_EQ(s24.SetColorKeyFromPixel(1, 0), TE_OK);
    EXPECT_EQ(d24.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(d24.Blit(0, 0, &s24, nullptr, TE_BLT_ALPHA | TE_BLT_COLORKEY), TE_OK);
    EXPECT_EQ(Raw(d24, 0, 0), 0x010203u);
    EXPECT_EQ(Raw(d24, 1, 0), 0u);
}

TEST(Blit, AlphaOnlyCopiesAlpha)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 2, 1, 7), dst(&host, 2, 1, 7);
    EXPECT_EQ(src.PutPixelRaw(0, 0, 0x11AABBCC), TE_OK);
    EXPECT_EQ(src.PutPixelRaw(1, 0, 0x22AABBCC), TE_OK);
    EXPECT_EQ(dst.PutPixelRaw(0, 0, 0xFF010203), TE_OK);
    EXPECT_EQ(dst.PutPixelRaw(1, 0, 0xFF040506), TE_OK);
    // Only the top byte is replaced and the colour bytes stay. Had the mirror applied, 0x22 would
    // land in the first pixel.
    EXPECT_EQ(dst.Blit(0, 0, &src, nullptr, TE_BLT_ALPHA_ONLY | TE_BLT_MIRROR_X), TE_OK);
    EXPECT_EQ(Raw(dst, 0, 0), 0x11010203u) << "mirror X does not apply";
    EXPECT_EQ(Raw(dst, 1, 0), 0x22040506u);
    // With the key the keyed path runs and alpha-only has no effect.
    src.SetColorKey(0x123456);
    // The key matches neither source pixel, so the keyed copy skips nothing and brings over colour
    // and alpha together.
    EXPECT_EQ(dst.Blit(0, 0, &src, nullptr, TE_BLT_ALPHA_ONLY | TE_BLT_COLORKEY), TE_OK);
    EXPECT_EQ(Raw(dst, 0, 0), 0x11AABBCCu);
    // 16-bit surfaces with planes: only the planes are copied.
    TestSurface s16(&host, 1, 1, 4), d16(&host, 1, 1, 4);
    ASSERT_EQ(s16.CreateAlphaPlane(), TE_OK);
    ASSERT_EQ(d16.CreateAlphaPlane(), TE_OK);
    EXPECT_EQ(s16.PutPixelRaw(0, 0, 0xAAAA), TE_OK);
    s16.GetAlphaPlane()[0] = 77;
    EXPECT_EQ(d16.PutPixelRaw(0, 0, 0x5555), TE_OK);
    d16.GetAlphaPlane()[0] = 1;
    EXPECT_EQ(d16.Blit(0, 0, &s16, nullptr, TE_BLT_ALPHA_ONLY), TE_OK);
    EXPECT_EQ(Raw(d16, 0, 0), 0x5555u);
    EXPECT_EQ(d16.GetAlphaPlane()[0], 77);
    // Without the flag both the plane and the pixels come over.
    s16.GetAlphaPlane()[0] = 78;
    // The pixel value still differs from the source's, since the blit before moved only the plane;
    // now both must change.
    EXPECT_EQ(d16.Blit(0, 0, &s16, nullptr, TE_BLT_NOCLIP), TE_OK);
    EXPECT_EQ(Raw(d16, 0, 0), 0xAAAAu);
    EXPECT_EQ(d16.GetAlphaPlane()[0], 78);
}

TEST(Blit, NormalizedTakesAFractionOfTheSource)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 4, 4, 6), dst(&host, 20, 20, 6);
    Pattern(src);
    EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
    // The position is a fraction of the destination and the rectangle a fraction of the source.
    // 0.5 and 0.25 of 20 give the pixel 10,5, and half of a 4 x 4 source is 2 x 2 pixels, so
    // column 12 and row 7 are the first ones left blank.
    CTorvelVector2 p;
    p.x = 0.5f;
    p.y = 0.25f;
    CRectF quarter;
    quarter.left = 0;
    quarter.top = 0;
    quarter.right = 0.5f;
    quarter.bottom = 0.5f;
    EXPECT_EQ(dst.BlitNormalized(&p, &src, &quarter, 0), TE_OK);
    EXPECT_EQ(Raw(dst, 10, 5), Value(0, 0, 4));
    EXPECT_EQ(Raw(dst, 11, 6), Value(1, 1, 4));
    EXPECT_EQ(Raw(dst, 12, 5), 0u);
    EXPECT_EQ(Raw(dst, 10, 7), 0u);
}

} // namespace

namespace {

// Source, destination and expected result are raw pixels; alpha goes into the source's separate
// plane, as these formats have no room for it.
struct Alpha16Case {
    int format;
    uint32_t source, dest;
    int alpha;
    uint32_t expected;
};

// 16-bit alpha blends widen each field to 8 bits, blend premultiplied and narrow again.
TEST(Blit, AlphaBlendOfEverySixteenBitFormat)
{
    FakeGraphicsHost host;
    // Widening shifts the field up, so 15 becomes 240 and 31 becomes 248, not 255. In the red
    // case, 248 x 191 >> 8 is 185 and the sum 433, which must be clamped before narrowing or red
    // would come out wrong.
    const Alpha16Case cases[] = {
        // RGB444: source 8 (128) per field, destination 15 (240): 128 + (240 x 127 >> 8) = 247 -> 15.
        {2, 0x0888, 0x0FFF, 128, 0x0FFF},
        // over black the premultiplied source stays.
        {2, 0x0888, 0x0000, 128, 0x0888},
        // RGB555: source 16 (128), destination 0.
        {3, (16 << 10) | (16 << 5) | 16, 0, 128, (16 << 10) | (16 << 5) | 16},
        // RGB555 red 31 (248) over red 31 at alpha 64: 248 + (248 x 191 >> 8) clamps to 255 -> 31.
        {3, 31 << 10, 31 << 10, 64, 31 << 10},
        // RGB565: alpha 255 copies, whatever the destination.
        {4, 0x1234, 0xFFFF, 255, 0x1234},
    };
    for (const Alpha16Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " alpha " << c.alpha);
        TestSurface src(&host, 1, 1, c.format), dst(&host, 1, 1, c.format);
        // Has to succeed before the plane is written through its pointer below, hence ASSERT and
        // not EXPECT.
        ASSERT_EQ(src.CreateAlphaPlane(), TE_OK);
        EXPECT_EQ(src.PutPixelRaw(0, 0, c.source), TE_OK);
        src.GetAlphaPlane()[0] = uint8_t(c.alpha);
        EXPECT_EQ(dst.PutPixelRaw(0, 0, c.dest), TE_OK);
        EXPECT_EQ(dst.Blit(0, 0, &src, nullptr, TE_BLT_ALPHA), TE_OK);
        EXPECT_EQ(Raw(dst, 0, 0), c.expected);
    }
}

} // namespace

namespace {

TEST(Blit, OntoItself)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 4, 1, 6);
    // Each pixel carries its own column number in the lowest byte, so the checks below can tell
    // where a pixel came from.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s.PutPixelRaw(x, 0, 0xFF000000u | uint32_t(x)), TE_OK);
    EXPECT_EQ(s.Blit(0, 0, &s, nullptr, 0), TE_OK);
    const CRect left = MakeRect(0, 0, 3, 1);
    // Source columns 0 to 2 overlap destination columns 1 to 3. Copying pixel by pixel from the
    // left would read column 1 after overwriting it and spread pixel 0 along the row, so the copy
    // must behave as if the source had been read first.
    EXPECT_EQ(s.Blit(1, 0, &s, &left, 0), TE_OK);
    EXPECT_EQ(Raw(s, 1, 0), 0xFF000000u);
    // This holds the old pixel 2; a smeared copy would leave 0xFF000000 here.
    EXPECT_EQ(Raw(s, 3, 0), 0xFF000002u);
}

} // namespace
