// The software Blit: colour key, 50 % blend, mirroring, source alpha, centring, clipping and
// alpha-only copies, per destination format.
#include "engine/graphics/TorvelSurfaceInternal.h"
#include "engine/graphics/TorvelSurfaceRows.h"

using namespace torvel_surface;

// Works at 1:1 scale, so each column or row cut from the placement is cut from the source rect
// too. A mirrored axis loses it at the opposite end, because the first pixel drawn comes from the
// far edge. With x = -3, source columns 0..10 and a clip starting at 0, x becomes 0 and out is
// 3..10, or 0..7 when mirrored. A placement wholly outside gives an out rect of zero or negative
// size, so the caller must test it for emptiness.
void CTorvelSurface::ClipBlit(int* x, int* y, const CRect* clip, const CRect* sourceRect,
                              CRect* out, int flags)
{
    const CRect c = clip ? *clip : MakeRect(0, 0, m_width, m_height);
    int left = sourceRect->left, top = sourceRect->top;
    int w = sourceRect->right - sourceRect->left;
    int h = sourceRect->bottom - sourceRect->top;
    if (*x < c.left) {
        const int d = c.left - *x;
        w -= d;
        if (!(flags & TE_BLT_MIRROR_X)) left += d;
        *x = c.left;
    }
    // The sum is made in 64 bits so that a large x cannot overflow. This test must follow the left
    // cut, as it uses the moved x and the shortened w: 200 columns at x = -10 in a clip of 0..100
    // first become 190 at 0, then lose 90 on the right, leaving source columns 10..110.
    if (static_cast<long long>(*x) + w >= c.right) {
        const int o = static_cast<int>(static_cast<long long>(*x) + w - c.right);
        w -= o;
        if (flags & TE_BLT_MIRROR_X) left += o;
    }
    if (*y < c.top) {
        const int d = c.top - *y;
        h -= d;
        if (!(flags & TE_BLT_MIRROR_Y)) top += d;
        *y = c.top;
    }
    if (static_cast<long long>(*y) + h >= c.bottom) {
        const int o = static_cast<int>(static_cast<long long>(*y) + h - c.bottom);
        h -= o;
        if (flags & TE_BLT_MIRROR_Y) top += o;
    }
    *out = MakeRect(left, top, left + w, top + h);
}

namespace {

// Keeps a source rect inside its surface, moving the placement with the columns and rows cut
// away (a cut on the mirrored side moves nothing).
void ClampToSource(CRect* r, int* x, int* y, int w, int h, int flags)
{
    // Columns missing on the left are the first drawn, so a rect starting at -4 and placed at x =
    // 10 moves to 14. Mirrored, they would be drawn last, and x stays.
    if (r->left < 0) {
        if (!(flags & TE_BLT_MIRROR_X)) *x -= r->left;
        r->left = 0;
    }
    // Mirrored, the overhang on the right is drawn first: a rect ending at 70 in a source 64 wide
    // moves x from 10 to 16.
    if (r->right > w) {
        if (flags & TE_BLT_MIRROR_X) *x += r->right - w;
        r->right = w;
    }
    if (r->top < 0) {
        if (!(flags & TE_BLT_MIRROR_Y)) *y -= r->top;
        r->top = 0;
    }
    if (r->bottom > h) {
        if (flags & TE_BLT_MIRROR_Y) *y += r->bottom - h;
        r->bottom = h;
    }
}

// Source row for destination row n of a blit of rect r, and the first source column with
// the direction the columns run.
inline int SourceRow(const CRect& r, int n, int flags)
{
    // The bottom edge is exclusive, hence the -1: for rows 4..8, row 0 of a mirrored blit reads
    // source row 7.
    return (flags & TE_BLT_MIRROR_Y) ? r.bottom - 1 - n : r.top + n;
}
inline int SourceCol(const CRect& r, int i, int flags)
{
    return (flags & TE_BLT_MIRROR_X) ? r.right - 1 - i : r.left + i;
}

} // namespace

