// Stretched, tinted, rotated and transformed software blits.
#include "tests/engine/graphics/TestSurface.h"
#include "engine/graphics/TorvelSurfaceInternal.h"

#include <gtest/gtest.h>

#include <cmath>

using torvel_surface::MakeRect;

namespace {

// GetPixelRaw returns a signed int, so a stored value such as 0x804E5E6E would come back negative.
// The cast keeps comparisons with unsigned literals free of sign trouble.
uint32_t Raw(const CTorvelSurface& s, int x, int y) { return uint32_t(s.GetPixelRaw(x, y)); }

// Column-coded 32-bit source: pixel (x, y) is 0xFF000000 | x << 8 | y.
void Columns(CTorvelSurface& s)
{
    // Column and row get one byte each, so the coding is unique only up to 256 x 256. The 0xFF on
    // top makes even pixel (0, 0) differ from a target cleared to 0.
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            EXPECT_EQ(s.PutPixelRaw(x, y, 0xFF000000u | uint32_t(x << 8) | uint32_t(y)), TE_OK);
}
// Column 0 and a cleared pixel both give 0 here. Tests that must tell "nothing drawn" from "column
// 0 drawn" therefore compare Raw with 0 instead.
int ColumnOf(const CTorvelSurface& s, int x, int y) { return int((Raw(s, x, y) >> 8) & 0xFF); }
int RowOf(const CTorvelSurface& s, int x, int y) { return int(Raw(s, x, y) & 0xFF); }

TEST(StretchBlit, NearestDoublesAndMirrors)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 4, 2, 6), dst(&host, 8, 4, 6);
    Columns(src);
    // Null rectangles mean the whole surface on both sides. Each axis doubles, so the source
    // advances half a pixel per destination pixel and x / 2 names the column.
    EXPECT_EQ(dst.StretchBlit(nullptr, &src, nullptr, 0), TE_OK);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(ColumnOf(dst, x, 0), x / 2) << x;
    for (int y = 0; y < 4; ++y) EXPECT_EQ(RowOf(dst, 0, y), y / 2) << y;
    // No clear is needed before the second stretch, because it overwrites all 8 x 4 pixels. Both
    // axes flip, so the top left corner now shows column 3 of row 1.
    EXPECT_EQ(dst.StretchBlit(nullptr, &src, nullptr, TE_BLT_MIRROR_X | TE_BLT_MIRROR_Y), TE_OK);
    EXPECT_EQ(ColumnOf(dst, 0, 0), 3);
    EXPECT_EQ(ColumnOf(dst, 7, 0), 0);
    EXPECT_EQ(RowOf(dst, 0, 0), 1);
    EXPECT_EQ(RowOf(dst, 0, 3), 0);
    // 1:1 with mirror X: column 9 first, column 0 last.
    TestSurface ten(&host, 10, 1, 6), out(&host, 10, 1, 6);
    Columns(ten);
    EXPECT_EQ(out.StretchBlit(nullptr, &ten, nullptr, TE_BLT_MIRROR_X), TE_OK);
    EXPECT_EQ(ColumnOf(out, 0, 0), 9);
    EXPECT_EQ(ColumnOf(out, 9, 0), 0);
}

TEST(StretchBlit, ClipCutsTheSourceInProportion)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 10, 10, 6), dst(&host, 30, 30, 6);
    Columns(src);
    EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
    // The clip starts inside the destination rectangle set below, so the blit has to drop part of
    // the source as well. Starting again at source column 0 would shift the picture to the right.
    const CRect clip = MakeRect(5, 0, 30, 30);
    dst.SetClipRect(&clip);
    const CRect d = MakeRect(0, 0, 20, 20);
    EXPECT_EQ(dst.StretchBlit(&d, &src, nullptr, 0), TE_OK);
    // Five destination columns cut: (int)(5 x 0.5) = 2 source columns gone; the remaining 8
    // spread over 15 destination columns.
    EXPECT_EQ(Raw(dst, 4, 0), 0u);
    EXPECT_EQ(ColumnOf(dst, 5, 0), 2);
    // The last visible column is offset 14 of 15: 14 x 8 / 15 is 7 after truncation, and the 2
    // columns already cut make it column 9.
    EXPECT_EQ(ColumnOf(dst, 19, 0), 9);
    EXPECT_EQ(Raw(dst, 20, 0), 0u);
    // Mirrored, the cut on the destination's left takes the source's right columns.
    EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(dst.StretchBlit(&d, &src, nullptr, TE_BLT_MIRROR_X), TE_OK);
    // Source columns 8 and 9 are the ones lost here. Columns 0 to 7 remain and run backwards, from
    // 7 at the clip edge down to 0 at x 19.
    EXPECT_EQ(ColumnOf(dst, 5, 0), 7);
    EXPECT_EQ(ColumnOf(dst, 19, 0), 0);
}

