// The software blits of a full 800 x 480 screen beside pixman compositing the same pixels
// (premultiplied a8r8g8b8 is pixel format 6): the source-alpha blend, the plain copy, the
// colour-key blit (pixman has no colour key: its plain copy is the yardstick), the fills and
// a 2x nearest stretch.
#include "bench/support/BenchRatio.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "tests/support/FakeGraphicsHost.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;

// A premultiplied image with every alpha from 0 to 255 across it.
void Paint(CTorvelSurface& s, uint32_t seed)
{
    for (int y = 0; y < s.GetHeight(); ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(s.GetPixels() + static_cast<ptrdiff_t>(y) * s.GetPitch());
        for (int x = 0; x < s.GetWidth(); ++x) {
            const uint32_t a = (x + y + seed) & 0xFF;
            const uint32_t c = ((x * 7 + y * 3 + seed) & 0xFF) * a / 255;
            row[x] = (a << 24) | (c << 16) | ((c / 2) << 8) | (c / 3);
        }
    }
}

struct Surfaces {
    FakeGraphicsHost host{TE_PIXEL_ARGB8888};
    CTorvelSurface source, target;
    Surfaces(int sw, int sh)
    {
        TorvelSurfaceDesc sd = {sw, sh, 0, TE_PIXEL_ARGB8888, 0, 0};
        TorvelSurfaceDesc td = {kWidth, kHeight, 0, TE_PIXEL_ARGB8888, 0, 0};
        // Setting up: a step that fails shows in the timings, which are all the bench reports.
        (void)source.Create(&host, &sd);
        // Setting up: a step that fails shows in the timings, which are all the bench reports.
        (void)target.Create(&host, &td);
        Paint(source, 1);
        Paint(target, 77);
    }
    ~Surfaces()
    {
        source.Destroy();
        target.Destroy();
    }
};

pixman_image_t* Wrap(CTorvelSurface& s)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, s.GetWidth(), s.GetHeight(),
                                    reinterpret_cast<uint32_t*>(s.GetPixels()), s.GetPitch());
}

