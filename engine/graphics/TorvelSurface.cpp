// Creation, attachment, locking, single pixels, the alpha plane, the clip, the sprite grid
// and the normalised forms of the software surface.
#include "engine/graphics/TorvelSurfaceInternal.h"
#include "engine/graphics/TorvelGraphicsHost.h"

#include <cstdlib>

using namespace torvel_surface;

// Destroy serves as the initial reset. It reads m_texture, m_ownsPixels and m_alphaPlane, so these
// need their empty values before the body runs.
CTorvelSurface::CTorvelSurface() { Destroy(); }

CTorvelSurface::~CTorvelSurface() = default;

CTorvelSurface* CTorvelSurface::CreateInstance() { return new CTorvelSurface(); }

// Gives up the old contents first, even when the arguments turn out bad, so a failed call leaves
// an empty surface that knows only its application.
int CTorvelSurface::Create(ITorvelGraphicsHost* application, const TorvelSurfaceDesc* desc)
{
    Destroy();
    m_application = application;
    if (!desc || desc->width <= 0 || desc->height <= 0) return TE_ERR_ARGUMENT;
    int format = desc->format;
    // Without an application there is no screen format to ask for, and RGBA8888 stands in.
    if (format == TE_PIXEL_SCREEN)
        format = application ? application->GetScreenFormat() : TE_PIXEL_RGBA8888;
    const int bpp = TorvelBytesPerPixel(format);
    if (bpp == 0) return TE_ERR_UNSUPPORTED;
    // Sizes whose buffer would not fit the 32-bit fields are refused like a failed allocation.
    const long long size = static_cast<long long>(desc->width) * bpp * desc->height;
    // 20000 x 30000 pixels of 4 bytes are 2,400,000,000 bytes, above the limit of 2,147,483,647.
    // The product is computed in 64 bits so that the test sees the true value.
    if (size > INT_MAX) return TE_ERR_MEMORY;
    // The memory is not cleared; its contents are undefined until something is drawn.
    auto* pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (!pixels) return TE_ERR_MEMORY;
    m_pixels = pixels;
    m_width = desc->width;
    m_height = desc->height;
    m_format = format;
    m_flags = desc->flags;
    m_bytesPerPixel = bpp;
    // Rows are packed without padding, unlike attached pixels, which bring their own pitch.
    m_pitch = desc->width * bpp;
    m_bufferSize = static_cast<size_t>(size);
    m_ownsPixels = 1;
    // Takes the full size as clip, so it has to follow m_width and m_height.
    SetClipRect(nullptr);
    // One cell as large as the surface: until SetFrameSize is called, GetFrameRect gives the whole
    // area.
    m_cellWidth = m_width;
    m_cellHeight = m_height;
    m_columns = 1;
    m_rows = 1;
    if (m_flags & TE_SURFACE_TEXTURE) {
        // Only the 4-byte formats exceed 24 bits and get an RGBA texture; those of 1, 2 and 3
        // bytes go into a 5-6-5 one.
        if (m_bytesPerPixel * 8 > 24)
            // A surface whose upload fails has no texture and still works in memory.
            (void)CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0);
        else
            (void)CreateTexture(TE_GL_RGB, TE_GL_UNSIGNED_SHORT_5_6_5, 0);
    }
    return TE_OK;
}

// Borrows the caller's pixels instead of allocating. With m_ownsPixels at 0, Destroy forgets them
// without freeing, so they have to stay valid as long as the surface uses them.
int CTorvelSurface::Attach(ITorvelGraphicsHost* application, const TorvelSurfaceDesc* desc,
                           void* pixels)
{
    if (!desc || !pixels) return TE_ERR_ARGUMENT;
    m_application = application;
    m_width = desc->width;
    m_height = desc->height;
    // The caller's rows may be longer than width times the pixel size.
    m_pitch = desc->pitch;
    m_format = desc->format;
    m_flags = desc->flags;
    m_bytesPerPixel = TorvelBytesPerPixel(desc->format);
    m_pixels = static_cast<uint8_t*>(pixels);
    m_bufferSize = static_cast<size_t>(m_width) * m_height * m_bytesPerPixel;
    m_ownsPixels = 0;
    SetClipRect(nullptr);
    m_cellWidth = m_width;
    m_cellHeight = m_height;
    m_columns = 1;
    m_rows = 1;
    return TE_OK;
}