TEST(StretchBlit, PerFormatRoutines)
{
    FakeGraphicsHost host;
    // 24-bit without smoothing draws nothing.
    TestSurface s24(&host, 2, 2, 5), d24(&host, 4, 4, 5);
    EXPECT_EQ(s24.Fill(0xFFFFFFFF, nullptr), TE_OK);
    EXPECT_EQ(d24.Fill(0, nullptr), TE_OK);
    // The call still answers TE_OK, so a caller cannot learn from the result that the target was
    // left as it was.
    EXPECT_EQ(d24.StretchBlit(nullptr, &s24, nullptr, 0), TE_OK);
    EXPECT_EQ(Raw(d24, 1, 1), 0u);
    // Keyed copy on 16-bit and palette.
    for (int format : {1, 4}) {
        SCOPED_TRACE(format);
        TestSurface s(&host, 2, 1, format), d(&host, 4, 1, format);
        EXPECT_EQ(s.PutPixelRaw(0, 0, 7), TE_OK);
        EXPECT_EQ(s.PutPixelRaw(1, 0, 9), TE_OK);
        // The key is taken from the stored value 9. At double width source pixel 0 covers x 0 and
        // 1 and the key pixel covers x 2 and 3, so the checks sit on either side of that border.
        EXPECT_EQ(s.SetColorKeyFromPixel(1, 0), TE_OK);
        EXPECT_EQ(d.Fill(0, nullptr), TE_OK);
        EXPECT_EQ(d.StretchBlit(nullptr, &s, nullptr, TE_BLT_COLORKEY), TE_OK);
        EXPECT_EQ(Raw(d, 1, 0), 7u);
        EXPECT_EQ(Raw(d, 2, 0), 0u);
    }
    // Alpha only: 32-bit takes the alpha byte; 16-bit with planes copies the plane only.
    TestSurface a(&host, 1, 1, 7), b(&host, 2, 1, 7);
    EXPECT_EQ(a.PutPixelRaw(0, 0, 0x33FFFFFF), TE_OK);
    // The target's colour differs from the source's white, so a routine that copied more than the
    // alpha byte would show up in the low 24 bits.
    EXPECT_EQ(b.PutPixelRaw(0, 0, 0xFF010203), TE_OK);
    EXPECT_EQ(b.PutPixelRaw(1, 0, 0xFF010203), TE_OK);
    EXPECT_EQ(b.StretchBlit(nullptr, &a, nullptr, TE_BLT_ALPHA_ONLY), TE_OK);
    EXPECT_EQ(Raw(b, 1, 0), 0x33010203u);
    TestSurface p(&host, 1, 1, 4), q(&host, 2, 1, 4);
    ASSERT_EQ(p.CreateAlphaPlane(), TE_OK);
    ASSERT_EQ(q.CreateAlphaPlane(), TE_OK);
    EXPECT_EQ(p.PutPixelRaw(0, 0, 0x1111), TE_OK);
    p.GetAlphaPlane()[0] = 99;
    EXPECT_EQ(q.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(q.StretchBlit(nullptr, &p, nullptr, TE_BLT_ALPHA_ONLY), TE_OK);
    // The source's 0x1111 must not arrive: the colour stays cleared while the plane entry of the
    // same pixel takes the 99.
    EXPECT_EQ(Raw(q, 1, 0), 0u);
    EXPECT_EQ(q.GetAlphaPlane()[1], 99);
}

TEST(StretchBlit, AlphaOn32BitAndRgb565)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 1, 1, 6), d(&host, 2, 1, 6);
    // Only the destination is weighted by the inverse alpha; the source colour is added at 255 /
    // 256 of its value. Red: 0x10 gives 15, plus 63 is 78 or 0x4E. Green: 31 + 63 = 0x5E. Blue: 47
    // + 63 = 0x6E.
    EXPECT_EQ(s.PutPixelRaw(0, 0, 0x80102030), TE_OK);
    EXPECT_EQ(d.PutPixelRaw(0, 0, 0xFF808080), TE_OK);
    EXPECT_EQ(d.PutPixelRaw(1, 0, 0xFF808080), TE_OK);
    EXPECT_EQ(d.StretchBlit(nullptr, &s, nullptr, TE_BLT_ALPHA), TE_OK);
    // 0x80 x 127 >> 8 = 63 plus 255 x s / 256; the pixel takes the source alpha.
    EXPECT_EQ(Raw(d, 1, 0), 0x804E5E6Eu);
    TestSurface s16(&host, 1, 1, 4), d16(&host, 1, 1, 4);
    ASSERT_EQ(s16.CreateAlphaPlane(), TE_OK);
    EXPECT_EQ(s16.PutPixelRaw(0, 0, 0xFFFF), TE_OK);
    // A 16-bit pixel has no alpha bits of its own, so the source's plane supplies the alpha. The
    // target needs no plane for this blend.
    s16.GetAlphaPlane()[0] = 0;
    EXPECT_EQ(d16.PutPixelRaw(0, 0, 0x1234), TE_OK);
    EXPECT_EQ(d16.StretchBlit(nullptr, &s16, nullptr, TE_BLT_ALPHA), TE_OK);
    EXPECT_EQ(Raw(d16, 0, 0), 0x1234u) << "alpha 0 leaves the pixel";
}