// Settles the flags and the geometry, then hands a non-empty rect inside both surfaces to
// BlitAlpha or BlitOpaque, which do no bounds checks of their own. A blit with nothing left to
// draw counts as success.
int CTorvelSurface::Blit(int x, int y, ITorvelGraphicsContext* sourceCtx, const CRect* sourceRect,
                         int flags)
{
    CTorvelSurface* src = SurfaceOf(sourceCtx);
    if (!src) return TE_ERR_ARGUMENT;
    if (m_format < TE_PIXEL_PALETTE || m_format > TE_PIXEL_RGBA8888 || !m_pixels)
        return TE_ERR_UNSUPPORTED;
    // The source is read in the destination's format; one of another pixel size would be
    // read past its end.
    if (src->m_bytesPerPixel != m_bytesPerPixel) return TE_ERR_UNSUPPORTED;

    // A source with neither a 32-bit format nor an alpha plane has no per-pixel alpha, so the
    // request falls back to an opaque copy. BlitAlpha relies on this: it reads the plane of 8- and
    // 16-bit sources without testing it.
    if ((flags & TE_BLT_ALPHA) && src->m_format != TE_PIXEL_ARGB8888 &&
        src->m_format != TE_PIXEL_RGBA8888 && !src->m_alphaPlane)
        flags &= ~TE_BLT_ALPHA;

    // One block move copies the row padding along with the pixels, so pitch and buffer size must
    // match as well as width and height.
    if (x == 0 && y == 0 && !sourceRect && src->m_width == m_width && src->m_height == m_height &&
        flags == 0 && src->m_pitch == m_pitch && src->m_bufferSize == m_bufferSize) {
        std::memmove(m_pixels, src->m_pixels, m_bufferSize);
        return TE_OK;
    }

    CRect r = sourceRect ? *sourceRect : MakeRect(0, 0, src->m_width, src->m_height);
    // Centring replaces the passed coordinate and uses the rect's size before clamping, so it must
    // come first; ClampToSource then shifts the result for the parts cut away. A rect 20 wide on a
    // surface 101 wide lands at 50 - 10 = 40.
    if (flags & TE_BLT_CENTER_X) x = (m_width >> 1) - ((r.right - r.left) >> 1);
    if (flags & TE_BLT_CENTER_Y) y = (m_height >> 1) - ((r.bottom - r.top) >> 1);
    ClampToSource(&r, &x, &y, src->m_width, src->m_height, flags);
    if (Empty(r)) return TE_OK;

    // Without clipping the placement must still lie inside the destination.
    CRect clip = (flags & TE_BLT_NOCLIP)
                     ? MakeRect(0, 0, m_width, m_height)
                     : MakeRect(m_clipLeft, m_clipTop, m_clipRight, m_clipBottom);
    CRect work;
    ClipBlit(&x, &y, &clip, &r, &work, flags);
    if (Empty(work)) return TE_OK;

    return (flags & TE_BLT_ALPHA) ? BlitAlpha(x, y, src, work, flags)
                                  : BlitOpaque(x, y, src, work, flags);
}