// Returns the surface to its empty state, from which Create or Attach can fill it again. A second
// call finds only nulls and zeros and does no harm.
void CTorvelSurface::Destroy()
{
    if (m_texture) DeleteTexture();
    // Attached pixels belong to the caller and are left alone.
    if (m_ownsPixels) std::free(m_pixels);
    std::free(m_alphaPlane);
    m_alphaPlane = nullptr;
    m_clipLeft = m_clipTop = m_clipRight = m_clipBottom = 0;
    m_pixels = nullptr;
    m_ownsPixels = 0;
    m_application = nullptr;
    m_width = m_height = m_pitch = m_format = m_flags = m_bytesPerPixel = 0;
    m_colorKey = 0;
    m_bufferSize = 0;
    m_cellWidth = m_cellHeight = m_columns = m_rows = 0;
}

// Hands out the pixel memory, null for an empty surface, and fills desc if one is given. Locks are
// not counted: a second Lock replaces the flags that Unlock will look at.
void* CTorvelSurface::Lock(TorvelSurfaceDesc* desc, unsigned lockFlags)
{
    m_lockFlags = lockFlags;
    if (desc) {
        desc->width = m_width;
        desc->height = m_height;
        desc->pitch = m_pitch;
        desc->format = m_format;
        desc->flags = m_flags;
        desc->bytesPerPixel = m_bytesPerPixel;
    }
    return m_pixels;
}

// A lock that was not read-only ends with an upload to the texture. While m_uploading is set this
// is skipped, so an Unlock reached during an upload does not start another.
void CTorvelSurface::Unlock()
{
    // The pixels in memory are right; a failed upload is retried by the next change.
    if (!(m_lockFlags & TE_LOCK_READONLY) && !m_uploading) (void)UpdateTexture();
}

const uint32_t* CTorvelSurface::Palette()
{
    if (!m_application) return nullptr;
    // The order matters: before this call GetPalette may still return null.
    m_application->GetColourLookup(); // builds the default palette on first use
    return m_application->GetPalette();
}

const uint8_t* CTorvelSurface::Lookup()
{
    return m_application ? m_application->GetColourLookup() : nullptr;
}