TEST(StretchBlit, SmoothAveragesBoxesAndConvertsFormats)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 4, 1, 6), dst(&host, 2, 1, 6);
    EXPECT_EQ(src.PutPixelRaw(0, 0, 0xFF000000), TE_OK);
    EXPECT_EQ(src.PutPixelRaw(1, 0, 0xFF0000FF), TE_OK);
    EXPECT_EQ(src.PutPixelRaw(2, 0, 0xFF000000), TE_OK);
    EXPECT_EQ(src.PutPixelRaw(3, 0, 0xFF0000FF), TE_OK);
    // The first box averages 0, 255 and 0 to 85, or 0x55. The second starts at column 2, where
    // only columns 2 and 3 exist, so it divides by two: 255 / 2 = 127, or 0x7F.
    EXPECT_EQ(dst.StretchBlit(nullptr, &src, nullptr, TE_BLT_SMOOTH), TE_OK);
    // Steps (5 << 16) / 2: boxes of 3 columns from 0 and from 2.
    EXPECT_EQ(Raw(dst, 0, 0), 0xFF000055u);
    EXPECT_EQ(Raw(dst, 1, 0), 0xFF00007Fu);
    // Smooth reads through GetPixel and writes through SetPixel: another format is fine.
    TestSurface d565(&host, 2, 1, 4);
    EXPECT_EQ(d565.StretchBlitTinted(nullptr, &src, nullptr, 0x80FF0000, TE_BLT_SMOOTH), TE_OK);
    // Blue 0x7F keeps its top five bits, 127 >> 3 = 15, which is 0x000F in RGB565. A red tint at
    // half alpha would have changed both the red and the blue field.
    EXPECT_EQ(Raw(d565, 1, 0), 0x000Fu) << "the tint is ignored";
}

TEST(StretchBlit, ErrorAndEmptyAnswers)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 4, 4, 6), dst(&host, 4, 4, 6), other(&host, 4, 4, 4);
    EXPECT_EQ(dst.StretchBlit(nullptr, nullptr, nullptr, 0), TE_ERR_ARGUMENT);
    // StretchBlit refuses a source rectangle that leaves the 4 x 4 source, while BlitTinted trims
    // such a rectangle and draws the rest.
    const CRect outside = MakeRect(2, 2, 8, 8);
    EXPECT_EQ(dst.StretchBlit(nullptr, &src, &outside, 0), TE_ERR_ARGUMENT);
    // Left equals right, so the width is 0. An empty destination counts as success, not as a bad
    // argument.
    const CRect empty = MakeRect(2, 2, 2, 8);
    EXPECT_EQ(dst.StretchBlit(&empty, &src, nullptr, 0), TE_OK);
    // Source format 6 and target format 4 differ, which the nearest path refuses. With
    // TE_BLT_SMOOTH the same pair of formats is accepted.
    EXPECT_EQ(dst.StretchBlit(nullptr, &other, nullptr, 0), TE_ERR_UNSUPPORTED);
    CTorvelSurface none;
    EXPECT_EQ(none.StretchBlit(nullptr, &src, nullptr, 0), TE_OK)
        << "0 x 0 target: nothing to draw";
}

// One blit of a single pixel. The source, dest and expected values are raw in the surface's own
// format, whereas tint is 0xAARRGGBB for every format.
struct TintCase {
    int format;
    uint32_t source;
    uint32_t tint;
    uint32_t dest;
    uint32_t expected;
};

