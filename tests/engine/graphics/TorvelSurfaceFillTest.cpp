// Software fills, gradients, blended fills, colour scaling, lines and radial gradients.
#include "tests/engine/graphics/TestSurface.h"
#include "engine/graphics/TorvelSurfaceInternal.h"

#include <gtest/gtest.h>

using torvel_surface::MakeRect;

namespace {

// Unsigned, so that a pixel with its top bit set, such as 0x80563412, compares equal to the hex
// literals in the tests.
uint32_t Raw(const CTorvelSurface& s, int x, int y) { return uint32_t(s.GetPixelRaw(x, y)); }

// raw is the pixel as stored. On format 4, 0x123456 becomes 2, 13 and 10 in 5, 6 and 5 bits, which
// is 0x11AA; format 7 keeps red in the lowest byte, so 0x80123456 becomes 0x80563412.
struct FillCase {
    int format;
    uint32_t colour;
    uint32_t raw;
};

TEST(Fill, WritesTheConvertedColourOnEveryFormat)
{
    FakeGraphicsHost host;
    const FillCase cases[] = {
        {1, 0xFFFF0000, 0xE0},       {2, 0xFF123456, 0xFFFF},   {3, 0xFF123456, 0xFFFF},
        {4, 0xFF123456, 0x11AA},     {5, 0xFF123456, 0xFFFFFF}, {6, 0x80123456, 0x80123456},
        {7, 0x80123456, 0x80563412},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.format);
        TestSurface s(&host, 5, 3, c.format);
        EXPECT_EQ(s.Fill(c.colour, nullptr), TE_OK);
        EXPECT_EQ(Raw(s, 0, 0), c.raw);
        // The last pixel of the 5 x 3 surface: a fill that stops one row or column short fails
        // here.
        EXPECT_EQ(Raw(s, 4, 2), c.raw);
    }
}

TEST(Fill, ZeroClearsPixelsAndPlaneAndRectsAreClampedNotClipped)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 20, 20, 1);
    ASSERT_EQ(s.CreateAlphaPlane(), TE_OK);
    // The plane starts non-zero so that the zero read below must come from a fill.
    std::memset(s.GetAlphaPlane(), 0x33, 400);
    EXPECT_EQ(s.Fill(0xFFFFFFFF, nullptr), TE_OK);
    EXPECT_EQ(s.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(Raw(s, 7, 7), 0u);
    EXPECT_EQ(s.GetAlphaPlane()[7 * 20 + 7], 0);

    const CRect clip = MakeRect(10, 10, 12, 12);
    s.SetClipRect(&clip);
    // The clip covers only 10 to 12, yet this rect is filled: Fill ignores the clip and clamps to
    // the surface, so -10 to 5 becomes 0 to 5 with the right and bottom edges excluded. On this
    // format the colour's alpha, 0x80, goes to the plane.
    const CRect r = MakeRect(-10, -10, 5, 5);
    EXPECT_EQ(s.Fill(0x80FFFFFF, &r), TE_OK);
    EXPECT_EQ(Raw(s, 0, 0), 0xFFu);
    EXPECT_EQ(Raw(s, 4, 4), 0xFFu);
    EXPECT_EQ(Raw(s, 5, 4), 0u);
    EXPECT_EQ(s.GetAlphaPlane()[4 * 20 + 4], 0x80);
    EXPECT_EQ(s.GetAlphaPlane()[4 * 20 + 5], 0);
    // The left edge is past the width of 20, so clamping leaves nothing to write, and that still
    // counts as success.
    const CRect right = MakeRect(21, 0, 30, 5);
    EXPECT_EQ(s.Fill(0xFFFFFFFF, &right), TE_OK);
    EXPECT_EQ(Raw(s, 19, 0), 0u);
    CTorvelSurface empty;
    EXPECT_EQ(empty.Fill(0, nullptr), TE_ERR_NOTHING);
}