// Turns 0xAARRGGBB into the stored form. Palette and 5-6-5 pixels have no room for alpha and drop
// it.
uint32_t CTorvelSurface::ColourToPixel(uint32_t argb)
{
    switch (m_format) {
    case TE_PIXEL_PALETTE: {
        const uint8_t* lut = Lookup();
        // 0xFFFF8040 keeps the top nibbles F, 8 and 4, which make the key 0xF84. Without a table
        // the index is 0.
        return lut ? lut[TorvelColourKey12((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)]
                   : 0;
    }
    case TE_PIXEL_RGB565:
        // 0xFFFF8040 becomes 31, 32 and 8, packed as 0xF800 | 0x0400 | 0x0008 = 0xFC08.
        return (((argb >> 16) & 0xFF) >> 3) << 11 | (((argb >> 8) & 0xFF) >> 2) << 5 |
               ((argb & 0xFF) >> 3);
    case TE_PIXEL_ARGB8888: return argb;
    case TE_PIXEL_RGBA8888: return TorvelSwapRedBlue(argb);
    // The 4-4-4, 5-5-5 and 8-8-8 formats end here too and give all ones.
    default: return 0xFFFFFFFF;
    }
}

uint32_t CTorvelSurface::MakePixel(unsigned r, unsigned g, unsigned b, unsigned a)
{
    // Only the low byte of each part counts, so 256 acts as 0.
    const uint32_t argb = ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
    return ColourToPixel(argb);
}

// The reverse of ColourToPixel, with alpha from the alpha plane where the format has none.
// Positions outside the surface give 0, which a transparent black pixel gives as well.
uint32_t CTorvelSurface::PixelToColour(int x, int y)
{
    if (!m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint8_t* p = PixelAt(x, y);
    const uint32_t planeAlpha = m_alphaPlane ? m_alphaPlane[y * m_width + x] : 255u;
    switch (m_format) {
    case TE_PIXEL_PALETTE: {
        const uint32_t* pal = Palette();
        // Without a plane a palette pixel reports alpha 0, whereas a 5-6-5 pixel reports 255.
        const uint32_t plane = m_alphaPlane ? m_alphaPlane[y * m_width + x] : 0u;
        return (pal ? pal[*p] : 0u) | (plane << 24);
    }
    case TE_PIXEL_RGB565: {
        // Shifting back leaves the low bits zero, so a full red of 31 reads as 248 and not 255.
        const uint32_t v = Get16(p);
        return (planeAlpha << 24) | ((((v >> 11) & 0x1F) << 3) << 16) |
               ((((v >> 5) & 0x3F) << 2) << 8) | ((v & 0x1F) << 3);
    }
    // The 32-bit formats carry their own alpha and take nothing from the plane.
    case TE_PIXEL_ARGB8888: return Get32(p);
    case TE_PIXEL_RGBA8888: return TorvelSwapRedBlue(Get32(p));
    default: return 0xFFFFFFFF;
    }
}

uint32_t CTorvelSurface::GetPixel(int x, int y)
{
    // The read-only flag keeps Unlock from uploading a texture that did not change.
    Lock(nullptr, TE_LOCK_READONLY);
    const uint32_t c = PixelToColour(x, y);
    Unlock();
    return c;
}

// Each call ends with Unlock and so with a texture update. For many pixels, one Lock around
// PutPixelRaw calls costs a single update.
void CTorvelSurface::SetPixel(int x, int y, uint32_t argb)
{
    Lock(nullptr, 0);
    if (m_pixels && x >= 0 && y >= 0 && x < m_width && y < m_height) {
        uint8_t* p = PixelAt(x, y);
        switch (m_format) {
        case TE_PIXEL_PALETTE: *p = uint8_t(ColourToPixel(argb)); break;
        case TE_PIXEL_RGB444:
        case TE_PIXEL_RGB555: Put16(p, 0xFFFF); break;
        case TE_PIXEL_RGB565: Put16(p, ColourToPixel(argb)); break;
        case TE_PIXEL_RGB888:
            // Written byte by byte, since ColourToPixel has no case for this format.
            p[0] = uint8_t(argb >> 16);
            p[1] = uint8_t(argb >> 8);
            p[2] = uint8_t(argb);
            break;
        case TE_PIXEL_ARGB8888:
        case TE_PIXEL_RGBA8888: Put32(p, ColourToPixel(argb)); break;
        default: break;
        }
    }
    Unlock();
}

// Returns the stored value without converting or locking. The -1 for an unknown format equals what
// a 32-bit pixel of 0xFFFFFFFF returns, so it cannot serve as an error test there.
int CTorvelSurface::GetPixelRaw(int x, int y) const
{
    if (!m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint8_t* p = PixelAt(x, y);
    switch (m_format) {
    case TE_PIXEL_PALETTE: return *p;
    case TE_PIXEL_RGB444:
    case TE_PIXEL_RGB555:
    case TE_PIXEL_RGB565: return Get16(p);
    case TE_PIXEL_RGB888: return int(Get24(p));
    case TE_PIXEL_ARGB8888:
    case TE_PIXEL_RGBA8888: return int(Get32(p));
    default: return -1;
    }
}

// Stores the value as it is, already in the surface's format. It neither locks nor updates the
// texture; the caller does that once after its last pixel.
int CTorvelSurface::PutPixelRaw(int x, int y, uint32_t value)
{
    if (!m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height) return TE_ERR_ARGUMENT;
    const int bpp = TorvelBytesPerPixel(m_format);
    if (bpp == 0) return TE_ERR_UNSUPPORTED;
    PutStored(PixelAt(x, y), bpp, value);
    return TE_OK;
}

int CTorvelSurface::CreateAlphaPlane()
{
    // These formats hold alpha in the pixel itself.
    if (m_format == TE_PIXEL_ARGB8888 || m_format == TE_PIXEL_RGBA8888) return TE_ERR_UNSUPPORTED;
    if (m_width <= 0 || m_height <= 0) return TE_ERR_NOTHING;
    // One byte per pixel in rows of m_width, not m_pitch, which is how PixelToColour indexes it.
    // The bytes are undefined until the caller fills them.
    auto* plane = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(m_width) * m_height));
    if (!plane) return TE_ERR_MEMORY;
    // The old plane goes only once the new one exists, so a failed allocation keeps it.
    std::free(m_alphaPlane);
    m_alphaPlane = plane;
    return TE_OK;
}

int CTorvelSurface::SetColorKeyFromPixel(int x, int y)
{
    if (!m_pixels) return TE_ERR_NOTHING;
    // A position outside the surface resets the key to 0 and still counts as success.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        m_colorKey = 0;
        return TE_OK;
    }
    const int bpp = TorvelBytesPerPixel(m_format);
    m_colorKey = bpp ? KeyForm(GetStored(PixelAt(x, y), bpp), bpp) : 0xFFFFFF;
    return TE_OK;
}