TEST(BlitTinted, ComposesPerFormat)
{
    FakeGraphicsHost host;
    const TintCase cases[] = {
        {6, 0xFFC8C8C8, 0xFFFFFFFF, 0xFF000000, 0xFFC7C7C7}, // 255 / 256 of every channel
        {6, 0xFF808080, 0xFF800000, 0xFF000000,
         0xFF400000}, // red kept at half, green and blue gone
        {7, 0xFF0000FF, 0xFFFF0000, 0xFF000000, 0xFF0000FE}, // format 7: byte 0 is red
        {6, 0xFFFFFFFF, 0x80FFFFFF, 0xFF000000,
         0xFF7F7F7F}, // tint alpha blends over the destination
        {6, 0x00FFFFFF, 0xFFFFFFFF, 0xFF123456, 0xFF123456}, // source alpha 0 skips
        {4, 0xFFFF, 0xFFFFFFFF, 0x0000, 0xF7DE}, // 248 x 255 / 256 = 247 per 8-bit channel
    };
    // For the RGB565 row, red and blue go from 248 to 247 and keep 30 of 31, while green goes from
    // 252 to 251 and keeps 62 of 63. Packed, 30 << 11 | 62 << 5 | 30 is 0xF7DE.
    for (const TintCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " tint " << std::hex << c.tint);
        TestSurface s(&host, 1, 1, c.format), d(&host, 1, 1, c.format);
        EXPECT_EQ(s.PutPixelRaw(0, 0, c.source), TE_OK);
        EXPECT_EQ(d.PutPixelRaw(0, 0, c.dest), TE_OK);
        EXPECT_EQ(d.BlitTinted(0, 0, &s, nullptr, c.tint, 0), TE_OK);
        EXPECT_EQ(Raw(d, 0, 0), c.expected);
    }
}

TEST(BlitTinted, ZeroAlphaKeyMirrorAndFormats)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 3, 1, 6), d(&host, 3, 1, 6);
    Columns(s);
    EXPECT_EQ(d.Fill(0, nullptr), TE_OK);
    // A tint with alpha 0 draws nothing and still succeeds, whatever its colour bits are.
    EXPECT_EQ(d.BlitTinted(0, 0, &s, nullptr, 0x00FFFFFF, 0), TE_OK);
    EXPECT_EQ(Raw(d, 0, 0), 0u);
    EXPECT_EQ(d.BlitTinted(0, 0, &s, nullptr, 0xFFFFFFFF, TE_BLT_MIRROR_X), TE_OK);
    EXPECT_EQ(ColumnOf(d, 0, 0), 1) << "column 2 x 255 / 256 = 1";
    EXPECT_EQ(ColumnOf(d, 2, 0), 0);
    // The key carries no alpha, so it matches the stored 0xFF000000 of column 0. The background is
    // then filled with a value other than black, which makes a skipped pixel distinguishable from
    // a drawn one.
    s.SetColorKey(0x000000);
    EXPECT_EQ(d.Fill(0x11111111, nullptr), TE_OK);
    EXPECT_EQ(d.BlitTinted(0, 0, &s, nullptr, 0xFFFFFFFF, TE_BLT_COLORKEY), TE_OK);
    EXPECT_EQ(Raw(d, 0, 0), 0x11111111u) << "key pixel skipped";
    TestSurface s24(&host, 1, 1, 5), d24(&host, 1, 1, 5);
    EXPECT_EQ(d24.BlitTinted(0, 0, &s24, nullptr, 0xFFFFFFFF, 0), TE_ERR_UNSUPPORTED);
    const CRect clip = MakeRect(0, 0, 1, 1);
    d.SetClipRect(&clip);
    // The earlier blit left a non-zero pixel at x 1, outside the new clip. The last check expects
    // 0 there, so it depends on Fill with a null rectangle clearing beyond the clip.
    EXPECT_EQ(d.Fill(0, nullptr), TE_OK);
    // Starting at x -1 puts source column 0 off the surface and column 1 at x 0. Column 2 would
    // land at x 1, where the clip stops it.
    EXPECT_EQ(d.BlitTinted(-1, 0, &s, nullptr, 0xFFFFFFFF, 0), TE_OK);
    EXPECT_EQ(ColumnOf(d, 0, 0), 0) << "source column 1 scaled by 255/256 is 0";
    EXPECT_EQ(Raw(d, 1, 0), 0u);
}