TEST(FillGradient, CornerValuesAndSpans)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 256, 2, 6);
    EXPECT_EQ(s.Fill(0x12000000, nullptr), TE_OK);
    EXPECT_EQ(s.FillGradient(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, nullptr), TE_OK);
    EXPECT_EQ(Raw(s, 100, 1), 0x12FEFEFEu) << "white is 254 and the alpha byte stays";
    // The corner colours go clockwise from the top left, so here the left side is black and the
    // right side white. Column 128 of 256 is half way, at 127.
    EXPECT_EQ(s.FillGradient(0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, nullptr), TE_OK);
    EXPECT_EQ(Raw(s, 0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(Raw(s, 128, 0) & 0xFF, 127u);
    // Vertical: top black, bottom white over 2 rows.
    EXPECT_EQ(s.FillGradient(0, 0, 0xFF0000FF, 0xFF0000FF, nullptr), TE_OK);
    EXPECT_EQ(Raw(s, 5, 0) & 0xFF, 0u);
    // The ramp is divided by the number of rows, not by the steps between them, so the last of two
    // rows is only half way to the bottom colour.
    EXPECT_EQ(Raw(s, 5, 1) & 0xFF, 127u);
}

TEST(FillGradient, LeftCutByTheSurfaceRightByTheClip)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 100, 10, 6), ref(&host, 100, 10, 6);
    EXPECT_EQ(s.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(ref.Fill(0, nullptr), TE_OK);
    const CRect clip = MakeRect(0, 0, 95, 10);
    s.SetClipRect(&clip);
    // The ramp is spread over the rect's full width of 100, so the 10 columns cut off on the left
    // must advance the colour instead of restarting it. The rect ends at 90, before the clip's 95,
    // which makes column 89 the last one drawn.
    const CRect r = MakeRect(-10, 0, 90, 10);
    EXPECT_EQ(s.FillGradient(0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, &r), TE_OK);
    const CRect full = MakeRect(0, 0, 100, 10);
    EXPECT_EQ(ref.FillGradient(0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, &full), TE_OK);
    // Column 0 shows the colour of column 10 of the full 100-wide gradient.
    EXPECT_EQ(Raw(s, 0, 3), Raw(ref, 10, 3));
    EXPECT_NE(Raw(s, 89, 3), 0u);
    EXPECT_EQ(Raw(s, 90, 3), 0u);
}

TEST(FillGradient, FormatsAndRedBlueOrder)
{
    FakeGraphicsHost host;
    TestSurface rgba(&host, 1, 1, 7), rgb565(&host, 1, 1, 4), pal(&host, 1, 1, 1),
        rgb444(&host, 1, 1, 2);
    EXPECT_EQ(rgba.FillGradient(0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, nullptr), TE_OK);
    EXPECT_EQ(rgba.GetPixels()[0], 254) << "red byte first";
    EXPECT_EQ(rgba.GetPixels()[2], 0);
    EXPECT_EQ(rgb565.FillGradient(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, nullptr), TE_OK);
    // A gradient's white is 254, but 254 >> 3 is 31 and 254 >> 2 is 63, so every bit of the pixel
    // is still set.
    EXPECT_EQ(Raw(rgb565, 0, 0), 0xFFFFu);
    EXPECT_EQ(pal.FillGradient(0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, nullptr), TE_OK);
    EXPECT_EQ(Raw(pal, 0, 0), 0xE0u);
    EXPECT_EQ(rgb444.FillGradient(0, 0, 0, 0, nullptr), TE_ERR_UNSUPPORTED);
}

