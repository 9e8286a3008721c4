#pragma once
// The window's drawing target: every operation of the drawing interface on OpenGL ES 2.0
// over an EGL window surface. Sources are software surfaces, drawn through their textures.
// All quads and lines go through one client-side vertex buffer; the program, the texture
// and the vertex pointer last set are cached so that repeated draws need no state calls.
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/runtime/TorvelArray.h"

class CTorvel3DProgram;
class CTorvelSurface;

class CTorvelGraphicsExt_GLES2 : public ITorvelGraphicsExt {
public:
    CTorvelGraphicsExt_GLES2();
    ~CTorvelGraphicsExt_GLES2() override;

    int GetRenderer() override { return 1; }

    int Fill(uint32_t argb, const CRect* rect) override;
    int FillNormalized(uint32_t argb, const CRectF* rect) override;
    int FillGradient(uint32_t topLeft, uint32_t topRight, uint32_t bottomRight, uint32_t bottomLeft,
                     const CRect* rect) override;
    int FillGradientNormalized(uint32_t topLeft, uint32_t topRight, uint32_t bottomRight,
                               uint32_t bottomLeft, const CRectF* rect) override;
    int FillBlended(uint32_t argb, const CRect* rect) override;
    int FillBlendedNormalized(uint32_t argb, const CRectF* rect) override;
    int ScaleColors(const CRect* rect, float factor) override;
    int ScaleColorsNormalized(const CRectF* rect, float factor) override;
    int Blit(int x, int y, ITorvelGraphicsContext* source, const CRect* sourceRect,
             int flags) override;
    int BlitNormalized(const CTorvelVector2* point, ITorvelGraphicsContext* source,
                       const CRectF* sourceRect, int flags) override;
    int StretchBlit(const CRect* destRect, ITorvelGraphicsContext* source, const CRect* sourceRect,
                    int flags) override;
    int StretchBlitNormalized(const CRectF* destRect, ITorvelGraphicsContext* source,
                              const CRectF* sourceRect, int flags) override;
    int BlitRotated(int x, int y, ITorvelGraphicsContext* source, float angle, int size,
                    int flags) override;
    int BlitRotatedNormalized(const CTorvelVector2* point, ITorvelGraphicsContext* source,
                              float angle, float scale, int flags) override;
    int BlitTinted(int x, int y, ITorvelGraphicsContext* source, const CRect* sourceRect,
                   uint32_t argb, int flags) override;
    int BlitTintedNormalized(const CTorvelVector2* point, ITorvelGraphicsContext* source,
                             const CRectF* sourceRect, uint32_t argb, int flags) override;
    int StretchBlitTinted(const CRect* destRect, ITorvelGraphicsContext* source,
                          const CRect* sourceRect, uint32_t argb, int flags) override;
    int StretchBlitTintedNormalized(const CRectF* destRect, ITorvelGraphicsContext* source,
                                    const CRectF* sourceRect, uint32_t argb, int flags) override;
    int DrawLine(int x1, int y1, int x2, int y2, uint32_t argb1, uint32_t argb2) override;
    int DrawLineNormalized(const CTorvelVector2* p1, const CTorvelVector2* p2, uint32_t argb1,
                           uint32_t argb2) override;
    int StretchBlitTransformed(const CRectF* destRect, const CTorvelMatrix4* matrix,
                               ITorvelGraphicsContext* source, const CRectF* sourceRect,
                               int flags) override;
    void SetClipRect(const CRect* rect) override;

    int Initialize(ITorvelGraphicsHost* application) override;
    int Shutdown() override;
    int Present() override;
    int Resize(int width, int height) override;
    int Release() override;
    int Restore() override;

    // A tinted stretch turned by the angle about the destination's centre.
    int BlitMatrix(const CRect* destRect, ITorvelGraphicsContext* source, const CRect* sourceRect,
                   float angle, uint32_t argb, int flags);
    int BlitMatrixNormalized(const CRectF* destRect, ITorvelGraphicsContext* source,
                             const CRectF* sourceRect, float angle, uint32_t argb, int flags);

    // Make the program current and aim its attributes at the vertices, skipping what is in
    // place already: 0 when nothing changed, else 1.
    int BindProgram(CTorvel3DProgram* program, const void* vertices);
    // 1 when the texture was bound, 0 when it was bound already.
    int BindTexture(int unit, unsigned texture);
    int GetColorBits(int i) const { return i >= 0 && i < 4 ? m_colorBits[i] : 0; }
    int CreatePrograms();
    int HasTextureMaxLevel() const { return m_hasTextureMaxLevel; }

    CTorvel3DProgram* GetSpriteProgram() const { return m_sprite; }
    CTorvel3DProgram* GetTexturedProgram() const { return m_textured; }
    CTorvel3DProgram* GetTintedProgram() const { return m_tinted; }
    CTorvel3DProgram* GetColoredProgram() const { return m_colored; }
    CTorvel3DProgram* GetModulatedProgram() const { return m_modulated; }
    CTorvel3DProgram* GetFontProgram(int i) const { return i == 0 ? m_font1 : m_font2; }

private:
    CTorvelSurface* TexturedSource(ITorvelGraphicsContext* source) const;
    void UseTexture(CTorvelSurface* source);
    void UseNoTexture();
    // Draws the four vertices in m_vertices as a fan with program, on source's texture
    // (null: none).
    int DrawFan(CTorvel3DProgram* program, CTorvelSurface* source);
    void SetBlend(bool on, unsigned src, unsigned dst);
    void BlendForBlit(int flags);
    void ApplyScissor();
    int DrawTexturedQuad(CTorvelSurface* source, const float* corner, float w, float h,
                         const CRectF* sourceRect, int flags, bool mirror);
    int DrawColoredQuad(const CRectF* rect, const uint32_t colours[4]);
    int DrawTransformed(CTorvelSurface* source, CTorvel3DProgram* program, float px, float py,
                        float hx, float hy, float angle, const float uv[4], uint32_t argb,
                        int flags, bool modulated);

    ITorvelGraphicsHost* m_application = nullptr;
    void* m_eglDisplay = nullptr;
    void* m_eglSurface = nullptr;
    void* m_eglContext = nullptr;
    void* m_eglConfig = nullptr;
    int m_colorBits[4] = {};
    int m_eglMajor = 0;
    int m_eglMinor = 0;
    int m_hasTextureMaxLevel = 0;
    CTorvelArray<CTorvel3DProgram*> m_programs; // every built-in program, owned
    CTorvel3DProgram* m_sprite = nullptr;
    CTorvel3DProgram* m_textured = nullptr;
    CTorvel3DProgram* m_tinted = nullptr;
    CTorvel3DProgram* m_colored = nullptr;
    CTorvel3DProgram* m_modulated = nullptr;
    CTorvel3DProgram* m_font1 = nullptr;
    CTorvel3DProgram* m_font2 = nullptr;
    unsigned m_currentProgram = 0;
    unsigned m_currentTexture = 0;
    const void* m_currentVertices = nullptr;
    int m_scissorOn = 0;
    float m_vertices[32] = {};
};
