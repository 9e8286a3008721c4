#pragma once
// What a player sees of a text widget: the box its lines take on the screen as the font
// places them, and the part of the picture drawn behind it that is not see-through. A
// button's face is narrower and lower than the button's rectangle (its rounded ends, its
// shadow and the clear rim around it), so a text can fit its widget and still stick out of
// the face the player reads it on.
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/graphics/TorvelSurface.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"
#include "tests/support/WidgetScreenRect.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace drawn_picture {
// A texel at least this opaque is part of the face; the drop shadows stay below it.
constexpr int kOpaqueAlpha = 128;

// Where the widget's text stands on the screen: from the first line's top to the last
// line's bottom, from the leftmost line start to the rightmost line end. Empty for a
// widget without a font or text.
inline CRect PlacedText(CTextWidget* widget, ITorvelGraphicsContext* screen, int languageFlags)
{
    CTorvelBitmapFont* font = widget->GetFont() ? widget->GetFont()->GetBitmapFont() : nullptr;
    const CTorvelString& text = widget->GetDisplayText();
    if (!font || text.IsEmpty()) return CRect{0, 0, 0, 0};
    const CRect r = ScreenRectOf(widget);
    const int flags = widget->GetTextFlags() | languageFlags;
    const bool multiline = (flags & TE_TEXT_MULTILINE) != 0;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Each line's width, and how many there are.
    std::vector<int> widths;
    if (CTorvelBitmapFont::NeedsSystemFont(text)) {
        CRect m{0, 0, multiline ? w : 100000, h};
        font->DrawSystemText(screen, &m, "Arial", font->GetScaledLineHeight(), text, 0xFFFFFFFF,
                             flags | TE_TEXT_MEASURE_ONLY);
        const int lineHeight = std::max(1, font->GetScaledLineHeight());
        const int lines = std::max(1, (m.bottom - m.top + lineHeight - 1) / lineHeight);
        widths.assign(static_cast<size_t>(lines), m.right - m.left);
    } else {
        const CTorvelString lines = multiline ? font->WrapText(text, r.left, r.right, flags) : text;
        int from = 0;
        while (from < lines.Length()) {
            CTorvelString line;
            const int end = font->GetLine(lines, from, &line);
            if (end <= from) break;
            widths.push_back(static_cast<int>(font->MeasureWidth(line, flags)));
            from = end;
        }
    }
    if (widths.empty()) return CRect{0, 0, 0, 0};
    const int height = static_cast<int>(widths.size()) * font->GetScaledLineHeight();
    // As the font places them: centred halves round down, a right-aligned line ends at the
    // right edge, the others start at the left.
    const int top = (flags & TE_BLT_CENTER_Y) ? r.top + h / 2 - height / 2 : r.top;
    CRect box{100000, top, -100000, top + height};
    for (const int width : widths) {
        const int start = (flags & TE_BLT_CENTER_X) ? r.left + w / 2 - width / 2
                          : (flags & TE_TEXT_RIGHT) ? r.right - width
                                                    : r.left;
        box.left = std::min(box.left, start);
        box.right = std::max(box.right, start + width);
    }
    return box;
}

// A texel this far from the face's own colour in a channel belongs to its rim.
constexpr int kRimColourStep = 40;

// Each picture's texels, read once: many texts stand on the same few pictures.
class CPictureTexels {
public:
    const std::vector<uint32_t>& Of(CTorvelSurface* surface)
    {
        std::vector<uint32_t>& texels = m_texels[surface];
        const int w = surface->GetWidth(), h = surface->GetHeight();
        if (texels.size() == static_cast<size_t>(w) * static_cast<size_t>(h)) return texels;
        texels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                texels[static_cast<size_t>(y) * w + x] = surface->GetPixel(x, y);
        return texels;
    }

private:
    std::map<CTorvelSurface*, std::vector<uint32_t>> m_texels;
};

