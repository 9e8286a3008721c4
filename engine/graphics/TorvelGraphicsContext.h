#pragma once
// The one drawing target of the engine. Software surfaces draw in pixels and convert their
// normalised forms; the OpenGL ES renderer draws in normalised coordinates and converts its
// pixel forms. Sources of blits are always software surfaces.
#include "engine/runtime/TorvelID.h"
#include "engine/runtime/TorvelTypes.h"

struct CRect;
struct CRectF;
struct CTorvelVector2;
struct CTorvelMatrix4;
class CTorvel3DProgram;
class CTorvelSurface;
class ITorvelGraphicsContext;
class ITorvelGraphicsExt;

// What GetRenderer answers.
enum TorvelRendererKind : int {
    TE_RENDERER_SOFTWARE = 0,
    TE_RENDERER_GLES2 = 1,
    TE_RENDERER_GL2 = 2, // never made; text treats it like kind 1
};

// Blit flags (one word, shared with the text flags below).
enum : int {
    TE_BLT_COLORKEY = 0x1,
    TE_BLT_HALF = 0x2,
    TE_BLT_MIRROR_X = 0x4,
    TE_BLT_MIRROR_Y = 0x8,
    TE_BLT_NOCLIP = 0x10,
    TE_BLT_SMOOTH = 0x20,
    TE_BLT_ALPHA = 0x80,
    TE_BLT_CENTER_X = 0x100,
    TE_BLT_CENTER_Y = 0x200,
    TE_BLT_ALPHA_ONLY = 0x400,
};

// Text flags; 0x10, 0x80, 0x100 and 0x200 are the blit flags above read by the text code.
enum : int {
    TE_TEXT_RIGHT = 0x40000,
    TE_TEXT_MULTILINE = 0x80000,
    TE_TEXT_MEASURE_ONLY = 0x100000,
    TE_TEXT_NO_COLOR_CODES = 0x400000,
    TE_TEXT_RIGHT_TO_LEFT = 0x800000,
};

// A frame cut into nine cells: the corners keep their size, the edges and the middle stretch.
// The program samples the image (texture01), the border (texture02) and the mask's alpha
// (texture03); its attribute "position" takes clip-space x, y and "uv" the image's u, v and
// the border's u, v of each grid point.
struct TorvelNineSlice {
    CTorvel3DProgram* program;
    ITorvelGraphicsContext* image;
    ITorvelGraphicsContext* border;
    ITorvelGraphicsContext* mask;
    int outer[4];         // left, top, right, bottom of the frame, target pixels
    int inner[4];         // the same of the middle cell
    float imageInner[4];  // the middle cell on the image, fractions of the image
    float borderInner[4]; // the middle cell on the border and the mask, fractions
};

// The renderer extension names; only the first is used, as the GLES2 renderer's name.
extern const wchar_t* const g_torvelRendererNames[4];

class ITorvelGraphicsContext : public CTorvelID {
public:
    ITorvelGraphicsContext();
    ~ITorvelGraphicsContext() override;

    virtual int GetRenderer() = 0;
    // What this target is, for code that draws differently on each: the software surface,
    // or the hardware renderer; null when it is not that (the base is neither).
    virtual CTorvelSurface* GetSoftwareSurface() { return nullptr; }
    virtual ITorvelGraphicsExt* GetHardwareRenderer() { return nullptr; }
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetPixelFormat();

