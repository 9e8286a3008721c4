// A font made by tools/fontgen at build time (DejaVu Sans, 16 pixels) loads, and a line drawn
// with it shows exactly the glyph images the generator wrote.
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/runtime/Rect.h"
#include "tests/engine/graphics/FakeGraphicsHost.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(FontGenOutput, LoadsAndDrawsTheGlyphImagesItWrote)
{
    const std::string dir = THORNET_TEST_FONT_DIR;
    FakeGraphicsHost host;
    CTorvelBitmapFont font;
    ASSERT_EQ(font.LoadFromFile(&host, CTorvelString((dir + "/sans16.xml").c_str()), 0), 1);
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
    target.Fill(0xFF000000, nullptr);
    CRect r{10, 5, W, H};
    font.DrawText(&r, &target, CTorvelString(text), 0xFFFFFFFF, TE_BLT_ALPHA, nullptr);

    int pen = 10 - font.FindGlyph('H')->xoffset;
    int lit = 0;
    for (const char* c = text; *c; ++c) {
        const TorvelGlyphRecord* g = font.FindGlyph((unsigned char)*c);
        ASSERT_NE(g, nullptr) << *c;
        for (int y = 0; y < g->height; ++y) {
            for (int x = 0; x < g->width; ++x) {
                const int a = px[(size_t)(g->y + y) * stride + (size_t)(g->x + x) * 4 + 3];
                const int drawn = (int)(target.GetPixel(pen + g->xoffset + x, 5 + g->yoffset + y) & 0xFF);
                ASSERT_NEAR(drawn, a, 1) << "glyph " << *c << " at " << x << ", " << y;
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

} // namespace
