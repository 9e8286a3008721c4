// Fonts on the OpenGL ES renderer under Xvfb: the same texts drawn by the renderer and onto
// a software surface give the same pixels, in the expected number of batches; text with
// characters beyond 255 goes through Pango and its cache.
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "tests/engine/graphics/FontFixture.h"
#include "tests/engine/runtime/shell/support/RecordingShellApplication.h"
#include "tests/support/gl/GLDriver.h"

#include <GLES2/gl2.h>
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
const int W = 800;
const int H = 480;

struct FontDisplay : ::testing::Test {
    CRecordingShellApplication app;
    ITorvelGraphicsExt* gl = nullptr;
    CTorvelSurface screen;
    CTorvelBitmapFont font;

    void SetUp() override
    {
        ASSERT_TRUE(gdk_init_check(nullptr, nullptr));
        TorvelDisplayMode mode;
        app.GetDefaultMode(mode);
        ASSERT_EQ(app.CreateWindow(0, &mode), 1);
        KeepGLDriverLoaded();
        gl = app.GetGraphicsContext()->GetHardwareRenderer();
        ASSERT_EQ(gl->GetRenderer(), 1);
        TorvelSurfaceDesc s{W, H, 0, 0, 0, 0};
        ASSERT_EQ(screen.Create(&app, &s), 1);
        ASSERT_EQ(font.LoadFromFile(&app, CTorvelString(WriteFontFixture().c_str()), 0), 1);
        ASSERT_NE(font.GetPage(0)->texture, 0u);
    }

    void TearDown() override
    {
        font.Unload();
        screen.Destroy();
    }

