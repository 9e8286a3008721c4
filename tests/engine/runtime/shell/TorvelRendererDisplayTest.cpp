// The OpenGL ES 2.0 renderer on Mesa under Xvfb: one scene drawn by the renderer and by a
// software surface must give the same pixels; what the two draw differently by design is
// checked against its own arithmetic.
#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelMatrix4.h"
#include "tests/engine/runtime/shell/support/XTestDriver.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

// after gtest: Xlib defines None and Bool as macros
#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
// The software surface is made in this size, and ReadBack and the pixel indices below rely on it,
// so the window's default mode has to be 800 x 480 as well.
const int W = 800;
const int H = 480;

// Colours of the 4 x 2 blocks of the 64 x 32 test image (no black, so that the colour key
// 0 never matches).
const uint32_t kBlocks[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                             0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFFFFFFFF};

// Each test gets its own window and renderer. The gl pointer is borrowed from the application and
// is not deleted here. Since app is declared first it is destroyed last, after the surfaces that
// were created with it.
struct Renderer : ::testing::Test {
    CRecordingShellApplication app;
    ITorvelGraphicsExt* gl = nullptr;
    CTorvelSurface image;  // 64 x 32 opaque blocks
    CTorvelSurface glass;  // 32 x 32, premultiplied, alpha by column
    CTorvelSurface screen; // the software side of the comparison

    void SetUp() override
    {
        TorvelDisplayMode mode;
        app.GetDefaultMode(mode);
        // The window has to exist before the renderer is asked for. A failed ASSERT in SetUp makes
        // gtest skip the test body, so no test runs with a null gl.
        ASSERT_EQ(app.CreateWindow(0, &mode), 1);
        gl = app.GetGraphicsContext()->GetHardwareRenderer();
        ASSERT_EQ(gl->GetRenderer(), 1);
        TorvelSurfaceDesc d{64, 32, 0, 0, TE_SURFACE_TEXTURE, 0};
        ASSERT_EQ(image.Create(&app, &d), 1);
        for (int b = 0; b < 8; ++b) {
            // Block b lies in column b % 4 and row b / 4: block 5 covers x 16 to 32 and y 16 to
            // 32. The spot checks below find their colours this way.
            CRect r{(b % 4) * 16, (b / 4) * 16, (b % 4) * 16 + 16, (b / 4) * 16 + 16};
            EXPECT_EQ(image.Fill(kBlocks[b], &r), TE_OK);
        }
        ASSERT_NE(image.GetTexture(), 0u);
        TorvelSurfaceDesc g{32, 32, 0, 0, TE_SURFACE_TEXTURE, 0};
        ASSERT_EQ(glass.Create(&app, &g), 1);
        for (int x = 0; x < 32; x += 8) {
            // The four columns get alpha 63, 127, 191 and 255. Red equals alpha and green is half
            // of it, so no channel exceeds alpha, as premultiplied colours require.
            uint32_t a = 64u * (uint32_t)(x / 8) + 63u;
            uint32_t red = a; // premultiplied full red
            CRect r{x, 0, x + 8, 32};
            EXPECT_EQ(glass.Fill((a << 24) | (red << 16) | ((a / 2) << 8), &r), TE_OK);
        }
        // Made without the texture flag: this surface is a drawing target, and as a source the
        // renderer must refuse it.
        TorvelSurfaceDesc s{W, H, 0, 0, 0, 0};
        ASSERT_EQ(screen.Create(&app, &s), 1);
    }

    void TearDown() override
    {
        // The surfaces are released while the application and its context still exist.
        image.Destroy();
        glass.Destroy();
        screen.Destroy();
    }

