// Software fills, gradients, blended fills, colour scaling, lines and the radial gradient.
#include "engine/graphics/TorvelSurfaceInternal.h"
#include "engine/graphics/TorvelSurfaceRows.h"

#include <algorithm>
#include <cstdlib>

using namespace torvel_surface;

namespace {

// Writes pixels straight into the surface's memory. The usual path is to cut the rectangle down,
// lock, check m_pixels and the format, then walk rows through PixelAt. Solid colours are turned
// into a stored value once by ColourToPixel. Blends read each pixel back and go through
// BlendToward, shared by FillBlended and FillRadialGradient, or through BlendTowardRow for 32-bit
// rows. Palette surfaces need Palette to read a colour and Lookup to find the index for a new one.
// DrawsColours is the gate for gradients, blends, scaling and lines, while Fill and PlotThickPixel
// accept any format with a known pixel size.
bool DrawsColours(int format)
{
    return format == TE_PIXEL_PALETTE || format == TE_PIXEL_RGB565 || format == TE_PIXEL_ARGB8888 ||
           format == TE_PIXEL_RGBA8888;
}

// c + ((a x (C - c)) >> 8), the step of every blended fill.
inline int Toward(int c, int target, int a) { return c + ((a * (target - c)) >> 8); }

} // namespace

// Bounds itself by the surface size and ignores the clip rectangle, unlike FillBlended. The colour
// replaces what was there, and its top byte goes into the alpha plane when there is one.
int CTorvelSurface::Fill(uint32_t argb, const CRect* rect)
{
    CRect r = MakeRect(0, 0, m_width, m_height);
    if (rect) {
        // A rectangle that only touches an edge passes this test, for example left equal to
        // m_width. It then shrinks to zero width and is caught by Empty further down.
        if (rect->left > m_width || rect->top > m_height || rect->right < 0 || rect->bottom < 0)
            return TE_OK;
        r = MakeRect(std::max(rect->left, 0), std::max(rect->top, 0),
                     std::min(rect->right, m_width), std::min(rect->bottom, m_height));
    }
    Lock(nullptr, 0);
    if (!m_pixels) return TE_ERR_NOTHING;
    const int bpp = TorvelBytesPerPixel(m_format);
    if (bpp == 0) {
        Unlock();
        return TE_ERR_UNSUPPORTED;
    }
    // Clearing the whole surface writes raw zero bytes without asking ColourToPixel, so a palette
    // surface gets index 0 whatever colour that entry holds. The alpha plane is cleared with it.
    if (argb == 0 && !rect) {
        for (int y = 0; y < m_height; ++y)
            std::memset(Row(y), 0, static_cast<size_t>(m_width) * bpp);
        if (m_alphaPlane) std::memset(m_alphaPlane, 0, static_cast<size_t>(m_width) * m_height);
        Unlock();
        return TE_OK;
    }
    if (!Empty(r)) {
        const uint32_t v = ColourToPixel(argb);
        const int w = r.right - r.left;
        for (int y = r.top; y < r.bottom; ++y) {
            // The start is looked up afresh for each row, so the loops never rely on one row
            // following the next directly in memory.
            uint8_t* p = PixelAt(r.left, y);
            if (bpp == 1) {
                std::memset(p, int(v & 0xFF), static_cast<size_t>(w));
            } else if (bpp == 4) {
                FillRow32(p, w, v);
            } else if (bpp == 2) {
                // One pixel size per loop, which the compiler turns into wide stores.
                for (int i = 0; i < w; ++i) Put16(p + i * 2, v);
            } else {
                for (int i = 0; i < w; ++i, p += bpp) PutStored(p, bpp, v);
            }
        }
        // The plane holds one byte per pixel with m_width bytes to a row, so its offset is y *
        // m_width + left and does not depend on the pixel size.
        if (m_alphaPlane) {
            for (int y = r.top; y < r.bottom; ++y)
                std::memset(m_alphaPlane + static_cast<ptrdiff_t>(y) * m_width + r.left,
                            int(argb >> 24), size_t(w));
        }
    }
    Unlock();
    return TE_OK;
}

