#pragma once
// Text drawn with glyph images: an XML description names each glyph's rectangle on one of
// the font's page images. On the OpenGL ES renderer glyphs go out in batches of quads from
// alpha (or full-colour) page textures; on software surfaces they are blended glyph by glyph
// from the pages' coverage bytes. Text with characters beyond 255 is drawn in a system font
// through Pango and kept on a cache surface (TorvelBitmapFontSystem.cpp).
#include "engine/runtime/TorvelID.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"

#include <cstdint>
#include <vector>

class ITorvelGraphicsContext;
class ITorvelGraphicsExt;
class ITorvelGraphicsHost;
class CTorvel3DProgram;
class CTorvelMediaPack;
class CTorvelSurface;
class CTorvelXMLDataNode;
struct CRect;

// Option bit 0 of the loaders: keep the pages' own colours (full-colour page textures).
enum : int { TE_FONT_KEEP_COLOR = 0x1 };

// Largest offset, advance and line height a description may give (pixels); larger values
// are taken as this.
constexpr int TE_FONT_METRIC_LIMIT = 2048;

// Glyphs a GL batch holds at most.
constexpr int TE_FONT_BATCH_GLYPHS = 64;

struct TorvelGlyphRecord {
    int id;
    int x, y, width, height; // on its page, pixels
    int xoffset, yoffset;    // from the pen and the line top
    int xadvance;
    int page;
    int reserved;
    int index; // its own position among the records
};

struct TorvelFontPage {
    CTorvelString file;
    uint8_t* coverage = nullptr; // width x height bytes, kept for software drawing
    int width = 0;
    int height = 0;
    CTorvelSurface* surface = nullptr; // owned
    unsigned texture = 0;
};

// One glDrawElements call: up to 64 glyphs of one page texture in one colour.
struct TorvelTextBatch {
    unsigned texture = 0;
    uint32_t colour = 0;
    int count = 0;
    float vertices[TE_FONT_BATCH_GLYPHS * 4 * 6]; // x, y, u, v, offset x, offset y
    uint16_t indices[TE_FONT_BATCH_GLYPHS * 6];
};

// One glyph on a software target, already clipped.
struct TorvelGlyphPlacement {
    const TorvelGlyphRecord* glyph;
    uint32_t colour;
    const uint8_t* coverage; // first covered byte; rows are the page's width apart
    int pitch;
    int x, y, width, height;
};

struct TorvelTextLayout {
    int kind = 0; // the renderer kind it was made for
    int flags = 0;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    std::vector<TorvelTextBatch> batches;
    std::vector<TorvelGlyphPlacement> placements;
};

// A text rendered by the system font, remembered on the cache surface. The key is the text
// without colour codes together with everything that changes its image: size, the layout
// width and the alignment flags.
struct TorvelTextCacheEntry {
    CTorvelString text;
    int size;
    int width;
    int flags;
    int left, top, right, bottom;
};

class CTorvelBitmapFont : public CTorvelID {
public:
    CTorvelBitmapFont();
    ~CTorvelBitmapFont() override;
    CTorvelBitmapFont(const CTorvelBitmapFont&) = delete;
    CTorvelBitmapFont& operator=(const CTorvelBitmapFont&) = delete;

    // 1; 2 without an application or entry; 8 or 4 for a description it cannot use; 7 out
    // of memory; else the code of the page image that failed. A failed font is unusable.
    [[nodiscard]] int LoadFromPack(ITorvelGraphicsHost* application, CTorvelMediaPack* pack,
                                   const CTorvelString& entryName, int options);
    [[nodiscard]] int LoadFromFile(ITorvelGraphicsHost* application, const CTorvelString& path,
                                   int options);
    [[nodiscard]] int LoadDefault(ITorvelGraphicsHost* application);
    // Reads the glyph records and page names from a parsed description.
    [[nodiscard]] int ReadDescription(CTorvelXMLDataNode* root);

