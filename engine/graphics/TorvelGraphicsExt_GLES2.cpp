/*
 * Turns fills, gradients, blits, tints and lines into clip-space vertices that are queued for
 * OpenGL ES 2.0 to draw in batches. Apart from Fill, the pixel entry points convert their
 * coordinates to fractions of the target or source size and pass them to their Normalized twins.
 * Those map fractions (y down, 0 to 1) to clip space (y up, -1 to 1), reserve vertices through
 * QueueQuad or Queue and write them straight into the returned memory. Fill clears the framebuffer
 * at once, so it has to flush the queue first to keep the drawing order. The clip rectangle is
 * shared by everything queued, so changing it also flushes.
 */
#include "engine/graphics/TorvelGraphicsExt_GLES2.h"

#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelMatrix4.h"
#include "engine/runtime/TorvelVector.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>

namespace {
struct Rgba {
    float r, g, b, a;
};

// Alpha is the top byte and the colour is not multiplied by it: 0x80FF0000 gives r = 1, g = b = 0
// and a = 128/255, about 0.502.
Rgba Channels(uint32_t argb)
{
    return Rgba{(float)((argb >> 16) & 0xFF) / 255.0f, (float)((argb >> 8) & 0xFF) / 255.0f,
                (float)(argb & 0xFF) / 255.0f, (float)(argb >> 24) / 255.0f};
}

// Quad corners in fan order: top-left, bottom-left, bottom-right, top-right.
struct Quad {
    float x[4];
    float y[4];
};

Quad QuadFrom(float left, float top, float w, float h)
{
    // Clip space has y pointing up, so the bottom edge is top minus h; positive sizes extend right
    // and down from the corner.
    return Quad{{left, left, left + w, left + w}, {top, top - h, top - h, top}};
}

// Clip-space corner and size of a normalised rectangle (null: the whole target).
void ClipOf(const CRectF* r, float* left, float* top, float* w, float* h)
{
    // The y axis flips here. For {left 0.25, top 0.25, right 0.75, bottom 0.5} the corner is
    // (-0.5, 0.5), w is 1 and h is 0.5, both positive for an upright rectangle.
    if (r == nullptr) {
        *left = -1.0f;
        *top = 1.0f;
        *w = 2.0f;
        *h = 2.0f;
        return;
    }
    *left = r->left * 2.0f - 1.0f;
    *top = 1.0f - r->top * 2.0f;
    *w = (r->right * 2.0f - 1.0f) - *left;
    *h = *top - (1.0f - r->bottom * 2.0f);
}

// Clip space has its origin in the middle of the target, so a quad 1 wide is centred with its left
// edge at -0.5. A centred axis discards the position the caller passed in; the other axis keeps
// it.
void Centre(int flags, float w, float h, float* left, float* top)
{
    if (flags & TE_BLT_CENTER_X) {
        *left = -w * 0.5f;
    }
    if (flags & TE_BLT_CENTER_Y) {
        *top = h * 0.5f;
    }
}

// Texture coordinates {left, top, right, bottom} of a source rectangle, mirrored by flags.
void TexCoords(const CRectF* r, int flags, bool mirror, float uv[4])
{
    uv[0] = r != nullptr ? r->left : 0.0f;
    uv[1] = r != nullptr ? r->top : 0.0f;
    uv[2] = r != nullptr ? r->right : 1.0f;
    uv[3] = r != nullptr ? r->bottom : 1.0f;
    // Mirroring swaps the texture edges and leaves the vertices where they are, so 0.25 to 0.75
    // becomes 0.75 to 0.25 and the span turns negative. With mirror false the mirror flags are
    // ignored.
    if (mirror && (flags & TE_BLT_MIRROR_X)) {
        float t = uv[0];
        uv[0] = uv[2];
        uv[2] = t;
    }
    if (mirror && (flags & TE_BLT_MIRROR_Y)) {
        float t = uv[1];
        uv[1] = uv[3];
        uv[3] = t;
    }
}

// u and v of fan corner i.
float U(const float uv[4], int i) { return i < 2 ? uv[0] : uv[2]; }

// Corners 0 and 3 form the top edge, the same order in which QuadFrom lists its y values. The two
// orders must change together, or the image is drawn twisted.
float V(const float uv[4], int i) { return (i == 0 || i == 3) ? uv[1] : uv[3]; }

// Vertex i of each layout: textured {x, y, z, u, v}, coloured {x, y, z, r, g, b, a},
// modulated {x, y, u, v, r, g, b, a}. u and v are those of fan corner i.
void PutTextured(float* vertices, int i, float x, float y, const float uv[4])
{
    // The stride is five floats per vertex, so the caller needs room for 20 floats per quad, and
    // the program drawing them must read this same layout.
    float* v = vertices + i * 5;
    v[0] = x;
    v[1] = y;
    v[2] = 0.0f;
    v[3] = U(uv, i);
    v[4] = V(uv, i);
}

void PutColored(float* vertices, int i, float x, float y, const Rgba& c)
{
    float* v = vertices + i * 7;
    v[0] = x;
    v[1] = y;
    v[2] = 0.0f;
    v[3] = c.r;
    v[4] = c.g;
    v[5] = c.b;
    v[6] = c.a;
}

void PutModulated(float* vertices, int i, float x, float y, const float uv[4], const Rgba& c)
{
    // This layout has no z, which is why position, texture coordinates and colour fit in eight
    // floats. Vertices written here cannot be read with the textured or coloured layout.
    float* v = vertices + i * 8;
    v[0] = x;
    v[1] = y;
    v[2] = U(uv, i);
    v[3] = V(uv, i);
    v[4] = c.r;
    v[5] = c.g;
    v[6] = c.b;
    v[7] = c.a;
}

CTorvelGraphicsExt_GLES2::Blend BlendOf(unsigned src, unsigned dst)
{
    CTorvelGraphicsExt_GLES2::Blend b;
    b.on = true;
    b.src = src;
    b.dst = dst;
    return b;
}

// A pixel rectangle of context as fractions of context's size.
CRectF FractionOf(ITorvelGraphicsContext* context, const CRect* r)
{
    // The division uses the size of the context passed in: destination rectangles go with the
    // renderer and source rectangles with the source. On an 800-wide renderer, pixels 200 to 600
    // become 0.25 to 0.75. The rectangle must not be null, so callers test for that first.
    return CRectF{context->ToNormalizedX(r->left), context->ToNormalizedY(r->top),
                  context->ToNormalizedX(r->right), context->ToNormalizedY(r->bottom)};
}

// Clip-space size on target of the part sourceRect (null: all) of surface, drawn 1:1.
void BlitExtent(ITorvelGraphicsContext* target, CTorvelSurface* surface, const CRectF* sourceRect,
                float* w, float* h)
{
    // A fraction of the surface is scaled to target pixels and doubled, because clip space is 2
    // units wide. A 64-pixel surface on a 640-wide target gives 2 * 0.1 = 0.2, which is 64 pixels
    // again; half of the surface gives 0.1.
    float fw = sourceRect != nullptr ? sourceRect->right - sourceRect->left : 1.0f;
    float fh = sourceRect != nullptr ? sourceRect->bottom - sourceRect->top : 1.0f;
    *w = 2.0f * target->ToNormalizedX(surface->GetWidth()) * fw;
    *h = 2.0f * target->ToNormalizedY(surface->GetHeight()) * fh;
}
} // namespace