// A source rect reaching past the source draws only its part inside, placed where that
// part would fall (a cut on the mirrored side moves nothing).
TEST(BlitTinted, SourceRectIsKeptInsideTheSource)
{
    FakeGraphicsHost host;
    // The call under test gets rect at (x, y). The reference call gets inside at (ix, iy), the
    // same draw trimmed by hand.
    struct Case {
        CRect rect;
        int x, y, flags;
        CRect inside;
        int ix, iy;
    } const cases[] = {
        {MakeRect(-2, 0, 3, 2), 2, 0, 0, MakeRect(0, 0, 3, 2), 4, 0},
        {MakeRect(-2, 0, 3, 2), 2, 0, TE_BLT_MIRROR_X, MakeRect(0, 0, 3, 2), 2, 0},
        {MakeRect(1, 0, 7, 2), 0, 0, 0, MakeRect(1, 0, 4, 2), 0, 0},
        {MakeRect(1, 0, 7, 2), 0, 0, TE_BLT_MIRROR_X, MakeRect(1, 0, 4, 2), 3, 0},
        {MakeRect(0, -1, 4, 5), 1, 0, 0, MakeRect(0, 0, 4, 2), 1, 1},
        {MakeRect(0, -1, 4, 5), 1, 0, TE_BLT_MIRROR_Y, MakeRect(0, 0, 4, 2), 1, 3},
    };
    // In the first row two columns are missing on the left, so x moves from 2 to 4; mirrored,
    // those columns fall on the right and x stays 2. In the last row three rows are missing below
    // the source, and mirroring puts them on top, so y moves from 0 to 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rect.left << "," << c.rect.top << " flags " << c.flags);
        // An 8 x 6 target holds every untrimmed rectangle at its position, so the target's clip
        // never takes part and only the trimming to the source is measured.
        TestSurface s(&host, 4, 2, 6), got(&host, 8, 6, 6), want(&host, 8, 6, 6);
        Columns(s);
        EXPECT_EQ(got.Fill(0, nullptr), TE_OK);
        EXPECT_EQ(want.Fill(0, nullptr), TE_OK);
        EXPECT_EQ(got.BlitTinted(c.x, c.y, &s, &c.rect, 0xFFFFFFFF, c.flags), TE_OK);
        EXPECT_EQ(want.BlitTinted(c.ix, c.iy, &s, &c.inside, 0xFFFFFFFF, c.flags), TE_OK);
        // Comparing the whole target also catches pixels drawn outside the expected area. Both
        // sides pass through the same tinting, so its 255 / 256 scaling cancels out.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(Raw(got, x, y), Raw(want, x, y)) << x << "," << y;
    }
}

TEST(StretchBlitTinted, OpaqueWhiteIsAnAlphaStretch)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 1, 1, 6), a(&host, 2, 2, 6), b(&host, 2, 2, 6);
    // The source is half transparent over a grey background, so a plain copy and an alpha blend
    // would give different pixels.
    EXPECT_EQ(s.PutPixelRaw(0, 0, 0x80402010), TE_OK);
    EXPECT_EQ(a.Fill(0xFF808080, nullptr), TE_OK);
    EXPECT_EQ(b.Fill(0xFF808080, nullptr), TE_OK);
    EXPECT_EQ(a.StretchBlitTinted(nullptr, &s, nullptr, 0xFFFFFFFF, 0), TE_OK);
    EXPECT_EQ(b.StretchBlit(nullptr, &s, nullptr, TE_BLT_ALPHA), TE_OK);
    EXPECT_EQ(Raw(a, 1, 1), Raw(b, 1, 1));
    // A fully transparent tint is also a success for the stretching variant.
    EXPECT_EQ(a.StretchBlitTinted(nullptr, &s, nullptr, 0x00FFFFFF, 0), TE_OK);
}

TEST(BlitRotated, UnrotatedSquareCoversTheDocumentedSpan)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 100, 100, 6), dst(&host, 200, 200, 6);
    Columns(src);
    EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
    // The size is not a width: 70 is about half the diagonal of a 100 x 100 square (70.7). The
    // picture then covers 50 to 150 inclusive on both axes, 101 destination pixels for 100 source
    // pixels.
    EXPECT_EQ(dst.BlitRotated(100, 100, &src, 0.0f, 70, 0), TE_OK);
    EXPECT_EQ(Raw(dst, 49, 100), 0u);
    EXPECT_EQ(ColumnOf(dst, 50, 100), 0);
    EXPECT_EQ(ColumnOf(dst, 100, 100), 50);
    // Source positions count from the centre in 16.16 steps of 65535, just under one pixel. One
    // step right of column 50 is 50.99998, which truncates to 50 again; fifty steps right is
    // 99.999, which gives 99, so the extra pixel never reads past the source.
    EXPECT_EQ(ColumnOf(dst, 101, 100), 50) << "unit 65535: column 50 twice";
    EXPECT_EQ(ColumnOf(dst, 150, 100), 99);
    EXPECT_EQ(Raw(dst, 151, 100), 0u);
    EXPECT_EQ(RowOf(dst, 100, 50), 0);
    EXPECT_EQ(RowOf(dst, 100, 150), 99);
    TestSurface wide(&host, 100, 50, 6);
    Columns(wide);
    EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
    // The same size on a source half as high keeps the proportions: rows 75 to 125 are covered and
    // the rows next to them stay clear.
    EXPECT_EQ(dst.BlitRotated(100, 100, &wide, 0.0f, 70, 0), TE_OK);
    EXPECT_EQ(Raw(dst, 100, 74), 0u);
    EXPECT_NE(Raw(dst, 100, 75), 0u);
    EXPECT_NE(Raw(dst, 100, 125), 0u);
    EXPECT_EQ(Raw(dst, 100, 126), 0u);
}