void CTorvelSurface::Invert()
{
    // Palette pixels are indices, and inverting them would pick unrelated colours.
    if (!m_pixels || m_format == TE_PIXEL_PALETTE) return;
    const size_t bytes = static_cast<size_t>(m_height) * m_pitch;
    // Goes through the memory in 4-byte words, row padding included; the test i + 4 <= bytes keeps
    // the last word inside the buffer.
    for (size_t i = 0; i + 4 <= bytes; i += 4) Put32(m_pixels + i, ~Get32(m_pixels + i));
    // The pixels in memory are right; a failed upload is retried by the next change.
    if (!m_uploading) (void)UpdateTexture();
}

// Fractions of the size become whole pixels with the rest cut off: on a width of 101, 0.5 gives
// 50.5 and so 50.
int CTorvelSurface::ToPixelX(float x) { return TruncToInt(static_cast<float>(m_width) * x); }
int CTorvelSurface::ToPixelY(float y) { return TruncToInt(static_cast<float>(m_height) * y); }
// An empty surface gives 0 instead of dividing by zero.
float CTorvelSurface::ToNormalizedX(int x) { return m_width ? float(x) / float(m_width) : 0.0f; }
float CTorvelSurface::ToNormalizedY(int y) { return m_height ? float(y) / float(m_height) : 0.0f; }

// Null selects the whole surface. Otherwise the four edges are clamped one by one: on a width of
// 100, left -10 and right 150 become 0 and 100.
void CTorvelSurface::SetClipRect(const CRect* rect)
{
    if (!rect) {
        m_clipLeft = 0;
        m_clipTop = 0;
        m_clipRight = m_width;
        m_clipBottom = m_height;
        return;
    }
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    m_clipLeft = clamp(rect->left, m_width);
    m_clipTop = clamp(rect->top, m_height);
    m_clipRight = clamp(rect->right, m_width);
    m_clipBottom = clamp(rect->bottom, m_height);
}

void CTorvelSurface::WholeRect(CRect* out) const { *out = MakeRect(0, 0, m_width, m_height); }

