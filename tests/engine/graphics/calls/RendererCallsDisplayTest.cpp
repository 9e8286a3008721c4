// The GL calls of the OpenGL ES renderer: a frame drawn again with the same state makes no
// call that changes nothing, only the clear and the draws.
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "tests/engine/runtime/shell/support/RecordingShellApplication.h"
#include "tests/support/gl/GLCallCounter.h"
#include "tests/support/gl/GLDriver.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Owns a shell application and two texture surfaces, and borrows the hardware renderer from the
// application's graphics context, which is why nothing here releases gl. SetUp stops if the
// renderer is not the GLES2 one, because the expected counts below describe that one.
struct RendererCalls : ::testing::Test {
    CRecordingShellApplication app;
    ITorvelGraphicsExt* gl = nullptr;
    CTorvelSurface red;
    CTorvelSurface blue;

    void SetUp() override
    {
        TorvelDisplayMode mode;
        app.GetDefaultMode(mode);
        ASSERT_EQ(app.CreateWindow(0, &mode), TE_OK);
        KeepGLDriverLoaded();
        gl = app.GetGraphicsContext()->GetHardwareRenderer();
        ASSERT_EQ(gl->GetRenderer(), TE_RENDERER_GLES2);
        for (CTorvelSurface* s : {&red, &blue}) {
            TorvelSurfaceDesc d{32, 32, 0, 0, TE_SURFACE_TEXTURE, 0};
            ASSERT_EQ(s->Create(&app, &d), TE_OK);
            EXPECT_EQ(s->Fill(s == &red ? 0xFFE02020 : 0xFF2040E0, nullptr), TE_OK);
        }
    }

    // TearDown runs before the members are destroyed, so the textures go while app still exists.
    void TearDown() override
    {
        red.Destroy();
        blue.Destroy();
    }
};
} // namespace

TEST_F(RendererCalls, AFrameDrawnAgainMakesOnlyTheCallsItsChangesNeed)
{
    // Every expected count includes the clear made by the shared Fill. For blending, 5 is the
    // clear, then one switch and one draw for each of the two blits.
    struct Case {
        const char* name;
        std::function<void(RendererCalls&)> frame;
        long calls; // of the second frame
    } cases[] = {
        {"500 quads of one texture: the clear and one draw",
         [](RendererCalls& t) {
             for (int i = 0; i < 500; ++i)
                 EXPECT_EQ(t.gl->Blit(i % 700, i % 400, &t.red, nullptr, 0), TE_OK);
         },
         2},
        {"blending on, then off: the switch and a draw each",
         [](RendererCalls& t) {
             EXPECT_EQ(t.gl->Blit(0, 0, &t.red, nullptr, TE_BLT_ALPHA), TE_OK);
             EXPECT_EQ(t.gl->Blit(40, 0, &t.red, nullptr, 0), TE_OK);
         },
         5},
        {"a clip, then none: the scissor test on and off, the box set once",
         [](RendererCalls& t) {
             CRect clip{10, 10, 200, 200};
             t.gl->SetClipRect(&clip);
             EXPECT_EQ(t.gl->Blit(0, 0, &t.red, nullptr, 0), TE_OK);
             t.gl->SetClipRect(nullptr);
             EXPECT_EQ(t.gl->Blit(40, 0, &t.red, nullptr, 0), TE_OK);
         },
         5},
        {"two textures taking turns: a bind and a draw each",
         [](RendererCalls& t) {
             // The frame ends with red bound, so the second frame's first blit needs no bind: the
             // clear, a draw, then a bind and a draw for blue and again for red make 6.
             EXPECT_EQ(t.gl->Blit(0, 0, &t.red, nullptr, 0), TE_OK);
             EXPECT_EQ(t.gl->Blit(40, 0, &t.blue, nullptr, 0), TE_OK);
             EXPECT_EQ(t.gl->Blit(80, 0, &t.red, nullptr, 0), TE_OK);
         },
         6},
        {"fills and quads: the program, its attribute arrays and a draw each",
         [](RendererCalls& t) {
             CRect r{0, 100, 50, 150};
             EXPECT_EQ(t.gl->FillGradient(~0u, ~0u, ~0u, ~0u, &r), TE_OK);
             EXPECT_EQ(t.gl->Blit(0, 0, &t.red, nullptr, 0), TE_OK);
         },
         // the clear; each run: its program, position aimed at its layout, its other array
         // enabled (GL keeps where it aims), the other run's disabled, the draw
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first frame brings the renderer from whatever the previous case left to the state
        // this case ends in. The second starts from that state, so only its count is compared;
        // measuring the first would make the result depend on the order of the cases.
        for (int frame = 0; frame < 2; ++frame) {
            const long before = GLCallCount();
            EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
            c.frame(*this);
            // Quads are gathered into batches, so the last draw may still be pending. Without this
            // flush the counter would be read too early; Present stays outside the measured span.
            gl->Flush();
            if (frame == 1) {
                EXPECT_EQ(GLCallCount() - before, c.calls);
            }
            gl->Present();
        }
    }
}

TEST_F(RendererCalls, ForgottenStateIsSetOnceAgain)
{
    long counts[3] = {};
    for (long& count : counts) {
        const long before = GLCallCount();
        EXPECT_EQ(gl->Fill(0xFF000000, nullptr), TE_OK);
        EXPECT_EQ(gl->Blit(0, 0, &red, nullptr, TE_BLT_ALPHA), TE_OK);
        gl->Flush();
        count = GLCallCount() - before;
        // Only the first pass ends by forgetting the state. The second must therefore send it all
        // again, and the third, with blending still on and red still bound, is down to the clear
        // and one draw.
        if (&count == &counts[0]) {
            gl->ForgetState();
        }
    }
    EXPECT_GT(counts[1], counts[2]) << "after ForgetState everything is set";
    EXPECT_EQ(counts[2], 2) << "and then remembered";
}