// Times one drawing of the whole screen, again and again.
template <class Draw>
void Run(benchmark::State& state, Draw draw)
{
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// pixman compositing src into dst with op over the whole screen; takes both images.
void RunPixman(benchmark::State& state, pixman_op_t op, pixman_image_t* src, pixman_image_t* dst)
{
    Run(state, [&] {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    });
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

CRect Whole(int inset)
{
    CRect rect;
    rect.left = inset;
    rect.top = inset;
    rect.right = kWidth - inset;
    rect.bottom = kHeight - inset;
    return rect;
}

void BM_Torvel_AlphaBlit800x480(benchmark::State& state)
{
    Surfaces s(kWidth, kHeight);
    // The bench measures the call, not its answer.
    Run(state, [&] { (void)s.target.Blit(0, 0, &s.source, nullptr, TE_BLT_ALPHA); });
}
BENCHMARK(BM_Torvel_AlphaBlit800x480);

void BM_Pixman_OverComposite800x480(benchmark::State& state)
{
    Surfaces s(kWidth, kHeight);
    RunPixman(state, PIXMAN_OP_OVER, Wrap(s.source), Wrap(s.target));
}
BENCHMARK(BM_Pixman_OverComposite800x480);

void BM_Torvel_NearestStretch2x(benchmark::State& state)
{
    Surfaces s(kWidth / 2, kHeight / 2);
    // The bench measures the call, not its answer.
    Run(state, [&] { (void)s.target.StretchBlit(nullptr, &s.source, nullptr, 0); });
}
BENCHMARK(BM_Torvel_NearestStretch2x);

void BM_Pixman_NearestScale2x(benchmark::State& state)
{
    Surfaces s(kWidth / 2, kHeight / 2);
    pixman_image_t* src = Wrap(s.source);
    pixman_transform_t half;
    pixman_transform_init_scale(&half, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src, &half);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    RunPixman(state, PIXMAN_OP_SRC, src, Wrap(s.target));
}
BENCHMARK(BM_Pixman_NearestScale2x);

void BM_Torvel_Copy800x480(benchmark::State& state)
{
    Surfaces s(kWidth, kHeight);
    // A source rect keeps it off the whole-surface memmove: the row copy is what is measured.
    const CRect rect = Whole(0);
    // The bench measures the call, not its answer.
    Run(state, [&] { (void)s.target.Blit(0, 0, &s.source, &rect, 0); });
}
BENCHMARK(BM_Torvel_Copy800x480);

void BM_Torvel_ColourKeyBlit800x480(benchmark::State& state)
{
    Surfaces s(kWidth, kHeight);
    // Black, the usual key, which the faint pixels of the test image carry.
    s.source.SetColorKey(0);
    // The bench measures the call, not its answer.
    Run(state, [&] { (void)s.target.Blit(0, 0, &s.source, nullptr, TE_BLT_COLORKEY); });
}
BENCHMARK(BM_Torvel_ColourKeyBlit800x480);

void BM_Pixman_Src800x480(benchmark::State& state)
{
    Surfaces s(kWidth, kHeight);
    RunPixman(state, PIXMAN_OP_SRC, Wrap(s.source), Wrap(s.target));
}
BENCHMARK(BM_Pixman_Src800x480);

void BM_Torvel_Fill800x480(benchmark::State& state)
{
    Surfaces s(kWidth, kHeight);
    const CRect rect = Whole(1);
    // The bench measures the call, not its answer.
    Run(state, [&] { (void)s.target.Fill(0xFF336699u, &rect); });
}
BENCHMARK(BM_Torvel_Fill800x480);

void BM_Pixman_Fill800x480(benchmark::State& state)
{
    Surfaces s(kWidth, kHeight);
    Run(state, [&] {
        pixman_fill(reinterpret_cast<uint32_t*>(s.target.GetPixels()), s.target.GetPitch() / 4, 32,
                    1, 1, kWidth - 2, kHeight - 2, 0xFF336699u);
    });
}
BENCHMARK(BM_Pixman_Fill800x480);

void BM_Torvel_BlendedFill800x480(benchmark::State& state)
{
    Surfaces s(kWidth, kHeight);
    // The bench measures the call, not its answer.
    Run(state, [&] { (void)s.target.FillBlended(0x80336699u, nullptr); });
}
BENCHMARK(BM_Torvel_BlendedFill800x480);

void BM_Pixman_OverSolid800x480(benchmark::State& state)
{
    Surfaces s(kWidth, kHeight);
    const pixman_color_t colour = {0x3333, 0x6666, 0x9999, 0x8080};
    RunPixman(state, PIXMAN_OP_OVER, pixman_image_create_solid_fill(&colour), Wrap(s.target));
}
BENCHMARK(BM_Pixman_OverSolid800x480);

const bool kRatios[] = {
    ThornetBenchRatio("32-bit source-alpha blit 800x480 / pixman OVER",
                      "BM_Torvel_AlphaBlit800x480", "BM_Pixman_OverComposite800x480", 1.2),
    ThornetBenchRatio("2x nearest stretch / pixman nearest scale", "BM_Torvel_NearestStretch2x",
                      "BM_Pixman_NearestScale2x", 1.2),
    ThornetBenchRatio("copy blit 800x480 / pixman SRC", "BM_Torvel_Copy800x480",
                      "BM_Pixman_Src800x480", 0),
    ThornetBenchRatio("colour-key blit 800x480 / pixman SRC", "BM_Torvel_ColourKeyBlit800x480",
                      "BM_Pixman_Src800x480", 0),
    ThornetBenchRatio("fill 800x480 / pixman_fill", "BM_Torvel_Fill800x480",
                      "BM_Pixman_Fill800x480", 0),
    ThornetBenchRatio("blended fill 800x480 / pixman OVER solid", "BM_Torvel_BlendedFill800x480",
                      "BM_Pixman_OverSolid800x480", 0),
};

} // namespace