// A picture as its widget draws it: the screen rectangle the source is stretched to (or
// blitted at its own size, or fitted keeping its shape), clipped to the widget.
class CDrawnPicture {
public:
    CDrawnPicture(CImageWidget* widget, CPictureTexels& texels) : m_widget(widget)
    {
        m_surface = widget ? widget->GetImage() : nullptr;
        if (!m_surface) return;
        m_texels = &texels.Of(m_surface);
        m_pitch = m_surface->GetWidth();
        m_clip = ScreenRectOf(widget);
        if (!widget->GetSourceRect(&m_source))
            m_source = CRect{0, 0, m_surface->GetWidth(), m_surface->GetHeight()};
        const int flags = widget->GetFlags();
        m_drawn = m_clip;
        if (flags == 0) {
            m_drawn.right = m_drawn.left + m_source.Width();
            m_drawn.bottom = m_drawn.top + m_source.GetHeight();
        } else if (flags & UI_IMAGE_KEEP_ASPECT) {
            const float aspect = static_cast<float>(m_source.Width()) /
                                 static_cast<float>(std::max(1, m_source.GetHeight()));
            if (!m_drawn.FitAspect(aspect, 0.5f)) m_surface = nullptr;
        } else if (!(flags & UI_IMAGE_STRETCH)) {
            m_surface = nullptr;
        }
    }
    bool IsDrawn() const { return m_surface != nullptr && m_drawn.Width() > 0; }
    CImageWidget* Widget() const { return m_widget; }
    // Whether the picture covers the screen pixel with its face.
    bool Shows(int x, int y) const
    {
        if (!IsDrawn() || x < m_clip.left || x >= m_clip.right || y < m_clip.top ||
            y >= m_clip.bottom || x < m_drawn.left || x >= m_drawn.right || y < m_drawn.top ||
            y >= m_drawn.bottom)
            return false;
        const int sx =
            m_source.left +
            static_cast<int>((static_cast<int64_t>(x - m_drawn.left) * m_source.Width()) /
                             m_drawn.Width());
        const int sy =
            m_source.top +
            static_cast<int>((static_cast<int64_t>(y - m_drawn.top) * m_source.GetHeight()) /
                             m_drawn.GetHeight());
        return Opaque(Texel(sx, sy));
    }
    // How wide the face's rim (its border line) is on the screen, across and up: the texels
    // along the source's middle row, from the face's outer edge inwards, that differ in
    // colour from the face a quarter in, stretched as the picture is.
    int RimAcross() const { return Stretched(m_drawn.Width(), m_source.Width()); }
    int RimUp() const { return Stretched(m_drawn.GetHeight(), m_source.GetHeight()); }

private:
    uint32_t Texel(int sx, int sy) const
    {
        if (sx < 0 || sy < 0 || sx >= m_pitch || sy >= m_surface->GetHeight()) return 0;
        return (*m_texels)[static_cast<size_t>(sy) * m_pitch + sx];
    }
    static bool Opaque(uint32_t argb) { return static_cast<int>(argb >> 24) >= kOpaqueAlpha; }
    static bool Differs(uint32_t a, uint32_t b)
    {
        for (int shift = 0; shift < 24; shift += 8) {
            const int ca = static_cast<int>((a >> shift) & 0xFF);
            const int cb = static_cast<int>((b >> shift) & 0xFF);
            if (std::abs(ca - cb) > kRimColourStep) return true;
        }
        return false;
    }
    // The rim in texels: the wider of the two ends of the middle row.
    int RimTexels() const
    {
        if (!IsDrawn()) return 0;
        const int sy = m_source.top + m_source.GetHeight() / 2;
        const int w = m_source.Width();
        int widest = 0;
        for (const int step : {1, -1}) {
            const int from = step > 0 ? m_source.left : m_source.right - 1;
            const uint32_t face = Texel(from + step * (w / 4), sy);
            int x = from, n = 0;
            while (n < w / 4 && !Opaque(Texel(x, sy))) x += step, ++n;
            int rim = 0;
            while (n < w / 4 && Opaque(Texel(x, sy)) && Differs(Texel(x, sy), face))
                x += step, ++n, ++rim;
            widest = std::max(widest, rim);
        }
        return widest;
    }
    int Stretched(int drawn, int source) const
    {
        if (source <= 0) return 0;
        return static_cast<int>((static_cast<int64_t>(RimTexels()) * drawn + source - 1) / source);
    }

    CImageWidget* m_widget;
    CTorvelSurface* m_surface = nullptr;
    const std::vector<uint32_t>* m_texels = nullptr;
    int m_pitch = 0;
    CRect m_clip{}, m_drawn{}, m_source{};
};

// The picture drawn behind a widget: a picture drawn before it under one of its ancestors
// whose rectangle holds the widget's middle (the nearest, the last drawn), or else the
// nearest ancestor that is a picture itself. Null over nothing but the page.
inline CImageWidget* PictureBehind(CWidget* widget)
{
    const CRect r = ScreenRectOf(widget);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (CWidget *child = widget, *parent = widget->GetParent(); parent;
         child = parent, parent = parent->GetParent()) {
        const CTorvelArray<CWidget*>& siblings = parent->GetChildren();
        int index = siblings.Count();
        while (index > 0 && siblings.At(index - 1) != child) --index;
        for (int i = index - 2; i >= 0; --i) {
            CImageWidget* picture = CImageWidget::Cast(siblings.At(i));
            if (!picture || !picture->GetImage() || !picture->IsVisible()) continue;
            const CRect p = ScreenRectOf(picture);
            if (cx >= p.left && cx < p.right && cy >= p.top && cy < p.bottom) return picture;
        }
        CImageWidget* own = CImageWidget::Cast(parent);
        if (own && own->GetImage()) return own;
    }
    return nullptr;
}

// The face of the picture around a box's middle: how far it runs unbroken from the box's
// middle lines, the narrowest along the box's rows and columns that cross the face (a row
// beyond the face's top or bottom shows in the face's height, not its width). Empty when
// the middle itself is see-through.
inline CRect FaceAround(const CDrawnPicture& picture, const CRect& box)
{
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    if (!picture.Shows(cx, cy)) return CRect{0, 0, 0, 0};
    constexpr int kFar = 100000;
    CRect face{-kFar, -kFar, kFar, kFar};
    for (int y = box.top; y < box.bottom; ++y) {
        if (!picture.Shows(cx, y)) continue;
        int left = cx, right = cx;
        while (picture.Shows(left - 1, y)) --left;
        while (picture.Shows(right, y)) ++right;
        face.left = std::max(face.left, left);
        face.right = std::min(face.right, right);
    }
    for (int x = box.left; x < box.right; ++x) {
        if (!picture.Shows(x, cy)) continue;
        int top = cy, bottom = cy;
        while (picture.Shows(x, top - 1)) --top;
        while (picture.Shows(x, bottom)) ++bottom;
        face.top = std::max(face.top, top);
        face.bottom = std::min(face.bottom, bottom);
    }
    return face;
}
} // namespace drawn_picture