// Sets the grid that GetFrameRect counts in. Sizes below 1 are ignored, which also rules out a
// division by zero.
void CTorvelSurface::SetFrameSize(int cellWidth, int cellHeight)
{
    if (cellWidth < 1 || cellHeight < 1) return;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    // Only whole cells count: a width of 100 with cells of 32 gives 3 columns and leaves 4 pixels
    // unused. A cell wider than the surface gives 0 columns.
    m_columns = m_width / cellWidth;
    m_rows = m_height / cellHeight;
}

void CTorvelSurface::GetFrameRect(int index, CRect* out) const
{
    if (!out) return;
    // Computed in 64 bits so that the product of two ints cannot overflow.
    const long long cells = static_cast<long long>(m_columns) * m_rows;
    // No grid, a single cell or an index outside the grid all give the whole surface, so the
    // caller gets a usable rectangle in any case.
    if (m_columns == 0 || m_rows == 0 || (m_columns == 1 && m_rows == 1) || index < 0 ||
        index >= cells) {
        WholeRect(out);
        return;
    }
    // Frames run left to right, then down. With 4 columns of 32 x 32 cells, index 6 is column 2 of
    // row 1: left 64, top 32, right 96, bottom 64.
    out->left = m_cellWidth * (index % m_columns);
    out->top = m_cellHeight * (index / m_columns);
    out->right = out->left + m_cellWidth;
    out->bottom = out->top + m_cellHeight;
}

void CTorvelSurface::GetFrameRectNormalized(int index, CRectF* out)
{
    if (!out) return;
    CRect r;
    GetFrameRect(index, &r);
    out->left = ToNormalizedX(r.left);
    out->top = ToNormalizedY(r.top);
    out->right = ToNormalizedX(r.right);
    out->bottom = ToNormalizedY(r.bottom);
}

// --- normalised forms: convert, then the pixel form ----------------------------------------

namespace {
// The context passed in sets the scale, so target rectangles go with this and source rectangles
// with the source. Edges are converted singly rather than as position and size, so two rectangles
// that share an edge still meet after rounding.
CRect ToPixels(ITorvelGraphicsContext* ctx, const CRectF* r)
{
    if (!r) return MakeRect(0, 0, ctx->GetWidth(), ctx->GetHeight());
    return MakeRect(ctx->ToPixelX(r->left), ctx->ToPixelY(r->top), ctx->ToPixelX(r->right),
                    ctx->ToPixelY(r->bottom));
}
} // namespace

int CTorvelSurface::FillNormalized(uint32_t argb, const CRectF* rect)
{
    // A null rectangle becomes the full area here, so Fill gets a real one in either case.
    const CRect r = ToPixels(this, rect);
    return Fill(argb, &r);
}

int CTorvelSurface::FillGradientNormalized(uint32_t tl, uint32_t tr, uint32_t br, uint32_t bl,
                                           const CRectF* rect)
{
    // The colours go on in the same order, clockwise from the top-left corner.
    const CRect r = ToPixels(this, rect);
    return FillGradient(tl, tr, br, bl, &r);
}

int CTorvelSurface::FillBlendedNormalized(uint32_t argb, const CRectF* rect)
{
    // Null is passed on as null, leaving its meaning to the pixel form.
    if (!rect) return FillBlended(argb, nullptr);
    const CRect r = ToPixels(this, rect);
    return FillBlended(argb, &r);
}

int CTorvelSurface::ScaleColorsNormalized(const CRectF* rect, float factor)
{
    const CRect r = ToPixels(this, rect);
    return ScaleColors(&r, factor);
}

int CTorvelSurface::FillRadialGradientNormalized(uint32_t outer, uint32_t inner, float factor,
                                                 const CRectF* rect)
{
    const CRect r = ToPixels(this, rect);
    return FillRadialGradient(outer, inner, factor, &r);
}

int CTorvelSurface::BlitNormalized(const CTorvelVector2* point, ITorvelGraphicsContext* source,
                                   const CRectF* sourceRect, int flags)
{
    // Tested before ToPixels, which calls methods of the source.
    if (!source) return TE_ERR_ARGUMENT;
    // A missing point means the top-left corner. The point is a fraction of this surface, while
    // the rectangle below is a fraction of the source.
    const int x = point ? ToPixelX(point->x) : 0;
    const int y = point ? ToPixelY(point->y) : 0;
    const CRect s = ToPixels(source, sourceRect);
    return Blit(x, y, source, &s, flags);
}

