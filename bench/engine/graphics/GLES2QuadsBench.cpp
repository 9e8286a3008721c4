// 500 textured 32 x 32 quads on an 800 x 480 window, each frame presented: the renderer's
// Blit beside a hand-written GL loop drawing the same quads with its state set once. Both
// report their GL calls and draws a frame; the ratio is of the CPU time to draw a frame.
#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelSurface.h"
#include "bench/support/BenchRatio.h"
#include "engine/runtime/shell/TorvelApplication.h"
#include "tests/support/gl/GLCallCounter.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
const int kQuads = 500;

class CBenchApplication : public ITorvelApplication {
public:
    void Render() override {}
};

struct Scene {
    CBenchApplication app;
    ITorvelGraphicsExt* gl = nullptr;
    CTorvelSurface sprite;
    bool ok = false;

    Scene()
    {
        TorvelDisplayMode mode;
        app.GetDefaultMode(mode);
        if (app.CreateWindow(0, &mode) != 1) {
            return;
        }
        gl = app.GetGraphicsContext()->GetHardwareRenderer();
        TorvelSurfaceDesc d{32, 32, 0, 0, TE_SURFACE_TEXTURE, 0};
        if (sprite.Create(&app, &d) != 1) {
            return;
        }
        // The bench measures the call, not its answer.
        (void)sprite.Fill(0xFF3080C0, nullptr);
        ok = gl->GetRenderer() == 1 && sprite.GetTexture() != 0;
    }
    ~Scene() { sprite.Destroy(); }

    static int X(int i) { return (i * 37) % (800 - 32); }
    static int Y(int i) { return (i * 53) % (480 - 32); }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// CPU seconds of the calling thread.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// Runs frames of draw(): the timed CPU is the drawing, up to the last GL call of the frame;
// the present (the copy to the window, the same for both loops) is counted apart as part
// of the whole frame's CPU.
template <typename Draw>
void RunFrames(benchmark::State& state, Scene& s, Draw draw, bool plain)
{
    long calls = 0;
    long frames = 0;
    long drawsBefore = s.gl->GetDrawCount();
    double frameSeconds = 0.0;
    for (auto _ : state) {
        long before = GLCallCount();
        double start = ThreadSeconds();
        draw();
        calls += GLCallCount() - before;
        ++frames;
        state.PauseTiming();
        s.gl->Present();
        if (plain) {
            s.gl->ForgetState(); // the renderer must not trust the state the loop left
        }
        frameSeconds += ThreadSeconds() - start;
        state.ResumeTiming();
    }
    long draws = plain ? frames * kQuads : s.gl->GetDrawCount() - drawsBefore;
    double n = frames > 0 ? (double)frames : 1.0;
    state.counters["gl_calls_per_frame"] = (double)calls / n;
    state.counters["draws_per_frame"] = (double)draws / n;
    state.counters["frame_cpu_us"] = frameSeconds * 1e6 / n;
    state.counters["quads_per_frame"] = kQuads;
}

void BM_RendererQuads(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no OpenGL ES window (run under Xvfb)");
        return;
    }
    RunFrames(
        state, s,
        [&s] {
            // The bench measures the call, not its answer.
            (void)s.gl->Fill(0xFF000000, nullptr);
            for (int i = 0; i < kQuads; ++i) {
                // The bench measures the call, not its answer.
                (void)s.gl->Blit(Scene::X(i), Scene::Y(i), &s.sprite, nullptr, TE_BLT_ALPHA);
            }
            s.gl->Flush(); // the frame's queue is drawn as part of the frame
        },
        false);
}
BENCHMARK(BM_RendererQuads)->Unit(benchmark::kMicrosecond);

// The same quads with plain GL: one program and one attribute set-up per frame, then a
// vertex write and a draw per quad.
void BM_PlainGLQuads(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no OpenGL ES window (run under Xvfb)");
        return;
    }
    CTorvel3DProgram* p = s.gl->GetBuiltInProgram(TE_PROGRAM_TEXTURED);
    float v[20];
    RunFrames(
        state, s,
        [&s, p, &v] {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glUseProgram((GLuint)p->GetProgramId());
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, s.sprite.GetTexture());
            glEnableVertexAttribArray(CTorvel3DProgram::TE_ATTRIB_POSITION);
            glEnableVertexAttribArray(CTorvel3DProgram::TE_ATTRIB_UV);
            glVertexAttribPointer(CTorvel3DProgram::TE_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 20,
                                  v);
            glVertexAttribPointer(CTorvel3DProgram::TE_ATTRIB_UV, 2, GL_FLOAT, GL_FALSE, 20, v + 3);
            for (int i = 0; i < kQuads; ++i) {
                float l = (float)Scene::X(i) / 400.0f - 1.0f;
                float t = 1.0f - (float)Scene::Y(i) / 240.0f;
                float r = l + 32.0f / 400.0f;
                float b = t - 32.0f / 240.0f;
                const float quad[20] = {l, t, 0, 0, 0, l, b, 0, 0, 1, r, b, 0, 1, 1, r, t, 0, 1, 0};
                for (int k = 0; k < 20; ++k) {
                    v[k] = quad[k];
                }
                glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            }
        },
        true);
}
BENCHMARK(BM_PlainGLQuads)->Unit(benchmark::kMicrosecond);

const bool kRatio = ThornetBenchRatio("500 quads of one texture, renderer / hand-written GL",
                                      "BM_RendererQuads", "BM_PlainGLQuads", 1.0);
// At most 40 GL calls a frame.
const bool kCalls = ThornetBenchBudget("GL calls a frame, renderer, 500 quads", "BM_RendererQuads",
                                       "gl_calls_per_frame", 1.0, 40.5);
} // namespace