// Corners come in clockwise order from the top left. The left and right edge colours are stepped
// down the rows, and each row is then stepped from its left colour to its right one. The corners'
// alpha bytes are not used.
int CTorvelSurface::FillGradient(uint32_t tl, uint32_t tr, uint32_t br, uint32_t bl,
                                 const CRect* rect)
{
    // The 32-bit case below always puts the first channel in bits 16 to 23. Swapping red and blue
    // in the corners lets that one case serve both byte orders.
    if (m_format == TE_PIXEL_RGBA8888) {
        tl = TorvelSwapRedBlue(tl);
        tr = TorvelSwapRedBlue(tr);
        br = TorvelSwapRedBlue(br);
        bl = TorvelSwapRedBlue(bl);
    }
    const CRect r = rect ? *rect : MakeRect(0, 0, m_width, m_height);
    const long long w0 = static_cast<long long>(r.right) - r.left;
    const long long h0 = static_cast<long long>(r.bottom) - r.top;
    if (w0 <= 0 || h0 <= 0 || r.left > m_clipRight || m_clipBottom < r.top) return TE_OK;
    LockScope lock(this);
    if (!m_pixels) return TE_ERR_NOTHING;
    if (!DrawsColours(m_format)) return TE_ERR_UNSUPPORTED;

    // Channels carried as value x 65535: index 0 red, 1 green, 2 blue.
    auto channels = [](uint32_t c, long long out[3]) {
        out[0] = ((c >> 16) & 0xFF) * 65535LL;
        out[1] = ((c >> 8) & 0xFF) * 65535LL;
        out[2] = (c & 0xFF) * 65535LL;
    };
    long long le[3], re[3], lb[3], rb[3], ls[3], rs[3];
    channels(tl, le);
    channels(tr, re);
    channels(bl, lb);
    channels(br, rb);
    for (int k = 0; k < 3; ++k) {
        // Dividing by the full height puts the bottom colour one row past the end: from 0 to 200
        // over 4 rows, the rows get about 0, 50, 100 and 150. h0 is above zero here because of the
        // early return.
        ls[k] = (lb[k] - le[k]) / h0;
        rs[k] = (rb[k] - re[k]) / h0;
    }
    const uint8_t* lut = (m_format == TE_PIXEL_PALETTE) ? Lookup() : nullptr;
    const int x0 = std::max(r.left, 0);
    const int x1 = std::min(r.right, m_clipRight);
    long long yStart = r.top;
    if (yStart < 0) {
        // Rows above the surface are not drawn but still move the edge colours.
        const long long skip = std::min<long long>(-yStart, h0);
        for (int k = 0; k < 3; ++k) {
            le[k] += ls[k] * skip;
            re[k] += rs[k] * skip;
        }
        yStart += skip;
    }
    for (long long y = yStart; y < r.top + h0 && y < m_clipBottom; ++y) {
        if (y >= 0 && x0 < x1) {
            long long v[3], step[3];
            for (int k = 0; k < 3; ++k) {
                // The step spans the whole rectangle width, not the visible part, and the start
                // value is moved on by the hidden columns. Cutting off the left side therefore
                // does not shift the colours.
                step[k] = (re[k] - le[k]) / w0;
                v[k] = le[k] + step[k] * (x0 - r.left);
            }
            uint8_t* p = PixelAt(x0, int(y));
            for (int x = x0; x < x1; ++x) {
                // The largest channel value is 255 x 65535 = 16711425, just under 1 << 24, so each
                // shift leaves a number that fits its field: 15 after >> 20, 31 after >> 19, 63
                // after >> 18.
                switch (m_format) {
                case TE_PIXEL_PALETTE:
                    *p = lut ? lut[((v[0] >> 20) << 8) | ((v[1] >> 20) << 4) | (v[2] >> 20)] : 0;
                    p += 1;
                    break;
                case TE_PIXEL_RGB565:
                    Put16(p, uint32_t(((v[0] >> 19) << 11) | ((v[1] >> 18) << 5) | (v[2] >> 19)));
                    p += 2;
                    break;
                default:
                    Put32(p,
                          (Get32(p) & 0xFF000000u) |
                              uint32_t(((v[0] >> 16) << 16) | ((v[1] >> 16) << 8) | (v[2] >> 16)));
                    p += 4;
                    break;
                }
                for (int k = 0; k < 3; ++k) v[k] += step[k];
            }
        }
        for (int k = 0; k < 3; ++k) {
            le[k] += ls[k];
            re[k] += rs[k];
        }
    }
    return TE_OK;
}