    // The renderer's back buffer as 0xAARRGGBB, top row first.
    std::vector<uint32_t> ReadBack()
    {
        std::vector<uint8_t> rgba((size_t)W * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint32_t> out((size_t)W * H);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // OpenGL returns the bottom row first, so row y of the result is read from row H -
                // 1 - y: the top row 0 comes from row 479.
                const uint8_t* p = &rgba[((size_t)(H - 1 - y) * W + x) * 4];
                out[(size_t)y * W + x] =
                    ((uint32_t)p[3] << 24) | ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
            }
        }
        return out;
    }

    // Gives the largest difference of one channel, not the sum: 0x400000 against 0x3F0002 gives 2.
    // Alpha is left out because the two targets need not store the same alpha.
    static int Diff(uint32_t a, uint32_t b)
    {
        int worst = 0;
        for (int shift = 0; shift < 24; shift += 8) { // colour channels only
            // The channels are made signed before the subtraction, since an unsigned difference
            // would wrap when b is the larger one.
            int d = abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF));
            worst = d > worst ? d : worst;
        }
        return worst;
    }
};

// Both targets get the same calls.
void DrawScene(ITorvelGraphicsContext* t, CTorvelSurface* image, CTorvelSurface* glass)
{
    // Covers the whole target first, so nothing left from an earlier frame enters the comparison.
    EXPECT_EQ(t->Fill(0xFF202040, nullptr), TE_OK);
    CRect box{10, 10, 60, 40};
    EXPECT_EQ(t->Fill(0xFF00C000, &box), TE_OK);
    EXPECT_EQ(t->Blit(100, 10, image, nullptr, 0), TE_OK);
    // The middle two block columns, a source rectangle that touches neither side edge of the
    // image.
    CRect part{16, 0, 48, 32};
    EXPECT_EQ(t->Blit(200, 10, image, &part, 0), TE_OK);
    EXPECT_EQ(t->Blit(300, 10, image, nullptr, TE_BLT_MIRROR_X), TE_OK);
    EXPECT_EQ(t->Blit(400, 10, image, nullptr, TE_BLT_MIRROR_Y), TE_OK);
    EXPECT_EQ(t->Blit(500, 10, image, nullptr, TE_BLT_MIRROR_X | TE_BLT_MIRROR_Y), TE_OK);
    EXPECT_EQ(t->Blit(600, 10, glass, nullptr, TE_BLT_ALPHA), TE_OK);
    EXPECT_EQ(t->Blit(650, 10, image, nullptr, TE_BLT_NOCLIP | TE_BLT_COLORKEY | TE_BLT_SMOOTH),
              TE_OK);
    CRect twice{10, 100, 138, 164};
    EXPECT_EQ(t->StretchBlit(&twice, image, nullptr, 0), TE_OK);
    CRect half{700, 100, 732, 116};
    EXPECT_EQ(t->StretchBlit(&half, image, nullptr, TE_BLT_SMOOTH), TE_OK);
    // The x value is meant to be ignored: centring puts the left edge at (800 - 64) / 2 = 368.
    EXPECT_EQ(t->Blit(12345, 200, image, nullptr, TE_BLT_CENTER_X), TE_OK);
    // The image would cover 140 to 204 by 90 to 122; the clip leaves 150 to 190 by 100 to 122.
    CRect clip{150, 100, 190, 130};
    t->SetClipRect(&clip);
    EXPECT_EQ(t->Blit(140, 90, image, nullptr, 0), TE_OK);
    // The clip stays in force until it is reset, and would otherwise cut off everything drawn
    // after it.
    t->SetClipRect(nullptr);
    EXPECT_EQ(t->BlitTinted(300, 100, image, nullptr, 0xFF808080, 0), TE_OK);
    CRect grad{10, 200, 74, 264};
    EXPECT_EQ(t->FillGradient(0xFF000000, 0xFFFF0000, 0xFFFF00FF, 0xFF0000FF, &grad), TE_OK);
    CRect scaled{400, 100, 464, 132};
    // ScaleColors works on what is already in the target, so the image has to be drawn there
    // first; 0.5 then halves its channels.
    EXPECT_EQ(t->Blit(400, 100, image, nullptr, 0), TE_OK);
    EXPECT_EQ(t->ScaleColors(&scaled, 0.5f), TE_OK);
    CRectF moved{0.0f, 0.5f, 0.08f, 0.5667f};
    CTorvelMatrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    m.m[3] = 0.25f;
    m.m[7] = 0.25f;
    EXPECT_EQ(t->StretchBlitTransformed(&moved, &m, image, nullptr, 0), TE_OK);
    // One line is level, one upright, each in a single colour, so slanted steps and colour
    // blending cannot differ between the targets.
    EXPECT_EQ(t->DrawLine(10, 300, 110, 300, 0xFFFFFFFF, 0xFFFFFFFF), TE_OK);
    EXPECT_EQ(t->DrawLine(120, 300, 120, 350, 0xFFFF8000, 0xFFFF8000), TE_OK);
}
} // namespace

