#pragma once
// The engine's software image: pixels in one of the seven formats, an optional 8-bit alpha
// plane, a colour key, a clip, a sprite-frame grid and an optional texture mirroring the
// pixels. Software drawing never converts formats: a source is read in the destination's
// format (except by the smooth stretch), so surfaces are made in the screen format.
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelPixelFormat.h"

#include <cstddef>

class ITorvelGraphicsHost;
class CTorvelFile;
class CTorvelMediaPack;
class CTorvelString;

// Flags of a surface desc.
enum : int {
    TE_SURFACE_TEXTURE = 0x2,    // Create makes the texture at once
    TE_SURFACE_FIT_WINDOW = 0x8, // keep a window's aspect
};

// Flags of image loading.
enum : int {
    TE_LOAD_TEXTURE = 0x2,         // make the texture after loading
    TE_LOAD_NO_ALPHA_IMAGE = 0x10, // never load an "_alpha" companion
    TE_LOAD_ALPHA_IMAGE = 0x20,    // load the "_alpha" companion of a file or pack entry
};

// Lock flag bit 0: a read-only lock, whose Unlock uploads nothing.
enum : unsigned { TE_LOCK_READONLY = 0x1 };

struct TorvelSurfaceDesc {
    int width;
    int height;
    int pitch;
    int format; // TorvelPixelFormat, 0 = the screen's
    int flags;
    int bytesPerPixel;
};

// The first five fields of a desc; width or height non-zero decodes at that size.
struct TorvelImageLoadOptions {
    int width;
    int height;
    int pitch;
    int format;
    int flags;
};

// What the decoder hands the converter.
struct TorvelDecodedImage {
    int width;
    int height;
    int stride;   // bytes per row
    int format;   // source layout, a TorvelPixelFormat (the decoder gives 7)
    int hasAlpha; // 4 channels
};

// OpenGL ES enumerants the texture operations take (kept here so that the surface does not
// need the GL headers).
enum : unsigned {
    TE_GL_UNSIGNED_BYTE = 0x1401,
    TE_GL_ALPHA = 0x1906,
    TE_GL_RGB = 0x1907,
    TE_GL_RGBA = 0x1908,
    TE_GL_UNSIGNED_SHORT_4_4_4_4 = 0x8033,
    TE_GL_UNSIGNED_SHORT_5_5_5_1 = 0x8034,
    TE_GL_UNSIGNED_SHORT_5_6_5 = 0x8363,
};

class CTorvelSurface : public ITorvelGraphicsContext {
public:
    CTorvelSurface();
    // Frees only the name: owners call Destroy first.
    ~CTorvelSurface() override;
    static CTorvelSurface* CreateInstance();