// Moves the pixel at p toward colour c by strength a (0..255), keeping a 32-bit pixel's
// alpha byte: a blended fill changes colour, not coverage.
static void BlendToward(int format, uint8_t* p, uint32_t c, int a, const uint32_t* pal,
                        const uint8_t* lut)
{
    // The blend step rounds down, so strength 255 moves 100 toward 200 only as far as 199, while
    // 200 toward 100 arrives at 100.
    const int cr = int((c >> 16) & 0xFF), cg = int((c >> 8) & 0xFF), cb = int(c & 0xFF);
    switch (format) {
    case TE_PIXEL_PALETTE: {
        // Without both tables a palette pixel can be neither read as a colour nor written back as
        // an index, so it stays as it is.
        if (!pal || !lut) return;
        const Rgb d = FromWord(pal[*p]);
        *p = lut[TorvelColourKey12(Clamp255(Toward(d.r, cr, a)), Clamp255(Toward(d.g, cg, a)),
                                   Clamp255(Toward(d.b, cb, a)))];
        break;
    }
    case TE_PIXEL_RGB565: {
        const uint32_t v = Get16(p);
        const int r5 = int((v >> 11) & 0x1F), g6 = int((v >> 5) & 0x3F), b5 = int(v & 0x1F);
        // The shift by 11 joins the blend's 8 bits with the 3 bits between an 8-bit and a 5-bit
        // channel; green drops 2, hence 10. For r5 = 10, target 200 and a = 128: 128 * (200 - 80)
        // = 15360, >> 11 is 7, giving 17. Blue is worked out at 8 bits and then reduced, with the
        // same outcome.
        const int r = r5 + ((a * (cr - (r5 << 3))) >> 11);
        const int g = g6 + ((a * (cg - (g6 << 2))) >> 10);
        const int b = ((b5 << 3) + ((a * (cb - (b5 << 3))) >> 8)) >> 3;
        Put16(p, uint32_t((std::clamp(r, 0, 31) << 11) | (std::clamp(g, 0, 63) << 5) |
                          std::clamp(b, 0, 31)));
        break;
    }
    // These two formats arrive only from FillRadialGradient, since FillBlended turns them away
    // through DrawsColours.
    case TE_PIXEL_RGB444:
    case TE_PIXEL_RGB555: {
        const Rgb d = Unpack16(format, Get16(p));
        Put16(p, Pack16(format, {Toward(d.r, cr, a), Toward(d.g, cg, a), Toward(d.b, cb, a)}));
        break;
    }
    case TE_PIXEL_ARGB8888:
    case TE_PIXEL_RGBA8888:
        BlendTowardRowPortable(p, 1, (format == TE_PIXEL_RGBA8888) ? TorvelSwapRedBlue(c) : c, a);
        break;
    default: break;
    }
}

