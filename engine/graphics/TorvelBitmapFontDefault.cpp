// The built-in font: 218 glyphs of codes 32 to 255 on one 128 x 128 page, line height 10.
// Its page image and glyph table are made by the project's font generator at build time.
#include "engine/graphics/TorvelBitmapFont.h"

#include "engine/graphics/TorvelSurface.h"

#include <cstdlib>
#include <new>

// Builds a ready font from data linked into the program, with no description file to parse. The
// loader empties the font, turns each eight-number row into a glyph record, decodes the embedded
// PNG onto the single page's surface, then makes the page texture and the glyph quads. From the
// decoding on, a step runs only if the one before it gave TE_OK, and past the argument check every
// way out goes through FindOrFail.
extern const unsigned char g_torvelDefaultFontPng[];
extern const size_t g_torvelDefaultFontPngSize;
extern const int g_torvelDefaultFontGlyphs[][8];
extern const int g_torvelDefaultFontGlyphCount;
extern const int g_torvelDefaultFontLineHeight;

int CTorvelBitmapFont::LoadDefault(ITorvelGraphicsHost* application)
{
    if (application == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    Unload();
    m_application = application;
    m_options = 0;
    m_lineHeight = (unsigned)g_torvelDefaultFontLineHeight;
    m_glyphs = static_cast<TorvelGlyphRecord*>(
        std::calloc((size_t)g_torvelDefaultFontGlyphCount, sizeof(TorvelGlyphRecord)));
    if (m_glyphs == nullptr) {
        return FindOrFail(TE_ERR_MEMORY);
    }
    m_glyphCount = g_torvelDefaultFontGlyphCount;
    for (int i = 0; i < m_glyphCount; ++i) {
        const int* r = g_torvelDefaultFontGlyphs[i];
        // The three values after the row are page 0, reserved 0 and the record's own position,
        // which PlaceLines later uses to find its quad.
        m_glyphs[i] = TorvelGlyphRecord{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], 0, 0, i};
    }
    BuildGlyphTable();
    TorvelFontPage* page = new (std::nothrow) TorvelFontPage;
    if (page == nullptr) {
        return FindOrFail(TE_ERR_MEMORY);
    }
    page->file = CTorvelString("default_font_image.png");
    // Added before its surface exists, so the font already owns the page if a later step fails.
    m_pages.Add(page);
    page->surface = CTorvelSurface::CreateInstance();
    if (page->surface == nullptr) {
        return FindOrFail(TE_ERR_MEMORY);
    }
    int result = CTorvelSurface::LoadFromMemory(page->surface, application, g_torvelDefaultFontPng,
                                                g_torvelDefaultFontPngSize, nullptr);
    if (result == TE_OK) {
        result = MakePageTexture(page, 0);
    }
    if (result == TE_OK) {
        result = BuildGlyphQuads(0);
    }
    if (result == TE_OK) {
        SetName(CTorvelString("default-font"));
    }
    return FindOrFail(result);
}