int CTorvelSurface::BlitOpaque(int x, int y, CTorvelSurface* src, const CRect& r, int flags)
{
    LockScope lockDst(this), lockSrc(src);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int bpp = m_bytesPerPixel;
    const uint32_t key = src->m_colorKey;
    const bool keyed = flags & TE_BLT_COLORKEY;
    const bool half = flags & TE_BLT_HALF;
    const bool mirrorX = flags & TE_BLT_MIRROR_X;
    const uint32_t mask = HalfMask(m_format);
    // The row loops read a few pixels ahead of what they write: a surface drawn onto itself
    // takes the pixel-by-pixel loops, whose result is defined however the rows overlap.
    const bool overlaps = src == this;

    if (bpp == 4) {
        for (int n = 0; n < h; ++n) {
            const uint8_t* s = src->Row(SourceRow(r, n, flags));
            uint8_t* d = PixelAt(x, y + n);
            if (keyed && !half && !mirrorX && !overlaps) {
                CopyKeyedRow(d, s + r.left * 4, w, key);
            } else if (keyed) {
                for (int i = 0; i < w; ++i, d += 4) {
                    const uint32_t sv = Get32(s + SourceCol(r, i, flags) * 4);
                    // The stored key has 24 bits, so the top byte is masked off: 0xFF00FF00
                    // matches a key of 0x00FF00.
                    if ((sv & 0xFFFFFF) == key) continue;
                    Put32(d, half ? Half(sv, Get32(d), mask) : sv);
                }
            } else if (flags & TE_BLT_ALPHA_ONLY) {
                // Mirror Y applies, mirror X does not.
                const uint8_t* sp = s + r.left * 4;
                // Only the top byte is replaced: 0x11223344 under a source pixel of 0x80ABCDEF
                // becomes 0x80223344.
                for (int i = 0; i < w; ++i, d += 4, sp += 4)
                    Put32(d, (Get32(d) & 0xFFFFFF) | (Get32(sp) & 0xFF000000u));
            } else if (half || mirrorX) {
                for (int i = 0; i < w; ++i, d += 4) {
                    const uint32_t sv = Get32(s + SourceCol(r, i, flags) * 4);
                    Put32(d, half ? Half(sv, Get32(d), mask) : sv);
                }
            } else {
                // A surface drawn onto itself can overlap within a row, which memcpy does not
                // allow.
                std::memmove(d, s + r.left * 4, static_cast<size_t>(w) * 4);
            }
        }
        return TE_OK;
    }

    // Below 32 bits alpha lives in the separate planes, whose rows are width bytes apart, not
    // pitch. This runs before the alpha-only return, which then leaves the colours untouched.
    if (m_alphaPlane && src->m_alphaPlane) {
        for (int n = 0; n < h; ++n) {
            const uint8_t* s =
                src->m_alphaPlane + static_cast<ptrdiff_t>(SourceRow(r, n, flags)) * src->m_width;
            uint8_t* d = m_alphaPlane + static_cast<ptrdiff_t>(y + n) * m_width + x;
            for (int i = 0; i < w; ++i) d[i] = s[SourceCol(r, i, flags)];
        }
    }
    if (flags & TE_BLT_ALPHA_ONLY) return TE_OK;

    for (int n = 0; n < h; ++n) {
        const uint8_t* s = src->Row(SourceRow(r, n, flags));
        uint8_t* d = PixelAt(x, y + n);
        if (!keyed && !half && !mirrorX) {
            std::memmove(d, s + r.left * bpp, static_cast<size_t>(w) * bpp);
            continue;
        }
        // The palette's 50 % is a checkerboard: row n starts at column n & 1.
        const bool checker = half && m_format == TE_PIXEL_PALETTE;
        // Palette indices cannot be averaged, as the index halfway between two need not hold a
        // colour between theirs. Instead, alternate pixels are copied whole: columns 0, 2, 4 on
        // even rows and 1, 3, 5 on odd ones, counted from the clipped corner.
        for (int i = checker ? (n & 1) : 0; i < w; i += checker ? 2 : 1) {
            const uint32_t sv = GetStored(s + SourceCol(r, i, flags) * bpp, bpp);
            if (keyed && sv == key) continue;
            uint8_t* dp = d + i * bpp;
            PutStored(dp, bpp, (half && !checker) ? Half(sv, GetStored(dp, bpp), mask) : sv);
        }
    }
    return TE_OK;
}