int CTorvelSurface::FillBlended(uint32_t argb, const CRect* rect)
{
    CRect r = rect ? *rect : MakeRect(0, 0, m_width, m_height);
    r = MakeRect(std::max(r.left, m_clipLeft), std::max(r.top, m_clipTop),
                 std::min(r.right, m_clipRight), std::min(r.bottom, m_clipBottom));
    // The colour's own alpha is the blend strength. Zero would change nothing, so it returns
    // before taking the lock.
    const int a = int(argb >> 24);
    if (Empty(r) || a == 0) return TE_OK;
    LockScope lock(this);
    if (!m_pixels) return TE_ERR_NOTHING;
    if (!DrawsColours(m_format)) return TE_ERR_UNSUPPORTED;
    const uint32_t* pal = m_format == TE_PIXEL_PALETTE ? Palette() : nullptr;
    const uint8_t* lut = m_format == TE_PIXEL_PALETTE ? Lookup() : nullptr;
    const bool wide = m_format == TE_PIXEL_ARGB8888 || m_format == TE_PIXEL_RGBA8888;
    // Only the 32-bit row path uses the swapped colour. BlendToward gets the plain argb, because
    // it unpacks red from bits 16 to 23 itself.
    const uint32_t colour = m_format == TE_PIXEL_RGBA8888 ? TorvelSwapRedBlue(argb) : argb;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = PixelAt(r.left, y);
        if (wide) {
            BlendTowardRow(p, r.right - r.left, colour, a);
            continue;
        }
        for (int x = r.left; x < r.right; ++x, p += m_bytesPerPixel)
            BlendToward(m_format, p, argb, a, pal, lut);
    }
    return TE_OK;
}

// Multiplies red, green and blue by the factor inside the clip rectangle. It can only darken or
// keep a channel, and the top byte of a 32-bit pixel is left alone.
int CTorvelSurface::ScaleColors(const CRect* rect, float factor)
{
    CRect r = rect ? *rect : MakeRect(0, 0, m_width, m_height);
    r = MakeRect(std::max(r.left, m_clipLeft), std::max(r.top, m_clipTop),
                 std::min(r.right, m_clipRight), std::min(r.bottom, m_clipBottom));
    if (Empty(r)) return TE_OK;
    LockScope lock(this);
    if (!m_pixels) return TE_ERR_NOTHING;
    if (!DrawsColours(m_format)) return TE_ERR_UNSUPPORTED;
    // A factor above 1 would carry into the next channel: 255 is the most.
    const float scaled = factor * 255.0f;
    // Zero, negative and NaN factors all fail the first test and give 0. The upper bound also
    // keeps the cast within the range of unsigned. A factor of 0.5 gives 127 here and 126 after
    // the next line, so a channel of 200 becomes (200 * 126) >> 8 = 98.
    unsigned m = (scaled > 0.0f) ? (scaled >= 255.0f ? 255u : unsigned(scaled)) : 0u;
    if (m != 255) m = (m * 255) >> 8;
    const uint32_t* pal = m_format == TE_PIXEL_PALETTE ? Palette() : nullptr;
    const uint8_t* lut = m_format == TE_PIXEL_PALETTE ? Lookup() : nullptr;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = PixelAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += m_bytesPerPixel) {
            switch (m_format) {
            case TE_PIXEL_PALETTE:
                if (pal && lut) {
                    const Rgb d = FromWord(pal[*p]);
                    *p = lut[TorvelColourKey12((d.r * m) >> 8, (d.g * m) >> 8, (d.b * m) >> 8)];
                }
                break;
            case TE_PIXEL_RGB565: {
                const uint32_t v = Get16(p);
                // Each field is scaled in its own 5 or 6 bits. As m is at most 255, the product
                // shifted by 8 never exceeds the old field and cannot spill into its neighbour.
                Put16(p, (((((v >> 11) & 0x1F) * m) >> 8) << 11) |
                             (((((v >> 5) & 0x3F) * m) >> 8) << 5) | (((v & 0x1F) * m) >> 8));
                break;
            }
            default: {
                const uint32_t v = Get32(p);
                uint32_t out = v & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((((v >> shift) & 0xFF) * m) >> 8) << shift;
                Put32(p, out);
                break;
            }
            }
        }
    }
    return TE_OK;
}