TEST(FillBlended, MovesTowardTheColourAndKeepsAlpha)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 2, 1, 6);
    EXPECT_EQ(s.PutPixelRaw(0, 0, 0xFF000000), TE_OK);
    EXPECT_EQ(s.PutPixelRaw(1, 0, 0xFFC8C8C8), TE_OK);
    EXPECT_EQ(s.FillBlended(0x80FFFFFF, nullptr), TE_OK);
    // Each channel moves by (colour - old) * alpha >> 8: black gains 255 * 128 >> 8 = 127, and 200
    // gains 55 * 128 >> 8 = 27, which makes 227 or 0xE3.
    EXPECT_EQ(Raw(s, 0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(Raw(s, 1, 0), 0xFFE3E3E3u);
    EXPECT_EQ(s.FillBlended(0x00000000, nullptr), TE_OK);
    EXPECT_EQ(Raw(s, 0, 0), 0xFF7F7F7Fu) << "alpha 0 changes nothing";
    // Red goes to the format's own red byte.
    TestSurface t(&host, 1, 1, 7);
    EXPECT_EQ(t.PutPixelRaw(0, 0, 0xFF000000), TE_OK);
    EXPECT_EQ(t.FillBlended(0xFFFF0000, nullptr), TE_OK);
    // Alpha 255 does not replace the colour completely: 255 * 255 >> 8 is 254.
    EXPECT_EQ(t.GetPixels()[0], 0xFE);
    EXPECT_EQ(t.GetPixels()[2], 0);
    EXPECT_EQ(t.GetPixels()[3], 0xFF);
    // The clip bounds it; 16-bit RGB565 works in its own precision.
    TestSurface u(&host, 4, 1, 4);
    EXPECT_EQ(u.Fill(0xFF000000, nullptr), TE_OK);
    const CRect clip = MakeRect(1, 0, 2, 1);
    u.SetClipRect(&clip);
    EXPECT_EQ(u.FillBlended(0x80FFFFFF, nullptr), TE_OK);
    EXPECT_EQ(Raw(u, 0, 0), 0u);
    // 31 * 128 >> 8 is 15 and 63 * 128 >> 8 is 31. Pixel 0 stays black because FillBlended honours
    // the clip, which Fill does not.
    EXPECT_EQ(Raw(u, 1, 0), (15u << 11) | (31u << 5) | 15u);
    TestSurface v(&host, 1, 1, 3);
    EXPECT_EQ(v.FillBlended(0x80FFFFFF, nullptr), TE_ERR_UNSUPPORTED);
}

TEST(ScaleColors, FactorIsTruncatedAndRescaled)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 2, 1, 6);
    EXPECT_EQ(s.PutPixelRaw(0, 0, 0x80FFFFFF), TE_OK);
    EXPECT_EQ(s.PutPixelRaw(1, 0, 0x80C8C8C8), TE_OK);
    EXPECT_EQ(s.ScaleColors(nullptr, 1.0f), TE_OK);
    EXPECT_EQ(Raw(s, 0, 0), 0x80FEFEFEu);
    // Scaling by 1.0 is not neutral, as 0xFF came back as 0xFE, so this pixel is set to 200 again
    // before the next factor.
    EXPECT_EQ(s.PutPixelRaw(1, 0, 0x80C8C8C8), TE_OK);
    const CRect one = MakeRect(1, 0, 2, 1);
    EXPECT_EQ(s.ScaleColors(&one, 0.5f), TE_OK);
    EXPECT_EQ(Raw(s, 1, 0), 0x80626262u);
    // A negative factor ends at 0 instead of wrapping: the colour goes black and the alpha byte
    // stays.
    EXPECT_EQ(s.ScaleColors(nullptr, -1.0f), TE_OK);
    EXPECT_EQ(Raw(s, 0, 0), 0x80000000u);
    EXPECT_EQ(s.PutPixelRaw(0, 0, 0x80FFFFFF), TE_OK);
    EXPECT_EQ(s.ScaleColors(nullptr, 3.0f), TE_OK);
    EXPECT_EQ(Raw(s, 0, 0), 0x80FEFEFEu) << "a factor above 1 does not carry";
    TestSurface t(&host, 1, 1, 5);
    EXPECT_EQ(t.ScaleColors(nullptr, 0.5f), TE_ERR_UNSUPPORTED);
}

// Looks at the whole surface, so a test notices stray pixels as well as missing ones.
int Count(CTorvelSurface& s, uint32_t raw)
{
    int n = 0;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) n += Raw(s, x, y) == raw;
    return n;
}