TEST(BlitRotated, QuarterTurnAndFlags)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 20, 20, 6), dst(&host, 40, 40, 6);
    Columns(src);
    EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
    // With both centre flags, position 0, 0 puts the picture's middle at (20, 20) of the 40 x 40
    // target.
    EXPECT_EQ(dst.BlitRotated(0, 0, &src, float(M_PI / 2), 14, TE_BLT_CENTER_X | TE_BLT_CENTER_Y),
              TE_OK);
    // A positive angle turns clockwise on the screen: the source's left column ends on top.
    EXPECT_LE(ColumnOf(dst, 20, 11), 1);
    // Nine pixels below the centre should read about column 10 + 9 = 19. The bound of 18 leaves
    // room for truncation and for the rounding of the float angle.
    EXPECT_GE(ColumnOf(dst, 20, 29), 18);
    // Size 0 draws nothing and divides by nothing.
    EXPECT_EQ(dst.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(dst.BlitRotated(20, 20, &src, 1.0f, 0, 0), TE_OK);
    EXPECT_EQ(dst.BlitRotated(20, 20, &src, 1.0f, -5, 0), TE_OK);
    EXPECT_EQ(Raw(dst, 20, 20), 0u);
    // Far outside: nothing.
    EXPECT_EQ(dst.BlitRotated(-100, 20, &src, 0.0f, 10, 0), TE_OK);
    // Palette half: only pixels with X + Y even.
    TestSurface ps(&host, 10, 10, 1), pd(&host, 20, 20, 1);
    EXPECT_EQ(ps.Fill(0xFFFFFFFF, nullptr), TE_OK);
    EXPECT_EQ(pd.Fill(0, nullptr), TE_OK);
    // 10 + 10 is even and is drawn; 11 + 10 is odd and keeps the background, although both pixels
    // lie inside the picture.
    EXPECT_EQ(pd.BlitRotated(10, 10, &ps, 0.0f, 7, TE_BLT_HALF), TE_OK);
    EXPECT_EQ(Raw(pd, 10, 10), 0xFFu);
    EXPECT_EQ(Raw(pd, 11, 10), 0u);
    // 16-bit with planes copies the plane.
    TestSurface s16(&host, 10, 10, 4), d16(&host, 20, 20, 4);
    ASSERT_EQ(s16.CreateAlphaPlane(), TE_OK);
    ASSERT_EQ(d16.CreateAlphaPlane(), TE_OK);
    EXPECT_EQ(s16.Fill(0xFFFFFFFF, nullptr), TE_OK);
    // A plane holds one byte per pixel without row padding, hence 100 bytes for 10 x 10 and 400
    // for 20 x 20. The index 10 * 20 + 10 below relies on the same layout.
    std::memset(s16.GetAlphaPlane(), 66, 100);
    std::memset(d16.GetAlphaPlane(), 0, 400);
    EXPECT_EQ(d16.BlitRotated(10, 10, &s16, 0.0f, 7, 0), TE_OK);
    EXPECT_EQ(d16.GetAlphaPlane()[10 * 20 + 10], 66);
    TestSurface other(&host, 10, 10, 4);
    EXPECT_EQ(dst.BlitRotated(10, 10, &other, 0.0f, 7, 0), TE_ERR_UNSUPPORTED);
    EXPECT_EQ(dst.BlitRotated(10, 10, nullptr, 0.0f, 7, 0), TE_ERR_ARGUMENT);
}

TEST(StretchBlitTransformed, UsesOnlyTheTranslation)
{
    FakeGraphicsHost host;
    TestSurface src(&host, 2, 2, 6), a(&host, 10, 10, 6), b(&host, 10, 10, 6);
    Columns(src);
    EXPECT_EQ(a.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(b.Fill(0, nullptr), TE_OK);
    CTorvelMatrix4 m;
    // The rotation is there to be ignored. It is set first, and the two translation entries are
    // written over its result.
    m.SetRotationZ(1.0f);
    m.m[3] = 0.2f;
    m.m[7] = 0.5f;
    CRectF d;
    d.left = 0.0f;
    d.top = 0.0f;
    d.right = 0.4f;
    d.bottom = 0.4f;
    EXPECT_EQ(a.StretchBlitTransformed(&d, &m, &src, nullptr, 0), TE_OK);
    // Normalised values are scaled by the 10 pixel target: left 0 + 0.2 becomes 2, top 0 + 0.5
    // becomes 5, and the extent of 0.4 becomes 4 pixels.
    const CRect shifted = MakeRect(2, 5, 6, 9);
    EXPECT_EQ(b.StretchBlit(&shifted, &src, nullptr, 0), TE_OK);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(Raw(a, x, y), Raw(b, x, y)) << x << "," << y;
    // Without a matrix it is the normalised stretch over the whole target.
    EXPECT_EQ(a.StretchBlitTransformed(nullptr, nullptr, &src, nullptr, 0), TE_OK);
    // With a null destination the 2 x 2 source fills all ten columns, so x 9 reads column 9 x 2 /
    // 10 = 1.
    EXPECT_EQ(ColumnOf(a, 9, 9), 1);
}

} // namespace