// Walks the line row by row and draws one horizontal run in each, so a flat line is a single long
// run and a steep one a run of one pixel per row. Lines wholly to one side of the clip rectangle
// are dropped first.
int CTorvelSurface::DrawLine(int x1, int y1, int x2, int y2, uint32_t c1, uint32_t c2)
{
    if ((x1 < m_clipLeft && x2 < m_clipLeft) || (y1 < m_clipTop && y2 < m_clipTop) ||
        (x1 >= m_clipRight && x2 >= m_clipRight) || (y1 >= m_clipBottom && y2 >= m_clipBottom))
        return TE_OK;
    LockScope lock(this);
    if (!m_pixels || !DrawsColours(m_format)) return TE_OK;
    long long n = std::llabs(static_cast<long long>(y2) - y1) + 1;
    n = std::min<long long>(n, 2LL * m_height);
    if (n <= 0) return TE_OK;
    const int dir = y2 >= y1 ? 1 : -1;
    long long x = static_cast<long long>(x1) * 65536;
    // x runs in 16.16 fixed point. From (0,0) to (10,3) there are 4 rows and a step of 2.5, giving
    // runs 0-1, 2-4, 5-6 and 7-9; the end column itself is not drawn.
    const long long step = ((static_cast<long long>(x2) - x1) * 65536) / n;

    const bool solid = c1 == c2;
    const uint32_t solidValue = ColourToPixel(c1);
    const uint8_t* lut = m_format == TE_PIXEL_PALETTE ? Lookup() : nullptr;
    // Channels in 16.16: alpha, red, green, blue. Alpha runs with the colour so that a
    // two-colour line is as opaque as its ends.
    long long ch[4], rowStep[4];
    for (int k = 0; k < 4; ++k) {
        const int shift = 24 - 8 * k;
        const long long a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
        ch[k] = a * 65536;
        rowStep[k] = ((b - a) * 65536) / n;
    }
    auto put = [&](int px, int py, const long long* c) {
        if (px < m_clipLeft || px >= m_clipRight || py < m_clipTop || py >= m_clipBottom) return;
        uint8_t* p = PixelAt(px, py);
        if (solid) {
            PutStored(p, m_bytesPerPixel, solidValue);
            return;
        }
        auto ch8 = [&](int k) { return uint32_t(std::clamp<long long>(c[k] >> 16, 0, 255)); };
        switch (m_format) {
        case TE_PIXEL_PALETTE:
            if (lut) *p = lut[TorvelColourKey12(ch8(1), ch8(2), ch8(3))];
            break;
        case TE_PIXEL_RGB565:
            Put16(p, ((ch8(1) >> 3) << 11) | ((ch8(2) >> 2) << 5) | (ch8(3) >> 3));
            break;
        case TE_PIXEL_ARGB8888:
            Put32(p, (ch8(0) << 24) | (ch8(1) << 16) | (ch8(2) << 8) | ch8(3));
            break;
        default: Put32(p, (ch8(0) << 24) | (ch8(3) << 16) | (ch8(2) << 8) | ch8(1)); break;
        }
    };
    long long y = y1;
    for (long long k = 0; k < n; ++k, y += dir) {
        const long long a = x >> 16, b = (x + step) >> 16;
        // A steep line may stay in one column for a whole row, so an empty run is widened to one
        // pixel. That also keeps span at 1 or more for the division below.
        const long long from = std::min(a, b), to = (a == b) ? a + 1 : std::max(a, b);
        const long long span = to - from;
        long long c[4], pixStep[4];
        for (int j = 0; j < 4; ++j) {
            c[j] = ch[j];
            pixStep[j] = rowStep[j] / span;
        }
        if (y >= INT_MIN && y <= INT_MAX) {
            const long long start = std::max<long long>(from, m_clipLeft),
                            end = std::min<long long>(to, m_clipRight);
            // Moves the colour past the columns cut off at the left, so the visible part looks the
            // same as it would unclipped.
            for (int j = 0; j < 4; ++j) c[j] += pixStep[j] * std::max<long long>(start - from, 0);
            for (long long px = start; px < end; ++px) {
                put(int(px), int(y), c);
                for (int j = 0; j < 4; ++j) c[j] += pixStep[j];
            }
        }
        x += step;
        for (int j = 0; j < 4; ++j) ch[j] += rowStep[j];
    }
    return TE_OK;
}

