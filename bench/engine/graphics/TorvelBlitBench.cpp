// The 32-bit source-alpha blit of a full 800 x 480 screen and a 2x nearest stretch, each
// beside pixman compositing the same pixels (premultiplied a8r8g8b8 is pixel format 6).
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
        source.Create(&host, &sd);
        target.Create(&host, &td);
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

void BM_Torvel_AlphaBlit800x480(benchmark::State& state)
{
    Surfaces s(kWidth, kHeight);
    for (auto _ : state) {
        s.target.Blit(0, 0, &s.source, nullptr, TE_BLT_ALPHA);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Torvel_AlphaBlit800x480);

void BM_Pixman_OverComposite800x480(benchmark::State& state)
{
    Surfaces s(kWidth, kHeight);
    pixman_image_t* src = Wrap(s.source);
    pixman_image_t* dst = Wrap(s.target);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Pixman_OverComposite800x480);

void BM_Torvel_NearestStretch2x(benchmark::State& state)
{
    Surfaces s(kWidth / 2, kHeight / 2);
    for (auto _ : state) {
        s.target.StretchBlit(nullptr, &s.source, nullptr, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Torvel_NearestStretch2x);

void BM_Pixman_NearestScale2x(benchmark::State& state)
{
    Surfaces s(kWidth / 2, kHeight / 2);
    pixman_image_t* src = Wrap(s.source);
    pixman_image_t* dst = Wrap(s.target);
    pixman_transform_t half;
    pixman_transform_init_scale(&half, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src, &half);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Pixman_NearestScale2x);

} // namespace