namespace {

TEST(MakeScaledCopy, HalvesWithoutTheTextureFlag)
{
    FakeGraphicsHost host;
    for (int format : {1, 4, 6, 7}) {
        SCOPED_TRACE(format);
        TestSurface src(&host, 4, 2, format, TE_SURFACE_TEXTURE);
        EXPECT_EQ(src.Fill(0xFFFFFFFF, nullptr), TE_OK);
        // The copy starts as a surface that was never created; MakeScaledCopy gives it its size,
        // format and pixels.
        CTorvelSurface level;
        EXPECT_EQ(src.MakeScaledCopy(&level, 2, 1), TE_OK);
        EXPECT_EQ(level.GetWidth(), 2);
        EXPECT_EQ(level.GetPixelFormat(), format);
        EXPECT_EQ(level.GetFlags() & TE_SURFACE_TEXTURE, 0);
        // White averages to white, so the colour must survive the halving exactly. The mask leaves
        // alpha out of the comparison.
        EXPECT_EQ(level.GetPixel(1, 0) & 0xFFFFFF, src.GetPixel(0, 0) & 0xFFFFFF);
        level.Destroy();
    }
}

} // namespace

namespace {

// Keyed nearest stretch on every format that has a row routine.
TEST(StretchBlit, KeyedOnEveryFormat)
{
    FakeGraphicsHost host;
    for (int format : {1, 2, 3, 4, 6, 7}) {
        SCOPED_TRACE(format);
        TestSurface s(&host, 2, 1, format), d(&host, 4, 2, format);
        // The small values fit the 8-bit palette format as well as the 16-bit ones. In the 32-bit
        // formats the key pixel has alpha 0x80, so it is skipped only if the comparison disregards
        // alpha.
        const uint32_t keep = format >= 6 ? 0xFF010203u : 0x21u,
                       key = format >= 6 ? 0x80445566u : 0x42u;
        EXPECT_EQ(s.PutPixelRaw(0, 0, keep), TE_OK);
        EXPECT_EQ(s.PutPixelRaw(1, 0, key), TE_OK);
        EXPECT_EQ(s.SetColorKeyFromPixel(1, 0), TE_OK);
        EXPECT_EQ(d.Fill(0, nullptr), TE_OK);
        // The cleared value is read back, so the test does not assume that Fill(0) stores raw 0 in
        // every format.
        const uint32_t blank = Raw(d, 0, 0);
        EXPECT_EQ(d.StretchBlit(nullptr, &s, nullptr, TE_BLT_COLORKEY), TE_OK);
        EXPECT_EQ(Raw(d, 1, 1), keep);
        EXPECT_EQ(Raw(d, 2, 1), blank);
        EXPECT_EQ(Raw(d, 3, 0), blank);
    }
}

// Tinting through the palette: the channels are tinted, then looked up again.
TEST(BlitTinted, PaletteAndRgb444)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 1, 1, 1), d(&host, 1, 1, 1);
    EXPECT_EQ(s.PutPixelRaw(0, 0, 0xFF), TE_OK); // white
    EXPECT_EQ(d.PutPixelRaw(0, 0, 0x00), TE_OK);
    // White times red leaves only the red channel, and the nearest entry for that colour is 0xE0,
    // the same index SetPixel stores for pure red.
    EXPECT_EQ(d.BlitTinted(0, 0, &s, nullptr, 0xFFFF0000, 0), TE_OK);
    EXPECT_EQ(Raw(d, 0, 0), 0xE0u) << "white tinted red is the palette's red";
    TestSurface a(&host, 1, 1, 2), b(&host, 1, 1, 2);
    EXPECT_EQ(b.BlitTinted(0, 0, &a, nullptr, 0xFFFFFFFF, 0), TE_ERR_UNSUPPORTED);
    // Stretching with a tint onto RGB444 has no row routine: nothing is drawn.
    EXPECT_EQ(a.PutPixelRaw(0, 0, 0x0FFF), TE_OK);
    EXPECT_EQ(b.PutPixelRaw(0, 0, 0x0123), TE_OK);
    // The two tinted calls answer differently for RGB444: BlitTinted reports TE_ERR_UNSUPPORTED,
    // while the stretch returns TE_OK and leaves 0x0123 in place.
    EXPECT_EQ(b.StretchBlitTinted(nullptr, &a, nullptr, 0x80FFFFFF, 0), TE_OK);
    EXPECT_EQ(Raw(b, 0, 0), 0x0123u);
}

