#pragma once
// A hardware renderer: the drawing interface plus the lifecycle of a window's renderer, and
// the GPU objects (textures, shader programs) and text batches that surfaces, programs and
// fonts make through it. Callers know only this interface; the concrete renderer is named
// only in its own files, and the shell gets one from CreateGLES2.
#include "engine/graphics/TorvelGraphicsContext.h"

#include <cstdint>

class ITorvelGraphicsHost;
class CTorvelString;
struct TorvelTextBatch;

// The renderer's built-in programs, for callers that draw with one themselves.
enum TorvelBuiltInProgram : int {
    TE_PROGRAM_SPRITE = 0,
    TE_PROGRAM_TEXTURED,
    TE_PROGRAM_TINTED,
    TE_PROGRAM_COLORED,
    TE_PROGRAM_MODULATED,
    TE_PROGRAM_FONT,       // coverage pages in one colour
    TE_PROGRAM_FONT_COLOR, // full-colour pages
};

class ITorvelGraphicsExt : public ITorvelGraphicsContext {
public:
    ITorvelGraphicsExt();
    ~ITorvelGraphicsExt() override;

    // A new OpenGL ES 2.0 renderer, not yet initialised; the caller owns it.
    static ITorvelGraphicsExt* CreateGLES2();
    // The renderer whose GL context is current, null when there is none. GPU objects
    // (textures, programs) are made and deleted through it.
    static ITorvelGraphicsExt* Current();

    ITorvelGraphicsExt* GetHardwareRenderer() override { return this; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int ToPixelX(float x) override;
    int ToPixelY(float y) override;
    float ToNormalizedX(int x) override;
    float ToNormalizedY(int y) override;

    [[nodiscard]] virtual int Initialize(ITorvelGraphicsHost* application) = 0;
    virtual int Shutdown() = 0;
    virtual int Present() = 0;
    [[nodiscard]] virtual int Resize(int width, int height);
    virtual int Release();
    [[nodiscard]] virtual int Restore();

    // Draws what is queued. Reading the framebuffer does it by itself.
    virtual void Flush() = 0;
    // Reads a block of the framebuffer as RGBA bytes, bottom row first, after a flush.
    [[nodiscard]] virtual int ReadPixels(int x, int y, int width, int height, uint8_t* rgba) = 0;
    // Forgets the remembered GPU state, for when something else has called GL: every piece
    // of state is set again on its next use.
    virtual void ForgetState() = 0;
    // Draw calls made so far, for measuring the batching.
    virtual long GetDrawCount() const = 0;
    // One of the built-in programs; null before they are made.
    virtual CTorvel3DProgram* GetBuiltInProgram(TorvelBuiltInProgram which) const = 0;

    // Text: one batch of glyphs of one page in one colour, drawn with a font program.
    [[nodiscard]] virtual int DrawGlyphs(CTorvel3DProgram* program, const TorvelTextBatch& batch,
                                         float scaleX, float scaleY) = 0;

    // Texture objects of surfaces and font pages. NewTexture answers 0 when none is made.
    virtual unsigned NewTexture() = 0;
    // Allocates (pixels null) or fills a level: a new image when define, else a sub-image
    // of the whole level. Format and type are the TE_GL_ values.
    virtual void WriteTexture(unsigned texture, int level, int width, int height, unsigned format,
                              unsigned type, const void* pixels, bool define) = 0;
    // Linear filters (with mip levels up to lastLevel when mipmapped), edges clamped.
    virtual void SetTextureSampling(unsigned texture, bool mipmapped, int lastLevel) = 0;
    virtual void DeleteTexture(unsigned texture) = 0;

    // Shader programs: compiled and linked from source, with the attribute locations every
    // program shares; TE_OK, or TE_ERR_ARGUMENT with no object left behind.
    [[nodiscard]] virtual int BuildProgram(const char* vertexSource, const char* fragmentSource,
                                           unsigned* vertexShader, unsigned* fragmentShader,
                                           unsigned* program) = 0;
    virtual void DeleteProgram(unsigned vertexShader, unsigned fragmentShader,
                               unsigned program) = 0;
    virtual int LocationOf(unsigned program, const char* name, bool attribute) = 0;
    // The info log of a shader or a program (appended to out).
    virtual void AppendLog(CTorvelString& out, unsigned id, bool program) = 0;

protected:
    // The renderer that made its GL context current, or null when it lets it go.
    static void SetCurrent(ITorvelGraphicsExt* renderer);

    int m_width = 0;
    int m_height = 0;
};