// Lays down the outer colour with Fill, then blends the inner one over it, strongest in the
// middle. Like Fill it is bounded by the surface, not the clip rectangle.
int CTorvelSurface::FillRadialGradient(uint32_t outer, uint32_t inner, float factor,
                                       const CRect* rect)
{
    const int filled = Fill(outer, rect);
    if (filled != TE_OK) return filled;
    const CRect r = rect ? *rect : MakeRect(0, 0, m_width, m_height);
    const long long w = static_cast<long long>(r.right) - r.left,
                    h = static_cast<long long>(r.bottom) - r.top;
    // BlendToward has no case for RGB888, so such a surface keeps the plain outer fill.
    if (w <= 0 || h <= 0 || m_format == TE_PIXEL_RGB888) return TE_OK;
    const float radius = float(std::min(w, h)) * factor * 0.5f;
    // Written as a negated test so that a NaN factor also ends here, along with zero and negative
    // ones.
    if (!(radius > 0.0f)) return TE_OK;
    LockScope lock(this);
    const uint32_t* pal = m_format == TE_PIXEL_PALETTE ? Palette() : nullptr;
    const uint8_t* lut = m_format == TE_PIXEL_PALETTE ? Lookup() : nullptr;
    // The centre is relative to the rectangle, so it stays put when part of the rectangle lies off
    // the surface.
    const long long cx = w / 2, cy = h / 2;
    const long long y0 = std::max<long long>(r.top, 0),
                    y1 = std::min<long long>(r.bottom, m_height);
    const long long x0 = std::max<long long>(r.left, 0), x1 = std::min<long long>(r.right, m_width);
    for (long long y = y0; y < y1; ++y) {
        for (long long x = x0; x < x1; ++x) {
            const float dx = float(cx - (x - r.left)), dy = float(cy - (y - r.top));
            const float d2 = dx * dx + dy * dy;
            if (!(d2 < radius * radius)) continue;
            // Strength falls evenly with distance: with radius 50 it is 255 at the centre and 127
            // at distance 25. The test above keeps it from going negative.
            const int v = int((1.0f - std::sqrt(d2) / radius) * 255.0f);
            BlendToward(m_format, PixelAt(int(x), int(y)), inner, v, pal, lut);
        }
    }
    return TE_OK;
}

// Draws the pixel and whichever of its eight neighbours the mask selects, all in one colour.
int CTorvelSurface::PlotThickPixel(int x, int y, uint32_t argb, unsigned mask)
{
    LockScope lock(this);
    if (!m_pixels) return TE_ERR_NOTHING;
    const int bpp = TorvelBytesPerPixel(m_format);
    if (bpp == 0) return TE_ERR_UNSUPPORTED;
    const uint32_t v = ColourToPixel(argb);
    // Bit k of the mask picks entry k, starting at the right and going round by way of the row
    // below. Mask 5 has bits 0 and 2 set, so it adds the pixels to the right and below.
    static const int offsets[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                      {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    auto put = [&](int px, int py) {
        // Each pixel is tested on its own, so a dot at the border still draws the part that lies
        // inside.
        if (px >= 0 && py >= 0 && px < m_width && py < m_height) PutStored(PixelAt(px, py), bpp, v);
    };
    put(x, y);
    for (int k = 0; k < 8; ++k)
        if (mask & (1u << k)) put(x + offsets[k][0], y + offsets[k][1]);
    return TE_OK;
}