int CTorvelSurface::StretchBlitNormalized(const CRectF* destRect, ITorvelGraphicsContext* source,
                                          const CRectF* sourceRect, int flags)
{
    if (!source) return TE_ERR_ARGUMENT;
    // The two rectangles scale by different sizes: 0 to 0.5 is 320 pixels on a target 640 wide,
    // but 64 on a source 128 wide.
    const CRect d = ToPixels(this, destRect);
    const CRect s = ToPixels(source, sourceRect);
    return StretchBlit(&d, source, &s, flags);
}

int CTorvelSurface::StretchBlitTintedNormalized(const CRectF* destRect,
                                                ITorvelGraphicsContext* source,
                                                const CRectF* sourceRect, uint32_t argb, int flags)
{
    if (!source) return TE_ERR_ARGUMENT;
    const CRect d = ToPixels(this, destRect);
    const CRect s = ToPixels(source, sourceRect);
    return StretchBlitTinted(&d, source, &s, argb, flags);
}

int CTorvelSurface::BlitTintedNormalized(const CTorvelVector2* point,
                                         ITorvelGraphicsContext* source, const CRectF* sourceRect,
                                         uint32_t argb, int flags)
{
    if (!source) return TE_ERR_ARGUMENT;
    const int x = point ? ToPixelX(point->x) : 0;
    const int y = point ? ToPixelY(point->y) : 0;
    // As in FillBlendedNormalized, a missing rectangle stays null for the pixel form.
    if (!sourceRect) return BlitTinted(x, y, source, nullptr, argb, flags);
    const CRect s = ToPixels(source, sourceRect);
    return BlitTinted(x, y, source, &s, argb, flags);
}

int CTorvelSurface::BlitRotatedNormalized(const CTorvelVector2* point,
                                          ITorvelGraphicsContext* source, float angle, float size,
                                          int flags)
{
    const int x = point ? ToPixelX(point->x) : 0;
    const int y = point ? ToPixelY(point->y) : 0;
    // The size is a fraction of this surface's width, whatever its height: 0.25 on a width of 640
    // gives 160.
    return BlitRotated(x, y, source, angle, ToPixelX(size), flags);
}

int CTorvelSurface::DrawLineNormalized(const CTorvelVector2* p1, const CTorvelVector2* p2,
                                       uint32_t argb1, uint32_t argb2)
{
    // With an end missing no line is drawn, and the call still reports success.
    if (!p1 || !p2) return TE_OK;
    return DrawLine(ToPixelX(p1->x), ToPixelY(p1->y), ToPixelX(p2->x), ToPixelY(p2->y), argb1,
                    argb2);
}

int CTorvelSurface::StretchBlitTransformed(const CRectF* destRect, const CTorvelMatrix4* matrix,
                                           ITorvelGraphicsContext* source, const CRectF* sourceRect,
                                           int flags)
{
    CRectF d;
    // Without a target rectangle the whole surface, 0 to 1 both ways, is the one that gets moved.
    if (destRect)
        d = *destRect;
    else {
        d.left = 0.0f;
        d.top = 0.0f;
        d.right = 1.0f;
        d.bottom = 1.0f;
    }
    // Only the translation of the matrix is used; any rotation or scale in it has no effect. It
    // counts in fractions of the target, so tx = 0.25 on a width of 640 shifts the rectangle by
    // 160 pixels without resizing it.
    if (matrix) {
        const float tx = MatrixTranslationX(matrix), ty = MatrixTranslationY(matrix);
        d.left += tx;
        d.right += tx;
        d.top += ty;
        d.bottom += ty;
    }
    return StretchBlitNormalized(&d, source, sourceRect, flags);
}
