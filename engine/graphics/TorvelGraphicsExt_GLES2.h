#pragma once
// The window's drawing target: every operation of the drawing interface on OpenGL ES 2.0
// over an EGL window surface. Sources are software surfaces, drawn through their textures.
//
// Quads, fans and lines are queued in one client-side vertex buffer and drawn together: a
// run of operations with the same program, texture, blending, scissor and primitive is one
// draw call. The queue is drawn when any of these changes, before GL reads the framebuffer,
// before a present and when a texture is written or deleted. The GL state the renderer set
// is remembered, so a call that would change nothing is not made; this holds because no
// code outside the renderer's files calls GL (text, textures and programs come here too).
// Everything else holds ITorvelGraphicsExt; ITorvelGraphicsExt::CreateGLES2 makes this one.
// Private to the folder.
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/runtime/TorvelArray.h"

#include <cstdint>

class CTorvel3DProgram;
class CTorvelString;
class CTorvelSurface;
struct TorvelTextBatch;

class CTorvelGraphicsExt_GLES2 : public ITorvelGraphicsExt {
public:
    CTorvelGraphicsExt_GLES2();
    ~CTorvelGraphicsExt_GLES2() override;

    int GetRenderer() override { return TE_RENDERER_GLES2; }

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
    [[nodiscard]] int BlitRotated(int x, int y, ITorvelGraphicsContext* source, float angle,
                                  int size, int flags) override;
    [[nodiscard]] int BlitRotatedNormalized(const CTorvelVector2* point,
                                            ITorvelGraphicsContext* source, float angle,
                                            float scale, int flags) override;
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
    void SetClipRect(const CRect* rect) override;
    [[nodiscard]] int BlitMatrix(const CRect* destRect, ITorvelGraphicsContext* source,
                                 const CRect* sourceRect, float angle, uint32_t argb,
                                 int flags) override;
    [[nodiscard]] int BlitMatrixNormalized(const CRectF* destRect, ITorvelGraphicsContext* source,
                                           const CRectF* sourceRect, float angle, uint32_t argb,
                                           int flags) override;
    [[nodiscard]] int DrawColoredFan(const float* vertices, int count) override;
    [[nodiscard]] int DrawNineSlice(const TorvelNineSlice& slice) override;

    [[nodiscard]] int Initialize(ITorvelGraphicsHost* application) override;
    int Shutdown() override;
    int Present() override;
    [[nodiscard]] int Resize(int width, int height) override;
    int Release() override;
    [[nodiscard]] int Restore() override;

    void Flush() override;
    [[nodiscard]] int ReadPixels(int x, int y, int width, int height, uint8_t* rgba) override;
    void ForgetState() override;
    long GetDrawCount() const override { return m_draws; }
    CTorvel3DProgram* GetBuiltInProgram(TorvelBuiltInProgram which) const override;

    [[nodiscard]] int DrawGlyphs(CTorvel3DProgram* program, const TorvelTextBatch& batch,
                                 float scaleX, float scaleY) override;

    unsigned NewTexture() override;
    void WriteTexture(unsigned texture, int level, int width, int height, unsigned format,
                      unsigned type, const void* pixels, bool define) override;
    void SetTextureSampling(unsigned texture, bool mipmapped, int lastLevel) override;
    void DeleteTexture(unsigned texture) override;

    [[nodiscard]] int BuildProgram(const char* vertexSource, const char* fragmentSource,
                                   unsigned* vertexShader, unsigned* fragmentShader,
                                   unsigned* program) override;
    void DeleteProgram(unsigned vertexShader, unsigned fragmentShader, unsigned program) override;
    int LocationOf(unsigned program, const char* name, bool attribute) override;
    void AppendLog(CTorvelString& out, unsigned id, bool program) override;

    int GetColorBits(int i) const { return i >= 0 && i < 4 ? m_colorBits[i] : 0; }
    int CreatePrograms();
    int HasTextureMaxLevel() const { return m_hasTextureMaxLevel; }

    // How a source's colour meets the target's: off, or a pair of blend factors.
    struct Blend {
        unsigned src = 0;
        unsigned dst = 0;
        bool on = false;
        bool operator==(const Blend& o) const
        {
            return on == o.on && (!on || (src == o.src && dst == o.dst));
        }
    };

private:
    // What a queued run shares; a change of any part draws the queue first. A mipmapped
    // texture drawn at no more than kFirstLevelScale texels a pixel samples its first level
    // only, with or without its levels, and is drawn with the plain linear filter then: the
    // same pixels at less cost per pixel in a software rasteriser.
    struct RunKey {
        CTorvel3DProgram* program = nullptr;
        unsigned texture = 0;
        Blend blend;
        unsigned primitive = 0;
        bool mipmapped = false;
        bool firstLevel = false;
        bool operator==(const RunKey& o) const
        {
            return program == o.program && texture == o.texture && blend == o.blend &&
                   primitive == o.primitive && mipmapped == o.mipmapped &&
                   firstLevel == o.firstLevel;
        }
    };
    // GL picks a mip level nearest to log2(texels a pixel): the first up to about 1.41; the
    // margin below that keeps a rasteriser's approximate level on the first one too.
    static constexpr float kFirstLevelScale = 1.3f;
    enum : int {
        kQueueVertices = 4096, // fits 16-bit indices
        kQueueIndices = 6144,
        kMaxFloatsPerVertex = 8,
        kAttributes = 4, // position, uv, color, offset
        kTextureUnits = 3,
    };

