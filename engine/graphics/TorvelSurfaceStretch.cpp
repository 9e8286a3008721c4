// Stretched (nearest and box-filtered), tinted and rotated software blits.
#include "engine/graphics/TorvelSurfaceInternal.h"
#include "engine/graphics/TorvelSurfaceRows.h"

#include <algorithm>

using namespace torvel_surface;

namespace {

// Scales, tints and rotates pixels between software surfaces. The two public stretches share a
// front end that checks the rects, clips the destination and trims the source to match, then hands
// over to the box filter or the nearest sampler. The nearest sampler chooses one routine per call
// from format and flags. The tinted blit trims and clips for itself but composes pixels with the
// same tint helper, and the rotation walks destination pixels back into the source. kNoTint is the
// tint value that stands for an untinted stretch.
const uint32_t kNoTint = 0xFFFFFFFFu;
// The 16.16 column step of an exact doubling.
const long long kHalfStep = 1 << 15;

// The tinted composition of one pixel: channels of source s and destination d as 8-bit
// values, tint (tA, t), source alpha a (255 without an alpha source).
inline int TintChannel(int s, int d, int t, int a, bool alphaSource, int tA)
{
    // The source channel is added without being scaled by a, so it must already be premultiplied.
    // With s 200, t 255, a 255, d 100 and tA 128, c is 0 + 199, and the mix with d gives (100 x
    // 127 + 199 x 128) >> 8 = 149.
    const int contribution = alphaSource ? ((d * (255 - a)) >> 8) : 0;
    int c = contribution + (t * s) / 256;
    if (c > 255) c = 255;
    // Full tint strength returns early, because the mix below divides by 256 and would darken the
    // result slightly.
    if (tA == 255) return c;
    return (d * (255 - tA) + c * tA) >> 8;
}

// Tint channels as 0..255 values; a is the strength of the whole composition, separate from the
// alpha of a source pixel.
struct Tint {
    int a, r, g, b;
};

// Writes the tinted source pixel sv (stored form) over the destination pixel at dp; a is the
// source alpha, alphaSource whether it comes from the source.
inline void TintPixel(int format, uint8_t* dp, uint32_t sv, int a, bool alphaSource, const Tint& t,
                      const uint32_t* pal, const uint8_t* lut)
{
    // Both cases leave the destination pixel as it is, including its alpha byte.
    if (t.a == 0 || (alphaSource && a == 0)) return;
    switch (format) {
    case TE_PIXEL_PALETTE: {
        if (!pal || !lut) return;
        // Palette pixels are composed as colours and then turned back into an index through the
        // 12-bit colour lookup, so the result is an entry of the table and not an exact mix.
        const Rgb s = FromWord(pal[sv & 0xFF]), d = FromWord(pal[*dp]);
        *dp = lut[TorvelColourKey12(uint32_t(TintChannel(s.r, d.r, t.r, a, alphaSource, t.a)),
                                    uint32_t(TintChannel(s.g, d.g, t.g, a, alphaSource, t.a)),
                                    uint32_t(TintChannel(s.b, d.b, t.b, a, alphaSource, t.a)))];
        break;
    }
    case TE_PIXEL_RGB565: {
        // Both pixels are widened to 8 bits a channel so that TintChannel works on one scale;
        // Pack16 drops the extra low bits again.
        const Rgb s = Unpack16(format, sv), d = Unpack16(format, Get16(dp));
        Put16(dp, Pack16(format, {TintChannel(s.r, d.r, t.r, a, alphaSource, t.a),
                                  TintChannel(s.g, d.g, t.g, a, alphaSource, t.a),
                                  TintChannel(s.b, d.b, t.b, a, alphaSource, t.a)}));
        break;
    }
    // Only the 32-bit formats get here: both callers keep the other formats without a case away
    // from this function.
    default: {
        // Byte k of the pixel takes byte k of the tint in the pixel's own order.
        const uint32_t d = Get32(dp);
        // Byte 0 holds blue in ARGB8888 and red in RGBA8888, so the tint's red and blue change
        // places between the two.
        const int tb[3] = {format == TE_PIXEL_RGBA8888 ? t.r : t.b, t.g,
                           format == TE_PIXEL_RGBA8888 ? t.b : t.r};
        // The destination's alpha byte is replaced by the source alpha, or by 255 when the source
        // alpha is not used; it is not blended.
        uint32_t out = uint32_t(alphaSource ? a : 255) << 24;
        for (int k = 0; k < 3; ++k)
            out |= uint32_t(TintChannel(int((sv >> (8 * k)) & 0xFF), int((d >> (8 * k)) & 0xFF),
                                        tb[k], a, alphaSource, t.a))
                   << (8 * k);
        Put32(dp, out);
        break;
    }
    }
}

// Splits a tint word with alpha in the top byte, then red, green and blue, whatever the surface
// format.
Tint TintOf(uint32_t c)
{
    return {int(c >> 24), int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
}

} // namespace

// Front end of both stretches. A null rect means the whole surface, and an empty one is a
// successful no-op. Clipping happens here because StretchNearest does not clip: it draws nothing
// for a rect that reaches outside its surface.
[[nodiscard]] static int StretchCommon(CTorvelSurface* dst, const CRect* destRect,
                                       ITorvelGraphicsContext* sourceCtx, const CRect* sourceRect,
                                       uint32_t tint, int flags, bool tinted)
{
    CTorvelSurface* src = SurfaceOf(sourceCtx);
    if (!src) return TE_ERR_ARGUMENT;
    CRect s = sourceRect ? *sourceRect : MakeRect(0, 0, src->GetWidth(), src->GetHeight());
    CRect d = destRect ? *destRect : MakeRect(0, 0, dst->GetWidth(), dst->GetHeight());
    // This must come before the ratios below, which divide by the destination's width and height.
    if (Empty(s) || Empty(d)) return TE_OK;
    // The stretches sample anywhere in the rect: one reaching outside its source is refused.
    if (!Inside(s, src->GetWidth(), src->GetHeight())) return TE_ERR_ARGUMENT;

    const CRect clip = (flags & TE_BLT_NOCLIP)
                           ? MakeRect(0, 0, dst->GetWidth(), dst->GetHeight())
                           : MakeRect(dst->GetClipLeft(), dst->GetClipTop(), dst->GetClipRight(),
                                      dst->GetClipBottom());
    // The ratios are taken from the unclipped rects, so cutting one edge does not change the scale
    // used for the others. A source 50 wide drawn at -20..80 has rx 0.5: with the clip at 0, 20
    // destination pixels go and the source loses 10.
    const float rx = float(s.right - s.left) / float(d.right - d.left);
    const float ry = float(s.bottom - s.top) / float(d.bottom - d.top);
    if (d.left < clip.left) {
        const int cut = TruncToInt(float(static_cast<long long>(clip.left) - d.left) * rx);
        d.left = clip.left;
        // A mirrored stretch shows the right end of the source at the left of the destination, so
        // a cut on one side comes off the opposite side of the source.
        if (flags & TE_BLT_MIRROR_X)
            s.right -= cut;
        else
            s.left += cut;
    }
    if (d.top < clip.top) {
        const int cut = TruncToInt(float(static_cast<long long>(clip.top) - d.top) * ry);
        d.top = clip.top;
        if (flags & TE_BLT_MIRROR_Y)
            s.bottom -= cut;
        else
            s.top += cut;
    }
    if (d.right > clip.right) {
        // The difference is taken in 64 bits, so far-off edges do not overflow, and the cut is
        // truncated: 3 pixels at a ratio of 0.25 trim nothing from the source.
        const int cut = TruncToInt(float(static_cast<long long>(d.right) - clip.right) * rx);
        d.right = clip.right;
        if (flags & TE_BLT_MIRROR_X)
            s.left += cut;
        else
            s.right -= cut;
    }
    if (d.bottom > clip.bottom) {
        const int cut = TruncToInt(float(static_cast<long long>(d.bottom) - clip.bottom) * ry);
        d.bottom = clip.bottom;
        if (flags & TE_BLT_MIRROR_Y)
            s.top += cut;
        else
            s.bottom -= cut;
    }
    // A destination wholly outside the clip ends up empty or inverted here, and the trimming can
    // use up the source as well.
    if (Empty(d) || Empty(s)) return TE_OK;

    // Palette destinations take the nearest path even when the smooth flag is set.
    if ((flags & TE_BLT_SMOOTH) && dst->GetPixelFormat() != TE_PIXEL_PALETTE)
        return dst->StretchSmooth(&d, src, &s);
    // A tinted stretch always asks for source alpha; StretchNearest ignores that request on
    // formats below 32 bits when the source has no alpha plane.
    return dst->StretchNearest(&d, src, &s, tinted ? tint : kNoTint,
                               tinted ? (flags | TE_BLT_ALPHA) : flags);
}

int CTorvelSurface::StretchBlit(const CRect* destRect, ITorvelGraphicsContext* source,
                                const CRect* sourceRect, int flags)
{
    return StretchCommon(this, destRect, source, sourceRect, kNoTint, flags, false);
}

int CTorvelSurface::StretchBlitTinted(const CRect* destRect, ITorvelGraphicsContext* source,
                                      const CRect* sourceRect, uint32_t argb, int flags)
{
    // A tint of no strength returns success before the source is looked at, so even a null source
    // gives TE_OK here.
    if ((argb >> 24) == 0) return TE_OK;
    return StretchCommon(this, destRect, source, sourceRect, argb, flags, true);
}

int CTorvelSurface::StretchNearest(const CRect* destRect, CTorvelSurface* src,
                                   const CRect* sourceRect, uint32_t tint, int flags)
{
    if (m_format < TE_PIXEL_PALETTE || m_format > TE_PIXEL_RGBA8888 || !m_pixels)
        return TE_ERR_UNSUPPORTED;
    if (!src || !src->m_pixels || !destRect || !sourceRect) return TE_ERR_ARGUMENT;
    // Only the pixel size has to match. Stored pixels are moved without conversion between
    // formats.
    if (src->m_bytesPerPixel != m_bytesPerPixel) return TE_ERR_UNSUPPORTED;
    const CRect& d = *destRect;
    const CRect& s = *sourceRect;
    // Callers pass clipped rects; anything else would be read or written outside.
    if (Empty(d) || Empty(s) || !Inside(d, m_width, m_height) ||
        !Inside(s, src->m_width, src->m_height))
        return TE_OK;
    LockScope lockDst(this), lockSrc(src);
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    const int sw = s.right - s.left;
    const int bpp = m_bytesPerPixel;
    // An opaque white tint has the same value as kNoTint and counts as none here; the tinted
    // routine is then reached only through the alpha flag.
    const bool hasTint = tint != kNoTint;
    const bool alpha = flags & TE_BLT_ALPHA;

    enum Routine { kNone, kKeyed, kAlphaOnly, kPlaneOnly, kCopy, kTinted };
    Routine routine = kCopy;
    bool alphaSource = false;
    // The order of the tests decides between combined flags: tint or usable alpha wins over the
    // colour key, and the key wins over alpha-only.
    switch (m_format) {
    case TE_PIXEL_ARGB8888:
    case TE_PIXEL_RGBA8888:
        if (hasTint || alpha) {
            routine = kTinted;
            alphaSource = alpha;
        } else if (flags & TE_BLT_COLORKEY)
            routine = kKeyed;
        else if (flags & TE_BLT_ALPHA_ONLY)
            routine = kAlphaOnly;
        break;
    case TE_PIXEL_RGB888: routine = kNone; break;
    default:
        // Below 32 bits the alpha flag counts only if the source has an alpha plane; otherwise the
        // key, alpha-only and copy choices still apply.
        if (hasTint || (alpha && src->m_alphaPlane)) {
            const bool drawable = m_format == TE_PIXEL_PALETTE || m_format == TE_PIXEL_RGB565;
            routine = drawable ? kTinted : kNone;
            alphaSource = alpha && src->m_alphaPlane;
        } else if (flags & TE_BLT_COLORKEY)
            routine = kKeyed;
        else if (flags & TE_BLT_ALPHA_ONLY)
            routine = (m_alphaPlane && src->m_alphaPlane) ? kPlaneOnly : kCopy;
        break;
    }
    // A format and flag combination without a routine leaves the destination untouched and still
    // reports success.
    if (routine == kNone) return TE_OK;

    const uint32_t* pal = m_format == TE_PIXEL_PALETTE ? Palette() : nullptr;
    const uint8_t* lut = m_format == TE_PIXEL_PALETTE ? Lookup() : nullptr;
    const Tint t = TintOf(tint);
    // Steps are 16.16 fixed point, rounded down, so the last sample stays inside the source rect.
    // Three source rows over five destination rows give a step of 39321 and read rows 0, 0, 1, 1,
    // 2.
    const long long rowStep = (static_cast<long long>(s.bottom - s.top) << 16) / dh;
    const long long colStep = (static_cast<long long>(sw) << 16) / dw;
    long long pos = static_cast<long long>(s.top) << 16;
    // A plain copy writes each row from its source row alone: a row drawn from the same source
    // row as the one before is that row again (unless the surface is its own source).
    const bool reuseRows = routine == kCopy && src != this;
    const uint8_t* previousRow = nullptr;
    int previousSy = -1;
    for (int n = 0; n < dh; ++n, pos += rowStep) {
        const int sy = int(pos >> 16);
        // Vertical mirroring changes the row written, not the row read, so equal source rows still
        // follow one another and can be reused.
        const int dy = (flags & TE_BLT_MIRROR_Y) ? d.bottom - 1 - n : d.top + n;
        if (reuseRows && sy == previousSy) {
            std::memcpy(PixelAt(d.left, dy), previousRow, static_cast<size_t>(dw) * bpp);
            continue;
        }
        previousSy = sy;
        previousRow = PixelAt(d.left, dy);
        const uint8_t* srow = src->Row(sy);
        // The alpha plane holds one byte per pixel with the surface width as its row length,
        // separate from the pixel rows. splane starts at column 0 and is indexed by sx, while
        // dplane already includes d.left and is indexed by i.
        const uint8_t* splane = src->m_alphaPlane
                                    ? src->m_alphaPlane + static_cast<ptrdiff_t>(sy) * src->m_width
                                    : nullptr;
        uint8_t* drow = PixelAt(d.left, dy);
        uint8_t* dplane =
            m_alphaPlane ? m_alphaPlane + static_cast<ptrdiff_t>(dy) * m_width + d.left : nullptr;
        if (routine == kCopy && bpp == 4 && !(flags & TE_BLT_MIRROR_X)) {
            const uint8_t* sp = srow + s.left * 4;
            if (colStep == kHalfStep) {
                DoubleRow(drow, sp, dw >> 1);
                // DoubleRow writes pairs, so the last pixel of an odd width is copied here. An odd
                // width meets this step only through the rounding of colStep, on rows wider than
                // 32768 pixels.
                if (dw & 1) std::memcpy(drow + (dw - 1) * 4, sp + ((dw - 1) >> 1) * 4, 4);
                continue;
            }
            long long acc = 0;
            for (int i = 0; i < dw; ++i, acc += colStep)
                std::memcpy(drow + i * 4, sp + (acc >> 16) * 4, 4);
            continue;
        }
        for (int i = 0; i < dw; ++i) {
            const int off = int((i * colStep) >> 16);
            // Mirrored columns count back from the last source column: for a source of 10..14,
            // offset 0 reads column 13.
            const int sx = (flags & TE_BLT_MIRROR_X) ? s.right - 1 - off : s.left + off;
            const uint32_t sv = GetStored(srow + sx * bpp, bpp);
            uint8_t* dp = drow + i * bpp;
            switch (routine) {
            case kKeyed:
                if (KeyForm(sv, bpp) != src->m_colorKey) PutStored(dp, bpp, sv);
                break;
            case kAlphaOnly: Put32(dp, (Get32(dp) & 0xFFFFFF) | (sv & 0xFF000000u)); break;
            // Both planes exist whenever this routine is chosen, so neither pointer is null.
            case kPlaneOnly: dplane[i] = splane[sx]; break;
            case kCopy: PutStored(dp, bpp, sv); break;
            case kTinted: {
                int a = 255;
                // Below 32 bits alphaSource is set only when the source has a plane, so splane can
                // be read without a test.
                if (alphaSource) a = (bpp == 4) ? int(sv >> 24) : int(splane[sx]);
                TintPixel(m_format, dp, sv, a, alphaSource, t, pal, lut);
                break;
            }
            default: break;
            }
        }
    }
    return TE_OK;
}

// Averages a box of source pixels for each destination pixel. It reads and writes through GetPixel
// and SetPixel, so it does not need the equal pixel sizes that StretchNearest demands.
int CTorvelSurface::StretchSmooth(const CRect* destRect, CTorvelSurface* src,
                                  const CRect* sourceRect)
{
    if (!src || !destRect || !sourceRect) return TE_ERR_ARGUMENT;
    const CRect& d = *destRect;
    const CRect& s = *sourceRect;
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    if (dw <= 0 || dh <= 0) return TE_OK;
    // The extent counts one more than the rect's size, and the box is the whole part of the step
    // plus one. Shrinking 100 columns to 50 gives a step of about 2.02 and boxes 3 wide, so
    // neighbouring boxes overlap. A step below 1 gives a box of one pixel, which is plain nearest
    // sampling.
    const long long vstep = (static_cast<long long>(s.bottom - s.top + 1) << 16) / dh;
    const long long hstep = (static_cast<long long>(s.right - s.left + 1) << 16) / dw;
    const int boxRows = vstep < 0 ? 1 : int(vstep >> 16) + 1;
    const int boxCols = hstep < 0 ? 1 : int(hstep >> 16) + 1;
    const int sw = src->m_width, sh = src->m_height;
    for (int j = 0; j < dh; ++j) {
        const long long by = ((static_cast<long long>(s.top) << 16) + j * vstep) >> 16;
        for (int i = 0; i < dw; ++i) {
            const long long bx = ((static_cast<long long>(s.left) << 16) + i * hstep) >> 16;
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned count = 0;
            for (long long yy = by; yy < by + boxRows; ++yy) {
                // Samples off the source surface are left out of both sum and count, so a box over
                // the border averages the pixels that exist instead of darkening toward 0.
                if (yy < 0 || yy >= sh) continue;
                for (long long xx = bx; xx < bx + boxCols; ++xx) {
                    if (xx < 0 || xx >= sw) continue;
                    const uint32_t c = src->GetPixel(int(xx), int(yy));
                    for (int k = 0; k < 4; ++k) sum[k] += (c >> (8 * k)) & 0xFF;
                    ++count;
                }
            }
            uint32_t out = 0;
            // A box with no pixel on the source is written as 0, which also avoids dividing by a
            // zero count.
            if (count)
                for (int k = 0; k < 4; ++k) out |= std::min(sum[k] / count, 255u) << (8 * k);
            SetPixel(d.left + i, d.top + j, out);
        }
    }
    return TE_OK;
}

// Creates out in this surface's format, with its flags apart from the texture flag, and fills it
// with the box filter. A failed Create is returned before any pixel is touched.
int CTorvelSurface::MakeScaledCopy(CTorvelSurface* out, int width, int height)
{
    if (!out || !m_pixels) return TE_ERR_ARGUMENT;
    TorvelSurfaceDesc desc = {width, height, 0, m_format, m_flags & ~TE_SURFACE_TEXTURE, 0};
    const int created = out->Create(m_application, &desc);
    if (created != TE_OK) return created;
    const CRect whole = MakeRect(0, 0, width, height);
    const CRect from = MakeRect(0, 0, m_width, m_height);
    // The box filter reads through GetPixel, which never uploads this surface again.
    return out->StretchSmooth(&whole, this, &from);
}

int CTorvelSurface::BlitTinted(int x, int y, ITorvelGraphicsContext* sourceCtx,
                               const CRect* sourceRect, uint32_t argb, int flags)
{
    if ((argb >> 24) == 0) return TE_OK;
    CTorvelSurface* src = SurfaceOf(sourceCtx);
    if (!src) return TE_ERR_ARGUMENT;
    CRect r = sourceRect ? *sourceRect : MakeRect(0, 0, src->m_width, src->m_height);
    // Centring uses the size of the requested rect, before it is trimmed to the source.
    if (flags & TE_BLT_CENTER_X) x = (m_width >> 1) - ((r.right - r.left) >> 1);
    if (flags & TE_BLT_CENTER_Y) y = (m_height >> 1) - ((r.bottom - r.top) >> 1);
    // Same placement rules as Blit: the rect is kept inside the source, and the placement
    // inside the destination even without clipping.
    if (r.left < 0) {
        // Trimming must not move the pixels that remain. A rect of -4..12 at x 10 becomes 0..12 at
        // x 14; mirrored, the missing columns lie at the right end, so x stays 10. The other three
        // edges follow the same rule.
        if (!(flags & TE_BLT_MIRROR_X)) x -= r.left;
        r.left = 0;
    }
    if (r.right > src->m_width) {
        if (flags & TE_BLT_MIRROR_X) x += r.right - src->m_width;
        r.right = src->m_width;
    }
    if (r.top < 0) {
        if (!(flags & TE_BLT_MIRROR_Y)) y -= r.top;
        r.top = 0;
    }
    if (r.bottom > src->m_height) {
        if (flags & TE_BLT_MIRROR_Y) y += r.bottom - src->m_height;
        r.bottom = src->m_height;
    }
    if (Empty(r)) return TE_OK;
    CRect clip = (flags & TE_BLT_NOCLIP)
                     ? MakeRect(0, 0, m_width, m_height)
                     : MakeRect(m_clipLeft, m_clipTop, m_clipRight, m_clipBottom);
    CRect work;
    // From here on work is the source part to draw, and x and y, passed by address, are its place
    // in the destination.
    ClipBlit(&x, &y, &clip, &r, &work, flags);
    if (Empty(work)) return TE_OK;
    LockScope lockDst(this), lockSrc(src);
    if (!m_pixels) return TE_ERR_NOTHING;
    // These are the formats TintPixel can compose; any other would fall into its 32-bit case and
    // write four bytes a pixel.
    if (m_format != TE_PIXEL_PALETTE && m_format != TE_PIXEL_RGB565 &&
        m_format != TE_PIXEL_ARGB8888 && m_format != TE_PIXEL_RGBA8888)
        return TE_ERR_UNSUPPORTED;
    if (src->m_bytesPerPixel != m_bytesPerPixel) return TE_ERR_UNSUPPORTED;

    const int w = work.right - work.left, h = work.bottom - work.top;
    const int bpp = m_bytesPerPixel;
    const uint32_t* pal = m_format == TE_PIXEL_PALETTE ? Palette() : nullptr;
    const uint8_t* lut = m_format == TE_PIXEL_PALETTE ? Lookup() : nullptr;
    const Tint t = TintOf(argb);
    for (int n = 0; n < h; ++n) {
        const int sy = (flags & TE_BLT_MIRROR_Y) ? work.bottom - 1 - n : work.top + n;
        const uint8_t* srow = src->Row(sy);
        const uint8_t* splane = src->m_alphaPlane
                                    ? src->m_alphaPlane + static_cast<ptrdiff_t>(sy) * src->m_width
                                    : nullptr;
        uint8_t* drow = PixelAt(x, y + n);
        for (int i = 0; i < w; ++i) {
            const int sx = work.left + i;
            const uint32_t sv = GetStored(srow + sx * bpp, bpp);
            if ((flags & TE_BLT_COLORKEY) && KeyForm(sv, bpp) == src->m_colorKey) continue;
            // A source with neither a 32-bit pixel nor an alpha plane counts as opaque, which is
            // why TintPixel can be told below that alpha comes from the source.
            const int a = (bpp == 4) ? int(sv >> 24) : (splane ? int(splane[sx]) : 255);
            if (a == 0) continue;
            // Horizontal mirroring places the pixels from right to left while the source is read
            // forward; vertical mirroring picks the source row instead.
            const int di = (flags & TE_BLT_MIRROR_X) ? w - 1 - i : i;
            TintPixel(m_format, drow + di * bpp, sv, a, true, t, pal, lut);
        }
    }
    return TE_OK;
}

// Draws the source turned about its centre, with x and y as the centre of a square that reaches
// size pixels to each side. Each destination pixel is mapped back to one source pixel, so the
// turned image has no holes.
int CTorvelSurface::BlitRotated(int x, int y, ITorvelGraphicsContext* sourceCtx, float angle,
                                int size, int flags)
{
    CTorvelSurface* src = SurfaceOf(sourceCtx);
    if (!src) return TE_ERR_ARGUMENT;
    if (flags & TE_BLT_CENTER_X) x = m_width >> 1;
    if (flags & TE_BLT_CENTER_Y) y = m_height >> 1;
    if (static_cast<long long>(x) < -static_cast<long long>(size) ||
        static_cast<long long>(y) < -static_cast<long long>(size) ||
        static_cast<long long>(x) > static_cast<long long>(m_width) + size ||
        static_cast<long long>(y) > static_cast<long long>(m_height) + size)
        return TE_OK;
    if (m_format < TE_PIXEL_PALETTE || m_format > TE_PIXEL_RGBA8888 || !m_pixels)
        return TE_ERR_UNSUPPORTED;
    if (src->m_bytesPerPixel != m_bytesPerPixel) return TE_ERR_UNSUPPORTED;
    // A size below 1 draws a square of no pixels; its scale would divide by zero.
    const long long dsize = (static_cast<long long>(size) * 10) / 7;
    if (size <= 0 || dsize <= 0) return TE_OK;
    LockScope lockDst(this), lockSrc(src);
    const long long sn = static_cast<long long>(std::sin(angle) * 65535.0);
    const long long cs = static_cast<long long>(std::cos(angle) * 65535.0);
    const long long sw = src->m_width, sh = src->m_height;
    // Both axes are scaled by the source width, which keeps the proportions. For a source 100 wide
    // and size 70, dsize is 100 and each destination pixel moves about one source pixel. The image
    // then covers 100 of the square's 140 pixels, leaving room for the corners of a square image,
    // about 71 from the centre.
    const long long m = (sw * sn) / dsize, o = (sw * cs) / dsize;
    const int bpp = m_bytesPerPixel;
    const uint32_t mask = HalfMask(m_format);
    // The square is cut to the clip rect here, whatever the flags say; both ranges exclude their
    // end.
    const long long x0 = std::max<long long>(static_cast<long long>(x) - size, m_clipLeft);
    const long long x1 = std::min<long long>(static_cast<long long>(x) + size, m_clipRight);
    const long long y0 = std::max<long long>(static_cast<long long>(y) - size, m_clipTop);
    const long long y1 = std::min<long long>(static_cast<long long>(y) + size, m_clipBottom);
    for (long long Y = y0; Y < y1; ++Y) {
        const long long dy = Y - y;
        for (long long X = x0; X < x1; ++X) {
            const long long dx = X - x;
            const long long sx = (sw >> 1) + ((dx * o + dy * m) >> 16);
            const long long sy = (sh >> 1) + ((dy * o - dx * m) >> 16);
            // Parts of the square that map outside the source keep the destination's pixels.
            if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
            const uint32_t sv = GetStored(src->PixelAt(int(sx), int(sy)), bpp);
            if ((flags & TE_BLT_COLORKEY) && KeyForm(sv, bpp) == src->m_colorKey) continue;
            uint8_t* dp = PixelAt(int(X), int(Y));
            if (flags & TE_BLT_HALF) {
                if (m_format == TE_PIXEL_PALETTE) {
                    // Averaging two palette indexes would give an unrelated colour, so half
                    // strength draws every second pixel in a checkerboard fixed to destination
                    // coordinates.
                    if ((X + Y) & 1) continue;
                    *dp = uint8_t(sv);
                } else {
                    // The mask clears the lowest bit of each channel before the shift, so no bit
                    // slides into the next channel. In RGB565, white over white gives 0x7BEF +
                    // 0x7BEF = 0xF7DE, slightly below full white.
                    PutStored(dp, bpp, Half(sv, GetStored(dp, bpp), mask));
                }
            } else {
                PutStored(dp, bpp, sv);
            }
            // For 16-bit surfaces that both have planes, the alpha moves with each drawn pixel,
            // unblended even at half strength.
            if (bpp == 2 && m_alphaPlane && src->m_alphaPlane)
                m_alphaPlane[Y * m_width + X] = src->m_alphaPlane[sy * sw + sx];
        }
    }
    return TE_OK;
}
