// The renderer base: its size and conversions, and the defaults of its lifecycle.
#include "engine/graphics/TorvelGraphicsExt.h"

#include "engine/graphics/TorvelSurface.h"

#include <gtest/gtest.h>

namespace {

// A renderer that draws nothing: only what the base gives is under test.
class NullRenderer : public ITorvelGraphicsExt {
public:
    // Writes the base's size fields directly, because the inherited Resize leaves them alone, as
    // LifecycleDefaults checks. The conversions under test work from this size.
    void SetSize(int w, int h)
    {
        m_width = w;
        m_height = h;
    }
    int GetRenderer() override { return TE_RENDERER_GLES2; }
    int Fill(uint32_t, const CRect*) override { return TE_OK; }
    int FillNormalized(uint32_t, const CRectF*) override { return TE_OK; }
    int FillGradient(uint32_t, uint32_t, uint32_t, uint32_t, const CRect*) override
    {
        return TE_OK;
    }
    int FillGradientNormalized(uint32_t, uint32_t, uint32_t, uint32_t, const CRectF*) override
    {
        return TE_OK;
    }
    int FillBlended(uint32_t, const CRect*) override { return TE_OK; }
    int FillBlendedNormalized(uint32_t, const CRectF*) override { return TE_OK; }
    int ScaleColors(const CRect*, float) override { return TE_OK; }
    int ScaleColorsNormalized(const CRectF*, float) override { return TE_OK; }
    int Blit(int, int, ITorvelGraphicsContext*, const CRect*, int) override { return TE_OK; }
    int BlitNormalized(const CTorvelVector2*, ITorvelGraphicsContext*, const CRectF*, int) override
    {
        return TE_OK;
    }
    int StretchBlit(const CRect*, ITorvelGraphicsContext*, const CRect*, int) override
    {
        return TE_OK;
    }
    int StretchBlitNormalized(const CRectF*, ITorvelGraphicsContext*, const CRectF*, int) override
    {
        return TE_OK;
    }
    int BlitRotated(int, int, ITorvelGraphicsContext*, float, int, int) override { return TE_OK; }
    int BlitRotatedNormalized(const CTorvelVector2*, ITorvelGraphicsContext*, float, float,
                              int) override
    {
        return TE_OK;
    }
    int BlitTinted(int, int, ITorvelGraphicsContext*, const CRect*, uint32_t, int) override
    {
        return TE_OK;
    }
    int BlitTintedNormalized(const CTorvelVector2*, ITorvelGraphicsContext*, const CRectF*,
                             uint32_t, int) override
    {
        return TE_OK;
    }
    int StretchBlitTinted(const CRect*, ITorvelGraphicsContext*, const CRect*, uint32_t,
                          int) override
    {
        return TE_OK;
    }
    int StretchBlitTintedNormalized(const CRectF*, ITorvelGraphicsContext*, const CRectF*, uint32_t,
                                    int) override
    {
        return TE_OK;
    }
    int DrawLine(int, int, int, int, uint32_t, uint32_t) override { return TE_OK; }
    int DrawLineNormalized(const CTorvelVector2*, const CTorvelVector2*, uint32_t,
                           uint32_t) override
    {
        return TE_OK;
    }
    int StretchBlitTransformed(const CRectF*, const CTorvelMatrix4*, ITorvelGraphicsContext*,
                               const CRectF*, int) override
    {
        return TE_OK;
    }
    int Initialize(ITorvelGraphicsHost*) override { return TE_OK; }
    int Shutdown() override { return TE_OK; }
    int Present() override { return TE_OK; }
    void Flush() override {}
    // Answers an error instead of TE_OK because the caller's buffer is not filled here, so its
    // contents must not be taken for pixels.
    int ReadPixels(int, int, int, int, uint8_t*) override { return TE_ERR_ARGUMENT; }
    void ForgetState() override {}
    long GetDrawCount() const override { return 0; }
    CTorvel3DProgram* GetBuiltInProgram(TorvelBuiltInProgram) const override { return nullptr; }
    int DrawGlyphs(CTorvel3DProgram*, const TorvelTextBatch&, float, float) override
    {
        return TE_OK;
    }
    // 0 is the name OpenGL reserves for no texture, so this stub never hands out an id that looks
    // real.
    unsigned NewTexture() override { return 0; }
    void WriteTexture(unsigned, int, int, int, unsigned, unsigned, const void*, bool) override {}
    void SetTextureSampling(unsigned, bool, int) override {}
    void DeleteTexture(unsigned) override {}
    int BuildProgram(const char*, const char*, unsigned*, unsigned*, unsigned*) override
    {
        // The three output ids are left unwritten, and the error return tells the caller not to
        // use them.
        return TE_ERR_ARGUMENT;
    }
    void DeleteProgram(unsigned, unsigned, unsigned) override {}
    // -1 is also OpenGL's own answer for a name that a program does not have.
    int LocationOf(unsigned, const char*, bool) override { return -1; }
    void AppendLog(CTorvelString&, unsigned, bool) override {}
};

// Pixels are the fraction times the window size, and fractions are the pixel divided by it. Width
// and height differ, so using the wrong one for an axis would show in the results.
TEST(GraphicsExt, ConversionsFromTheWindowSize)
{
    NullRenderer r;
    r.SetSize(800, 480);
    EXPECT_EQ(r.GetWidth(), 800);
    // 0.999 x 800 is 799.2, which has to come down to 799, the last column of the window. Rounding
    // up would give 800, one past the edge.
    EXPECT_EQ(r.ToPixelX(0.999f), 799);
    // -0.5 x 480 is -240: a position left of or above the window keeps its sign and is not clamped
    // to 0.
    EXPECT_EQ(r.ToPixelY(-0.5f), -240);
    EXPECT_FLOAT_EQ(r.ToNormalizedX(400), 0.5f);
    EXPECT_FLOAT_EQ(r.ToNormalizedY(120), 0.25f);
    EXPECT_EQ(r.GetPixelFormat(), 0) << "the interface's default";
    r.SetSize(0, 0);
    // Without the zero-size case, 5 divided by a width of 0 would give infinity in floating point,
    // so the expected answer is exactly 0.
    EXPECT_EQ(r.ToNormalizedX(5), 0.0f) << "no size, no division";
}

// Neither SetSize nor Initialize is called here, so the answers come from a renderer in its
// freshly constructed state.
TEST(GraphicsExt, LifecycleDefaults)
{
    NullRenderer r;
    EXPECT_EQ(r.Resize(10, 10), TE_OK);
    EXPECT_EQ(r.Restore(), TE_OK);
    // The width is still its initial 0. Had Resize stored its arguments, this would read 10, so a
    // renderer that needs the new size has to override Resize and store it.
    EXPECT_EQ(r.GetWidth(), 0) << "the default Resize does nothing";
    r.SetClipRect(nullptr); // the interface's default ignores it
    EXPECT_EQ(r.GetClipRight(), 0);
}

// Text and blits pick their path by what the target is; a target that only claims a
// renderer kind (a recording fake) is neither and gets no hardware or software drawing.
TEST(GraphicsExt, TargetsSayWhatTheyAre)
{
    // Both targets are asked through the ITorvelGraphicsContext pointer, as drawing code that does
    // not know the concrete class would. Each must return itself for its own kind and null for the
    // other, which is how a caller tells the two apart.
    NullRenderer renderer;
    CTorvelSurface surface;
    ITorvelGraphicsContext* targets[] = {&renderer, &surface};
    EXPECT_EQ(targets[0]->GetHardwareRenderer(), &renderer);
    EXPECT_EQ(targets[0]->GetSoftwareSurface(), nullptr);
    EXPECT_EQ(targets[1]->GetHardwareRenderer(), nullptr);
    EXPECT_EQ(targets[1]->GetSoftwareSurface(), &surface);
    // A renderer object exists at this point but was never initialized, so constructing one must
    // not be enough to make it the current one.
    EXPECT_EQ(ITorvelGraphicsExt::Current(), nullptr) << "no GL context made here";
}

} // namespace
