// The OpenGL ES renderer's queue under Xvfb: runs of quads of one state become one draw,
// and whatever ends a run (another texture, blending, clip or program, a fill, text, a
// texture written or deleted, a read-back) draws the queue first, so that the pixels are
// those of the calls made one by one.
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "tests/engine/graphics/FontFixture.h"
#include "tests/engine/runtime/shell/support/RecordingShellApplication.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {
const int W = 800;
const int H = 480;

struct RendererQueue : ::testing::Test {
    CRecordingShellApplication app;
    ITorvelGraphicsExt* gl = nullptr;
    CTorvelSurface red;    // 32 x 32 opaque
    CTorvelSurface blue;   // 32 x 32 opaque
    CTorvelSurface glass;  // 32 x 32 premultiplied, half transparent green
    CTorvelSurface screen; // the software side
    CTorvelBitmapFont font;

    void SetUp() override
    {
        TorvelDisplayMode mode;
        app.GetDefaultMode(mode);
        ASSERT_EQ(app.CreateWindow(0, &mode), 1);
        gl = app.GetGraphicsContext()->GetHardwareRenderer();
        ASSERT_EQ(gl->GetRenderer(), TE_RENDERER_GLES2);
        ASSERT_NO_FATAL_FAILURE(MakeImage(&red, 0xFFE02020));
        ASSERT_NO_FATAL_FAILURE(MakeImage(&blue, 0xFF2040E0));
        ASSERT_NO_FATAL_FAILURE(MakeImage(&glass, 0x80008000));
        TorvelSurfaceDesc s{W, H, 0, 0, 0, 0};
        ASSERT_EQ(screen.Create(&app, &s), 1);
        ASSERT_EQ(font.LoadFromFile(&app, CTorvelString(WriteFontFixture().c_str()), 0), 1);
    }

    void TearDown() override
    {
        font.Unload();
        red.Destroy();
        blue.Destroy();
        glass.Destroy();
        screen.Destroy();
    }

    void MakeImage(CTorvelSurface* s, uint32_t argb)
    {
        TorvelSurfaceDesc d{32, 32, 0, 0, TE_SURFACE_TEXTURE, 0};
        ASSERT_EQ(s->Create(&app, &d), 1);
        EXPECT_EQ(s->Fill(argb, nullptr), TE_OK);
        ASSERT_NE(s->GetTexture(), 0u);
    }

    // One pixel of the renderer's back buffer as 0xRRGGBB, y from the top.
    uint32_t At(int x, int y)
    {
        uint8_t p[4] = {};
        EXPECT_EQ(gl->ReadPixels(x, H - 1 - y, 1, 1, p), TE_OK);
        return ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
    }

    static int Diff(uint32_t a, uint32_t b)
    {
        int worst = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF));
            worst = d > worst ? d : worst;
        }
        return worst;
    }
};

// Overlapping draws whose order shows in the pixels; both targets get the same calls.
void DrawInterleaved(ITorvelGraphicsContext* t, CTorvelSurface* red, CTorvelSurface* blue,
                     CTorvelSurface* glass, CTorvelBitmapFont* font, int textFlags)
{
    EXPECT_EQ(t->Fill(0xFF101010, nullptr), TE_OK);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t->Blit(20 + i * 16, 20, red, nullptr, 0),
                  TE_OK); // one run, each over the one before
    }
    EXPECT_EQ(t->Blit(60, 30, blue, nullptr, 0), TE_OK); // another texture over the run
    EXPECT_EQ(t->Blit(70, 40, red, nullptr, 0), TE_OK);  // and the first texture over that
    EXPECT_EQ(t->Blit(50, 25, glass, nullptr, TE_BLT_ALPHA), TE_OK); // blended over both
    CRect g{40, 60, 140, 90};
    // flat: the two targets interpolate a slope differently
    EXPECT_EQ(t->FillGradient(0xFF30C060, 0xFF30C060, 0xFF30C060, 0xFF30C060, &g), TE_OK);
    EXPECT_EQ(t->Blit(80, 50, blue, nullptr, 0), TE_OK); // a texture over the fill
    CRect text{30, 70, 300, 120};
    font->DrawText(&text, t, CTorvelString("AB AB BA"), 0xFFFFFF00, textFlags, nullptr);
    EXPECT_EQ(t->Blit(36, 72, red, nullptr, 0), TE_OK); // a quad over the text
    CRect cleared{40, 75, 60, 95};
    EXPECT_EQ(t->Fill(0xFF808000, &cleared), TE_OK); // a clear over the queued quad
    EXPECT_EQ(t->Blit(50, 85, glass, nullptr, TE_BLT_ALPHA), TE_OK);
    CRect clip{200, 20, 240, 60};
    t->SetClipRect(&clip);
    EXPECT_EQ(t->Blit(190, 10, blue, nullptr, 0), TE_OK);
    EXPECT_EQ(t->Blit(220, 40, red, nullptr, 0), TE_OK);
    t->SetClipRect(nullptr);
    EXPECT_EQ(t->Blit(230, 50, blue, nullptr, 0), TE_OK);
    EXPECT_EQ(t->DrawLine(180, 100, 300, 100, 0xFFFFFFFF, 0xFFFFFFFF), TE_OK);
    EXPECT_EQ(t->Blit(250, 90, red, nullptr, 0), TE_OK); // over the line
    CRect twice{300, 20, 364, 84};
    EXPECT_EQ(t->StretchBlit(&twice, blue, nullptr, 0), TE_OK);
    CRect dim{320, 40, 400, 70};
    EXPECT_EQ(t->ScaleColors(&dim, 0.5f), TE_OK);
    EXPECT_EQ(t->Blit(340, 50, glass, nullptr, TE_BLT_ALPHA), TE_OK);
}
} // namespace