TEST_F(Renderer, TheSceneMatchesTheSoftwareSurfaces)
{
    DrawScene(gl, &image, &glass);
    // the rotated and matrix blits have no software twin; at angle 0 and pi they equal
    // a plain and a doubly mirrored blit
    EXPECT_EQ(gl->BlitRotated(100, 400, &image, 0.0f, 64, 0), TE_OK);
    // A half turn takes pixel (x, y) to (63 - x, 31 - y), which is both mirrors at once. Size 64
    // equals the larger side, so nothing is scaled.
    EXPECT_EQ(gl->BlitRotated(200, 400, &image, 3.14159265f, 64, 0), TE_OK);
    CRect m1{300, 400, 364, 432};
    // The target has the size of the image and the tint is opaque white, which leaves the colours
    // as they are.
    EXPECT_EQ(gl->BlitMatrix(&m1, &image, nullptr, 0.0f, 0xFFFFFFFF, 0), TE_OK);
    CRect m2{400, 400, 464, 432};
    EXPECT_EQ(gl->BlitMatrix(&m2, &image, nullptr, 3.14159265f, 0xFFFFFFFF, 0), TE_OK);
    // The renderer's result is copied out before the software side draws, so the two are compared
    // as finished pictures.
    std::vector<uint32_t> got = ReadBack();

    DrawScene(&screen, &image, &glass);
    EXPECT_EQ(screen.Blit(100, 400, &image, nullptr, 0), TE_OK);
    EXPECT_EQ(screen.Blit(200, 400, &image, nullptr, TE_BLT_MIRROR_X | TE_BLT_MIRROR_Y), TE_OK);
    EXPECT_EQ(screen.Blit(300, 400, &image, nullptr, 0), TE_OK);
    EXPECT_EQ(screen.Blit(400, 400, &image, nullptr, TE_BLT_MIRROR_X | TE_BLT_MIRROR_Y), TE_OK);

    int off = 0;
    int worst = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            int d = Diff(got[(size_t)y * W + x], screen.GetPixel(x, y));
            worst = d > worst ? d : worst;
            if (d > 8) {
                // Only differences above 8 are counted, and the limit is 800 x 480 / 500 = 768
                // pixels. A wrongly drawn 64 x 32 image would have up to 2048 such pixels and
                // fail.
                ++off;
            }
        }
    }
    // Texture filtering blends the block edges of the 2x stretch and rasterisation may
    // place a line's end pixel differently; everything else agrees within rounding.
    EXPECT_LT(off, W * H / 500) << "pixels off by more than 8: " << off << ", worst " << worst;
    // spot checks inside regions
    EXPECT_EQ(got[(size_t)20 * W + 20] & 0xFFFFFF, 0x00C000u);
    EXPECT_EQ(got[(size_t)12 * W + 102] & 0xFFFFFF, 0xFF0000u);
    // The image starts at 300, so x = 362 is its column 62; mirrored that is source column 1, in
    // the red first block.
    EXPECT_EQ(got[(size_t)12 * W + 302 + 60] & 0xFFFFFF, 0xFF0000u) << "mirrored in x";
    EXPECT_EQ(got[(size_t)200 * W + 368] & 0xFFFFFF, 0xFF0000u) << "centred: 400 - 32";
    EXPECT_EQ(got[(size_t)120 * W + 145] & 0xFFFFFF, 0x202040u) << "outside the clip";
    // This is source pixel (155 - 140, 120 - 90) = (15, 30), in the first block of the lower row.
    EXPECT_EQ(got[(size_t)120 * W + 155] & 0xFFFFFF, 0x00FFFFu) << "inside the clip";
}

