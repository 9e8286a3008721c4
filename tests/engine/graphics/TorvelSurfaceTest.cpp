// Surfaces: creation, attachment, pixel conversions, the clip, the sprite grid and the
// coordinate conversions.
#include "tests/engine/graphics/TestSurface.h"
#include "engine/graphics/TorvelSurfaceInternal.h"

#include <gtest/gtest.h>

using torvel_surface::MakeRect;

namespace {

// One Create call and what the surface must report afterwards. In refused rows the last three
// values are placeholders that the test does not compare.
struct CreateCase {
    int width, height, format;
    int result, storedFormat, bpp, pitch;
};

TEST(Surface, CreateResolvesFormatsAndRefusesBadDescs)
{
    // The host is built with format 4, which is what a desc with format 0 resolves to in the first
    // row.
    FakeGraphicsHost host(4);
    const CreateCase cases[] = {
        {10, 3, 0, TE_OK, 4, 2, 20},          {10, 3, 1, TE_OK, 1, 1, 10},
        {10, 3, 2, TE_OK, 2, 2, 20},          {10, 3, 3, TE_OK, 3, 2, 20},
        {10, 3, 5, TE_OK, 5, 3, 30},          {10, 3, 6, TE_OK, 6, 4, 40},
        {10, 3, 7, TE_OK, 7, 4, 40},          {0, 3, 7, TE_ERR_ARGUMENT, 0, 0, 0},
        {10, 0, 7, TE_ERR_ARGUMENT, 0, 0, 0}, {10, 3, 8, TE_ERR_UNSUPPORTED, 0, 0, 0},
        {-4, 3, 7, TE_ERR_ARGUMENT, 0, 0, 0},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        CTorvelSurface s;
        // The 999 sits in the pitch field, which Attach honours but Create ignores. Create uses
        // width times bytes per pixel without padding, so 10 pixels of format 5 give 30.
        TorvelSurfaceDesc desc = {c.width, c.height, 999, c.format, 0, 99};
        EXPECT_EQ(s.Create(&host, &desc), c.result);
        EXPECT_EQ(s.GetPixels() != nullptr, c.result == TE_OK);
        if (c.result == TE_OK) {
            EXPECT_EQ(s.GetPixelFormat(), c.storedFormat);
            EXPECT_EQ(s.GetBytesPerPixel(), c.bpp);
            EXPECT_EQ(s.GetPitch(), c.pitch);
            EXPECT_EQ(s.GetClipRight(), c.width);
            EXPECT_EQ(s.GetClipBottom(), c.height);
        }
        // Destroy also runs after a refused Create, so it has to cope with a surface that owns no
        // pixels.
        s.Destroy();
    }
}

TEST(Surface, AttachBorrowsTheBufferAndDestroyLeavesIt)
{
    FakeGraphicsHost host;
    // Two rows of 48 bytes, of which four 32-bit pixels use only 16. The other 32 bytes of each
    // row belong to the buffer's owner and keep the 0x5A pattern.
    uint8_t buffer[2 * 48];
    std::memset(buffer, 0x5A, sizeof buffer);
    CTorvelSurface s;
    TorvelSurfaceDesc desc = {4, 2, 48, 7, 0, 0};
    EXPECT_EQ(s.Attach(&host, &desc, buffer), TE_OK);
    EXPECT_EQ(s.GetPitch(), 48);
    EXPECT_EQ(s.Fill(0xFF102030, nullptr), TE_OK);
    EXPECT_EQ(s.GetPixel(3, 1), 0xFF102030u);
    EXPECT_EQ(buffer[48 + 16], 0x5A) << "bytes past the row are not the surface's";
    s.Destroy();
    // Format 7 stores red in byte 0, so the 0x10 left by Fill must still be readable after
    // Destroy.
    EXPECT_EQ(buffer[0], 0x10) << "an attached buffer is not freed or cleared";
    EXPECT_EQ(s.GetPixels(), nullptr);
}

struct PixelCase {
    int format;
    uint32_t written; // SetPixel colour
    uint32_t read;    // GetPixel afterwards
    int raw;          // GetPixelRaw afterwards
};

TEST(Surface, SetAndGetPixelConvertPerFormat)
{
    FakeGraphicsHost host;
    // RGB565 example: 0x80FF8040 keeps red 31, green 32 and blue 8, packed as 0xFC08. It reads
    // back as F8, 80, 40 with alpha 255, since there is no plane. The palette format without a
    // plane reads alpha 0 instead, and format 7 swaps red and blue in the raw value.
    const PixelCase cases[] = {
        {1, 0xFFFF0000, 0x00FF0000u, 0xE0},
        {2, 0xFF123456, 0xFFFFFFFF, 0xFFFF},
        {3, 0xFF123456, 0xFFFFFFFF, 0xFFFF},
        {4, 0x80FF8040, 0xFFF88040, 0xFC08},
        {5, 0xFF123456, 0xFFFFFFFF, 0x123456},
        {6, 0x80123456, 0x80123456, int(0x80123456u)},
        {7, 0x80123456, 0x80123456, int(0x80563412u)},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.format);
        TestSurface s(&host, 3, 2, c.format);
        s.SetPixel(1, 1, c.written);
        EXPECT_EQ(s.GetPixel(1, 1), c.read);
        EXPECT_EQ(s.GetPixelRaw(1, 1), c.raw);
        // Column 3 is the first one outside a width of 3. Reads outside the surface answer 0 and
        // writes are dropped, so neither touches memory beyond the rows.
        EXPECT_EQ(s.GetPixel(3, 1), 0u) << "outside";
        EXPECT_EQ(s.GetPixelRaw(-1, 0), 0);
        s.SetPixel(5, 5, c.written); // outside: nothing happens
    }
}