    // Draws the queue and binds the texture on unit 0, the active unit; false for none.
    bool BindForWriting(unsigned texture);
    // Makes this the renderer of the current GL context, or no longer.
    void MakeCurrent(bool current);
    CTorvelSurface* TexturedSource(ITorvelGraphicsContext* source) const;
    static Blend BlendForBlit(int flags);
    // Room for vertices vertices of the key's program, with indices (relative to the first
    // of them) copied in; answers where the vertices go.
    float* Queue(const RunKey& key, int vertices, const uint16_t* indices, int indexCount);
    // A quad of source covering width x height of the target in clip units, whose texture
    // coordinates span uSpan x vSpan of it (mirrored spans are negative).
    float* QueueQuad(CTorvel3DProgram* program, CTorvelSurface* source, const Blend& blend,
                     float width, float height, float uSpan, float vSpan);
    int FloatsPerVertex(const CTorvel3DProgram* program) const;
    [[nodiscard]] int DrawTexturedQuad(CTorvelSurface* source, const float* corner, float w,
                                       float h, const CRectF* sourceRect, int flags, bool mirror);
    [[nodiscard]] int DrawColoredQuad(const CRectF* rect, const uint32_t colours[4],
                                      const Blend& blend);
    // A tinted quad with corners xs, ys in fan order; the colour premultiplied when asked.
    [[nodiscard]] int QueueTinted(CTorvelSurface* surface, const float* xs, const float* ys,
                                  const float uv[4], uint32_t argb, int flags, const Blend& blend,
                                  bool premultiply);
    [[nodiscard]] int DrawTransformed(CTorvelSurface* source, CTorvel3DProgram* program,
                                      const Blend& blend, float px, float py, float hx, float hy,
                                      float angle, const float uv[4], uint32_t argb, int flags,
                                      bool modulated);

    // The cached state setters: each makes its GL call only when the state differs.
    void UseProgram(unsigned id);
    void UseTexture(int unit, unsigned texture);
    // Sets the minifying filter of a mipmapped texture bound on unit: with its levels, or
    // linear on its first level only.
    void UseLevels(int unit, unsigned texture, bool levels);
    // A texture whose filter was set anew, or that is gone.
    void ForgetFirstLevel(unsigned texture);
    void UseBlend(const Blend& blend);
    void UseScissor(bool on, int x, int y, int w, int h);
    void UseClipScissor();
    void UseClearColor(uint32_t argb);
    // Aims an attribute location at floats of the given size and stride (bytes).
    void UseAttribute(int location, int size, int stride, const float* pointer);
    // Disables the attribute arrays not in mask (a bit per location).
    void KeepAttributes(unsigned mask);
    // Aims the attributes of one of the 2-D layouts at the queue.
    void UseLayout(const CTorvel3DProgram* program);
    // Sets the 2-D state that never changes between draws (depth, culling, buffers) when it
    // is not known to hold, and the clip's scissor.
    void Prepare();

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
    int m_scissorOn = 0;

    // The queue.
    RunKey m_run;
    int m_queuedVertices = 0;
    int m_queuedIndices = 0;
    float m_vertices[kQueueVertices * kMaxFloatsPerVertex] = {};
    uint16_t m_indices[kQueueIndices] = {};

    // The GL state as the renderer last set it; kUnknown and the false flags mean that
    // it must be set anew (after ForgetState, or before the first use).
    static constexpr unsigned kUnknown = 0xFFFFFFFFu;
    struct State {
        bool fixedSet = false;
        unsigned program = kUnknown;
        int activeUnit = -1;
        unsigned textures[kTextureUnits] = {kUnknown, kUnknown, kUnknown};
        bool blendKnown = false;
        Blend blend;
        bool scissorKnown = false;
        bool scissorOn = false;
        bool boxKnown = false;
        int scissorBox[4] = {};
        bool clearKnown = false;
        uint32_t clear = 0;
        bool attributesKnown = false;
        unsigned attributesEnabled = 0; // bit per location
        const float* pointers[kAttributes] = {};
        int sizes[kAttributes] = {};
        int strides[kAttributes] = {};
        // The uniforms of the one program they were last set on.
        unsigned uniformProgram = kUnknown;
        bool scaleKnown = false;
        float scale[2] = {};
        bool colourKnown = false;
        float colour[4] = {};
        unsigned samplersProgram = kUnknown; // the nine-slice program whose samplers are set
    } m_state;
    // Mipmapped textures whose minifying filter is linear on the first level just now; a
    // texture's filter is its own state, apart from the remembered GL state.
    CTorvelArray<unsigned> m_firstLevelTextures;
    long m_draws = 0;
};
