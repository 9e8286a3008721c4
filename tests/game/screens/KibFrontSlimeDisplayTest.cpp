// The front slime under the OpenGL ES renderer on Mesa, with the images and textures the
// platform's resource manager makes of the game's packs and the cut it reads beside them:
// drawn as the strips around the clear middle, the frame is the one the whole blended image
// gives, for both pack sizes on the screens they are made for and wherever the menu's motion
// stretches it.
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelSurface.h"
#include "game/GameTables.h"
#include "game/KibImageCut.h"
#include "platform/application/QuorResourceManager.h"
#include "tests/engine/runtime/shell/support/RecordingShellApplication.h"
#include "tests/support/gl/GLDriver.h"
#include "tests/support/gl/GLReadBack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
// A channel difference the rasteriser's rounding may give; more is a drawing fault.
constexpr int kRounding = 3;
// Where the slime lies over the backdrop it changes the frame by far more than rounding; at
// every place below it does so over a few hundredths of the screen at least.
constexpr int kSlimeShows = 24;
constexpr double kSlimeShare = 0.03;

struct PackCase {
    const char* pack;
    int width, height; // the screen the pack is made for
};

struct FrontSlime : ::testing::TestWithParam<PackCase> {
    void SetUp() override
    {
        TorvelDisplayMode mode;
        app.GetDefaultMode(mode);
        mode.windowed = 1;
        mode.width = GetParam().width;
        mode.height = GetParam().height;
        ASSERT_EQ(app.CreateWindow(0, &mode), TE_OK);
        KeepGLDriverLoaded();
        gl = app.GetGraphicsContext()->GetHardwareRenderer();
        ASSERT_EQ(gl->GetRenderer(), TE_RENDERER_GLES2);
        ASSERT_EQ(gl->GetWidth(), GetParam().width);
        ASSERT_EQ(gl->GetHeight(), GetParam().height);
        ASSERT_EQ(resources.Init(&app, nullptr), TE_OK);
        const std::string path = std::string(THORNET_BINARY_DIR) + "/bin/" + GetParam().pack;
        ASSERT_EQ(resources.OpenPack(CTorvelString(path.c_str()), 1,
                                     CQuorResourceManager::kGroupInstalled),
                  TE_OK)
            << path;
        // The names and the cut's name as the game asks for them.
        const std::wstring front = g_GameImageTable[KIB_IMAGE_SLIME_FRONT].file;
        slime = resources.GetSurface(CTorvelString(front.c_str()));
        backdrop = resources.GetSurface(CTorvelString(g_GameImageTable[KIB_IMAGE_SLIME_BACK].file));
        ASSERT_NE(slime, nullptr);
        ASSERT_NE(backdrop, nullptr);
        ASSERT_NE(slime->GetTexture(), 0u) << "the renderer draws textures only";
        ASSERT_NE(backdrop->GetTexture(), 0u);
        const std::wstring cutName = front.substr(0, front.rfind(L'.')) + L".cut";
        uint8_t* bytes = nullptr;
        const int size = resources.ReadFile(CTorvelString(cutName.c_str()), &bytes);
        ASSERT_GT(size, 0) << "the content build writes the cut beside the image";
        const int read = cut.Read(bytes, size, slime->GetWidth(), slime->GetHeight());
        delete[] bytes;
        ASSERT_EQ(read, TE_OK) << "a cut made for this drawing of the image";
    }
    void TearDown() override
    {
        if (slime) (void)resources.ReleaseSurface(&slime);
        if (backdrop) (void)resources.ReleaseSurface(&backdrop);
        resources.UnloadAll();
    }
    enum class Slime { None, Whole, Strips };
    std::vector<uint32_t> Frame(const CRectF& dest, Slime how)
    {
        // The frames are compared, not the statuses.
        (void)gl->Fill(0xFF000000, nullptr);
        const CRectF screen{0, 0, 1, 1};
        (void)gl->StretchBlitNormalized(&screen, backdrop, nullptr, 0);
        if (how == Slime::Strips)
            (void)cut.StretchBlitTinted(gl, dest, slime, 0xFFFFFFFF, TE_BLT_ALPHA);
        else if (how == Slime::Whole)
            (void)gl->StretchBlitTintedNormalized(&dest, slime, nullptr, 0xFFFFFFFF, TE_BLT_ALPHA);
        gl->Flush();
        return ReadBackFrame(GetParam().width, GetParam().height);
    }

    CRecordingShellApplication app;
    ITorvelGraphicsExt* gl = nullptr;
    CQuorResourceManager resources;
    CTorvelSurface* slime = nullptr;
    CTorvelSurface* backdrop = nullptr;
    CKibImageCut cut;
};

TEST_P(FrontSlime, TheStripsAroundTheClearMiddleDrawTheFrameTheWholeImageDraws)
{
    // Where the menu's motion takes the layer (its edges furthest in, beyond the screen's
    // edges and shifted, on pixel edges and between them), and a drawing smaller than the
    // screen.
    const CRectF places[] = {
        {-0.045f, -0.075f, 1.045f, 1.075f},
        {-0.05f, -0.12f, 1.17f, 1.04f},
        {-0.41f, -0.2f, 1.02f, 1.37f},
        {0.1f, 0.15f, 0.8f, 0.9f},
    };
    for (const CRectF& at : places) {
        SCOPED_TRACE(testing::Message()
                     << at.left << "," << at.top << " " << at.right << "," << at.bottom);
        const std::vector<uint32_t> bare = Frame(at, Slime::None);
        const std::vector<uint32_t> whole = Frame(at, Slime::Whole);
        const std::vector<uint32_t> strips = Frame(at, Slime::Strips);
        size_t slimy = 0, off = 0;
        int worst = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            slimy += ChannelDiff(bare[i], whole[i]) > kSlimeShows;
            const int d = ChannelDiff(whole[i], strips[i]);
            worst = d > worst ? d : worst;
            off += d > kRounding;
        }
        ASSERT_GT(double(slimy), kSlimeShare * double(whole.size()))
            << "the whole image shows no slime over the backdrop";
        EXPECT_EQ(off, 0u) << "pixels off by more than rounding; worst " << worst;
    }
}

INSTANTIATE_TEST_SUITE_P(Packs, FrontSlime,
                         ::testing::Values(PackCase{"gamegfx_480.tvp", 800, 480},
                                           PackCase{"gamegfx_240.tvp", 400, 240}),
                         [](const auto& test) {
                             return std::to_string(test.param.height) + "Pack";
                         });
} // namespace
