// Image loading from memory. The first byte picks the surface format, a requested size and
// whether the image lands in a surface that already has a size; the rest is the image.
#include "engine/graphics/TorvelSurface.h"
#include "tests/support/FakeGraphicsHost.h"

#include <cstddef>
#include <cstdint>

// Image decoders of the system allocate what a hostile header claims (a BMP header of 4 GB);
// an allocation refused is an answer, not a finding.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeGraphicsHost host(TE_PIXEL_RGBA8888);
    if (size < 1) {
        CTorvelSurface s;
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)CTorvelSurface::LoadFromMemory(&s, &host, data, size, nullptr);
        return 0;
    }
    const uint8_t mode = data[0];
    TorvelImageLoadOptions options = {0, 0, 0, 1 + (mode & 7) % 7,
                                      (mode & 0x40) ? TE_LOAD_TEXTURE : 0};
    if (mode & 0x08) {
        options.width = 1 + ((mode >> 4) & 3) * 7;
        options.height = (mode & 0x80) ? 3 : 0;
    }
    CTorvelSurface surface;
    if (mode & 0x80) {
        TorvelSurfaceDesc desc = {4, 4, 0, 4, 0, 0};
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)surface.Create(&host, &desc);
    }
    // Inputs are meant to be refused often; only a crash or an over-read counts here.
    (void)CTorvelSurface::LoadFromMemory(&surface, &host, data + 1, size - 1, &options);
    if (surface.GetPixels()) {
        // Read the corners and a sparse grid so that a short or misplaced conversion shows.
        const int w = surface.GetWidth(), h = surface.GetHeight();
        uint32_t sum = surface.GetPixel(w - 1, h - 1);
        for (int y = 0; y < h; y += 1 + h / 64)
            for (int x = 0; x < w; x += 1 + w / 64) sum += surface.GetPixel(x, y);
        (void)sum;
    }
    surface.Destroy();
    return 0;
}
