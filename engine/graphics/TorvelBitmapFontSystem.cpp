// Text with characters beyond the bitmap fonts: laid out and rendered by Pango with GDK's
// renderer once, kept on the font's cache surface and drawn from there with a tinted blit.
// Without a GDK display (GDK not initialised) nothing is drawn or measured.
#include "engine/graphics/TorvelBitmapFont.h"

#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace {
// The flags that change a text's image on the cache.
const int kLayoutFlags = (int)TE_BLT_CENTER_X | (int)TE_TEXT_RIGHT | (int)TE_TEXT_MULTILINE;
// The most characters laid out of one text. Far more than the largest cache surface shows,
// and it keeps the layout of a text from a server (of any length) cheap enough to measure
// every frame.
const int kMaxSystemTextLength = 4096;

// The text without colour codes, cut to the longest laid out; a cut never splits a pair of
// UTF-16 surrogates.
CTorvelString LaidOutText(const CTorvelString& text)
{
    CTorvelString s = CTorvelBitmapFont::StripColorCodes(text);
    if (s.Length() > kMaxSystemTextLength) {
        int n = kMaxSystemTextLength;
        const char16_t last = s.Data()[n - 1];
        if (last >= 0xD800 && last <= 0xDBFF) {
            --n;
        }
        s.SetLength(n);
    }
    return s;
}

bool Overlap(const CRect& a, const TorvelTextCacheEntry& b)
{
    return a.right >= b.left && b.right >= a.left && a.top <= b.bottom && b.top <= a.bottom;
}

std::vector<char> Utf8(const CTorvelString& text)
{
    const int n = text.ToUtf8(nullptr, 0);
    std::vector<char> out((size_t)std::max(n, 1), 0);
    if (n > 0) {
        text.ToUtf8(out.data(), n);
    }
    return out;
}

void SetAlignment(PangoLayout* layout, int flags)
{
    PangoAlignment a = PANGO_ALIGN_LEFT;
    if (flags & TE_BLT_CENTER_X) {
        a = PANGO_ALIGN_CENTER;
    } else if (flags & TE_TEXT_RIGHT) {
        a = PANGO_ALIGN_RIGHT;
    }
    pango_layout_set_alignment(layout, a);
}

// The larger side of the graphics context decides the cache's sizes.
bool LargeScreen(ITorvelGraphicsContext* context)
{
    return context != nullptr && std::max(context->GetWidth(), context->GetHeight()) > 1100;
}
} // namespace

void CTorvelBitmapFont::ReleaseSystemLayout()
{
    if (m_layout != nullptr) {
        g_object_unref(static_cast<PangoLayout*>(m_layout));
        m_layout = nullptr;
    }
}

void CTorvelBitmapFont::DeleteCacheEntries()
{
    for (TorvelTextCacheEntry* e : m_cache) {
        delete e;
    }
    m_cache.clear();
}

void CTorvelBitmapFont::ClearTextCache()
{
    DeleteCacheEntries();
    if (m_cacheSurface != nullptr) {
        // A copy that cannot be drawn keeps the pixels it had, as before.
        (void)m_cacheSurface->Fill(0, nullptr);
    }
}

int CTorvelBitmapFont::RecreateTextCache(int width, int height)
{
    DeleteCacheEntries();
    if (m_cacheSurface != nullptr) {
        // A copy that cannot be drawn keeps the pixels it had, as before.
        (void)m_cacheSurface->Fill(0, nullptr);
        m_cacheSurface->Destroy();
        delete m_cacheSurface;
        m_cacheSurface = nullptr;
    }
    CTorvelSurface* s = CTorvelSurface::CreateInstance();
    if (s == nullptr) {
        return TE_ERR_MEMORY;
    }
    TorvelSurfaceDesc desc{width, height, 0, 0, TE_SURFACE_TEXTURE, 0};
    if (s->Create(m_application, &desc) != TE_OK) {
        s->Destroy();
        delete s;
        return TE_ERR_MEMORY;
    }
    // A copy that cannot be drawn keeps the pixels it had, as before.
    (void)s->Fill(0, nullptr);
    m_cacheSurface = s;
    return TE_OK;
}

int CTorvelBitmapFont::SetupSystemFont(const char* fontName, int size)
{
    ReleaseSystemLayout();
    PangoContext* pc = gdk_pango_context_get();
    if (pc == nullptr) {
        return TE_FAILED;
    }
    PangoLayout* layout = pango_layout_new(pc);
    g_object_unref(pc);
    char description[256];
    if (m_bold) {
        std::snprintf(description, sizeof(description), "%s bold %d", fontName, (int)(size * 0.73));
    } else {
        std::snprintf(description, sizeof(description), "%s %d", fontName, (int)(size * 0.9));
    }
    PangoFontDescription* fd = pango_font_description_from_string(description);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
    m_layout = layout;
    m_lastSize = size;
    return TE_OK;
}