TEST(Surface, PaletteAndRgb565ReadTheirAlphaPlane)
{
    FakeGraphicsHost host;
    TestSurface pal(&host, 2, 1, 1), rgb(&host, 2, 1, 4);
    rgb.SetPixel(0, 0, 0xFFFFFFFF);
    // Widening only shifts: 31 << 3 is 0xF8 and 63 << 2 is 0xFC, so white does not return as
    // 0xFFFFFF.
    EXPECT_EQ(rgb.GetPixel(0, 0), 0xFFF8FCF8u) << "no plane: alpha 255";
    ASSERT_EQ(rgb.CreateAlphaPlane(), TE_OK);
    ASSERT_EQ(pal.CreateAlphaPlane(), TE_OK);
    rgb.GetAlphaPlane()[0] = 0x40;
    pal.GetAlphaPlane()[1] = 0x41;
    EXPECT_EQ(pal.PutPixelRaw(1, 0, 0xFF), TE_OK);
    EXPECT_EQ(rgb.GetPixel(0, 0), 0x40F8FCF8u);
    EXPECT_EQ(pal.GetPixel(1, 0), 0x41FFFFFFu);
    // Format 6 already stores alpha in each pixel, so a separate plane is refused. A surface
    // without pixels gets a different error, TE_ERR_NOTHING.
    TestSurface wide(&host, 2, 1, 6);
    EXPECT_EQ(wide.CreateAlphaPlane(), TE_ERR_UNSUPPORTED);
    CTorvelSurface empty;
    EXPECT_EQ(empty.CreateAlphaPlane(), TE_ERR_NOTHING);
}

TEST(Surface, PutPixelRawAnswers)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 2, 2, 5);
    EXPECT_EQ(s.PutPixelRaw(1, 1, 0xABCDEF), TE_OK);
    // The second pixel starts 3 bytes into the row. The highest byte of the raw value is stored
    // first, so 0xAB is at offset 3 and 0xEF at offset 5.
    EXPECT_EQ(s.GetPixels()[s.GetPitch() + 3], 0xAB);
    EXPECT_EQ(s.GetPixels()[s.GetPitch() + 5], 0xEF);
    EXPECT_EQ(s.PutPixelRaw(2, 0, 1), TE_ERR_ARGUMENT);
}

TEST(Surface, ColourKeyFromPixelTakesKeyForm)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 2, 1, 6);
    EXPECT_EQ(s.PutPixelRaw(0, 0, 0xAA112233), TE_OK);
    EXPECT_EQ(s.SetColorKeyFromPixel(0, 0), TE_OK);
    EXPECT_EQ(s.GetColorKey(), 0x112233u);
    // A position outside the surface is not an error. It sets the key to 0, so the previous key is
    // lost.
    EXPECT_EQ(s.SetColorKeyFromPixel(9, 0), TE_OK);
    EXPECT_EQ(s.GetColorKey(), 0u);
    s.SetColorKey(0xFF445566);
    EXPECT_EQ(s.GetColorKey(), 0x445566u);
    CTorvelSurface empty;
    EXPECT_EQ(empty.SetColorKeyFromPixel(0, 0), TE_ERR_NOTHING);
}