TEST_F(Renderer, OperationsThatDifferFromSoftwareFollowTheirOwnArithmetic)
{
    // The grey 0x40 is the base of the sums below; on black, adding and replacing would look the
    // same.
    EXPECT_EQ(gl->Fill(0xFF404040, nullptr), TE_OK);
    CRect dst{0, 0, 64, 32};
    EXPECT_EQ(gl->FillBlended(0x80FFFFFF, &dst), TE_OK); // additive: 64 + 255 x 128/255
    EXPECT_EQ(gl->Blit(100, 0, &image, nullptr, TE_BLT_HALF), TE_OK); // multiply with 0x40
    EXPECT_EQ(gl->BlitTinted(200, 0, &image, nullptr, 0xFF0000FF, TE_BLT_ALPHA_ONLY),
              TE_OK); // alpha 1: the sample
    EXPECT_EQ(gl->BlitTinted(300, 0, &image, nullptr, 0x0100FF00, TE_BLT_ALPHA_ONLY),
              TE_OK); // ~the colour
    CRect wide{400, 0, 464, 32};
    EXPECT_EQ(gl->StretchBlitTinted(&wide, &image, nullptr, 0x80FFFFFF, 0),
              TE_OK); // premultiplied, over 0x40
    // A fully transparent tint counts as success although nothing is drawn.
    EXPECT_EQ(gl->BlitTinted(500, 0, &image, nullptr, 0x00FFFFFF, 0), 1); // alpha 0: nothing
    CTorvelSurface bare;
    TorvelSurfaceDesc d{8, 8, 0, 0, 0, 0};
    ASSERT_EQ(bare.Create(&app, &d), 1);
    // Sources without a texture and null sources give 2; the pixel at (602, 2) must then still
    // show the background.
    EXPECT_EQ(gl->Blit(600, 0, &bare, nullptr, 0), 2) << "no texture";
    EXPECT_EQ(gl->Blit(600, 0, nullptr, nullptr, 0), 2);
    EXPECT_EQ(gl->Blit(600, 0, &screen, nullptr, 0), 2);
    bare.Destroy();
    std::vector<uint32_t> got = ReadBack();
    auto at = [&](int x, int y) { return got[(size_t)y * W + x] & 0xFFFFFF; };
    EXPECT_LE(Diff(at(5, 5), 0xC0C0C0), 2);
    EXPECT_LE(Diff(at(102, 2), 0x400000), 1) << "red x 0x40";
    EXPECT_LE(Diff(at(202, 2), 0xFF0000), 1);
    // The tint's alpha weighs the sample and the rest weighs the tint colour: with 1/255, green
    // becomes 255 x 254/255 = 254, or 0xFE, and red is 1, within the tolerance.
    EXPECT_LE(Diff(at(302, 2), 0x00FE00), 2);
    // With alpha 128/255, red is 128 + 64 x 127/255, about 160 or 0xA0; green and blue keep only
    // the background's share of 32, or 0x20.
    EXPECT_LE(Diff(at(402, 2), 0xA02020), 3) << "half white over 0x40";
    EXPECT_EQ(at(502, 2), 0x404040u);
    EXPECT_EQ(at(602, 2), 0x404040u);
}

