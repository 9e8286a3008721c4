// The front slime under the OpenGL ES renderer on Mesa: drawn as the strips around the clear
// middle its cut names, the frame is the one the whole blended image gives, for both pack
// sizes and wherever the menu's motion stretches it.
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "game/KibImageCut.h"
#include "tests/engine/runtime/shell/support/RecordingShellApplication.h"
#include "tests/support/gl/GLDriver.h"
#include "tests/support/gl/GLReadBack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr int W = 800;
constexpr int H = 480;

struct FrontSlime : ::testing::TestWithParam<const char*> {
    void SetUp() override
    {
        TorvelDisplayMode mode;
        app.GetDefaultMode(mode);
        mode.windowed = 1;
        ASSERT_EQ(app.CreateWindow(0, &mode), TE_OK);
        KeepGLDriverLoaded();
        gl = app.GetGraphicsContext()->GetHardwareRenderer();
        ASSERT_EQ(gl->GetRenderer(), TE_RENDERER_GLES2);
        const std::string path = std::string(THORNET_BINARY_DIR) + "/bin/" + GetParam();
        ASSERT_EQ(pack.Open(CTorvelString(path.c_str()), CTorvelString()), TE_OK) << path;
        const TorvelImageLoadOptions options{};
        ASSERT_EQ(CTorvelSurface::LoadFromPack(&slime, &app, &pack,
                                               CTorvelString("gamegfx/slime2.png"), 0, &options),
                  TE_OK);
        ASSERT_EQ(CTorvelSurface::LoadFromPack(&backdrop, &app, &pack,
                                               CTorvelString("gamegfx/slime1.png"), 0, &options),
                  TE_OK);
        // As the resource manager does after a load: the renderer draws textures only.
        ASSERT_EQ(slime.CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0), TE_OK);
        ASSERT_EQ(backdrop.CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0), TE_OK);
        ASSERT_NE(slime.GetTexture(), 0u);
        ASSERT_NE(backdrop.GetTexture(), 0u);
        const uint32_t size = pack.Locate(CTorvelString("gamegfx/slime2.cut"), 0);
        ASSERT_GT(size, 0u) << "the content build writes the cut beside the image";
        std::vector<uint8_t> text(size);
        ASSERT_EQ(pack.GetFile()->Read(text.data(), int(size)), int(size));
        ASSERT_EQ(cut.Read(text.data(), int(size), slime.GetWidth(), slime.GetHeight()), TE_OK);
    }
    void TearDown() override
    {
        slime.Destroy();
        backdrop.Destroy();
    }
    std::vector<uint32_t> Frame(const CRectF& dest, bool withCut)
    {
        EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
        const CRectF screen{0, 0, 1, 1};
        EXPECT_EQ(gl->StretchBlitNormalized(&screen, &backdrop, nullptr, 0), TE_OK);
        if (withCut)
            EXPECT_EQ(cut.StretchBlitTinted(gl, dest, &slime, 0xFFFFFFFF, TE_BLT_ALPHA), TE_OK);
        else
            EXPECT_EQ(
                gl->StretchBlitTintedNormalized(&dest, &slime, nullptr, 0xFFFFFFFF, TE_BLT_ALPHA),
                TE_OK);
        gl->Flush();
        return ReadBackFrame(W, H);
    }

    CRecordingShellApplication app;
    ITorvelGraphicsExt* gl = nullptr;
    CTorvelMediaPack pack;
    CTorvelSurface slime, backdrop;
    CKibImageCut cut;
};

TEST_P(FrontSlime, TheStripsAroundTheClearMiddleDrawTheFrameTheWholeImageDraws)
{
    // Where the menu's motion stretches the layer (beyond every edge, shifted), and a
    // drawing smaller than the screen.
    const CRectF places[] = {
        {-0.25f, -0.3f, 1.25f, 1.3f},
        {-0.05f, -0.12f, 1.17f, 1.04f},
        {-0.41f, -0.2f, 1.02f, 1.37f},
        {0.1f, 0.15f, 0.8f, 0.9f},
    };
    // Mesa's rasteriser samples the texture slightly differently along the edges where one
    // quad is cut into several, and at sharp edges of a shrunk texture (the whole image drawn
    // as two halves shows the same): up to a couple of hundred pixels here. A cut reaching
    // into the drawn texels, or a strip left out or drawn twice, is off along whole edges and
    // over areas: thousands.
    const int kSamplingNoise = W * H / 1000;
    // Drawn smaller than the screen, the slime shows over the backdrop (stretched beyond
    // every edge, only its clear middle is on the screen).
    ASSERT_TRUE(Frame(places[3], false) != Frame({2.0f, 2.0f, 3.0f, 3.0f}, false));
    for (const CRectF& at : places) {
        SCOPED_TRACE(testing::Message()
                     << at.left << "," << at.top << " " << at.right << "," << at.bottom);
        const std::vector<uint32_t> whole = Frame(at, false);
        const std::vector<uint32_t> strips = Frame(at, true);
        int worst = 0, off = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            const int d = ChannelDiff(whole[i], strips[i]);
            worst = d > worst ? d : worst;
            off += d > 2;
        }
        EXPECT_LE(off, kSamplingNoise) << "pixels off by more than rounding; worst " << worst;
    }
}

INSTANTIATE_TEST_SUITE_P(Packs, FrontSlime,
                         ::testing::Values("gamegfx_480.tvp", "gamegfx_240.tvp"));
} // namespace