    void SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }
    int GetScaledLineHeight() const { return (int)((float)m_lineHeight * m_scale); }
    unsigned GetLineHeight() const { return m_lineHeight; }
    int IsBold() const { return m_bold; }
    int GetGlyphCount() const { return m_glyphCount; }
    int GetPageCount() const { return m_pages.Count(); }
    TorvelFontPage* GetPage(int i) const { return m_pages.At(i); }

    void DrawText(const CRect* rect, ITorvelGraphicsContext* context, const CTorvelString& text,
                  uint32_t argb, int flags, TorvelTextLayout* layout);
    [[nodiscard]] int DrawTextNormalized(float left, float top, float right, float bottom,
                                         ITorvelGraphicsContext* context, const CTorvelString& text,
                                         uint32_t argb, int flags);
    [[nodiscard]] int DrawTextAt(int x, int y, ITorvelGraphicsContext* context,
                                 const CTorvelString& text, uint32_t argb, int flags);
    [[nodiscard]] int DrawTextAtNormalized(float x, float y, ITorvelGraphicsContext* context,
                                           const CTorvelString& text, uint32_t argb, int flags);
    void MeasureText(CRect* rect, const CTorvelString& text) { MeasureText(rect, text, 0); }
    // TE_TEXT_NO_COLOR_CODES measures colour codes as the characters they are.
    void MeasureText(CRect* rect, const CTorvelString& text, int flags);
    unsigned MeasureWidth(const CTorvelString& text, int flags);

    void DeleteTextures();
    void RebuildTextures();
    void Unload();

    const TorvelGlyphRecord* FindGlyph(unsigned code) const;
    void BuildGlyphTable();
    static int NeedsSystemFont(const CTorvelString& text);
    static int IsBlank(unsigned code) { return code <= 32; }
    // True when the 17 units at i are a colour code; its colour in *argb.
    static bool ReadColorCode(const char16_t* text, int length, int i, uint32_t* argb);
    static CTorvelString StripColorCodes(const CTorvelString& text);
    // A copy of the text with the line breaks that fit it between left and right.
    CTorvelString WrapText(const CTorvelString& text, int left, int right, int flags);
    // The line from the first printable character at or after `from`; answers its end.
    int GetLine(const CTorvelString& text, int from, CTorvelString* line) const;

    // The system-font side (TorvelBitmapFontSystem.cpp).
    void DrawSystemText(ITorvelGraphicsContext* context, CRect* rect, const char* fontName,
                        int size, const CTorvelString& text, uint32_t argb, int flags);
    void ClearTextCache();
    // Drops the Pango layout.
    void ReleaseSystemLayout();
    [[nodiscard]] int RecreateTextCache(int width, int height);
    int DrawCachedText(ITorvelGraphicsContext* context, CRect* rect, const CTorvelString& text,
                       uint32_t argb, int flags);
    // A copy with each Arabic letter in the presentation form its neighbours call for.
    static CTorvelString ShapeArabic(const CTorvelString& text);
    int GetTextCacheCount() const { return (int)m_cache.size(); }
    const TorvelTextCacheEntry* GetTextCacheEntry(int i) const { return m_cache[(size_t)i]; }
    CTorvelSurface* GetTextCacheSurface() const { return m_cacheSurface; }
    // How many texts Pango has rendered for this font.
    int GetSystemRenderCount() const { return m_systemRenders; }

    // Batches of the last GL draw, for those who watch the draw calls.
    int GetLastBatchCount() const { return m_lastBatches; }

private:
    [[nodiscard]] int LoadPages(CTorvelMediaPack* pack, const CTorvelString& folder, int options);
    [[nodiscard]] int MakePageTexture(TorvelFontPage* page, int options);
    [[nodiscard]] int BuildGlyphQuads(int options);
    int FindOrFail(int result);
    void PlaceLines(const CRect& rect, const CTorvelString& text, int flags, int gl,
                    ITorvelGraphicsContext* context, uint32_t argb, TorvelTextLayout* layout);
    void LayoutGL(const CRect& rect, ITorvelGraphicsContext* context, const CTorvelString& text,
                  uint32_t argb, int flags, TorvelTextLayout* layout);
    void LayoutSoftware(const CRect& rect, ITorvelGraphicsContext* context,
                        const CTorvelString& text, uint32_t argb, int flags,
                        TorvelTextLayout* layout);
    void RenderLayout(ITorvelGraphicsContext* context, TorvelTextLayout* layout);
    void RenderSoftware(CTorvelSurface* surface, TorvelTextLayout* layout);
    void RenderGL(ITorvelGraphicsContext* context, TorvelTextLayout* layout);
    void BeginGLText(ITorvelGraphicsContext* context);
    void EndGLText();
    CTorvel3DProgram* RendererFontProgram(int options) const;
    // The renderer's font program for pages loaded with these options; null without one.
    static CTorvel3DProgram* FontProgramOn(ITorvelGraphicsExt* renderer, int options);

    // System font.
    [[nodiscard]] int SetupSystemFont(const char* fontName, int size);
    void MeasureSystemText(CRect* m, const CTorvelString& text, int size, int flags);
    void RenderSystemText(const TorvelTextCacheEntry& entry, const CTorvelString& text);
    void DrawCacheEntry(ITorvelGraphicsContext* context, const CRect& rect,
                        const TorvelTextCacheEntry& entry, uint32_t argb, int flags);
    bool PlaceInCache(int w, int h, int step, CRect* out);
    void DeleteCacheEntries();

    ITorvelGraphicsHost* m_application = nullptr;
    CTorvelPtrArrayOf<TorvelFontPage> m_pages; // owned
    int m_bold = 0;
    unsigned m_lineHeight = 0;
    int m_glyphCount = 0;
    TorvelGlyphRecord* m_glyphs = nullptr;
    const TorvelGlyphRecord** m_direct = nullptr; // 256 entries
    int m_glText = 0;
    float* m_quads = nullptr; // 4 vertices of {x, y, u, v} per record
    float m_scale = 1.0f;
    int m_options = 0;
    CTorvel3DProgram* m_program = nullptr;
    ITorvelGraphicsContext* m_glContext = nullptr; // the renderer while the GL text state holds
    int m_lastBatches = 0;

    std::vector<TorvelTextCacheEntry*> m_cache; // owned
    CTorvelSurface* m_cacheSurface = nullptr;
    int m_lastSize = 0;
    void* m_layout = nullptr; // PangoLayout*
    int m_systemRenders = 0;
};

// The engine can draw characters beyond the bitmap fonts.
int TorvelTrue();
int TorvelIsArabicDualJoining(unsigned c);
int TorvelIsArabicRightJoining(unsigned c);
// On a locked 32-bit surface (format 6 or 7): each pixel of the rectangle (kept inside the
// surface) takes its red byte as its alpha byte.
void TorvelCopyRedToAlpha(CTorvelSurface* surface, const CRect* rect);