TEST_F(RendererQueue, InterleavedTexturesFillsAndTextMatchTheSoftwareScene)
{
    const long before = gl->GetDrawCount();
    DrawInterleaved(gl, &red, &blue, &glass, &font, 0);
    std::vector<uint8_t> rgba((size_t)W * H * 4);
    // A plain GL read-back sees everything queued.
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const long draws = gl->GetDrawCount() - before;
    DrawInterleaved(&screen, &red, &blue, &glass, &font, TE_BLT_ALPHA);

    CTorvelSurface back; // the renderer's picture, saved to look at
    TorvelSurfaceDesc d{W, H, 0, 7, 0, 0};
    ASSERT_EQ(back.Create(&app, &d), 1);
    int worst = 0, off = 0;
    std::string first;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = &rgba[((size_t)(H - 1 - y) * W + x) * 4];
            const uint32_t got = ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
            back.SetPixel(x, y, got | 0xFF000000u);
            const int diff = Diff(got, screen.GetPixel(x, y));
            worst = std::max(worst, diff);
            if (diff > 2 && off++ == 0) {
                first = "first at " + std::to_string(x) + ", " + std::to_string(y);
            }
        }
    }
    if (const char* dir = std::getenv("THORNET_SCRATCH")) {
        EXPECT_EQ(back.SaveImage(CTorvelString((std::string(dir) + "/renderer-queue.png").c_str())),
                  TE_OK);
    }
    back.Destroy();
    EXPECT_LE(worst, 2);
    EXPECT_EQ(off, 0) << first;
    // The six red quads at the start are one draw; every later call ends a run.
    EXPECT_EQ(draws, 17);
}

TEST_F(RendererQueue, RunsOfOneStateAreOneDraw)
{
    struct Case {
        const char* name;
        std::function<void(RendererQueue&)> draw;
        long draws;
    } cases[] = {
        {"500 quads of one texture",
         [](RendererQueue& t) {
             for (int i = 0; i < 500; ++i)
                 EXPECT_EQ(t.gl->Blit(i % 700, i % 400, &t.red, nullptr, 0), TE_OK);
         },
         1},
        {"more quads than the queue holds",
         [](RendererQueue& t) {
             for (int i = 0; i < 1500; ++i)
                 EXPECT_EQ(t.gl->Blit(i % 700, i % 400, &t.red, nullptr, 0), TE_OK);
         },
         2},
        {"two textures taking turns",
         [](RendererQueue& t) {
             for (int i = 0; i < 10; ++i)
                 EXPECT_EQ(t.gl->Blit(i * 40, 0, i % 2 ? &t.blue : &t.red, nullptr, 0), TE_OK);
         },
         10},
        {"blending on and off",
         [](RendererQueue& t) {
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(t.gl->Blit(i * 40, 0, &t.red, nullptr, i < 2 ? 0 : TE_BLT_ALPHA), TE_OK);
         },
         2},
        {"the same clip set again",
         [](RendererQueue& t) {
             CRect clip{0, 0, 400, 400};
             for (int i = 0; i < 4; ++i) {
                 t.gl->SetClipRect(&clip);
                 EXPECT_EQ(t.gl->Blit(i * 40, 0, &t.red, nullptr, 0), TE_OK);
             }
         },
         1},
        {"fills of one kind, then lines",
         [](RendererQueue& t) {
             for (int i = 0; i < 3; ++i) {
                 CRect r{i * 40, 0, i * 40 + 30, 30};
                 EXPECT_EQ(t.gl->FillGradient(0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, &r),
                           TE_OK);
             }
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(t.gl->DrawLine(0, 50 + i, 100, 50 + i, ~0u, ~0u), TE_OK);
         },
         2},
        {"nothing drawn", [](RendererQueue&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
        gl->Flush();
        const long before = gl->GetDrawCount();
        c.draw(*this);
        gl->Flush();
        EXPECT_EQ(gl->GetDrawCount() - before, c.draws);
    }
}

TEST_F(RendererQueue, AWrittenOrDeletedTextureDoesNotChangeWhatWasDrawnBefore)
{
    EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
    EXPECT_EQ(gl->Blit(0, 0, &red, nullptr, 0), TE_OK);
    EXPECT_EQ(red.Fill(0xFF20E020, nullptr), TE_OK); // a software fill uploads the texture again
    EXPECT_EQ(gl->Blit(100, 0, &red, nullptr, 0), TE_OK);
    EXPECT_EQ(gl->Blit(200, 0, &blue, nullptr, 0), TE_OK);
    blue.DeleteTexture();
    EXPECT_EQ(At(5, 5), 0xE02020u);
    EXPECT_EQ(At(105, 5), 0x20E020u);
    EXPECT_EQ(At(205, 5), 0x2040E0u);
}

TEST_F(RendererQueue, StateSetBehindTheRendererIsSetAgainAfterForgetState)
{
    EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
    EXPECT_EQ(gl->Blit(0, 0, &glass, nullptr, TE_BLT_ALPHA), TE_OK);
    gl->Flush();
    // Someone else's GL: another program, no blending, no texture, a scissor box.
    glUseProgram(0);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    gl->ForgetState();
    EXPECT_EQ(gl->Fill(0xFF000080, nullptr), TE_OK);
    EXPECT_EQ(gl->Blit(100, 100, &glass, nullptr, TE_BLT_ALPHA), TE_OK);
    EXPECT_EQ(At(300, 300), 0x000080u);          // the whole target was cleared
    EXPECT_LE(Diff(At(110, 110), 0x008040u), 2); // blended over it
}