void CTorvelBitmapFont::MeasureSystemText(CRect* m, const CTorvelString& text, int size, int flags)
{
    const int width = m->right - m->left;
    if (text.IsEmpty() || width <= 0 || m->bottom - m->top <= 0 || size <= 2 ||
        m_layout == nullptr) {
        return;
    }
    PangoLayout* layout = static_cast<PangoLayout*>(m_layout);
    const std::vector<char> utf8 = Utf8(text);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    SetAlignment(layout, flags);
    pango_layout_set_text(layout, utf8.data(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    m->bottom = h;
    m->right = (flags & TE_TEXT_MULTILINE) ? std::min(w, width) : w;
}

bool CTorvelBitmapFont::PlaceInCache(int w, int h, int step, CRect* out)
{
    const int cw = m_cacheSurface->GetWidth(), ch = m_cacheSurface->GetHeight();
    step = std::max(step, 1);
    for (int y = 0; y + h < ch; y += step) {
        for (int x = 0; x + w < cw; x += step) {
            CRect c{x, y, x + w, y + h};
            bool free = true;
            for (const TorvelTextCacheEntry* e : m_cache) {
                if (Overlap(c, *e)) {
                    free = false;
                    break;
                }
            }
            if (free) {
                *out = c;
                return true;
            }
        }
    }
    return false;
}

void CTorvelBitmapFont::DrawSystemText(ITorvelGraphicsContext* context, CRect* rect,
                                       const char* fontName, int size, const CTorvelString& text,
                                       uint32_t argb, int flags)
{
    if (rect == nullptr || gdk_display_get_default() == nullptr) {
        return;
    }
    const CTorvelString s = LaidOutText(text);
    const int rectWidth = rect->right - rect->left;
    const int keyFlags = flags & kLayoutFlags;
    if (m_cacheSurface != nullptr) {
        for (const TorvelTextCacheEntry* e : m_cache) {
            if (e->size == size && e->width == rectWidth && e->flags == keyFlags && e->text == s) {
                if (flags & TE_TEXT_MEASURE_ONLY) {
                    rect->Set(e->left, e->top, e->right, e->bottom);
                } else {
                    DrawCacheEntry(context, *rect, *e, argb, flags);
                }
                return;
            }
        }
    }
    ITorvelGraphicsContext* screen = m_application ? m_application->GetGraphicsContext() : nullptr;
    const bool large = LargeScreen(screen ? screen : context);
    if (m_cacheSurface == nullptr) {
        const int side = large ? 1024 : 512;
        if (RecreateTextCache(side, side) != TE_OK) {
            return;
        }
    }
    if (!SetupSystemFont(fontName, size)) {
        return;
    }
    CRect m{0, 0, rectWidth, rect->bottom - rect->top};
    MeasureSystemText(&m, s, size, flags);
    if (flags & TE_TEXT_MEASURE_ONLY) {
        *rect = m;
        return;
    }
    // Nothing was laid out (an empty text, no room, a tiny size): nothing to keep or draw.
    if (s.IsEmpty() || rectWidth <= 0 || rect->bottom - rect->top <= 0 || size <= 2) {
        return;
    }
    const int w = m.right - m.left, h = m.bottom - m.top;
    if (w <= 0 || h <= 0) {
        return;
    }
    const int limit = large ? 2048 : 1024;
    if (w > m_cacheSurface->GetWidth() || h > m_cacheSurface->GetHeight()) {
        const int nw = std::min(limit, std::max(m_cacheSurface->GetWidth(), w + 5));
        const int nh = std::min(limit, std::max(m_cacheSurface->GetHeight(), h));
        if (RecreateTextCache(nw, nh) != TE_OK) {
            return;
        }
    }
    CRect place;
    if (!PlaceInCache(w, h, size, &place)) {
        // A text larger than the largest cache is kept clipped to it: its image is never
        // larger than the cache surface, whatever the text's length.
        ClearTextCache();
        place.Set(0, 0, std::min(w, m_cacheSurface->GetWidth()),
                  std::min(h, m_cacheSurface->GetHeight()));
    }
    TorvelTextCacheEntry* entry = new (std::nothrow) TorvelTextCacheEntry{
        s, size, rectWidth, keyFlags, place.left, place.top, place.right, place.bottom};
    if (entry == nullptr) {
        return;
    }
    RenderSystemText(*entry, s);
    m_cache.push_back(entry);
    DrawCacheEntry(context, *rect, *entry, argb, flags);
}

void CTorvelBitmapFont::RenderSystemText(const TorvelTextCacheEntry& entry,
                                         const CTorvelString& text)
{
    const int w = entry.right - entry.left, h = entry.bottom - entry.top;
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr || m_layout == nullptr || w <= 0 || h <= 0) {
        return;
    }
    ++m_systemRenders;
    GdkColormap* colormap = gdk_screen_get_system_colormap(screen);
    const int depth = gdk_visual_get_depth(gdk_colormap_get_visual(colormap));
    GdkPixmap* pixmap = gdk_pixmap_new(gdk_screen_get_root_window(screen), w, h, depth);
    gdk_drawable_set_colormap(pixmap, colormap);
    GdkGC* gc = gdk_gc_new(pixmap);
    GdkColor black = {0, 0, 0, 0};
    GdkColor white = {0, 0xFFFF, 0xFFFF, 0xFFFF};
    gdk_gc_set_rgb_fg_color(gc, &black);
    gdk_draw_rectangle(pixmap, gc, TRUE, 0, 0, w, h);

    PangoRenderer* renderer = gdk_pango_renderer_get_default(screen);
    gdk_pango_renderer_set_drawable(GDK_PANGO_RENDERER(renderer), pixmap);
    gdk_pango_renderer_set_gc(GDK_PANGO_RENDERER(renderer), gc);
    gdk_pango_renderer_set_override_color(GDK_PANGO_RENDERER(renderer),
                                          PANGO_RENDER_PART_FOREGROUND, &white);
    gdk_pango_renderer_set_override_color(GDK_PANGO_RENDERER(renderer),
                                          PANGO_RENDER_PART_BACKGROUND, &black);
    PangoLayout* layout = static_cast<PangoLayout*>(m_layout);
    const std::vector<char> utf8 = Utf8(text);
    pango_layout_set_width(layout, w * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    SetAlignment(layout, entry.flags);
    pango_layout_set_text(layout, utf8.data(), -1);
    pango_renderer_draw_layout(renderer, layout, 0, 0);
    // The default renderer is shared: leave it as it was found.
    gdk_pango_renderer_set_override_color(GDK_PANGO_RENDERER(renderer),
                                          PANGO_RENDER_PART_FOREGROUND, nullptr);
    gdk_pango_renderer_set_override_color(GDK_PANGO_RENDERER(renderer),
                                          PANGO_RENDER_PART_BACKGROUND, nullptr);
    gdk_pango_renderer_set_drawable(GDK_PANGO_RENDERER(renderer), nullptr);
    gdk_pango_renderer_set_gc(GDK_PANGO_RENDERER(renderer), nullptr);

    GdkImage* image = gdk_drawable_get_image(pixmap, 0, 0, w, h);
    CTorvelSurface* cache = m_cacheSurface;
    TorvelSurfaceDesc desc{};
    cache->Lock(&desc, 0);
    if (image != nullptr) {
        // The cache keeps white coverage, premultiplied like every image of the engine, so
        // that the tinted blit gives the call's colour once.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t pixel = gdk_image_get_pixel(image, x, y);
                const uint32_t i = depth <= 23 ? (pixel & 0x1F) << 3 : pixel & 0xFF;
                // The entry lies inside the cache, so every pixel is in range.
                (void)cache->PutPixelRaw(entry.left + x, entry.top + y,
                                         cache->MakePixel(i, i, i, i));
            }
        }
        g_object_unref(image);
    }
    g_object_unref(gc);
    g_object_unref(pixmap);
    cache->Unlock();
}