    // The renderer's back buffer as 0xAARRGGBB, top row first.
    std::vector<uint32_t> ReadBack()
    {
        std::vector<uint8_t> rgba((size_t)W * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint32_t> out((size_t)W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = &rgba[((size_t)(H - 1 - y) * W + x) * 4];
                out[(size_t)y * W + x] =
                    ((uint32_t)p[3] << 24) | ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
            }
        return out;
    }

    // Both sides as images in the scratch folder, to look at when they differ.
    void SaveBoth(const std::vector<uint32_t>& back)
    {
        const char* dir = std::getenv("THORNET_SCRATCH");
        if (dir == nullptr) {
            return;
        }
        CTorvelSurface copy;
        TorvelSurfaceDesc d{W, H, 0, 7, 0, 0};
        if (copy.Create(&app, &d) != 1) {
            return;
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) copy.SetPixel(x, y, back[(size_t)y * W + x] | 0xFF000000u);
        EXPECT_EQ(copy.SaveImage(CTorvelString((std::string(dir) + "/renderer.png").c_str())),
                  TE_OK);
        EXPECT_EQ(screen.SaveImage(CTorvelString((std::string(dir) + "/software.png").c_str())),
                  TE_OK);
        copy.Destroy();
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

    // The largest channel difference between the renderer and the software screen, and
    // how many pixels are lit on the software side.
    int Compare(int* lit)
    {
        const std::vector<uint32_t> back = ReadBack();
        int worst = 0;
        *lit = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t s = screen.GetPixel(x, y);
                *lit += (s & 0xFFFFFF) != 0;
                worst = std::max(worst, Diff(back[(size_t)y * W + x], s));
            }
        if (worst > 3) {
            SaveBoth(back);
        }
        return worst;
    }
};

TEST_F(FontDisplay, RendererMatchesSoftwareInTheExpectedBatches)
{
    const std::string many(70, 'A');
    struct Case {
        std::string text;
        CRect rect;
        int flags;
        uint32_t colour;
        int batches;
    } cases[] = {
        {"AB", {10, 10, 200, 100}, 0, 0xFFFF0000, 1},
        {"A$COLOR=0xFF00FF00B$COLOR=0xFF0000FFA", {10, 10, 200, 100}, 0, 0xFFFFFFFF, 3},
        {"A$COLOR=0xFF00FF00", {10, 10, 200, 100}, 0, 0xFFFFFFFF, 1},
        {many, {0, 10, 800, 100}, 0, 0xFFFFFF00, 2},
        {"AB AB ABBA cc", {100, 50, 125, 200}, TE_TEXT_MULTILINE, 0xFF40C0FF, 1},
        {"AB\nBA",
         {100, 50, 300, 200},
         (int)TE_TEXT_MULTILINE | (int)TE_BLT_CENTER_X | (int)TE_BLT_CENTER_Y,
         0xFFFFFFFF,
         1},
        {"AB", {100, 50, 300, 200}, TE_TEXT_RIGHT, 0x80FFFFFF, 1},
        {"AB", {-3, 50, 300, 200}, 0, 0xFFFFFFFF, 1},
        {"A$COLOR=0xFFFFFFFFB", {10, 10, 200, 100}, 0, 0x00FFFFFF, 0}, // alpha 0: nothing at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
        EXPECT_EQ(screen.Fill(0xFF000000, nullptr), TE_OK);
        font.DrawText(&c.rect, gl, CTorvelString(c.text.c_str()), c.colour, c.flags, nullptr);
        EXPECT_EQ(font.GetLastBatchCount(), c.batches);
        if (c.batches > 0) {
            font.DrawText(&c.rect, &screen, CTorvelString(c.text.c_str()), c.colour,
                          c.flags | TE_BLT_ALPHA, nullptr);
        }
        int lit = 0;
        EXPECT_LE(Compare(&lit), 2);
        EXPECT_EQ(lit > 0, c.batches > 0);
    }
}

TEST_F(FontDisplay, KeepColourFontsKeepTheirPageColours)
{
    CTorvelBitmapFont coloured;
    ASSERT_EQ(
        coloured.LoadFromFile(&app, CTorvelString(WriteFontFixture().c_str()), TE_FONT_KEEP_COLOR),
        1);
    EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
    CRect r{10, 10, 200, 100};
    coloured.DrawText(&r, gl, CTorvelString("A"), 0xFFFFFFFF, 0, nullptr);
    EXPECT_EQ(coloured.GetLastBatchCount(), 1);
    const std::vector<uint32_t> back = ReadBack();
    EXPECT_EQ(back[(size_t)12 * W + 11] & 0xFFFFFF, 0xFFFFFFu); // white page pixels stay white
    // After a lost context the pages come back the same kind.
    coloured.DeleteTextures();
    EXPECT_EQ(coloured.GetPage(0)->texture, 0u);
    coloured.RebuildTextures();
    EXPECT_NE(coloured.GetPage(0)->texture, 0u);
    EXPECT_EQ(coloured.GetPage(0)->texture, coloured.GetPage(0)->surface->GetTexture());
    font.DeleteTextures();
    font.RebuildTextures();
    EXPECT_NE(font.GetPage(0)->texture, 0u);
    EXPECT_NE(font.GetPage(0)->texture, font.GetPage(0)->surface->GetTexture());
    coloured.Unload();
}

TEST_F(FontDisplay, TheBuiltInAndGeneratedFontsDrawLegibly)
{
    CTorvelBitmapFont builtIn;
    ASSERT_EQ(builtIn.LoadDefault(&app), 1);
    EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
    EXPECT_EQ(screen.Fill(0xFF000000, nullptr), TE_OK);
    CRect r{10, 10, 790, 470};
    const CTorvelString text(
        "The quick brown fox jumps over the lazy dog 0123456789 \xe9\xe8\xfc\xdf~");
    builtIn.DrawText(&r, gl, text, 0xFFFFFFFF, TE_TEXT_MULTILINE, nullptr);
    builtIn.DrawText(&r, &screen, text, 0xFFFFFFFF, (int)TE_TEXT_MULTILINE | (int)TE_BLT_ALPHA,
                     nullptr);
    int lit = 0;
    EXPECT_LE(Compare(&lit), 2);
    EXPECT_GT(lit, 200);
    if (const char* dir = std::getenv("THORNET_SCRATCH")) {
        EXPECT_EQ(screen.SaveImage(CTorvelString((std::string(dir) + "/default-font.png").c_str())),
                  TE_OK);
    }
    builtIn.Unload();
}

TEST_F(FontDisplay, CharactersBeyond255GoThroughPangoAndItsCache)
{
    const CTorvelString cyrillic(u"Привет, мир");
    CRect r{20, 20, 400, 200};
    font.SetScale(3.0f); // a system font of 18 pixels
    EXPECT_EQ(screen.Fill(0xFF000000, nullptr), TE_OK);
    font.DrawText(&r, &screen, cyrillic, 0xFFFFFFFF, 0, nullptr);
    EXPECT_EQ(font.GetSystemRenderCount(), 1);
    EXPECT_EQ(font.GetTextCacheCount(), 1);
    ASSERT_NE(font.GetTextCacheSurface(), nullptr);
    EXPECT_EQ(font.GetTextCacheSurface()->GetWidth(), 512); // an 800 x 480 screen
    int lit = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) lit += (screen.GetPixel(x, y) & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 50);
    if (const char* dir = std::getenv("THORNET_SCRATCH")) {
        EXPECT_EQ(screen.SaveImage(CTorvelString((std::string(dir) + "/cyrillic.png").c_str())),
                  TE_OK);
    }

    // The same text again, in another colour or with colour codes: drawn from the cache.
    font.DrawText(&r, &screen, cyrillic, 0xFFFF0000, 0, nullptr);
    font.DrawText(&r, &screen, CTorvelString(u"Привет, $COLOR=0xFF00FF00мир"), 0xFFFFFFFF, 0,
                  nullptr);
    EXPECT_EQ(font.GetSystemRenderCount(), 1);
    EXPECT_EQ(font.GetTextCacheCount(), 1);
    // Grey text is grey once, not grey times grey: the cache holds white coverage.
    int brightest = 0;
    EXPECT_EQ(screen.Fill(0xFF000000, nullptr), TE_OK);
    font.DrawText(&r, &screen, cyrillic, 0xFF808080, 0, nullptr);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            brightest = std::max(brightest, (int)(screen.GetPixel(x, y) & 0xFF));
    EXPECT_NEAR(brightest, 0x80, 2);