    // --- the drawing interface -----------------------------------------------------------
    int GetRenderer() override { return TE_RENDERER_SOFTWARE; }
    CTorvelSurface* GetSoftwareSurface() override { return this; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetPixelFormat() override { return m_format; }

    [[nodiscard]] int Fill(uint32_t argb, const CRect* rect) override;
    [[nodiscard]] int FillNormalized(uint32_t argb, const CRectF* rect) override;
    [[nodiscard]] int FillGradient(uint32_t topLeft, uint32_t topRight, uint32_t bottomRight,
                                   uint32_t bottomLeft, const CRect* rect) override;
    [[nodiscard]] int FillGradientNormalized(uint32_t topLeft, uint32_t topRight,
                                             uint32_t bottomRight, uint32_t bottomLeft,
                                             const CRectF* rect) override;
    [[nodiscard]] int FillBlended(uint32_t argb, const CRect* rect) override;
    [[nodiscard]] int FillBlendedNormalized(uint32_t argb, const CRectF* rect) override;
    [[nodiscard]] int ScaleColors(const CRect* rect, float factor) override;
    [[nodiscard]] int ScaleColorsNormalized(const CRectF* rect, float factor) override;
    [[nodiscard]] int Blit(int x, int y, ITorvelGraphicsContext* source, const CRect* sourceRect,
                           int flags) override;
    [[nodiscard]] int BlitNormalized(const CTorvelVector2* point, ITorvelGraphicsContext* source,
                                     const CRectF* sourceRect, int flags) override;
    [[nodiscard]] int StretchBlit(const CRect* destRect, ITorvelGraphicsContext* source,
                                  const CRect* sourceRect, int flags) override;
    [[nodiscard]] int StretchBlitNormalized(const CRectF* destRect, ITorvelGraphicsContext* source,
                                            const CRectF* sourceRect, int flags) override;
    // size is half the side of the square drawn about (x, y).
    [[nodiscard]] int BlitRotated(int x, int y, ITorvelGraphicsContext* source, float angle,
                                  int size, int flags) override;
    [[nodiscard]] int BlitRotatedNormalized(const CTorvelVector2* point,
                                            ITorvelGraphicsContext* source, float angle, float size,
                                            int flags) override;
    [[nodiscard]] int BlitTinted(int x, int y, ITorvelGraphicsContext* source,
                                 const CRect* sourceRect, uint32_t argb, int flags) override;
    [[nodiscard]] int BlitTintedNormalized(const CTorvelVector2* point,
                                           ITorvelGraphicsContext* source, const CRectF* sourceRect,
                                           uint32_t argb, int flags) override;
    [[nodiscard]] int StretchBlitTinted(const CRect* destRect, ITorvelGraphicsContext* source,
                                        const CRect* sourceRect, uint32_t argb, int flags) override;
    [[nodiscard]] int StretchBlitTintedNormalized(const CRectF* destRect,
                                                  ITorvelGraphicsContext* source,
                                                  const CRectF* sourceRect, uint32_t argb,
                                                  int flags) override;
    [[nodiscard]] int DrawLine(int x1, int y1, int x2, int y2, uint32_t argb1,
                               uint32_t argb2) override;
    [[nodiscard]] int DrawLineNormalized(const CTorvelVector2* p1, const CTorvelVector2* p2,
                                         uint32_t argb1, uint32_t argb2) override;
    [[nodiscard]] int StretchBlitTransformed(const CRectF* destRect, const CTorvelMatrix4* matrix,
                                             ITorvelGraphicsContext* source,
                                             const CRectF* sourceRect, int flags) override;
    int ToPixelX(float x) override;
    int ToPixelY(float y) override;
    float ToNormalizedX(int x) override;
    float ToNormalizedY(int y) override;
    void SetClipRect(const CRect* rect) override;

    // --- creation and release ------------------------------------------------------------
    // 1; 2 for a zero size; 11 for a format outside 1..7 (after resolving 0); 7 no memory.
    [[nodiscard]] int Create(ITorvelGraphicsHost* application, const TorvelSurfaceDesc* desc);
    // Lays the surface over a buffer it does not own; the desc's pitch is kept.
    [[nodiscard]] int Attach(ITorvelGraphicsHost* application, const TorvelSurfaceDesc* desc,
                             void* pixels);
    void Destroy();
    void Free() { Destroy(); }

    // --- pixel access --------------------------------------------------------------------
    void* Lock(TorvelSurfaceDesc* desc, unsigned lockFlags);
    void Unlock();
    uint32_t GetPixel(int x, int y);
    void SetPixel(int x, int y, uint32_t argb);
    int GetPixelRaw(int x, int y) const;
    [[nodiscard]] int PutPixelRaw(int x, int y, uint32_t value);
    uint32_t ColourToPixel(uint32_t argb);
    uint32_t MakePixel(unsigned r, unsigned g, unsigned b, unsigned a);
    [[nodiscard]] int CreateAlphaPlane();
    uint8_t* GetAlphaPlane() const { return m_alphaPlane; }
    int GetBitsPerPixel() const { return m_bytesPerPixel * 8; }
    void SetColorKey(uint32_t value) { m_colorKey = value & 0xFFFFFF; }
    uint32_t GetColorKey() const { return m_colorKey; }
    [[nodiscard]] int SetColorKeyFromPixel(int x, int y);
    void Invert();

    // --- geometry ------------------------------------------------------------------------
    void SetFrameSize(int cellWidth, int cellHeight);
    void GetFrameRect(int index, CRect* out) const;
    void GetFrameRectNormalized(int index, CRectF* out);
    // The grid SetFrameSize made (one cell of the whole surface after Create or Attach).
    int GetFrameColumns() const { return m_columns; }
    int GetFrameRows() const { return m_rows; }
    int GetFrameCellWidth() const { return m_cellWidth; }
    int GetFrameCellHeight() const { return m_cellHeight; }
    int GetPitch() const { return m_pitch; }
    int GetBytesPerPixel() const { return m_bytesPerPixel; }
    int GetFlags() const { return m_flags; }
    uint8_t* GetPixels() const { return m_pixels; }
    ITorvelGraphicsHost* GetApplication() const { return m_application; }

    // --- fills beyond the interface ------------------------------------------------------
    [[nodiscard]] int FillRadialGradient(uint32_t outer, uint32_t inner, float factor,
                                         const CRect* rect);
    [[nodiscard]] int FillRadialGradientNormalized(uint32_t outer, uint32_t inner, float factor,
                                                   const CRectF* rect);
    [[nodiscard]] int PlotThickPixel(int x, int y, uint32_t argb, unsigned neighbours);

    // --- blit helpers --------------------------------------------------------------------
    // Clips a blit of sourceRect placed at (x, y) against clip (null: the whole surface).
    void ClipBlit(int* x, int* y, const CRect* clip, const CRect* sourceRect, CRect* out,
                  int flags);
    [[nodiscard]] int StretchNearest(const CRect* destRect, CTorvelSurface* source,
                                     const CRect* sourceRect, uint32_t tint, int flags);
    [[nodiscard]] int StretchSmooth(const CRect* destRect, CTorvelSurface* source,
                                    const CRect* sourceRect);

    // --- texture (the renderer's side; without a renderer the surface keeps pixels only) --
    [[nodiscard]] int CreateTexture(unsigned glFormat, unsigned glType, int mipmaps);
    [[nodiscard]] int CreateTextureAuto(int mipmaps);
    [[nodiscard]] int RecreateTexture();
    void DeleteTexture();
    [[nodiscard]] int UpdateTexture();
    unsigned GetTexture() const { return m_texture; }
    // Whether the texture holds mip levels below its first.
    bool IsMipmapped() const { return m_texture != 0 && m_mipmapped != 0; }
    // A smooth-scaled copy of this surface in `out` (same format, no texture flag), as the
    // mip levels need; it never re-uploads this surface's texture.
    [[nodiscard]] int MakeScaledCopy(CTorvelSurface* out, int width, int height);

    // --- images --------------------------------------------------------------------------
    [[nodiscard]] static int LoadFromMemory(CTorvelSurface* surface,
                                            ITorvelGraphicsHost* application, const void* bytes,
                                            size_t size, const TorvelImageLoadOptions* options);
    [[nodiscard]] static int LoadFromPack(CTorvelSurface* surface, ITorvelGraphicsHost* application,
                                          CTorvelMediaPack* pack, const CTorvelString& entryName,
                                          int entryIndex, const TorvelImageLoadOptions* options);
    [[nodiscard]] static int LoadFromFile(CTorvelSurface* surface, ITorvelGraphicsHost* application,
                                          const CTorvelString& path,
                                          const TorvelImageLoadOptions* options);
    [[nodiscard]] int Decode(CTorvelFile* stream, size_t size,
                             const TorvelImageLoadOptions* options);
    [[nodiscard]] int LoadAlphaCompanion(const CTorvelString& imageName, CTorvelMediaPack* pack);
    [[nodiscard]] int SetAlphaPlane(const TorvelSurfaceDesc* desc, const uint8_t* alpha);
    [[nodiscard]] int SetAlphaFromSurface(CTorvelSurface* other);
    // PNG, JPEG or BMP by the name; TE_OK when saved, else 0 (TE_ERR_NOTHING without an
    // application).
    [[nodiscard]] int SaveImage(const CTorvelString& path);

private:
    friend int TorvelConvertImage(ITorvelGraphicsHost*, const uint8_t*, const TorvelDecodedImage*,
                                  int, int, CTorvelSurface*, const TorvelImageLoadOptions*);

    uint8_t* Row(int y) const { return m_pixels + static_cast<ptrdiff_t>(y) * m_pitch; }
    uint8_t* PixelAt(int x, int y) const { return Row(y) + x * m_bytesPerPixel; }
    const uint32_t* Palette();
    const uint8_t* Lookup();
    uint32_t PixelToColour(int x, int y);
    void WholeRect(CRect* out) const;

    [[nodiscard]] int BlitOpaque(int x, int y, CTorvelSurface* src, const CRect& r, int flags);
    [[nodiscard]] int BlitAlpha(int x, int y, CTorvelSurface* src, const CRect& r, int flags);

    uint8_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
    int m_format = 0;
    int m_flags = 0;
    int m_bytesPerPixel = 0;
    uint32_t m_colorKey = 0;
    size_t m_bufferSize = 0;
    int m_ownsPixels = 0;
    unsigned m_lockFlags = 0;
    uint8_t* m_alphaPlane = nullptr; // width x height, rows exactly `width` bytes apart
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_columns = 0;
    int m_rows = 0;
    ITorvelGraphicsHost* m_application = nullptr;
    unsigned m_texture = 0;
    int m_mipmapped = 0;
    unsigned m_glFormat = 0;
    unsigned m_glType = 0;
    // Set while UpdateTexture runs, so that drawing done for the upload (the mip levels)
    // does not upload again from inside itself.
    int m_uploading = 0;
};

[[nodiscard]] int TorvelDecodeImage(ITorvelGraphicsHost* application,
                                    const TorvelImageLoadOptions* options, CTorvelSurface* surface,
                                    CTorvelFile* stream, size_t size);
[[nodiscard]] int TorvelConvertImage(ITorvelGraphicsHost* application, const uint8_t* pixels,
                                     const TorvelDecodedImage* image, int hasAlpha, int premultiply,
                                     CTorvelSurface* surface,
                                     const TorvelImageLoadOptions* options);
int TorvelSaveSurface(CTorvelSurface* surface, const CTorvelString& path);
