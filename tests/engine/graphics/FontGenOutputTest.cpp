// A font made by tools/fontgen at build time (DejaVu Sans, 16 pixels) loads, and a line drawn
// with it shows exactly the glyph images the generator wrote.
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/runtime/Rect.h"
#include "tests/engine/graphics/TestSurface.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <string>

namespace {

// Rebuilds the line by hand from the glyph records and the page image, and compares every glyph
// pixel with what DrawText put on the surface.
TEST(FontGenOutput, LoadsAndDrawsTheGlyphImagesItWrote)
{
    const std::string dir = THORNET_TEST_FONT_DIR;
    FakeGraphicsHost host;
    CTorvelBitmapFont font;
    ASSERT_EQ(font.LoadFromFile(&host, CTorvelString((dir + "/sans16.fnt").c_str()), 0), 1);
    // The codes 32 to 126.
    EXPECT_EQ(font.GetGlyphCount(), 95);
    EXPECT_GE(font.GetLineHeight(), 16u);
    ASSERT_GE(font.GetPageCount(), 1);

    GError* error = nullptr;
    GdkPixbuf* page = gdk_pixbuf_new_from_file((dir + "/sans16_0.png").c_str(), &error);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(page));
    const guchar* px = gdk_pixbuf_get_pixels(page);
    const int stride = gdk_pixbuf_get_rowstride(page);

    // Letters whose boxes do not overlap their neighbours, white on black.
    const char* text = "Hello World";
    const int W = 200, H = 40;
    TestSurface target(&host, W, H, 7);
    EXPECT_EQ(target.Fill(0xFF000000, nullptr), TE_OK);
    CRect r{10, 5, W, H};
    font.DrawText(&r, &target, CTorvelString(text), 0xFFFFFFFF, TE_BLT_ALPHA, nullptr);

    // The text's first glyph is drawn with its left edge on the rectangle's left, at 10, so the
    // pen starts before it by that glyph's xoffset.
    int pen = 10 - font.FindGlyph('H')->xoffset;
    int lit = 0;
    for (const char* c = text; *c; ++c) {
        const TorvelGlyphRecord* g = font.FindGlyph((unsigned char)*c);
        ASSERT_NE(g, nullptr) << *c;
        for (int y = 0; y < g->height; ++y) {
            for (int x = 0; x < g->width; ++x) {
                // The fourth byte of a pixel is its alpha, which is the glyph's coverage.
                const int a = px[(size_t)(g->y + y) * stride + (size_t)(g->x + x) * 4 + 3];
                // White blended over black gives each channel the value of the coverage, so the
                // blue byte can be compared with the alpha directly, within 1 for rounding.
                const int drawn =
                    (int)(target.GetPixel(pen + g->xoffset + x, 5 + g->yoffset + y) & 0xFF);
                ASSERT_NEAR(drawn, a, 1) << "glyph " << *c << " at " << x << ", " << y;
                // Counts well covered pixels, so that an empty page, which would match an empty
                // drawing, does not pass.
                lit += a > 128;
            }
        }
        pen += g->xadvance;
    }
    EXPECT_GT(lit, 100);
    // The whole line is as wide as the generator's advances say.
    EXPECT_EQ((int)font.MeasureWidth(CTorvelString(text), 0), pen - 10 + 1);
    g_object_unref(page);
}

TEST(FontGenOutput, RefusesWhatItCannotMake)
{
    const std::string tool = std::string(THORNET_BINARY_DIR) + "/bin/fontgen";
    const std::string out =
        std::getenv("THORNET_SCRATCH") ? std::getenv("THORNET_SCRATCH") : "/tmp";
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    struct Case {
        std::string args;
        // The tool exits with 2 for arguments it rejects and with 1 when the work itself fails: a
        // font that is not there, a range that runs backwards, or glyphs of size 60 on pages of
        // 32.
        int status;
    } cases[] = {
        {"", 2},
        {"--font " + font + " --size 0 --out " + out + " --name x", 2},
        {"--font " + font + " --size 12 --out " + out + " --name x --charset ebcdic", 2},
        {"--font /nonexistent.ttf --size 12 --out " + out + " --name x", 1},
        {"--font " + font + " --size 12 --out " + out + " --name x --codes 9-5", 1},
        {"--font " + font + " --size 60 --out " + out + " --name x --page-size 32 --embed " + out +
             "/x.cpp --symbol s",
         1},
        {"--font " + font + " --size 12 --out " + out + " --name ok --codes 65-70", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const int status = std::system(("'" + tool + "' " + c.args + " 2>/dev/null").c_str());
        // A tool ended by a signal has no exit status to compare, so that counts as a failure of
        // its own.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
    FakeGraphicsHost host;
    CTorvelBitmapFont font6;
    // Loads what the last case above wrote, so it has to follow the loop. The codes 65 to 70 make
    // six glyphs.
    ASSERT_EQ(font6.LoadFromFile(&host, CTorvelString((out + "/ok.fnt").c_str()), 0), 1);
    EXPECT_EQ(font6.GetGlyphCount(), 6);
}

} // namespace