void CTorvelBitmapFont::DrawCacheEntry(ITorvelGraphicsContext* context, const CRect& rect,
                                       const TorvelTextCacheEntry& entry, uint32_t argb, int flags)
{
    if (context == nullptr || m_cacheSurface == nullptr) {
        return;
    }
    const int ew = entry.right - entry.left, eh = entry.bottom - entry.top;
    int x = rect.left;
    if (flags & TE_BLT_CENTER_X) {
        x = rect.left + (rect.right - rect.left) / 2 - ew / 2;
    } else if (flags & TE_TEXT_RIGHT) {
        x = rect.right - ew;
    }
    int y = rect.top;
    if (flags & TE_BLT_CENTER_Y) {
        y = rect.top + (rect.bottom - rect.top) / 2 - eh / 2;
    }
    if (m_glText) {
        EndGLText();
    }
    CRect source{entry.left, entry.top, entry.right, entry.bottom};
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)context->BlitTinted(x, y, m_cacheSurface, &source, argb, TE_BLT_ALPHA);
}

int CTorvelBitmapFont::DrawCachedText(ITorvelGraphicsContext* context, CRect* rect,
                                      const CTorvelString& text, uint32_t argb, int flags)
{
    if (rect == nullptr) {
        return 0;
    }
    for (const TorvelTextCacheEntry* e : m_cache) {
        if (e->text == text) {
            if (flags & TE_TEXT_MEASURE_ONLY) {
                rect->Set(e->left, e->top, e->right, e->bottom);
            } else {
                DrawCacheEntry(context, *rect, *e, argb, flags);
            }
            return 1;
        }
    }
    return 0;
}