// Source colours are taken as already multiplied by their alpha, so blending adds them to the
// destination scaled by the inverse alpha. The alpha comes from the pixel's top byte at 32 bits
// and from the source's plane at 8 and 16 bits.
int CTorvelSurface::BlitAlpha(int x, int y, CTorvelSurface* src, const CRect& r, int flags)
{
    LockScope lockDst(this), lockSrc(src);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int bpp = m_bytesPerPixel;
    const uint32_t key = src->m_colorKey;
    const bool keyed = flags & TE_BLT_COLORKEY;

    if (bpp == 4) {
        for (int n = 0; n < h; ++n) {
            const uint8_t* s = src->Row(SourceRow(r, n, flags));
            uint8_t* d = PixelAt(x, y + n);
            if (!keyed && !(flags & TE_BLT_MIRROR_X)) {
                // Drawing onto itself takes the portable row for the overlap reason given in
                // BlitOpaque.
                if (src == this)
                    BlendPremultipliedRowPortable(d, s + r.left * 4, w);
                else
                    BlendPremultipliedRow(d, s + r.left * 4, w);
                continue;
            }
            for (int i = 0; i < w; ++i, d += 4) {
                const uint32_t sv = Get32(s + SourceCol(r, i, flags) * 4);
                if (keyed && (sv & 0xFFFFFF) == key) continue;
                // Zero alpha leaves the destination as it is, even if the colour bytes are not
                // zero.
                if ((sv >> 24) == 0) continue;
                Put32(d, BlendPremultipliedPixel(sv, Get32(d)));
            }
        }
        return TE_OK;
    }

    if (m_format == TE_PIXEL_RGB888) {
        // 24-bit pixels carry no alpha: a keyed, mirrored copy.
        for (int n = 0; n < h; ++n) {
            const uint8_t* s = src->Row(SourceRow(r, n, flags));
            uint8_t* d = PixelAt(x, y + n);
            for (int i = 0; i < w; ++i) {
                const uint32_t sv = Get24(s + SourceCol(r, i, flags) * 3);
                if (keyed && sv == key) continue;
                Put24(d + i * 3, sv);
            }
        }
        return TE_OK;
    }

    const uint32_t* pal = (m_format == TE_PIXEL_PALETTE) ? Palette() : nullptr;
    const uint8_t* lut = (m_format == TE_PIXEL_PALETTE) ? Lookup() : nullptr;
    for (int n = 0; n < h; ++n) {
        const int sy = SourceRow(r, n, flags);
        const uint8_t* s = src->Row(sy);
        // The plane is indexed by source row and column, mirrored like the pixels, but with the
        // width as its row step.
        const uint8_t* plane = src->m_alphaPlane + static_cast<ptrdiff_t>(sy) * src->m_width;
        uint8_t* d = PixelAt(x, y + n);
        for (int i = 0; i < w; ++i) {
            const int sx = SourceCol(r, i, flags);
            const uint32_t sv = GetStored(s + sx * bpp, bpp);
            if (keyed && sv == key) continue;
            const int a = plane[sx];
            if (a == 0) continue;
            uint8_t* dp = d + i * bpp;
            // Full alpha copies the stored value exactly, and for palette surfaces it needs
            // neither table.
            if (a == 255) {
                PutStored(dp, bpp, sv);
                continue;
            }
            // The shift by 8 stands in for a division by 255 and rounds down. With a = 128, ia is
            // 127; a destination channel of 200 gives 25400 >> 8 = 99, and a source channel of 100
            // makes 199.
            const int ia = 255 - a;
            if (m_format == TE_PIXEL_PALETTE) {
                // Without the tables, partly transparent pixels are skipped while opaque ones are
                // still copied.
                if (!pal || !lut) continue;
                const Rgb sc = FromWord(pal[sv]), dc = FromWord(pal[*dp]);
                // The sum passes 255 when a source colour is larger than its alpha allows, for
                // example 255 + 99, so it is clamped before the lookup key is built.
                const uint32_t rr = Clamp255(sc.r + ((dc.r * ia) >> 8));
                const uint32_t gg = Clamp255(sc.g + ((dc.g * ia) >> 8));
                const uint32_t bb = Clamp255(sc.b + ((dc.b * ia) >> 8));
                *dp = lut[TorvelColourKey12(rr, gg, bb)];
            } else {
                // Channels are blended unpacked, since sums on the packed word could carry from
                // one channel into the next.
                const Rgb sc = Unpack16(m_format, sv), dc = Unpack16(m_format, Get16(dp));
                Put16(dp, Pack16(m_format, {sc.r + ((dc.r * ia) >> 8), sc.g + ((dc.g * ia) >> 8),
                                            sc.b + ((dc.b * ia) >> 8)}));
            }
        }
    }
    return TE_OK;
}