// An unrotated blit copies the stored pixel on every format.
TEST(BlitRotated, CopiesOnEveryFormat)
{
    FakeGraphicsHost host;
    for (int format : {1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(format);
        TestSurface s(&host, 10, 10, format), d(&host, 20, 20, format);
        // The value must fit the format, or the raw comparison would fail: the palette gets 0x23,
        // the 16-bit formats 0x0123, 24-bit three bytes, and only the 32-bit formats carry an
        // alpha byte.
        const uint32_t v =
            format >= 6 ? 0xFF123456u
                        : (format == 5 ? 0x123456u : 0x0123u & (format == 1 ? 0xFF : 0xFFFF));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) EXPECT_EQ(s.PutPixelRaw(x, y, v), TE_OK);
        EXPECT_EQ(d.Fill(0, nullptr), TE_OK);
        const uint32_t blank = Raw(d, 0, 0);
        EXPECT_EQ(d.BlitRotated(10, 10, &s, 0.0f, 7, 0), TE_OK);
        EXPECT_EQ(Raw(d, 10, 10), v);
        EXPECT_EQ(Raw(d, 5, 10), v) << "D = 10: columns x - 5 to x + 5";
        EXPECT_EQ(Raw(d, 4, 10), blank);
    }
}

} // namespace

namespace {

// Nearest copies that repeat rows or double columns: each destination pixel is the source
// pixel the 16.16 steps name, for odd sizes, mirrored rows and both pixel sizes.
TEST(StretchBlit, RepeatedRowsAndDoubledColumnsFollowTheSteps)
{
    struct Case {
        int sw, sh, dw, dh, format, flags;
    };
    // The sizes mix exact doubling with uneven ratios. In 5 x 3 to 9 x 7, source rows repeat 3, 2
    // and 2 times, so code that assumes every row appears twice fails here.
    const Case cases[] = {
        {5, 3, 10, 6, 6, 0},  {5, 3, 9, 7, 6, 0},  {7, 2, 14, 5, 6, TE_BLT_MIRROR_Y},
        {3, 4, 11, 9, 6, 0},  {5, 3, 10, 6, 4, 0}, {4, 3, 8, 7, 4, TE_BLT_MIRROR_Y},
        {9, 5, 18, 10, 7, 0},
    };
    FakeGraphicsHost host;
    for (const Case& c : cases) {
        TestSurface src(&host, c.sw, c.sh, c.format), dst(&host, c.dw, c.dh, c.format);
        const uint32_t mask = src.GetBytesPerPixel() == 4 ? 0xFFFFFFFFu : 0xFFFFu;
        // The lowest bit is set in every pixel, so none is 0 even after the 16-bit mask removes
        // the top half. Column and row stay in separate bits, which makes each source pixel
        // unique.
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x)
                EXPECT_EQ(
                    src.PutPixelRaw(x, y, (0xFF000000u | uint32_t(x << 8 | y << 1 | 1)) & mask),
                    TE_OK);
        ASSERT_EQ(dst.StretchBlit(nullptr, &src, nullptr, c.flags), TE_OK);
        // The step is truncated once and then multiplied, as in 5 to 9 columns: 327680 / 9 =
        // 36408, and column 8 reads 291264 >> 16 = 4.
        const long long colStep = (static_cast<long long>(c.sw) << 16) / c.dw;
        const long long rowStep = (static_cast<long long>(c.sh) << 16) / c.dh;
        for (int n = 0; n < c.dh; ++n) {
            const int sy = int((n * rowStep) >> 16);
            // Mirroring flips the destination row, not the source row. From 3 to 7 rows the top
            // rows then read 2, 2, 1, 1, 0, 0, 0; flipping the source index instead would give 2,
            // 2, 2, 1, 1, 0, 0.
            const int dy = (c.flags & TE_BLT_MIRROR_Y) ? c.dh - 1 - n : n;
            for (int i = 0; i < c.dw; ++i)
                ASSERT_EQ(Raw(dst, i, dy), Raw(src, int((i * colStep) >> 16), sy))
                    << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << i << ","
                    << dy;
        }
    }
}

} // namespace