TEST(DrawLine, SpansAndClipping)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 12, 12, 6);
    EXPECT_EQ(s.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(s.DrawLine(0, 0, 9, 0, 0xFFFFFFFF, 0xFFFFFFFF), TE_OK);
    // A horizontal line leaves out its end pixel, so 0 to 9 draws 9; the vertical line below
    // includes it and draws 10.
    EXPECT_EQ(Count(s, 0xFFFFFFFF), 9);
    EXPECT_EQ(Raw(s, 8, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Raw(s, 9, 0), 0u);
    EXPECT_EQ(s.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(s.DrawLine(0, 0, 0, 9, 0xFFFFFFFF, 0xFFFFFFFF), TE_OK);
    EXPECT_EQ(Count(s, 0xFFFFFFFF), 10);
    EXPECT_EQ(s.Fill(0, nullptr), TE_OK);
    const CRect clip = MakeRect(3, 3, 12, 12);
    s.SetClipRect(&clip);
    EXPECT_EQ(s.DrawLine(0, 0, 2, 11, 0xFFFFFFFF, 0xFFFFFFFF), TE_OK);
    EXPECT_EQ(Count(s, 0), 144) << "both ends left of the clip";
    EXPECT_EQ(s.DrawLine(0, 5, 11, 5, 0xFFFFFFFF, 0xFFFFFFFF), TE_OK);
    EXPECT_EQ(Raw(s, 2, 5), 0u);
    EXPECT_EQ(Raw(s, 3, 5), 0xFFFFFFFFu);
    s.SetClipRect(nullptr);
    // The ends are 4000000000 apart, more than a 32-bit int can hold, so the difference must not
    // be taken in int.
    EXPECT_EQ(s.DrawLine(-2000000000, 1, 2000000000, 1, 0xFFFFFFFF, 0xFFFFFFFF), TE_OK);
    EXPECT_EQ(Raw(s, 0, 1), 0xFFFFFFFFu);
}

TEST(DrawLine, ColourRunsFromEndToEnd)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 1, 5, 6);
    EXPECT_EQ(s.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(s.DrawLine(0, 0, 0, 4, 0xFF000000, 0xFF0000FF), TE_OK);
    EXPECT_EQ(Raw(s, 0, 0), 0xFF000000u) << "alpha runs with the colour";
    // The ramp is divided by the five pixels drawn: the last one gets 255 * 4 / 5 = 204, not the
    // end colour itself.
    EXPECT_EQ(Raw(s, 0, 4) & 0xFF, 204u);
    EXPECT_LT(Raw(s, 0, 1) & 0xFF, Raw(s, 0, 2) & 0xFF);
    TestSurface t(&host, 3, 1, 7);
    EXPECT_EQ(t.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(t.DrawLine(0, 0, 2, 0, 0xFFFF0000, 0xFFFF0000), TE_OK);
    EXPECT_EQ(t.GetPixels()[0], 0xFF) << "solid lines use the format's byte order";
    TestSurface u(&host, 3, 1, 2);
    EXPECT_EQ(u.Fill(0, nullptr), TE_OK);
    // The answer is TE_OK although nothing is drawn, unlike FillGradient, which refuses this
    // format.
    EXPECT_EQ(u.DrawLine(0, 0, 2, 0, 0xFFFFFFFF, 0xFFFFFFFF), TE_OK);
    EXPECT_EQ(Raw(u, 0, 0), 0u) << "RGB444 draws no lines";
}

TEST(FillRadialGradient, FullAtTheCentreNoneAtTheRadius)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 11, 11, 6);
    // The first colour belongs to the outside and the second to the centre, here (5, 5). The
    // corners are about 7 pixels away, beyond the radius, and show only the first.
    EXPECT_EQ(s.FillRadialGradient(0xFF000000, 0xFFFFFFFF, 1.0f, nullptr), TE_OK);
    EXPECT_EQ(Raw(s, 5, 5), 0xFFFEFEFEu) << "alpha byte stays";
    EXPECT_EQ(Raw(s, 0, 0), 0xFF000000u);
    EXPECT_EQ(Raw(s, 10, 10), 0xFF000000u);
    EXPECT_GT(Raw(s, 6, 5) & 0xFF, Raw(s, 8, 5) & 0xFF);
    TestSurface t(&host, 4, 4, 5);
    EXPECT_EQ(t.FillRadialGradient(0xFF102030, 0xFFFFFFFF, 1.0f, nullptr), TE_OK);
    EXPECT_EQ(Raw(t, 2, 2), 0xFFFFFFu) << "24-bit keeps the plain fill";
}

TEST(PlotThickPixel, Neighbours)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 3, 3, 6);
    EXPECT_EQ(s.Fill(0, nullptr), TE_OK);
    EXPECT_EQ(s.PlotThickPixel(0, 0, 0xFFFFFFFF, 0x1 | 0x4 | 0x20), TE_OK);
    // Counted over all nine pixels, so a neighbour that the mask does not ask for would fail the
    // test.
    EXPECT_EQ(Count(s, 0xFFFFFFFF), 3);
    EXPECT_EQ(Raw(s, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Raw(s, 0, 1), 0xFFFFFFFFu);
}

TEST(FillNormalized, ConvertsAndPassesNullOn)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 10, 10, 6);
    EXPECT_EQ(s.Fill(0, nullptr), TE_OK);
    CRectF half;
    half.left = 0.0f;
    half.top = 0.0f;
    // Half of 10 columns is 5, and the right edge is excluded: column 4 is filled and column 5 is
    // not.
    half.right = 0.5f;
    half.bottom = 1.0f;
    EXPECT_EQ(s.FillNormalized(0xFFFFFFFF, &half), TE_OK);
    EXPECT_EQ(Raw(s, 4, 9), 0xFFFFFFFFu);
    EXPECT_EQ(Raw(s, 5, 9), 0u);
    EXPECT_EQ(s.FillBlendedNormalized(0xFFFFFFFF, nullptr), TE_OK);
    // Null stands for the whole surface. This pixel was outside the half and still 0, so blending
    // lifts each channel to 254 and leaves its alpha byte at 0.
    EXPECT_EQ(Raw(s, 9, 9), 0x00FEFEFEu);
}

} // namespace