TEST_F(Renderer, RotationScalesTheLargerSideAndTurnsAboutTheCentre)
{
    EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
    // 64 x 32 with size 32: 32 x 16 at (100, 100); turned by a quarter: 16 x 32 about the
    // centre (116, 108)
    EXPECT_EQ(gl->BlitRotated(100, 100, &image, 0.0f, 32, 0), TE_OK);
    // The unturned box would be 300 to 332 by 100 to 116 with its centre at (316, 108); turned it
    // covers 308 to 324 by 92 to 124.
    EXPECT_EQ(gl->BlitRotated(300, 100, &image, 1.5707963f, 32, 0), TE_OK);
    // Centred in both directions, the 64 x 32 image starts at (368, 224) whatever position is
    // passed.
    EXPECT_EQ(gl->BlitRotated(0, 0, &image, 0.0f, 64, TE_BLT_CENTER_X | TE_BLT_CENTER_Y), TE_OK);
    std::vector<uint32_t> got = ReadBack();
    // No block of the image is black, so a pixel that is not zero over the black fill belongs to
    // the image.
    auto lit = [&](int x, int y) { return (got[(size_t)y * W + x] & 0xFFFFFF) != 0; };
    EXPECT_TRUE(lit(101, 101));
    EXPECT_TRUE(lit(130, 114));
    EXPECT_FALSE(lit(133, 101));
    EXPECT_FALSE(lit(101, 117));
    EXPECT_TRUE(lit(309, 93)) << "turned: now 16 wide and 32 high";
    EXPECT_TRUE(lit(322, 122));
    // Inside the unturned box but left of the turned one, so this fails if the angle is ignored.
    EXPECT_FALSE(lit(302, 101));
    EXPECT_FALSE(lit(329, 108));
    EXPECT_TRUE(lit(369, 225));
    EXPECT_TRUE(lit(430, 254));
    EXPECT_FALSE(lit(366, 240));
    EXPECT_FALSE(lit(434, 240));
}

TEST_F(Renderer, FillKeepsTheClipForLaterDrawingAndClipsAreClamped)
{
    CRect clip{100, 100, 200, 200};
    gl->SetClipRect(&clip);
    EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK); // only the clip
    CRect outside{0, 0, 50, 50};
    EXPECT_EQ(gl->Fill(0xFFFF0000, &outside), TE_OK); // exactly the rectangle, clip or not
    // Without a rectangle the gradient fills the clip, which shows that the fill outside it did
    // not remove or change the clip.
    EXPECT_EQ(gl->FillGradient(0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, nullptr), TE_OK);
    std::vector<uint32_t> got = ReadBack();
    auto at = [&](int x, int y) { return got[(size_t)y * W + x] & 0xFFFFFF; };
    EXPECT_EQ(at(10, 10), 0xFF0000u);
    EXPECT_EQ(at(150, 150), 0x00FF00u);
    // Nothing has been drawn here, since the first fill was limited to the clip; the test can
    // therefore only say which colour the pixel must not have.
    EXPECT_NE(at(250, 250), 0x00FF00u) << "the gradient stays inside the clip";
    CRect huge{-10, -10, 5000, 5000};
    gl->SetClipRect(&huge);
    EXPECT_EQ(gl->GetClipLeft(), 0);
    EXPECT_EQ(gl->GetClipRight(), 800);
    EXPECT_EQ(gl->GetClipBottom(), 480);
    // The right edge lies left of the left edge; it is raised to 300, which gives an empty clip
    // and no negative width.
    CRect inverted{300, 10, 200, 20};
    gl->SetClipRect(&inverted);
    EXPECT_EQ(gl->GetClipRight(), 300);
    gl->SetClipRect(nullptr);
}

TEST_F(Renderer, ALineIsNotBlendedByWhatCameBefore)
{
    EXPECT_EQ(gl->Fill(0xFF404040, nullptr), TE_OK);
    CRect r{0, 0, 10, 10};
    EXPECT_EQ(gl->FillBlended(0x80FFFFFF, &r), TE_OK); // leaves additive blending on
    // The line's own alpha is 0x80, yet it must come out as full red. Any blending would leave
    // some of the grey's 0x40 in green and blue.
    EXPECT_EQ(gl->DrawLine(0, 100, 50, 100, 0x80FF0000, 0x80FF0000), TE_OK);
    std::vector<uint32_t> got = ReadBack();
    EXPECT_LE(Diff(got[(size_t)100 * W + 20], 0xFF0000), 1);
}