    // Colours are 0xAARRGGBB; a null destination rect is the whole target, a null source
    // rect the whole source. A normalised source rect is a fraction of the SOURCE.
    [[nodiscard]] virtual int Fill(uint32_t argb, const CRect* rect) = 0;
    [[nodiscard]] virtual int FillNormalized(uint32_t argb, const CRectF* rect) = 0;
    [[nodiscard]] virtual int FillGradient(uint32_t topLeft, uint32_t topRight,
                                           uint32_t bottomRight, uint32_t bottomLeft,
                                           const CRect* rect) = 0;
    [[nodiscard]] virtual int FillGradientNormalized(uint32_t topLeft, uint32_t topRight,
                                                     uint32_t bottomRight, uint32_t bottomLeft,
                                                     const CRectF* rect) = 0;
    [[nodiscard]] virtual int FillBlended(uint32_t argb, const CRect* rect) = 0;
    [[nodiscard]] virtual int FillBlendedNormalized(uint32_t argb, const CRectF* rect) = 0;
    [[nodiscard]] virtual int ScaleColors(const CRect* rect, float factor) = 0;
    [[nodiscard]] virtual int ScaleColorsNormalized(const CRectF* rect, float factor) = 0;
    [[nodiscard]] virtual int Blit(int x, int y, ITorvelGraphicsContext* source,
                                   const CRect* sourceRect, int flags) = 0;
    [[nodiscard]] virtual int BlitNormalized(const CTorvelVector2* point,
                                             ITorvelGraphicsContext* source,
                                             const CRectF* sourceRect, int flags) = 0;
    [[nodiscard]] virtual int StretchBlit(const CRect* destRect, ITorvelGraphicsContext* source,
                                          const CRect* sourceRect, int flags) = 0;
    [[nodiscard]] virtual int StretchBlitNormalized(const CRectF* destRect,
                                                    ITorvelGraphicsContext* source,
                                                    const CRectF* sourceRect, int flags) = 0;
    [[nodiscard]] virtual int BlitRotated(int x, int y, ITorvelGraphicsContext* source, float angle,
                                          int size, int flags) = 0;
    [[nodiscard]] virtual int BlitRotatedNormalized(const CTorvelVector2* point,
                                                    ITorvelGraphicsContext* source, float angle,
                                                    float size, int flags) = 0;
    [[nodiscard]] virtual int BlitTinted(int x, int y, ITorvelGraphicsContext* source,
                                         const CRect* sourceRect, uint32_t argb, int flags) = 0;
    [[nodiscard]] virtual int BlitTintedNormalized(const CTorvelVector2* point,
                                                   ITorvelGraphicsContext* source,
                                                   const CRectF* sourceRect, uint32_t argb,
                                                   int flags) = 0;
    [[nodiscard]] virtual int StretchBlitTinted(const CRect* destRect,
                                                ITorvelGraphicsContext* source,
                                                const CRect* sourceRect, uint32_t argb,
                                                int flags) = 0;
    [[nodiscard]] virtual int StretchBlitTintedNormalized(const CRectF* destRect,
                                                          ITorvelGraphicsContext* source,
                                                          const CRectF* sourceRect, uint32_t argb,
                                                          int flags) = 0;
    [[nodiscard]] virtual int DrawLine(int x1, int y1, int x2, int y2, uint32_t argb1,
                                       uint32_t argb2) = 0;
    [[nodiscard]] virtual int DrawLineNormalized(const CTorvelVector2* p1, const CTorvelVector2* p2,
                                                 uint32_t argb1, uint32_t argb2) = 0;
    // Only the matrix's translation moves the rectangle; rotation and scale are not applied.
    [[nodiscard]] virtual int StretchBlitTransformed(const CRectF* destRect,
                                                     const CTorvelMatrix4* matrix,
                                                     ITorvelGraphicsContext* source,
                                                     const CRectF* sourceRect, int flags) = 0;
    virtual int ToPixelX(float x) = 0;
    virtual int ToPixelY(float y) = 0;
    virtual float ToNormalizedX(int x) = 0;
    virtual float ToNormalizedY(int y) = 0;
    // Null: the whole target. The base ignores the call.
    virtual void SetClipRect(const CRect* rect);

    // Drawing only a hardware renderer does; the base draws nothing. BlitMatrix is a tinted
    // stretch turned by the angle about the destination's centre (2 here: not drawn).
    [[nodiscard]] virtual int BlitMatrix(const CRect* destRect, ITorvelGraphicsContext* source,
                                         const CRect* sourceRect, float angle, uint32_t argb,
                                         int flags);
    [[nodiscard]] virtual int BlitMatrixNormalized(const CRectF* destRect,
                                                   ITorvelGraphicsContext* source,
                                                   const CRectF* sourceRect, float angle,
                                                   uint32_t argb, int flags);
    // An unblended triangle fan of count vertices {x, y, z, r, g, b, a} in clip space (x to
    // the right and y upward from -1 to 1, colours 0 to 1); answers TE_OK.
    [[nodiscard]] virtual int DrawColoredFan(const float* vertices, int count);
    // TE_OK when drawn; TE_ERR_ARGUMENT (here) when the target cannot draw it and the caller
    // draws otherwise.
    [[nodiscard]] virtual int DrawNineSlice(const TorvelNineSlice& slice);

    // The current clip in target pixels, kept inside the target by SetClipRect.
    int GetClipLeft() const { return m_clipLeft; }
    int GetClipTop() const { return m_clipTop; }
    int GetClipRight() const { return m_clipRight; }
    int GetClipBottom() const { return m_clipBottom; }
    void GetClipRect(CRect* out) const;

protected:
    int m_clipLeft = 0;
    int m_clipTop = 0;
    int m_clipRight = 0;
    int m_clipBottom = 0;
};
