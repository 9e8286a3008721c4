// A mipmapped texture under the OpenGL ES renderer: drawn at up to 1.3 texels a pixel it
// samples its first level only and is filtered plainly, and at more it keeps its levels; in
// both the frame is the one the texture's levels give, also when one frame draws it both ways.
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "tests/engine/runtime/shell/support/RecordingShellApplication.h"
#include "tests/support/gl/GLReadBack.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {
constexpr int W = 800;
constexpr int H = 480;
constexpr int kSide = 256;

// Pixels of two frames that differ by more than rounding.
int Off(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int off = 0;
    for (size_t i = 0; i < a.size(); ++i) off += ChannelDiff(a[i], b[i]) > 2;
    return off;
}

struct RendererLevels : ::testing::Test {
    CRecordingShellApplication app;
    ITorvelGraphicsExt* gl = nullptr;
    // One-texel checks, so that a minified drawing shows which level was sampled; half
    // transparent in one corner, so that blended draws show it too.
    CTorvelSurface checks;
    CTorvelSurface flat; // the same without levels

    void SetUp() override
    {
        TorvelDisplayMode mode;
        app.GetDefaultMode(mode);
        ASSERT_EQ(app.CreateWindow(0, &mode), TE_OK);
        gl = app.GetGraphicsContext()->GetHardwareRenderer();
        ASSERT_EQ(gl->GetRenderer(), TE_RENDERER_GLES2);
        TorvelSurfaceDesc d{kSide, kSide, 0, 0, 0, 0};
        ASSERT_EQ(checks.Create(&app, &d), TE_OK);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint32_t level = ((x ^ y) & 1) ? 0xF0u : 0x20u;
                const uint32_t alpha = (x < 64 && y < 64) ? 0x80u : 0xFFu;
                const uint32_t c = level * alpha / 255u;
                checks.SetPixel(x, y, alpha << 24 | c << 16 | (c / 2) << 8 | c);
            }
        ASSERT_EQ(flat.Create(&app, &d), TE_OK);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) flat.SetPixel(x, y, checks.GetPixel(x, y));
        ASSERT_EQ(checks.CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 1), TE_OK);
        ASSERT_EQ(flat.CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0), TE_OK);
        ASSERT_TRUE(checks.IsMipmapped());
        ASSERT_FALSE(flat.IsMipmapped());
    }
    void TearDown() override
    {
        checks.Destroy();
        flat.Destroy();
    }

    int MinFilter()
    {
        gl->Flush();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, checks.GetTexture());
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        gl->ForgetState();
        return filter;
    }
    // Sets the texture's filter behind the renderer's back.
    void ForceFilter(GLint filter)
    {
        gl->Flush();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, checks.GetTexture());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl->ForgetState();
    }
    std::vector<uint32_t> Frame(const std::function<void()>& draw)
    {
        EXPECT_EQ(gl->Fill(0xFF304050, nullptr), TE_OK);
        draw();
        gl->Flush();
        return ReadBackFrame(W, H);
    }
};

TEST_F(RendererLevels, EachScaleDrawsTheFrameTheLevelsGive)
{
    struct Case {
        float texelsPerPixel;
        bool levels; // the filter the renderer leaves set after the scaled drawing
    } cases[] = {{0.5f, false}, {1.0f, false}, {1.2f, false}, {1.25f, false},
                 {1.6f, true},  {2.0f, true},  {3.1f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texelsPerPixel);
        // Every drawing at the case's scale; a magnified one from a smaller part.
        const int part = c.texelsPerPixel < 1.0f ? kSide / 2 : kSide;
        auto across = [&](int texels) { return int(float(texels) / c.texelsPerPixel); };
        const CRect source{0, 0, part, part};
        const CRect scaled{300, 10, 300 + across(part), 10 + across(part)};
        const CRect corner{0, 0, 64, 64}, beside{64, 0, 128, 64};
        const CRect white{10, 300, 10 + across(64), 300 + across(64)};
        const CRect tinted{150, 300, 150 + across(64), 300 + across(64)};
        auto draw = [&] {
            // 1:1 first, then scaled, through the plain, the white and the tinted paths.
            EXPECT_EQ(gl->Blit(10, 10, &checks, nullptr, TE_BLT_ALPHA), TE_OK);
            EXPECT_EQ(gl->StretchBlit(&scaled, &checks, &source, TE_BLT_ALPHA), TE_OK);
            EXPECT_EQ(gl->StretchBlitTinted(&white, &checks, &corner, 0xFFFFFFFF, TE_BLT_ALPHA),
                      TE_OK);
            EXPECT_EQ(gl->StretchBlitTinted(&tinted, &checks, &beside, 0xC080FF80, TE_BLT_ALPHA),
                      TE_OK);
        };
        const std::vector<uint32_t> got = Frame(draw);
        EXPECT_EQ(MinFilter(), c.levels ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        // The same with the levels' filter set behind the renderer while it holds the
        // texture for plainly filtered: it then changes the filter for minified drawings only.
        EXPECT_EQ(gl->Blit(10, 10, &checks, nullptr, 0), TE_OK);
        ForceFilter(GL_LINEAR_MIPMAP_NEAREST);
        const std::vector<uint32_t> withLevels = Frame(draw);
        EXPECT_EQ(Off(got, withLevels), 0) << "pixels other than the levels draw";
        // An upload sets the filter again, and what the renderer holds with it.
        ASSERT_EQ(checks.UpdateTexture(), TE_OK);
        if (c.levels) {
            // The checks tell the levels from the first level alone where it is minified.
            const std::vector<uint32_t> plain = Frame([&] {
                EXPECT_EQ(gl->Blit(10, 10, &flat, nullptr, TE_BLT_ALPHA), TE_OK);
                EXPECT_EQ(gl->StretchBlit(&scaled, &flat, &source, TE_BLT_ALPHA), TE_OK);
                EXPECT_EQ(gl->StretchBlitTinted(&white, &flat, &corner, 0xFFFFFFFF, TE_BLT_ALPHA),
                          TE_OK);
                EXPECT_EQ(gl->StretchBlitTinted(&tinted, &flat, &beside, 0xC080FF80, TE_BLT_ALPHA),
                          TE_OK);
            });
            EXPECT_GT(Off(plain, withLevels), 1000);
        }
    }
}

TEST_F(RendererLevels, ATextureMadeAgainKeepsItsLevels)
{
    // Drawn plainly, then uploaded again: the upload sets the levels' filter, and a
    // minified drawing after it keeps it.
    const CRect small{10, 10, 74, 74};
    EXPECT_EQ(gl->Blit(10, 10, &checks, nullptr, 0), TE_OK);
    EXPECT_EQ(MinFilter(), GL_LINEAR);
    ASSERT_EQ(checks.UpdateTexture(), TE_OK);
    EXPECT_EQ(MinFilter(), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(gl->StretchBlit(&small, &checks, nullptr, 0), TE_OK);
    EXPECT_EQ(MinFilter(), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(gl->Blit(10, 10, &checks, nullptr, 0), TE_OK);
    EXPECT_EQ(MinFilter(), GL_LINEAR);
}
} // namespace