TEST_F(Renderer, ProgramsCacheLocationsAndRebuildAfterARelease)
{
    CTorvel3DProgram* textured = gl->GetBuiltInProgram(TE_PROGRAM_TEXTURED);
    ASSERT_NE(textured, nullptr);
    EXPECT_GT(textured->GetProgramId(), 0);
    // The renderer may have looked up locations already, so the count is not assumed to be zero: a
    // filled cache must not grow, an empty one gains just "position".
    int before = textured->CachedAttributeCount();
    EXPECT_EQ(textured->GetAttributeLocation("position"), CTorvel3DProgram::TE_ATTRIB_POSITION);
    EXPECT_EQ(textured->GetAttributeLocation("nothing_here"), -1);
    // Asked a second time because a miss kept by the first call would show up in the count below.
    EXPECT_EQ(textured->GetAttributeLocation("nothing_here"), -1);
    EXPECT_EQ(textured->CachedAttributeCount(), before > 0 ? before : 1) << "misses are not kept";
    // the tinted program is fed through the modulated program's locations
    for (const char* name : {"position", "uv", "color"}) {
        EXPECT_EQ(gl->GetBuiltInProgram(TE_PROGRAM_TINTED)->GetAttributeLocation(name),
                  gl->GetBuiltInProgram(TE_PROGRAM_MODULATED)->GetAttributeLocation(name))
            << name;
    }

    CTorvel3DProgram p;
    CTorvelString vs("attribute vec3 position; void main() { gl_Position = vec4(position, 1.0); }");
    CTorvelString fs("precision mediump float; void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_EQ(p.Create(gl, vs, fs), 1);
    EXPECT_EQ(p.GetOwner(), gl);
    EXPECT_GE(p.GetAttributeLocation("position"), 0);
    EXPECT_EQ(p.CachedAttributeCount(), 1);
    // Release forgets the owner as well as the id and the cached locations, yet Rebuild takes no
    // arguments and still succeeds, so what it needs outlasts a Release.
    p.Release();
    EXPECT_EQ(p.GetProgramId(), 0);
    EXPECT_EQ(p.CachedAttributeCount(), 0);
    EXPECT_EQ(p.GetOwner(), nullptr);
    ASSERT_EQ(p.Rebuild(), 1);
    EXPECT_GT(p.GetProgramId(), 0);
    p.Release();

    CTorvel3DProgram broken;
    // Only the fragment source is bad. The vertex shader, which compiles, must be given up as
    // well, so a failed Create leaves all three ids at 0.
    EXPECT_EQ(broken.Create(gl, vs, CTorvelString("this is not glsl")), 2);
    EXPECT_EQ(broken.GetVertexShaderId(), 0);
    EXPECT_EQ(broken.GetFragmentShaderId(), 0);
    EXPECT_EQ(broken.GetProgramId(), 0);
    CTorvelString log;
    EXPECT_EQ(broken.GetLog(log), 0);
    // Above zero, not at or above it: some text has to stand in front of the fragment part.
    EXPECT_EQ(log.Find(CTorvelString("FRAGMENT SHADER:"), 0) > 0, true);
}

TEST_F(Renderer, ALostContextIsRestoredWithItsTexturesRecreated)
{
    // The texture is deleted while its context still exists; its id means nothing after the
    // release.
    image.DeleteTexture();
    ASSERT_EQ(gl->Release(), 1);
    EXPECT_EQ(gl->GetBuiltInProgram(TE_PROGRAM_TEXTURED), nullptr);
    // The gl pointer taken in SetUp is used again afterwards: the renderer object stays and only
    // its context is made anew.
    ASSERT_EQ(app.RecreateGraphics(), 1);
    EXPECT_EQ(gl->Resize(W, H), TE_OK);
    // Needs the new context. Nothing is filled again, so the two colours checked below must come
    // from the surface's own pixels.
    ASSERT_EQ(image.RecreateTexture(), 1);
    EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
    EXPECT_EQ(gl->Blit(0, 0, &image, nullptr, 0), TE_OK);
    std::vector<uint32_t> got = ReadBack();
    EXPECT_EQ(got[(size_t)2 * W + 2] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(got[(size_t)20 * W + 60] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(Renderer, MipLevelsAreMadeOnlyForPowerOfTwoSizes)
{
    CTorvelSurface pot;
    // Both sides are powers of two though they differ, which is enough for mip levels.
    TorvelSurfaceDesc d{64, 16, 0, 0, 0, 0};
    ASSERT_EQ(pot.Create(&app, &d), 1);
    EXPECT_EQ(pot.Fill(0xFF00FF00, nullptr), TE_OK);
    ASSERT_EQ(pot.CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 1), 1);
    EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
    CRect tiny{10, 10, 12, 11}; // 2 x 1: sampled from a small level
    EXPECT_EQ(gl->StretchBlit(&tiny, &pot, nullptr, 0), TE_OK);
    std::vector<uint32_t> got = ReadBack();
    EXPECT_LE(Diff(got[(size_t)10 * W + 10], 0x00FF00), 2);
    // A wrong level size or format would be recorded as an OpenGL error even if the sampled pixel
    // looked right.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    pot.Destroy();
    CTorvelSurface odd;
    TorvelSurfaceDesc o{100, 64, 0, 4, 0, 0};
    ASSERT_EQ(odd.Create(&app, &o), 1);
    ASSERT_EQ(odd.CreateAlphaPlane(), 1);
    // The refusal has its own code, 11, and leaves the surface without a texture.
    EXPECT_EQ(odd.CreateTextureAuto(1), 11) << "16-bit with an alpha plane";
    EXPECT_EQ(odd.GetTexture(), 0u);
    odd.Destroy();
}

// A palette surface scales its mip levels without drawing from itself, so the upload that
// builds them cannot start another upload of the same surface.
TEST_F(Renderer, APaletteSurfaceBuildsItsMipLevelsWithoutUploadingItself)
{
    const uint8_t* lookup = app.GetColourLookup();
    ASSERT_NE(lookup, nullptr);
    // A palette need not hold pure green, so the expected colour is taken through the
    // application's own lookup and palette.
    const uint32_t green = app.GetPalette()[lookup[TorvelColourKey12(0, 255, 0)]] & 0xFFFFFF;
    CTorvelSurface pal;
    TorvelSurfaceDesc d{16, 16, 0, TE_PIXEL_PALETTE, 0, 0};
    ASSERT_EQ(pal.Create(&app, &d), 1);
    EXPECT_EQ(pal.Fill(0xFF00FF00, nullptr), TE_OK);
    ASSERT_EQ(pal.CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 1), 1);
    ASSERT_NE(pal.GetTexture(), 0u);
    CRect half{0, 0, 8, 16};
    // Filling half with the same green starts a new upload but leaves the expected colour of every
    // level unchanged.
    EXPECT_EQ(pal.Fill(0xFF00FF00, &half), 1) << "drawing re-uploads every level";
    EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
    CRect tiny{10, 10, 11, 11}; // 1 x 1: sampled from the smallest level
    EXPECT_EQ(gl->StretchBlit(&tiny, &pal, nullptr, 0), TE_OK);
    std::vector<uint32_t> got = ReadBack();
    EXPECT_LE(Diff(got[(size_t)10 * W + 10], green), 2);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    pal.Destroy();
}

TEST_F(Renderer, DeactivationClearsTheScreenAndAWindowResizeResizesTheRenderer)
{
    EXPECT_EQ(gl->Fill(0xFFFFFFFF, nullptr), TE_OK);
    // Deactivation itself draws: the white frame must be gone although no fill is called here.
    app.SetActive(0);
    std::vector<uint32_t> got = ReadBack();
    EXPECT_EQ(got[(size_t)100 * W + 100] & 0xFFFFFF, 0u) << "filled with colour 0";
    app.SetActive(1);
    XResizeWindow(app.GetDisplay(), app.GetWindow(), 640, 400);
    // The X server carries out the resize later, so events are handled until the client rectangle
    // shows the new width; checking at once could still see 800.
    PumpEventsUntil(app, [&] { return app.GetClientRect().right == 640; });
    EXPECT_EQ(gl->GetWidth(), 640);
    EXPECT_EQ(gl->GetHeight(), 400);
    // The clip right edge follows the new size without a call to SetClipRect.
    EXPECT_EQ(gl->GetClipRight(), 640);
    EXPECT_EQ(app.GetClientRect().right, 640);
}