    // Another size renders anew; measuring adds nothing.
    font.SetScale(6.0f);
    font.DrawText(&r, &screen, cyrillic, 0xFFFFFFFF, 0, nullptr);
    EXPECT_EQ(font.GetSystemRenderCount(), 2);
    EXPECT_EQ(font.GetTextCacheCount(), 2);
    CRect m{0, 0, 60, 400};
    font.MeasureText(&m, CTorvelString(u"Привет, мир и ещё слова"));
    EXPECT_GT(m.right, 0);
    EXPECT_LE(m.right, 60);
    EXPECT_GT(m.bottom, 0);
    EXPECT_GT(font.MeasureWidth(cyrillic, 0), 20u);
    EXPECT_EQ(font.GetTextCacheCount(), 2);

    // Tiny sizes draw nothing and end.
    font.SetScale(0.25f);
    font.DrawText(&r, &screen, CTorvelString(u"ещё"), 0xFFFFFFFF, 0, nullptr);
    EXPECT_EQ(font.GetTextCacheCount(), 2);

    // On the renderer the cached image is drawn with a tinted blit.
    font.SetScale(3.0f);
    EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
    EXPECT_EQ(screen.Fill(0xFF000000, nullptr), TE_OK);
    font.DrawText(&r, gl, cyrillic, 0xFFFFFFFF, 0, nullptr);
    font.DrawText(&r, &screen, cyrillic, 0xFFFFFFFF, 0, nullptr);
    EXPECT_EQ(font.GetSystemRenderCount(), 2);
    // The renderer's tinted blit weighs premultiplied edges by their alpha once more, so
    // half-covered pixels may differ by a quarter of the range; whole glyphs may not.
    lit = 0;
    EXPECT_LE(Compare(&lit), 66);
    EXPECT_GT(lit, 50);
}

// A server may send a text of any length (a name, a notification): its image stays within
// the largest cache surface, and what is laid out of it is bounded.
TEST_F(FontDisplay, AnyLongTextIsKeptWithinTheLargestCache)
{
    std::u16string words;
    while (words.size() < 71000) {
        words += u"слово ";
    }
    const CTorvelString text(words.c_str());
    CRect r{0, 0, 500, 400};
    font.SetScale(3.0f);
    for (int flags : {0, (int)TE_TEXT_MULTILINE}) {
        font.DrawText(&r, &screen, text, 0xFFFFFFFF, flags, nullptr);
        CTorvelSurface* cache = font.GetTextCacheSurface();
        ASSERT_NE(cache, nullptr);
        EXPECT_LE(cache->GetWidth(), 1024); // an 800 x 480 screen
        EXPECT_LE(cache->GetHeight(), 1024);
        ASSERT_GE(font.GetTextCacheCount(), 1);
        const TorvelTextCacheEntry* e = font.GetTextCacheEntry(font.GetTextCacheCount() - 1);
        EXPECT_LE(e->right, cache->GetWidth());
        EXPECT_LE(e->bottom, cache->GetHeight());
        EXPECT_GT(e->bottom - e->top, 0);
    }
    // The measure is of the text as laid out, a few thousand characters at most.
    CRect m{0, 0, 500, 400};
    font.MeasureText(&m, text, TE_TEXT_MULTILINE);
    EXPECT_GT(m.bottom, 400);
    EXPECT_LT(m.bottom, 8000);
    // The same long text again is found in the cache.
    const int renders = font.GetSystemRenderCount();
    font.DrawText(&r, &screen, text, 0xFFFFFFFF, TE_TEXT_MULTILINE, nullptr);
    EXPECT_EQ(font.GetSystemRenderCount(), renders);
}

TEST_F(FontDisplay, AFullCacheIsEmptiedAndTheNewTextLandsAtTheCorner)
{
    CRect r{0, 0, 500, 400};
    font.SetScale(5.0f);
    for (int i = 0; i < 40; ++i) {
        const std::u16string t = u"Строка номер " + std::u16string(1, (char16_t)(u'А' + i)) +
                                 u" с довольно длинным текстом";
        font.DrawText(&r, &screen, CTorvelString(t.c_str()), 0xFFFFFFFF, 0, nullptr);
        ASSERT_GE(font.GetTextCacheCount(), 1);
        const TorvelTextCacheEntry* last = font.GetTextCacheEntry(font.GetTextCacheCount() - 1);
        if (font.GetTextCacheCount() == 1 && i > 0) {
            EXPECT_EQ(last->left, 0);
            EXPECT_EQ(last->top, 0);
            return;
        }
    }
    FAIL() << "the cache never filled";
}

} // namespace