TEST(Surface, SpriteGrid)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 100, 64, 7);
    CRect r;
    // Until a frame size is set, the grid is one cell as large as the surface.
    s.GetFrameRect(0, &r);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 64);
    EXPECT_EQ(s.GetFrameColumns(), 1);
    EXPECT_EQ(s.GetFrameRows(), 1);
    EXPECT_EQ(s.GetFrameCellWidth(), 100);
    EXPECT_EQ(s.GetFrameCellHeight(), 64);
    s.SetFrameSize(32, 32);
    // 100 / 32 gives 3 whole columns, and the 4 pixels left over on the right belong to no cell.
    EXPECT_EQ(s.GetFrameColumns(), 3);
    EXPECT_EQ(s.GetFrameRows(), 2);
    EXPECT_EQ(s.GetFrameCellWidth(), 32);
    // Cells are numbered row by row: 4 % 3 = 1 is the column and 4 / 3 = 1 the row, so the cell
    // starts at 32, 32. With 3 x 2 cells the last valid number is 5.
    s.GetFrameRect(4, &r);
    EXPECT_EQ(r.left, 32);
    EXPECT_EQ(r.top, 32);
    EXPECT_EQ(r.right, 64);
    EXPECT_EQ(r.bottom, 64);
    s.GetFrameRect(6, &r);
    EXPECT_EQ(r.right, 100) << "past the last cell: the whole surface";
    s.GetFrameRect(-1, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 100);
    // One bad dimension rejects the whole call, so the height of 10 is not taken over either.
    s.SetFrameSize(0, 10); // ignored
    EXPECT_EQ(s.GetFrameColumns(), 3);
    EXPECT_EQ(s.GetFrameCellHeight(), 32);
    s.GetFrameRect(1, &r);
    EXPECT_EQ(r.left, 32);
    TestSurface t(&host, 40, 40, 7);
    t.SetFrameSize(30, 30);
    t.GetFrameRect(0, &r);
    EXPECT_EQ(r.right, 40) << "a 1 x 1 grid is the whole surface";
    CRectF f;
    // This uses the first surface, whose 32 x 32 grid is still set: 32 / 100 is 0.32 and 32 / 64
    // is 0.5.
    s.GetFrameRectNormalized(1, &f);
    EXPECT_FLOAT_EQ(f.left, 0.32f);
    EXPECT_FLOAT_EQ(f.bottom, 0.5f);
}

TEST(Surface, ClipIsClampedToTheSurface)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 100, 100, 7);
    CRect big = MakeRect(-5, -5, 500, 500);
    s.SetClipRect(&big);
    CRect c;
    s.GetClipRect(&c);
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.top, 0);
    EXPECT_EQ(c.right, 100);
    EXPECT_EQ(c.bottom, 100);
    // Each edge lies within the surface, so clamping changes nothing and left stays greater than
    // right. A null rectangle then restores the full area.
    CRect inverted = MakeRect(60, 10, 20, 90);
    s.SetClipRect(&inverted);
    EXPECT_EQ(s.GetClipLeft(), 60);
    EXPECT_EQ(s.GetClipRight(), 20) << "not corrected: admits nothing";
    s.SetClipRect(nullptr);
    EXPECT_EQ(s.GetClipRight(), 100);
}

TEST(Surface, CoordinateConversionsTruncate)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 101, 800, 7);
    EXPECT_EQ(s.ToPixelX(0.5f), 50);
    // -50.5 becomes -50, because the conversion cuts toward zero rather than rounding down to -51.
    EXPECT_EQ(s.ToPixelX(-0.5f), -50);
    EXPECT_EQ(s.ToPixelY(0.999f), 799);
    EXPECT_FLOAT_EQ(s.ToNormalizedY(400), 0.5f);
    // Converting a float beyond the int range is undefined in C++, so the value has to be limited
    // before the cast.
    EXPECT_EQ(s.ToPixelX(1e30f), INT_MAX) << "no overflow";
    CTorvelSurface empty;
    // The width is 0 here, so the division must be avoided and 0 returned in its place.
    EXPECT_EQ(empty.ToNormalizedX(3), 0.0f);
}

TEST(Surface, TextureWithoutRendererKeepsPixelsOnly)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 4, 4, 4, TE_SURFACE_TEXTURE);
    ASSERT_NE(s.GetPixels(), nullptr);
    EXPECT_EQ(s.GetTexture(), 0u);
    // With no renderer no texture name is made, yet a valid format and type pair succeeds. Pairs
    // are still checked: the packed 5_6_5 type goes with RGB, not with RGBA.
    EXPECT_EQ(s.CreateTexture(TE_GL_RGB, TE_GL_UNSIGNED_BYTE, 0), TE_OK);
    EXPECT_EQ(s.CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_SHORT_5_6_5, 0), TE_ERR_UNSUPPORTED);
    EXPECT_EQ(s.CreateTexture(0x1906, TE_GL_UNSIGNED_BYTE, 0), TE_ERR_UNSUPPORTED);
    // The plane has to exist before the next call, because it is the plane that makes
    // CreateTextureAuto refuse this 16-bit surface.
    ASSERT_EQ(s.CreateAlphaPlane(), TE_OK);
    EXPECT_EQ(s.CreateTextureAuto(0), TE_ERR_UNSUPPORTED) << "16-bit with a plane";
    CTorvelSurface empty;
    EXPECT_EQ(empty.CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0), TE_ERR_MALFORMED);
    EXPECT_EQ(empty.RecreateTexture(), TE_ERR_MALFORMED);
    EXPECT_EQ(empty.UpdateTexture(), TE_ERR_MALFORMED);
}

TEST(Surface, InvertComplementsEveryWord)
{
    FakeGraphicsHost host;
    TestSurface s(&host, 2, 1, 6);
    EXPECT_EQ(s.Fill(0xFF00FF00, nullptr), TE_OK);
    // The complement covers the whole word, alpha included: opaque 0xFF00FF00 turns into
    // 0x00FF00FF with alpha 0.
    s.Invert();
    EXPECT_EQ(s.GetPixel(1, 0), 0x00FF00FFu);
}

} // namespace
