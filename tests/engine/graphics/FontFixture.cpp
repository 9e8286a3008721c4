/*
 * Makes the test font from a single glyph table: the page image, the XML description and the glyph
 * count the tests expect all come from it, so they cannot disagree. WriteFontFixture saves the
 * image and then the description that names it. All files go through FontFixturePath into one
 * folder, so a later call overwrites the earlier files.
 */
#include "tests/engine/graphics/FontFixture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::vector<FontFixtureGlyph> FontFixtureGlyphs()
{
    std::vector<FontFixtureGlyph> g = {
        {32, 0, 0, 0, 0, 0, 0, 2},
        {'A', 0, 0, 3, 4, 0, 1, 4},
        {'B', 4, 0, 2, 4, 1, 1, 4},
        {'c', 8, 0, 2, 2, 0, 0, 3},
    };
    for (int c = 33; c <= 126; ++c) {
        // These three have records of their own above; a second one would duplicate the code. The
        // table ends with 4 + 94 - 3 = 95 glyphs, the codes 32 to 126.
        if (c != 'A' && c != 'B' && c != 'c') {
            g.push_back({c, 12, 0, 1, 1, 0, 0, 1});
        }
    }
    return g;
}

std::string FontFixturePath(const std::string& name)
{
    const char* dir = std::getenv("THORNET_SCRATCH");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

std::string FontFixtureXml(const std::string& pageFile, int lineHeight)
{
    const std::vector<FontFixtureGlyph> glyphs = FontFixtureGlyphs();
    std::string x = "<font>\n <info bold=\"0\"/>\n <common lineHeight=\"" +
                    std::to_string(lineHeight) + "\"/>\n <pages><page id=\"0\" file=\"" + pageFile +
                    "\"/></pages>\n <chars count=\"" + std::to_string(glyphs.size()) + "\">\n";
    for (const FontFixtureGlyph& g : glyphs) {
        char line[256];
        std::snprintf(
            line, sizeof(line),
            "  <char id=\"%d\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" xoffset=\"%d\" "
            "yoffset=\"%d\" xadvance=\"%d\" page=\"0\"/>\n",
            g.id, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance);
        x += line;
    }
    return x + " </chars>\n</font>\n";
}

std::string WriteFontText(const std::string& name, const std::string& text)
{
    const std::string path = FontFixturePath(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}

std::string WriteFontFixture()
{
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 8);
    guchar* px = gdk_pixbuf_get_pixels(p);
    const int stride = gdk_pixbuf_get_rowstride(p);
    // A new pixbuf is not cleared. Zeroing it makes everything outside the glyphs transparent.
    std::memset(px, 0, (size_t)stride * 8);
    for (const FontFixtureGlyph& g : FontFixtureGlyphs()) {
        // The coverage is in the alpha channel alone; the colour is white throughout.
        const guchar alpha = g.id == 'c' ? 128 : 255;
        for (int y = g.y; y < g.y + g.height; ++y) {
            for (int x = g.x; x < g.x + g.width; ++x) {
                // Rows are stepped by the rowstride, which may be longer than 16 * 4 bytes.
                guchar* q = px + (size_t)y * stride + (size_t)x * 4;
                q[0] = q[1] = q[2] = 255;
                q[3] = alpha;
            }
        }
    }
    gdk_pixbuf_save(p, FontFixturePath("tiny_0.png").c_str(), "png", nullptr, nullptr);
    g_object_unref(p);
    return WriteFontText("tiny.xml", FontFixtureXml("tiny_0.png", 6));
}