CTorvelGraphicsExt_GLES2::CTorvelGraphicsExt_GLES2()
{
    SetName(CTorvelString("TorvelEngine OpenGL ES 2.0 Extension"));
}

CTorvelGraphicsExt_GLES2::~CTorvelGraphicsExt_GLES2() { MakeCurrent(false); }

// ---- state -----------------------------------------------------------------------------

CTorvelSurface* CTorvelGraphicsExt_GLES2::TexturedSource(ITorvelGraphicsContext* source) const
{
    // A null source, a context without a software surface and a surface whose texture is 0 (no GL
    // texture) all give null, which the blits report as TE_ERR_ARGUMENT.
    CTorvelSurface* surface = source != nullptr ? source->GetSoftwareSurface() : nullptr;
    return surface != nullptr && surface->GetTexture() != 0 ? surface : nullptr;
}

// TE_BLT_HALF wins when both flags are set. It multiplies source and target: 0.5 over 0.8 gives
// 0.4. TE_BLT_ALPHA adds the source unscaled to the target times (1 - alpha), so it expects
// colours already multiplied by alpha: 0.25 at alpha 0.5 over 0.8 gives 0.65.
CTorvelGraphicsExt_GLES2::Blend CTorvelGraphicsExt_GLES2::BlendForBlit(int flags)
{
    if (flags & TE_BLT_HALF) {
        return BlendOf(GL_DST_COLOR, GL_ZERO);
    }
    if (flags & TE_BLT_ALPHA) {
        return BlendOf(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    return Blend{};
}

void CTorvelGraphicsExt_GLES2::SetClipRect(const CRect* rect)
{
    int left = 0, top = 0, right = m_width, bottom = m_height, on = 0;
    if (rect != nullptr) {
        auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
        // The far edges are clamped against the near ones, so a rectangle that is inverted or off
        // the target becomes empty and never gets a negative size. On an 800-wide target, 900 to
        // 1000 becomes 800 to 800, and 100 to 50 becomes 100 to 100.
        left = clamp(rect->left, 0, m_width);
        top = clamp(rect->top, 0, m_height);
        right = clamp(rect->right, left, m_width);
        bottom = clamp(rect->bottom, top, m_height);
        on = 1;
    }
    // Setting the same clip again does not flush, so repeated calls keep the batch whole. While
    // clipping stays off the edges are not compared.
    if (on != m_scissorOn || (on && (left != m_clipLeft || top != m_clipTop ||
                                     right != m_clipRight || bottom != m_clipBottom))) {
        // What is queued was meant for the old clip.
        Flush();
    }
    // The new values are stored only after the flush, since the queued quads still have to be
    // drawn with the old ones.
    m_clipLeft = left;
    m_clipTop = top;
    m_clipRight = right;
    m_clipBottom = bottom;
    m_scissorOn = on;
}

// ---- fills -----------------------------------------------------------------------------

int CTorvelGraphicsExt_GLES2::Fill(uint32_t argb, const CRect* rect)
{
    // An empty or inverted rectangle fills nothing and returns before the flush, so it does not
    // break up the batch. It also keeps negative sizes away from the scissor, which GL rejects as
    // an error.
    if (rect != nullptr && (rect->right - rect->left <= 0 || rect->bottom - rect->top <= 0)) {
        return TE_OK;
    }
    // glClear takes effect immediately. Anything still queued would otherwise be drawn after it
    // and appear on top of the fill.
    Flush();
    Prepare();
    UseClearColor(argb);
    // GL measures the scissor from the bottom left, so the origin is the height minus the bottom
    // edge. On a 480-high target, top 10 and bottom 30 give y = 450 and height 20.
    if (rect != nullptr) {
        // The fill is a scissored clear; the clip holds again for what is drawn next.
        UseScissor(true, rect->left, m_height - rect->bottom, rect->right - rect->left,
                   rect->bottom - rect->top);
    }
    // A clear is not blended, so the colour replaces what was there, even when its alpha is below
    // 255.
    glClear(GL_COLOR_BUFFER_BIT);
    return TE_OK;
}

int CTorvelGraphicsExt_GLES2::FillNormalized(uint32_t argb, const CRectF* rect)
{
    if (rect == nullptr) {
        return Fill(argb, nullptr);
    }
    // This converts towards pixels, unlike the other fills, because the scissor takes whole
    // pixels. The casts drop the fraction: on an 800-wide target 0.3334 gives 266. Two rectangles
    // that share an edge value get the same pixel for it, so they meet without a gap or an
    // overlap.
    CRect r{(int)((float)m_width * rect->left), (int)((float)m_height * rect->top),
            (int)((float)m_width * rect->right), (int)((float)m_height * rect->bottom)};
    return Fill(argb, &r);
}

int CTorvelGraphicsExt_GLES2::DrawColoredQuad(const CRectF* rect, const uint32_t colours[4],
                                              const Blend& blend)
{
    // Without the built-in program there is nothing to draw with; the call is skipped and still
    // counts as success.
    if (m_colored == nullptr) {
        return TE_OK;
    }
    float left, top, w, h;
    ClipOf(rect, &left, &top, &w, &h);
    Quad q = QuadFrom(left, top, w, h);
    // No texture is involved, so the source is null and the size and texture spans are passed as
    // zero. The returned memory has to be filled with four vertices in the coloured layout, one
    // colour per corner, and GL interpolates between them.
    float* v = QueueQuad(m_colored, nullptr, blend, 0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i) {
        PutColored(v, i, q.x[i], q.y[i], Channels(colours[i]));
    }
    return TE_OK;
}

int CTorvelGraphicsExt_GLES2::FillGradient(uint32_t topLeft, uint32_t topRight,
                                           uint32_t bottomRight, uint32_t bottomLeft,
                                           const CRect* rect)
{
    // Null means the whole target and is passed on as null, because FractionOf reads through its
    // rectangle.
    if (rect == nullptr) {
        return FillGradientNormalized(topLeft, topRight, bottomRight, bottomLeft, nullptr);
    }
    CRectF r = FractionOf(this, rect);
    return FillGradientNormalized(topLeft, topRight, bottomRight, bottomLeft, &r);
}

int CTorvelGraphicsExt_GLES2::FillGradientNormalized(uint32_t topLeft, uint32_t topRight,
                                                     uint32_t bottomRight, uint32_t bottomLeft,
                                                     const CRectF* rect)
{
    // The parameters run clockwise from the top left, but the vertices run top-left, bottom-left,
    // bottom-right, top-right. Passing the colours on in parameter order would swap the top-right
    // and bottom-left corners.
    const uint32_t colours[4] = {topLeft, bottomLeft, bottomRight, topRight};
    return DrawColoredQuad(rect, colours, Blend{});
}

int CTorvelGraphicsExt_GLES2::FillBlended(uint32_t argb, const CRect* rect)
{
    if (rect == nullptr) {
        return FillBlendedNormalized(argb, nullptr);
    }
    CRectF r = FractionOf(this, rect);
    return FillBlendedNormalized(argb, &r);
}

int CTorvelGraphicsExt_GLES2::FillBlendedNormalized(uint32_t argb, const CRectF* rect)
{
    // The colour is scaled by its alpha before it is added, so alpha 0 would leave the target
    // unchanged and the quad can be dropped.
    if ((argb >> 24) == 0) {
        return TE_OK;
    }
    const uint32_t colours[4] = {argb, argb, argb, argb};
    // This adds light instead of mixing: red 0.5 at alpha 0.4 over red 0.3 gives 0.2 + 0.3 = 0.5.
    // The target is not dimmed first, and sums above 1 saturate in a normalised framebuffer.
    return DrawColoredQuad(rect, colours, BlendOf(GL_SRC_ALPHA, GL_ONE));
}

int CTorvelGraphicsExt_GLES2::ScaleColors(const CRect* rect, float factor)
{
    if (rect == nullptr) {
        return ScaleColorsNormalized(nullptr, factor);
    }
    CRectF r = FractionOf(this, rect);
    return ScaleColorsNormalized(&r, factor);
}

int CTorvelGraphicsExt_GLES2::ScaleColorsNormalized(const CRectF* rect, float factor)
{
    // The factor travels as an alpha value, which cannot exceed 1, so this can darken the target
    // or leave it alone but not brighten it.
    float f = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    // Only the alpha matters, because the blend multiplies the source colour by zero and the
    // target by the source alpha. A factor of 0.5 becomes 128 after rounding, so the target is
    // multiplied by 128/255, about 0.502; a factor of 1 becomes 255 and changes nothing.
    uint32_t c = ((uint32_t)(f * 255.0f + 0.5f) << 24) | 0xFFFFFFu;
    const uint32_t colours[4] = {c, c, c, c};
    return DrawColoredQuad(rect, colours, BlendOf(GL_ZERO, GL_SRC_ALPHA));
}

// ---- textured quads --------------------------------------------------------------------

int CTorvelGraphicsExt_GLES2::DrawTexturedQuad(CTorvelSurface* source, const float* corner, float w,
                                               float h, const CRectF* sourceRect, int flags,
                                               bool mirror)
{
    if (m_textured == nullptr) {
        return TE_OK;
    }
    float left = corner[0];
    float top = corner[1];
    // This has to come before the corners are built, because centring replaces the given corner on
    // the flagged axes.
    Centre(flags, w, h, &left, &top);
    Quad q = QuadFrom(left, top, w, h);
    float uv[4];
    TexCoords(sourceRect, flags, mirror, uv);
    float* v =
        QueueQuad(m_textured, source, BlendForBlit(flags), w, h, uv[2] - uv[0], uv[3] - uv[1]);
    for (int i = 0; i < 4; ++i) {
        PutTextured(v, i, q.x[i], q.y[i], uv);
    }
    return TE_OK;
}

int CTorvelGraphicsExt_GLES2::Blit(int x, int y, ITorvelGraphicsContext* source,
                                   const CRect* sourceRect, int flags)
{
    // Checked here as well as in BlitNormalized, because FractionOf calls through source before
    // that function gets to see it.
    if (source == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    // The position is a fraction of this renderer's size, while the source rectangle below is a
    // fraction of the source's own size.
    CTorvelVector2 p{ToNormalizedX(x), ToNormalizedY(y)};
    if (sourceRect == nullptr) {
        return BlitNormalized(&p, source, nullptr, flags);
    }
    CRectF s = FractionOf(source, sourceRect);
    return BlitNormalized(&p, source, &s, flags);
}

int CTorvelGraphicsExt_GLES2::BlitNormalized(const CTorvelVector2* point,
                                             ITorvelGraphicsContext* source,
                                             const CRectF* sourceRect, int flags)
{
    CTorvelSurface* surface = TexturedSource(source);
    if (surface == nullptr || point == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    float w, h;
    // The size follows from the surface's pixels, so the image keeps its scale; only the position
    // comes from the caller. A point at (0.25, 0.25) puts the corner at (-0.5, 0.5).
    BlitExtent(this, surface, sourceRect, &w, &h);
    float corner[2] = {point->x * 2.0f - 1.0f, 1.0f - point->y * 2.0f};
    return DrawTexturedQuad(surface, corner, w, h, sourceRect, flags, true);
}

int CTorvelGraphicsExt_GLES2::StretchBlit(const CRect* destRect, ITorvelGraphicsContext* source,
                                          const CRect* sourceRect, int flags)
{
    if (source == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    // These are filled and passed on only when the matching rectangle was given. A null rectangle
    // stays null, meaning the whole target or the whole source.
    CRectF d{};
    CRectF s{};
    if (destRect != nullptr) {
        d = FractionOf(this, destRect);
    }
    if (sourceRect != nullptr) {
        s = FractionOf(source, sourceRect);
    }
    return StretchBlitNormalized(destRect != nullptr ? &d : nullptr, source,
                                 sourceRect != nullptr ? &s : nullptr, flags);
}

int CTorvelGraphicsExt_GLES2::StretchBlitNormalized(const CRectF* destRect,
                                                    ITorvelGraphicsContext* source,
                                                    const CRectF* sourceRect, int flags)
{
    CTorvelSurface* surface = TexturedSource(source);
    if (surface == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    float corner[2];
    float w, h;
    ClipOf(destRect, &corner[0], &corner[1], &w, &h);
    return DrawTexturedQuad(surface, corner, w, h, sourceRect, flags, true);
}

int CTorvelGraphicsExt_GLES2::StretchBlitTransformed(const CRectF* destRect,
                                                     const CTorvelMatrix4* matrix,
                                                     ITorvelGraphicsContext* source,
                                                     const CRectF* sourceRect, int flags)
{
    // A null destination is written out as the full unit rectangle so that there are edges to
    // shift. Only elements 3 and 7 of the matrix take part, as x and y offsets in fractions of the
    // target: m[3] = 0.1 moves the image right by a tenth of the width.
    CRectF d = destRect != nullptr ? *destRect : CRectF{0.0f, 0.0f, 1.0f, 1.0f};
    if (matrix != nullptr) {
        d.left += matrix->m[3];
        d.right += matrix->m[3];
        d.top += matrix->m[7];
        d.bottom += matrix->m[7];
    }
    return StretchBlitNormalized(&d, source, sourceRect, flags);
}

// ---- transformed quads (rotated and matrix blits) --------------------------------------

int CTorvelGraphicsExt_GLES2::DrawTransformed(CTorvelSurface* source, CTorvel3DProgram* program,
                                              const Blend& blend, float px, float py, float hx,
                                              float hy, float angle, const float uv[4],
                                              uint32_t argb, int flags, bool modulated)
{
    if (program == nullptr) {
        return TE_OK;
    }
    // M = T x S x R: turn in pixel units about the image's centre, scale to clip space,
    // then move the centre to P plus the half extent.
    float sx = m_width > 0 ? 1.0f / (float)m_width : 0.0f;
    float sy = m_height > 0 ? 1.0f / (float)m_height : 0.0f;
    // hx holds the image's full width in pixels, yet it acts as a half extent because clip space
    // is 2 units wide. For a 100-pixel image on an 800-wide target, qx is 0.125 and the quad spans
    // 0.25, which is 100 pixels. Halving hx in a caller would draw at half size.
    float qx = hx * sx;
    float qy = hy * sy;
    // Taking off the half extent here cancels the one added to tx below, so P becomes the image's
    // centre and no longer its left edge. The y axis works the same way with the sign reversed.
    if (flags & TE_BLT_CENTER_X) {
        px -= qx;
    }
    if (flags & TE_BLT_CENTER_Y) {
        py += qy;
    }
    float tx = px + qx;
    float ty = py - qy;
    float c = cosf(angle);
    float s = sinf(angle);
    // The corners are turned before sx and sy are applied. Turning them in clip space would skew
    // the image whenever the target is not square. The angle is in radians, and positive values
    // turn counter-clockwise because y points up.
    const float cornerX[4] = {-hx, -hx, hx, hx};
    const float cornerY[4] = {hy, -hy, -hy, hy};
    Rgba col = Channels(argb);
    // The size passed is that of the unrotated image, whatever the angle.
    float* v = QueueQuad(program, source, blend, 2.0f * hx * sx, 2.0f * hy * sy, uv[2] - uv[0],
                         uv[3] - uv[1]);
    for (int i = 0; i < 4; ++i) {
        float x = (c * cornerX[i] - s * cornerY[i]) * sx + tx;
        float y = (s * cornerX[i] + c * cornerY[i]) * sy + ty;
        // The flag has to agree with the program, since the layouts take eight and five floats per
        // vertex: m_modulated is passed with true and m_textured with false.
        if (modulated) {
            PutModulated(v, i, x, y, uv, col);
        } else {
            PutTextured(v, i, x, y, uv);
        }
    }
    return TE_OK;
}

int CTorvelGraphicsExt_GLES2::BlitRotated(int x, int y, ITorvelGraphicsContext* source, float angle,
                                          int size, int flags)
{
    CTorvelSurface* surface = TexturedSource(source);
    if (surface == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    int w = surface->GetWidth();
    int h = surface->GetHeight();
    // An empty surface draws nothing, and returning here avoids dividing by zero below.
    if (w <= 0 || h <= 0) {
        return TE_OK;
    }
    float byWidth = (float)size / (float)w;
    float byHeight = (float)size / (float)h;
    // The smaller ratio makes the image fit a square of the given size with its proportions kept.
    // For size 100, a 200 by 50 image has ratios 0.5 and 2, so it is drawn at 100 by 25.
    float scale = byWidth < byHeight ? byWidth : byHeight;
    CTorvelVector2 p{ToNormalizedX(x), ToNormalizedY(y)};
    return BlitRotatedNormalized(&p, source, angle, scale, flags);
}

int CTorvelGraphicsExt_GLES2::BlitRotatedNormalized(const CTorvelVector2* point,
                                                    ITorvelGraphicsContext* source, float angle,
                                                    float scale, int flags)
{
    CTorvelSurface* surface = TexturedSource(source);
    if (surface == nullptr || point == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    // On a centred axis P is 0, the middle of the target, and DrawTransformed then places the
    // image's centre there.
    float px = (flags & TE_BLT_CENTER_X) ? 0.0f : point->x * 2.0f - 1.0f;
    float py = (flags & TE_BLT_CENTER_Y) ? 0.0f : 1.0f - point->y * 2.0f;
    float hx = (float)surface->GetWidth() * scale;
    float hy = (float)surface->GetHeight() * scale;
    float uv[4];
    TexCoords(nullptr, flags, true, uv);
    // A colour-keyed image is blended as if TE_BLT_ALPHA were set, so its transparent texels let
    // the target through. TE_BLT_HALF still takes precedence in BlendForBlit.
    Blend blend = BlendForBlit((flags & TE_BLT_COLORKEY) ? (flags | TE_BLT_ALPHA) : flags);
    return DrawTransformed(surface, m_textured, blend, px, py, hx, hy, angle, uv, 0, flags, false);
}

int CTorvelGraphicsExt_GLES2::BlitMatrix(const CRect* destRect, ITorvelGraphicsContext* source,
                                         const CRect* sourceRect, float angle, uint32_t argb,
                                         int flags)
{
    if (source == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    // Null rectangles are replaced by the full unit rectangle here, so BlitMatrixNormalized gets
    // real ones from this path.
    CRectF d{0.0f, 0.0f, 1.0f, 1.0f};
    CRectF s{0.0f, 0.0f, 1.0f, 1.0f};
    if (destRect != nullptr) {
        d = FractionOf(this, destRect);
    }
    if (sourceRect != nullptr) {
        s = FractionOf(source, sourceRect);
    }
    return BlitMatrixNormalized(&d, source, &s, angle, argb, flags);
}

int CTorvelGraphicsExt_GLES2::BlitMatrixNormalized(const CRectF* destRect,
                                                   ITorvelGraphicsContext* source,
                                                   const CRectF* sourceRect, float angle,
                                                   uint32_t argb, int flags)
{
    CTorvelSurface* surface = TexturedSource(source);
    if (surface == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    CRectF d = destRect != nullptr ? *destRect : CRectF{0.0f, 0.0f, 1.0f, 1.0f};
    float px = (flags & TE_BLT_CENTER_X) ? 0.0f : d.left * 2.0f - 1.0f;
    float py = (flags & TE_BLT_CENTER_Y) ? 0.0f : 1.0f - d.top * 2.0f;
    // These are the full pixel sizes that DrawTransformed expects. On an 800-wide target, 0.25 to
    // 0.75 gives hx = 400, a half extent of 0.5 and so half of the target's width.
    float hx = (d.right - d.left) * (float)m_width;
    float hy = (d.bottom - d.top) * (float)m_height;
    float uv[4];
    // Zero flags and mirror false mean that mirror flags have no effect on this blit. The blend is
    // fixed too, so the flags only decide the centring.
    TexCoords(sourceRect, 0, false, uv);
    return DrawTransformed(surface, m_modulated, BlendOf(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), px,
                           py, hx, hy, angle, uv, argb, flags, true);
}

// ---- tinted blits ----------------------------------------------------------------------

int CTorvelGraphicsExt_GLES2::BlitTinted(int x, int y, ITorvelGraphicsContext* source,
                                         const CRect* sourceRect, uint32_t argb, int flags)
{
    if (source == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    CTorvelVector2 p{ToNormalizedX(x), ToNormalizedY(y)};
    if (sourceRect == nullptr) {
        return BlitTintedNormalized(&p, source, nullptr, argb, flags);
    }
    CRectF s = FractionOf(source, sourceRect);
    return BlitTintedNormalized(&p, source, &s, argb, flags);
}

int CTorvelGraphicsExt_GLES2::BlitTintedNormalized(const CTorvelVector2* point,
                                                   ITorvelGraphicsContext* source,
                                                   const CRectF* sourceRect, uint32_t argb,
                                                   int flags)
{
    if (source == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    // A fully transparent tint succeeds without drawing, and it does so before the surface and the
    // point are checked. A source without a texture is therefore reported only for visible tints.
    if ((argb >> 24) == 0) {
        return TE_OK;
    }
    CTorvelSurface* surface = TexturedSource(source);
    if (surface == nullptr || point == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    float w, h;
    BlitExtent(this, surface, sourceRect, &w, &h);
    float left = point->x * 2.0f - 1.0f;
    float top = 1.0f - point->y * 2.0f;
    Centre(flags, w, h, &left, &top);
    float uv[4];
    TexCoords(sourceRect, flags, true, uv);
    const Quad q = QuadFrom(left, top, w, h);
    // The tint is passed unmultiplied because GL_SRC_ALPHA scales the colour while blending.
    // Multiplying it here as well would apply its alpha twice.
    return QueueTinted(surface, q.x, q.y, uv, argb, flags,
                       BlendOf(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), false);
}

int CTorvelGraphicsExt_GLES2::StretchBlitTinted(const CRect* destRect,
                                                ITorvelGraphicsContext* source,
                                                const CRect* sourceRect, uint32_t argb, int flags)
{
    if (source == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    CRectF d{};
    CRectF s{};
    if (destRect != nullptr) {
        d = FractionOf(this, destRect);
    }
    if (sourceRect != nullptr) {
        s = FractionOf(source, sourceRect);
    }
    return StretchBlitTintedNormalized(destRect != nullptr ? &d : nullptr, source,
                                       sourceRect != nullptr ? &s : nullptr, argb, flags);
}

int CTorvelGraphicsExt_GLES2::StretchBlitTintedNormalized(const CRectF* destRect,
                                                          ITorvelGraphicsContext* source,
                                                          const CRectF* sourceRect, uint32_t argb,
                                                          int flags)
{
    if (source == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    if ((argb >> 24) == 0) {
        return TE_OK;
    }
    CTorvelSurface* surface = TexturedSource(source);
    if (surface == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    float left, top, w, h;
    ClipOf(destRect, &left, &top, &w, &h);
    Centre(flags, w, h, &left, &top);
    float uv[4];
    // Mirror is false, so the stretched form ignores the mirror flags that BlitTintedNormalized
    // honours.
    TexCoords(sourceRect, flags, false, uv);
    const Quad q = QuadFrom(left, top, w, h);
    // GL_ONE does not scale the source by alpha, so QueueTinted is asked to multiply the tint by
    // its own alpha first. The blend and the premultiply argument must be changed together.
    return QueueTinted(surface, q.x, q.y, uv, argb, flags, BlendOf(GL_ONE, GL_ONE_MINUS_SRC_ALPHA),
                       true);
}

int CTorvelGraphicsExt_GLES2::QueueTinted(CTorvelSurface* surface, const float* xs, const float* ys,
                                          const float uv[4], uint32_t argb, int flags,
                                          const Blend& blend, bool premultiply)
{
    // Corners 0 and 2 are top-left and bottom-right, and corner 1 lies below corner 0, so both
    // sizes are positive for an upright quad.
    const float w = xs[2] - xs[0], h = ys[0] - ys[1];
    const float uSpan = uv[2] - uv[0], vSpan = uv[3] - uv[1];
    // Alpha-only blits are left out of the shortcut because they need the m_tinted program even
    // when the tint is white. Premultiplying can be skipped, since white at alpha 1 stays the
    // same.
    if (argb == 0xFFFFFFFFu && !(flags & TE_BLT_ALPHA_ONLY)) {
        // A sample times opaque white is the sample: the plain program interpolates no
        // colour, which a software rasteriser pays for at every pixel.
        float* v = QueueQuad(m_textured, surface, blend, w, h, uSpan, vSpan);
        for (int i = 0; i < 4; ++i) {
            PutTextured(v, i, xs[i], ys[i], uv);
        }
        return TE_OK;
    }
    Rgba c = Channels(argb);
    // Red at alpha 0x80 becomes about 0.502 here, while the alpha itself stays as it is.
    // Alpha-only tints go to their program unmultiplied.
    if (premultiply && !(flags & TE_BLT_ALPHA_ONLY)) {
        c.r *= c.a;
        c.g *= c.a;
        c.b *= c.a;
    }
    // Both programs take the modulated layout, so the loop below serves either one.
    float* v = QueueQuad((flags & TE_BLT_ALPHA_ONLY) ? m_tinted : m_modulated, surface, blend, w, h,
                         uSpan, vSpan);
    for (int i = 0; i < 4; ++i) {
        PutModulated(v, i, xs[i], ys[i], uv, c);
    }
    return TE_OK;
}

// ---- lines -----------------------------------------------------------------------------

int CTorvelGraphicsExt_GLES2::DrawLine(int x1, int y1, int x2, int y2, uint32_t argb1,
                                       uint32_t argb2)
{
    // Pixel centres, so that a line lands on the pixels it names.
    CTorvelVector2 a{((float)x1 + 0.5f) / (float)(m_width > 0 ? m_width : 1),
                     ((float)y1 + 0.5f) / (float)(m_height > 0 ? m_height : 1)};
    // On a 4-wide target x2 = 3 gives 3.5 / 4 = 0.875, which is 0.75 in clip space, the middle of
    // the last pixel. A size of zero is replaced by 1 to avoid dividing by zero.
    CTorvelVector2 b{((float)x2 + 0.5f) / (float)(m_width > 0 ? m_width : 1),
                     ((float)y2 + 0.5f) / (float)(m_height > 0 ? m_height : 1)};
    return DrawLineNormalized(&a, &b, argb1, argb2);
}

int CTorvelGraphicsExt_GLES2::DrawLineNormalized(const CTorvelVector2* p1, const CTorvelVector2* p2,
                                                 uint32_t argb1, uint32_t argb2)
{
    // Missing points are reported as an error even before the programs exist, whereas a missing
    // program skips the line and returns success.
    if (p1 == nullptr || p2 == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    if (m_colored == nullptr) {
        return TE_OK;
    }
    const CTorvelVector2* ends[2] = {p1, p2};
    const uint32_t colours[2] = {argb1, argb2};
    // A line writes its colours as the software line does; it must not inherit the
    // blending of whatever was drawn before it.
    RunKey key;
    // Only the program and the primitive are set; the remaining fields of the key keep their
    // defaults, so no texture or blend is chosen for the line.
    key.program = m_colored;
    key.primitive = GL_LINES;
    static const uint16_t kLineIndices[2] = {0, 1};
    // Lines bypass QueueQuad because they have two vertices and two indices. GL_LINES reads
    // indices in pairs, so lines queued together stay separate and do not join end to end.
    float* v = Queue(key, 2, kLineIndices, 2);
    for (int i = 0; i < 2; ++i) {
        // The mapping to clip space is the one ClipOf uses for corners. Each end has its own
        // colour, and GL blends from one to the other along the line.
        PutColored(v, i, ends[i]->x * 2.0f - 1.0f, 1.0f - ends[i]->y * 2.0f, Channels(colours[i]));
    }
    return TE_OK;
}
