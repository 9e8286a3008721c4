// Wrapping, measuring, line placement and drawing of bitmap-font text on the OpenGL ES
// renderer (batches of quads) and on software surfaces (coverage blending).
#include "engine/graphics/TorvelBitmapFont.h"

#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"

#include <algorithm>
#include <cstring>

namespace {
// Turns a string into drawn glyphs in two stages, layout and rendering. DrawText sends text with
// characters beyond 255 to the system font and otherwise picks the GL or the software layout. Both
// go through PlaceLines, which wraps the text and has WalkText move a pen along it, calling back
// for each glyph that has a record. The callbacks fill a TorvelTextLayout with quad batches or
// clipped placements, which RenderLayout then draws. The measuring methods make similar walks of
// their own, and ReadColorCode decides everywhere what counts as a colour code.
const char16_t kColorCode[] = u"$COLOR=0x";
const int kColorCodePrefix = 9;
// Nine prefix characters and eight digits, as in $COLOR=0xFFFF0000.
const int kColorCodeLength = 17;

bool IsLineBreak(unsigned c) { return c == '\n' || c == '\r'; }

int HexDigit(char16_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A pixel count from a scaled width: what (unsigned) gives, with negative widths as 0.
unsigned PixelsOf(float v)
{
    // Written as a negated test so that NaN gives 0 too. The bound below is the largest float
    // under 2^32; converting a float of 2^32 or more to unsigned would be undefined.
    if (!(v > 0.0f)) return 0;
    return v < 4294967040.0f ? (unsigned)v : 0xFFFFFFFFu;
}

// A colour in one of the 16-bit formats: each channel's top bits.
uint16_t Pixel16(int format, uint32_t r, uint32_t g, uint32_t b)
{
    switch (format) {
    case TE_PIXEL_RGB444: return (uint16_t)((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
    case TE_PIXEL_RGB555: return (uint16_t)((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    // Any format not named above is packed as RGB565: red 255, green 128 and blue 64 become 31, 32
    // and 8, giving 0xFC08.
    default: return (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    }
}

// The 0xAARRGGBB colour as the 32-bit word of a surface of the format.
uint32_t SurfaceWord(uint32_t argb, int format)
{
    return format == TE_PIXEL_RGBA8888 ? TorvelSwapRedBlue(argb) : argb;
}
} // namespace

bool CTorvelBitmapFont::ReadColorCode(const char16_t* text, int length, int i, uint32_t* argb)
{
    // The length test comes first, so the comparison and the digit loop stay inside the text. The
    // prefix must match exactly, including the case of its letters.
    if (text == nullptr || i < 0 || length - i < kColorCodeLength ||
        std::memcmp(text + i, kColorCode, kColorCodePrefix * sizeof(char16_t)) != 0) {
        return false;
    }
    // The digits read as far as they are hexadecimal, like "%x" would.
    uint32_t value = 0;
    for (int k = i + kColorCodePrefix; k < i + kColorCodeLength; ++k) {
        const int d = HexDigit(text[k]);
        if (d < 0) {
            // A bad digit ends the number but not the code: $COLOR=0x12zzzzzz yields 0x12, and
            // callers still skip all 17 units.
            break;
        }
        value = value << 4 | (uint32_t)d;
    }
    if (argb) {
        *argb = value;
    }
    return true;
}

// Makes a single pass, so a code that only comes together when another one is removed stays in the
// result.
CTorvelString CTorvelBitmapFont::StripColorCodes(const CTorvelString& text)
{
    CTorvelString out;
    const char16_t* d = text.Data();
    const int n = text.Length();
    for (int i = 0; i < n;) {
        if (ReadColorCode(d, n, i, nullptr)) {
            i += kColorCodeLength;
            continue;
        }
        out.AppendChar(d[i]);
        ++i;
    }
    return out;
}

int CTorvelBitmapFont::NeedsSystemFont(const CTorvelString& text)
{
    for (int i = 0; i < text.Length(); ++i) {
        // Works on UTF-16 units, so both halves of a surrogate pair count as beyond 255.
        if (text.Data()[i] > 255) {
            return 1;
        }
    }
    return 0;
}

// --- wrapping and measuring --------------------------------------------------------------

CTorvelString CTorvelBitmapFont::WrapText(const CTorvelString& text, int left, int right, int flags)
{
    // Works on a copy whose length never changes: a blank is overwritten by a line break, one unit
    // for one, so positions in the text stay valid during the walk.
    CTorvelString out(text);
    char16_t* d = out.Data();
    const int n = out.Length();
    const bool codes = !(flags & TE_TEXT_NO_COLOR_CODES);
    const bool multiline = (flags & TE_TEXT_MULTILINE) != 0;
    int w = 0;
    int lastBlank = -1;
    for (int i = 0; i < n; ++i) {
        const unsigned c = d[i];
        if (codes && ReadColorCode(d, n, i, nullptr)) {
            // One less than the code's length, because the loop's own increment adds the last
            // step.
            i += kColorCodeLength - 1;
            continue;
        }
        if (IsLineBreak(c)) {
            if (multiline) {
                w = 0;
                lastBlank = -1;
            } else {
                // Single-line text keeps its words apart by turning breaks into blanks.
                d[i] = ' ';
            }
            continue;
        }
        if (c == '\t' || c == ' ') {
            lastBlank = i;
        }
        const TorvelGlyphRecord* g = FindGlyph(c);
        if (g == nullptr) {
            continue;
        }
        // Signed, so that a rectangle that starts left of the target still wraps correctly.
        const long long end =
            (long long)left + (long long)PixelsOf((float)(w + g->xadvance) * m_scale);
        // w is kept in unscaled advances and only the sum is scaled, so rounding does not build
        // up. With left 0, right 50, scale 1 and advances of 10, "abc def" reaches 50 at d and 60
        // at e, so the blank at index 3 becomes the break.
        if (end <= right) {
            w += g->xadvance;
        } else if (lastBlank >= 0 && multiline) {
            d[lastBlank] = '\n';
            // Goes back to the new break, so the characters after it are measured again from the
            // start of their line.
            i = lastBlank;
            w = 0;
            lastBlank = -1;
        } else {
            // With no blank to break at, or in single-line text, the glyph stays on the line and
            // runs past the right edge.
            w += g->xadvance;
        }
    }
    return out;
}

int CTorvelBitmapFont::GetLine(const CTorvelString& text, int from, CTorvelString* line) const
{
    const char16_t* d = text.Data();
    const int n = text.Length();
    int i = from;
    // Control characters ahead of the line are skipped, so consecutive breaks are passed over
    // together. The line then ends at the next character below 32, which includes a tab.
    while (i < n && d[i] < 32) {
        ++i;
    }
    const int start = i;
    while (i < n && d[i] >= 32) {
        ++i;
    }
    if (line) {
        *line = CTorvelString(text, start, i - start);
    }
    return i;
}

unsigned CTorvelBitmapFont::MeasureWidth(const CTorvelString& text, int flags)
{
    const int n = text.Length();
    if (n == 0) {
        return 0;
    }
    if (NeedsSystemFont(text)) {
        ITorvelGraphicsContext* context =
            m_application ? m_application->GetGraphicsContext() : nullptr;
        if (context == nullptr) {
            return 0;
        }
        // The whole target is the room offered to the system font. With TE_TEXT_MEASURE_ONLY the
        // call is made for the size it leaves in r.
        CRect r{0, 0, context->GetWidth(), context->GetHeight()};
        DrawSystemText(context, &r, "Arial", (int)PixelsOf((float)m_lineHeight * m_scale), text,
                       0xFFFFFFFF, flags | TE_TEXT_MEASURE_ONLY);
        return (unsigned)std::max(0, r.right - r.left);
    }
    const char16_t* d = text.Data();
    const bool codes = !(flags & TE_TEXT_NO_COLOR_CODES);
    int sum = 0;
    int largest = 0;
    for (int i = 0; i < n; ++i) {
        if (codes && ReadColorCode(d, n, i, nullptr)) {
            i += kColorCodeLength - 1;
            continue;
        }
        if (IsLineBreak(d[i]) && (flags & TE_TEXT_MULTILINE)) {
            // Each line starts again from zero, while largest keeps the widest one so far.
            sum = 0;
            continue;
        }
        if (const TorvelGlyphRecord* g = FindGlyph(d[i])) {
            sum += g->xadvance;
            largest = std::max(largest, sum);
        }
    }
    // A text that starts with a character without a glyph has no offset to take away.
    if (const TorvelGlyphRecord* first = FindGlyph(d[0])) {
        largest -= first->xoffset;
    }
    // The extra pixel is added after scaling: advances totalling 30 with a first xoffset of 2 at
    // scale 1.5 give 1 + 28 * 1.5 = 43.
    const float width = 1.0f + (float)largest * m_scale;
    return width > 0.0f ? (unsigned)width : 0u;
}

void CTorvelBitmapFont::MeasureText(CRect* rect, const CTorvelString& text, int flags)
{
    if (rect == nullptr) {
        return;
    }
    const unsigned lineStep = PixelsOf((float)m_lineHeight * m_scale);
    if (NeedsSystemFont(text)) {
        ITorvelGraphicsContext* context =
            m_application ? m_application->GetGraphicsContext() : nullptr;
        // The rectangle's size goes in as the room to fill. Without a graphics context m stays as
        // it is, and the caller's rectangle comes back unchanged.
        CRect m{0, 0, rect->right - rect->left, rect->bottom - rect->top};
        if (context != nullptr) {
            DrawSystemText(context, &m, "Arial", (int)lineStep, text, 0xFFFFFFFF,
                           (flags & TE_TEXT_NO_COLOR_CODES) | TE_TEXT_MULTILINE |
                               TE_TEXT_MEASURE_ONLY);
        }
        rect->right = rect->left + (m.right - m.left);
        rect->bottom = rect->top + (m.bottom - m.top);
        return;
    }
    const char16_t* d = text.Data();
    const int n = text.Length();
    // The caller's width is the wrapping limit and is read before right is overwritten at the end;
    // the incoming bottom is not used for bitmap glyphs. Breaks are followed and lines wrapped
    // whether or not TE_TEXT_MULTILINE is set.
    const int room = rect->right - rect->left;
    const bool codes = !(flags & TE_TEXT_NO_COLOR_CODES);
    int y = rect->top;
    int widest = 0;
    int e = 0;
    int lastBlank = -1;
    for (int i = 0; i < n; ++i) {
        const unsigned c = d[i];
        if (codes && ReadColorCode(d, n, i, nullptr)) {
            i += kColorCodeLength - 1;
            continue;
        }
        if (IsLineBreak(c)) {
            widest = std::max(widest, (int)((float)e * m_scale));
            y += (int)lineStep;
            e = 0;
            lastBlank = -1;
            continue;
        }
        if (c == '\t' || c == ' ') {
            lastBlank = i;
        }
        const TorvelGlyphRecord* g = FindGlyph(c);
        if (g == nullptr) {
            continue;
        }
        const int width = (int)((float)(e + g->xadvance) * m_scale);
        if (width <= room) {
            widest = std::max(widest, width);
            e += g->xadvance;
        } else if (lastBlank >= 0) {
            // The blank is forgotten with the wrap, else a glyph wider than the rectangle
            // would send the walk back to the same blank for ever.
            i = lastBlank;
            lastBlank = -1;
            y += (int)lineStep;
            // A line that had to wrap counts as filling the room, whatever its glyphs add up to.
            widest = room;
            e = 0;
        }
    }
    rect->right = rect->left + std::max((int)((float)e * m_scale), widest);
    // y is the top of the last line, so its height is still to be added: with top 5, a line step
    // of 10 and one break, bottom is 25. An empty text measures one line high and no width.
    rect->bottom = y + (int)lineStep;
}

// --- line placement ----------------------------------------------------------------------

namespace {
// Where each glyph of a text goes; the layouts turn these into batches or placements.
struct PenWalk {
    const TorvelGlyphRecord* glyph;
    int pen;
    int top;
    uint32_t colour;
    // Set on the first glyph after one or more colour codes, so that the GL layout knows to start
    // another batch.
    bool colourChanged;
};
} // namespace

static int LineStart(CTorvelBitmapFont& font, const CTorvelString& line, const CRect& rect,
                     int flags)
{
    if (flags & TE_BLT_CENTER_X) {
        return rect.left + (rect.right - rect.left) / 2 - (int)(font.MeasureWidth(line, 0) / 2);
    }
    if (flags & TE_TEXT_RIGHT) {
        return rect.right - (int)font.MeasureWidth(line, 0);
    }
    return rect.left;
}

template <class Visit>
static void WalkText(CTorvelBitmapFont& font, const CTorvelString& wrapped, const CRect& rect,
                     int flags, bool gl, uint32_t argb, int textHeight, Visit visit)
{
    const char16_t* d = wrapped.Data();
    const int n = wrapped.Length();
    const float scale = font.GetScale();
    const unsigned lineStep = PixelsOf((float)font.GetLineHeight() * scale);
    const bool codes = !(flags & TE_TEXT_NO_COLOR_CODES);
    const bool multiline = (flags & TE_TEXT_MULTILINE) != 0;

    CTorvelString line;
    font.GetLine(wrapped, 0, &line);
    // Only the first line is measured here; each later line gets its own start when the walk meets
    // the break before it.
    const int x0 = LineStart(font, line, rect, flags);
    int y = rect.top;
    if (flags & TE_BLT_CENTER_Y) {
        y = rect.top + (rect.bottom - rect.top) / 2 - textHeight / 2;
    }
    int pen = x0;
    if (const TorvelGlyphRecord* first = n > 0 ? font.FindGlyph(d[0]) : nullptr) {
        // Takes away the offset that drawing adds again, so the first glyph's image starts at x0
        // and not to the right of it: in software, x0 10 and xoffset 2 give a pen of 8 and an
        // image at 10.
        pen -= gl ? (int)((float)first->xoffset * scale) : first->xoffset;
    }
    uint32_t colour = argb;
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        const unsigned c = d[i];
        if (codes && CTorvelBitmapFont::ReadColorCode(d, n, i, &colour)) {
            i += kColorCodeLength - 1;
            // Stays set until a glyph is actually visited, so a code followed by characters
            // without a glyph is not lost, and of two codes in a row the second one counts.
            changed = true;
            continue;
        }
        if (IsLineBreak(c)) {
            // The text was wrapped with the same flags, so single-line text has its breaks already
            // turned into blanks.
            if (multiline) {
                y += (int)lineStep;
                // GetLine skips control characters, so an empty line borrows the start of the next
                // line with text; it places no glyph and only moves y down.
                font.GetLine(wrapped, i + 1, &line);
                pen = LineStart(font, line, rect, flags);
            }
            continue;
        }
        const TorvelGlyphRecord* g = font.FindGlyph(c);
        if (g == nullptr) {
            continue;
        }
        visit(PenWalk{g, pen, y, colour, changed});
        changed = false;
        // On GL each advance is scaled and cut to whole pixels by itself: an advance of 7 at scale
        // 1.5 moves the pen 10, and two of them 20, not 21. Software glyphs are drawn at their
        // page size, so their advances go in unscaled.
        pen += gl ? (int)((float)g->xadvance * scale) : g->xadvance;
    }
}

void CTorvelBitmapFont::PlaceLines(const CRect& rect, const CTorvelString& text, int flags, int gl,
                                   ITorvelGraphicsContext* context, uint32_t argb,
                                   TorvelTextLayout* layout)
{
    // Everything below walks the wrapped copy, so measuring and placing see the same line breaks.
    const CTorvelString wrapped = WrapText(text, rect.left, rect.right, flags);
    int textHeight = (int)PixelsOf((float)m_lineHeight * m_scale);
    if ((flags & TE_BLT_CENTER_Y) && (flags & TE_TEXT_MULTILINE)) {
        // Only left, top and right matter going in; MeasureText writes the bottom, from which the
        // height for vertical centring is taken.
        CRect m{rect.left, rect.top, rect.right, 0};
        MeasureText(&m, wrapped);
        textHeight = m.bottom - m.top;
    }
    const int clipL = layout->clipLeft, clipT = layout->clipTop;
    const int clipR = layout->clipRight, clipB = layout->clipBottom;
    const bool noclip = (flags & TE_BLT_NOCLIP) != 0;

    if (gl) {
        const float scale = m_scale;
        TorvelTextBatch* open = nullptr;
        uint32_t colour = argb;
        auto close = [&]() { open = nullptr; };
        WalkText(*this, wrapped, rect, flags, true, argb, textHeight, [&](const PenWalk& w) {
            if (w.colourChanged) {
                // A batch holds a single colour, so glyphs already in it must keep theirs and the
                // next glyph opens another.
                if (open && open->count > 0) {
                    close();
                }
                colour = w.colour;
                if (open) {
                    open->colour = colour;
                }
            }
            const TorvelGlyphRecord* g = w.glyph;
            // Glyphs without a page or an area draw nothing, but WalkText still moves the pen past
            // them, which is how a space takes up room.
            if (g->page < 0 || g->width <= 0 || g->height <= 0 || m_quads == nullptr) {
                return;
            }
            const unsigned texture = GetPage(g->page)->texture;
            if (texture == 0) {
                return;
            }
            // Batches also split on a page change or when full: 70 glyphs of one page and colour
            // go out as 64 and 6.
            if (open && (open->texture != texture || open->count == TE_FONT_BATCH_GLYPHS)) {
                close();
            }
            if (open == nullptr) {
                layout->batches.emplace_back();
                // Taken again after every emplace_back, because a growing vector moves its batches
                // and would leave an older pointer dangling.
                open = &layout->batches.back();
                open->texture = texture;
                open->colour = colour;
                open->count = 0;
            }
            // Maps the 0 to 1 range of normalized coordinates to GL's -1 to 1. Y is flipped, since
            // pixel rows count downwards: 0 becomes 1 at the top and 1 becomes -1 at the bottom.
            const float ox = 2.0f * (context->ToNormalizedX(w.pen) +
                                     context->ToNormalizedX(g->xoffset) * scale) -
                             1.0f;
            const float oy = 1.0f - 2.0f * (context->ToNormalizedY(w.top) +
                                            context->ToNormalizedY(g->yoffset) * scale);
            const int k = open->count;
            // The record's index selects its 16 floats, four corners of x, y, u and v. They are
            // shared by every use of the glyph; the position on the target goes into the two extra
            // floats, the same for all four corners.
            const float* q = m_quads + (size_t)g->index * 16;
            float* v = open->vertices + (size_t)k * 24;
            for (int corner = 0; corner < 4; ++corner) {
                v[corner * 6 + 0] = q[corner * 4 + 0];
                v[corner * 6 + 1] = q[corner * 4 + 1];
                v[corner * 6 + 2] = q[corner * 4 + 2];
                v[corner * 6 + 3] = q[corner * 4 + 3];
                v[corner * 6 + 4] = ox;
                v[corner * 6 + 5] = oy;
            }
            // Two triangles share the quad's diagonal: glyph 2 uses 8, 9, 10 and 8, 10, 11. The
            // highest base is 4 * 63 = 252, well within 16 bits.
            const uint16_t base = (uint16_t)(4 * k);
            const uint16_t idx[6] = {base, (uint16_t)(base + 1), (uint16_t)(base + 2),
                                     base, (uint16_t)(base + 2), (uint16_t)(base + 3)};
            std::memcpy(open->indices + (size_t)k * 6, idx, sizeof(idx));
            ++open->count;
        });
        return;
    }

    WalkText(*this, wrapped, rect, flags, false, argb, textHeight, [&](const PenWalk& w) {
        const TorvelGlyphRecord* g = w.glyph;
        if (g->page < 0 || g->width <= 0 || g->height <= 0) {
            return;
        }
        const TorvelFontPage* page = GetPage(g->page);
        if (page->coverage == nullptr) {
            return;
        }
        // The placement points into the font's records and page bytes and copies neither, so a
        // layout must not be rendered once the font has let go of them. On a page 128 wide, a
        // glyph at x 5, y 3 starts at byte 3 * 128 + 5 = 389.
        TorvelGlyphPlacement p{
            g,           w.colour,           page->coverage + (size_t)g->y * page->width + g->x,
            page->width, w.pen + g->xoffset, w.top + g->yoffset,
            g->width,    g->height};
        (void)noclip;
        // The clip always holds at least the target's bounds (see LayoutSoftware).
        p.width = std::min(p.width, clipR - p.x);
        p.height = std::min(p.height, clipB - p.y);
        // Right and bottom are cut first, so this test also drops every glyph when the clip is
        // empty or inverted.
        if (p.width <= 0 || p.height <= 0 || p.y + p.height <= clipT || p.x + p.width <= clipL) {
            return;
        }
        if (p.y < clipT) {
            const int cut = clipT - p.y;
            p.coverage += (size_t)cut * p.pitch;
            p.height -= cut;
            p.y = clipT;
        }
        // Cutting on the left moves the first byte along with the edge: a glyph at x -3, 8 wide,
        // against a clip at 0 skips 3 bytes and keeps 5 columns. The pitch remains the page's
        // width.
        if (p.x < clipL) {
            const int cut = clipL - p.x;
            p.coverage += cut;
            p.width -= cut;
            p.x = clipL;
        }
        layout->placements.push_back(p);
    });
}

void CTorvelBitmapFont::LayoutGL(const CRect& rect, ITorvelGraphicsContext* context,
                                 const CTorvelString& text, uint32_t argb, int flags,
                                 TorvelTextLayout* layout)
{
    if ((argb >> 24) == 0) {
        return;
    }
    // Glyphs are not cut here. RenderGL sets this intersection as the context's clip rectangle
    // while the batches are drawn.
    layout->clipLeft = std::max(rect.left, context->GetClipLeft());
    layout->clipTop = std::max(rect.top, context->GetClipTop());
    layout->clipRight = std::min(rect.right, context->GetClipRight());
    layout->clipBottom = std::min(rect.bottom, context->GetClipBottom());
    PlaceLines(rect, text, flags, 1, context, argb, layout);
}

void CTorvelBitmapFont::LayoutSoftware(const CRect& rect, ITorvelGraphicsContext* context,
                                       const CTorvelString& text, uint32_t argb, int flags,
                                       TorvelTextLayout* layout)
{
    if (m_pages.Count() == 0) {
        return;
    }
    if (flags & TE_BLT_NOCLIP) {
        // Unclipped text still stays on the surface: nothing is written outside its pixels.
        layout->clipLeft = 0;
        layout->clipTop = 0;
        layout->clipRight = context->GetWidth();
        layout->clipBottom = context->GetHeight();
    } else {
        layout->clipLeft = std::max(rect.left, context->GetClipLeft());
        layout->clipTop = std::max(rect.top, context->GetClipTop());
        layout->clipRight = std::min(rect.right, context->GetClipRight());
        layout->clipBottom = std::min(rect.bottom, context->GetClipBottom());
        // Avoids wrapping and walking a text whose rectangle begins beyond the visible area.
        if (rect.top >= layout->clipBottom || rect.left >= layout->clipRight) {
            return;
        }
    }
    PlaceLines(rect, text, flags, 0, context, argb, layout);
}

// --- drawing -----------------------------------------------------------------------------

void CTorvelBitmapFont::DrawText(const CRect* rect, ITorvelGraphicsContext* context,
                                 const CTorvelString& text, uint32_t argb, int flags,
                                 TorvelTextLayout* layout)
{
    if (rect == nullptr || context == nullptr || text.IsEmpty()) {
        return;
    }
    // A rough test before any layout work. Rectangles that merely touch the clip pass it, and the
    // exact cut is left to the layouts or the renderer.
    if (!(rect->right >= context->GetClipLeft() && context->GetClipRight() >= rect->left &&
          rect->bottom >= context->GetClipTop() && context->GetClipBottom() >= rect->top)) {
        return;
    }
    if (NeedsSystemFont(text)) {
        // A copy, because DrawSystemText takes a rectangle it can change and the caller's is
        // const.
        CRect r = *rect;
        DrawSystemText(context, &r, "Arial", (int)PixelsOf((float)m_lineHeight * m_scale), text,
                       argb, flags);
        return;
    }
    const int kind = context->GetRenderer();
    if (kind != TE_RENDERER_SOFTWARE && kind != TE_RENDERER_GLES2 && kind != TE_RENDERER_GL2) {
        return;
    }
    TorvelTextLayout own;
    // A caller that passes a layout can look at the batches or placements afterwards; otherwise
    // they live only for this call.
    TorvelTextLayout* l = layout ? layout : &own;
    l->kind = kind;
    l->flags = flags;
    // A layout may be used again, so the glyphs of the previous text must go or they would be
    // drawn once more. Clearing a vector keeps its storage for the next text.
    l->batches.clear();
    l->placements.clear();
    if (kind == TE_RENDERER_SOFTWARE) {
        LayoutSoftware(*rect, context, text, argb, flags, l);
    } else {
        LayoutGL(*rect, context, text, argb, flags, l);
    }
    RenderLayout(context, l);
}

int CTorvelBitmapFont::DrawTextNormalized(float left, float top, float right, float bottom,
                                          ITorvelGraphicsContext* context,
                                          const CTorvelString& text, uint32_t argb, int flags)
{
    if (text.IsEmpty() || context == nullptr) {
        return TE_FAILED;
    }
    CRect r{context->ToPixelX(left), context->ToPixelY(top), context->ToPixelX(right),
            context->ToPixelY(bottom)};
    DrawText(&r, context, text, argb, flags, nullptr);
    // TE_OK says only that the arguments were usable; a text entirely outside the clip gives it as
    // well.
    return TE_OK;
}

int CTorvelBitmapFont::DrawTextAt(int x, int y, ITorvelGraphicsContext* context,
                                  const CTorvelString& text, uint32_t argb, int flags)
{
    if (text.IsEmpty() || context == nullptr) {
        return TE_FAILED;
    }
    // The rectangle runs from the point to the target's far corner, so multiline text wraps at the
    // right edge, and centring is between the point and that corner.
    CRect r{x, y, context->GetWidth(), context->GetHeight()};
    DrawText(&r, context, text, argb, flags, nullptr);
    return TE_OK;
}

int CTorvelBitmapFont::DrawTextAtNormalized(float x, float y, ITorvelGraphicsContext* context,
                                            const CTorvelString& text, uint32_t argb, int flags)
{
    if (text.IsEmpty() || context == nullptr) {
        return TE_FAILED;
    }
    return DrawTextAt(context->ToPixelX(x), context->ToPixelY(y), context, text, argb, flags);
}

void CTorvelBitmapFont::RenderLayout(ITorvelGraphicsContext* context, TorvelTextLayout* layout)
{
    if (layout->kind == TE_RENDERER_SOFTWARE) {
        // A software context that has no surface at the moment simply draws nothing.
        if (CTorvelSurface* s = context->GetSoftwareSurface()) {
            RenderSoftware(s, layout);
        }
    } else {
        RenderGL(context, layout);
    }
}

void CTorvelBitmapFont::RenderSoftware(CTorvelSurface* surface, TorvelTextLayout* layout)
{
    if (layout->placements.empty()) {
        return;
    }
    TorvelSurfaceDesc desc{};
    uint8_t* pixels = static_cast<uint8_t*>(surface->Lock(&desc, 0));
    // A failed lock returns without Unlock; past this point nothing returns early, so the Unlock
    // at the end always matches.
    if (pixels == nullptr) {
        return;
    }
    const int format = desc.format;
    const bool blend = (layout->flags & TE_BLT_ALPHA) != 0;
    ITorvelGraphicsHost* host = surface->GetApplication();
    // Without this table nothing is written on a palette surface. With it, each covered pixel
    // takes the entry found for the text colour, with no blending.
    const uint8_t* lookup = host ? host->GetColourLookup() : nullptr;
    for (const TorvelGlyphPlacement& p : layout->placements) {
        const uint32_t argb = p.colour;
        const uint32_t alpha = argb >> 24;
        const uint32_t word = SurfaceWord(argb, format);
        const uint32_t cr = (argb >> 16) & 0xFF, cg = (argb >> 8) & 0xFF, cb = argb & 0xFF;
        for (int row = 0; row < p.height; ++row) {
            const uint8_t* cov = p.coverage + (size_t)row * p.pitch;
            uint8_t* dst =
                pixels + (size_t)(p.y + row) * desc.pitch + (size_t)p.x * desc.bytesPerPixel;
            for (int col = 0; col < p.width; ++col, dst += desc.bytesPerPixel) {
                const uint32_t c = cov[col];
                if (c == 0) {
                    continue;
                }
                if (format == TE_PIXEL_RGB888) {
                    continue;
                }
                if (format == TE_PIXEL_PALETTE) {
                    if (lookup) {
                        *dst = lookup[TorvelColourKey12(cr, cg, cb)];
                    }
                    continue;
                }
                // Without TE_BLT_ALPHA the coverage is only a mask: a byte of 1 writes the full
                // colour just as 255 does, and the colour's alpha does not weaken it.
                if (!blend) {
                    if (format == TE_PIXEL_ARGB8888 || format == TE_PIXEL_RGBA8888) {
                        std::memcpy(dst, &word, 4);
                    } else {
                        const uint16_t v = Pixel16(format, cr, cg, cb);
                        std::memcpy(dst, &v, 2);
                    }
                    continue;
                }
                const uint32_t b0 = c * alpha; // 0..65025
                if (b0 == 0) {
                    continue;
                }
                // Full coverage of an opaque colour gives exactly the colour.
                const uint32_t B = (uint32_t)(((uint64_t)b0 * 65536u + 32512u) / 65025u);
                // B is the weight of the text colour out of 65536. Coverage 128 with an opaque
                // colour gives 32897, so a channel of 255 over 0 becomes 128. The two weights add
                // up to 65536, so the result never exceeds 255 and cannot spill into the next
                // channel.
                auto mix = [B](uint32_t colourChannel, uint32_t d) {
                    return (colourChannel * B + d * (65536u - B)) >> 16;
                };
                if (format == TE_PIXEL_ARGB8888 || format == TE_PIXEL_RGBA8888) {
                    uint32_t d;
                    std::memcpy(&d, dst, 4);
                    // The destination keeps its own alpha byte. The channels are taken from word,
                    // which is already in the surface's order, so one expression serves both
                    // 32-bit formats.
                    const uint32_t out =
                        (d & 0xFF000000u) | mix((word >> 16) & 0xFF, (d >> 16) & 0xFF) << 16 |
                        mix((word >> 8) & 0xFF, (d >> 8) & 0xFF) << 8 | mix(word & 0xFF, d & 0xFF);
                    std::memcpy(dst, &out, 4);
                    continue;
                }
                uint16_t d;
                std::memcpy(&d, dst, 2);
                uint32_t r8, g8, b8;
                if (format == TE_PIXEL_RGB565) {
                    // The 16-bit cases widen each channel to 8 bits with zeros below, mix there
                    // and cut it back, so a stored 31 takes part as 248.
                    r8 = (uint32_t)((d >> 11) & 0x1F) << 3;
                    g8 = (uint32_t)((d >> 5) & 0x3F) << 2;
                    b8 = (uint32_t)(d & 0x1F) << 3;
                    r8 = mix(cr, r8), g8 = mix(cg, g8), b8 = mix(cb, b8);
                    d = (uint16_t)((r8 >> 3) << 11 | (g8 >> 2) << 5 | (b8 >> 3));
                } else if (format == TE_PIXEL_RGB555) {
                    r8 = (uint32_t)((d >> 10) & 0x1F) << 3;
                    g8 = (uint32_t)((d >> 5) & 0x1F) << 3;
                    b8 = (uint32_t)(d & 0x1F) << 3;
                    r8 = mix(cr, r8), g8 = mix(cg, g8), b8 = mix(cb, b8);
                    d = (uint16_t)((r8 >> 3) << 10 | (g8 >> 3) << 5 | (b8 >> 3));
                } else {
                    r8 = (uint32_t)((d >> 8) & 0xF) << 4;
                    g8 = (uint32_t)((d >> 4) & 0xF) << 4;
                    b8 = (uint32_t)(d & 0xF) << 4;
                    r8 = mix(cr, r8), g8 = mix(cg, g8), b8 = mix(cb, b8);
                    d = (uint16_t)((r8 >> 4) << 8 | (g8 >> 4) << 4 | (b8 >> 4));
                }
                std::memcpy(dst, &d, 2);
            }
        }
    }
    surface->Unlock();
}

// The GL text state: the font program chosen for this font's pages, held for one
// DrawText. Blending and the program itself are the renderer's to set.
void CTorvelBitmapFont::BeginGLText(ITorvelGraphicsContext* context)
{
    // With no program m_glText stays 0, which RenderGL takes as the sign to give up.
    CTorvel3DProgram* program = FontProgramOn(context->GetHardwareRenderer(), m_options);
    if (program == nullptr) {
        return;
    }
    m_program = program;
    m_glContext = context;
    m_glText = 1;
}

void CTorvelBitmapFont::EndGLText()
{
    m_glText = 0;
    m_glContext = nullptr;
}

void CTorvelBitmapFont::RenderGL(ITorvelGraphicsContext* context, TorvelTextLayout* layout)
{
    // Reset before the early returns, so a draw that sends nothing reports 0 and not the count of
    // the draw before.
    m_lastBatches = 0;
    ITorvelGraphicsExt* gl = context->GetHardwareRenderer();
    if (gl == nullptr || layout->batches.empty()) {
        return;
    }
    // Only the call that began the text state ends it; a state already held is used and left in
    // place.
    const bool setUp = !m_glText;
    if (setUp) {
        BeginGLText(context);
        if (!m_glText) {
            return;
        }
    }
    // The context's clip is shared with other drawing, so it is saved here and put back after the
    // last batch.
    CRect saved;
    context->GetClipRect(&saved);
    CRect clip{layout->clipLeft, layout->clipTop, layout->clipRight, layout->clipBottom};
    context->SetClipRect(&clip);
    // The size of one pixel in normalized units times the font's scale, so scaling is left to the
    // draw and the stored quads need no rebuilding when SetScale changes it.
    const float sx = context->ToNormalizedX(1) * m_scale;
    const float sy = context->ToNormalizedY(1) * m_scale;
    for (const TorvelTextBatch& b : layout->batches) {
        if (b.count == 0) {
            continue;
        }
        // A draw that fails leaves this frame without it; the next frame draws again.
        (void)gl->DrawGlyphs(m_program, b, sx, sy);
        // Counts the calls made, including those that fail.
        ++m_lastBatches;
    }
    context->SetClipRect(&saved);
    if (setUp) {
        EndGLText();
    }
}
