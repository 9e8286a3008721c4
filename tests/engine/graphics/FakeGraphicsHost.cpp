/*
 * Builds a 256-colour palette and, from it, a table that gives the nearest palette index for each
 * 12-bit colour. The constructor does this once, palette first, and the getters hand out the
 * finished tables.
 */
#include "tests/engine/graphics/FakeGraphicsHost.h"

#include <cstdlib>

FakeGraphicsHost::FakeGraphicsHost(int screenFormat)
    : m_screenFormat(screenFormat), m_palette(256), m_lookup(4096)
{
    for (int i = 0; i < 256; ++i) {
        const uint32_t r = ((i >> 5) & 7) * 255 / 7, g = ((i >> 2) & 7) * 255 / 7, b = (i & 3) * 85;
        m_palette[i] = (r << 16) | (g << 8) | b;
    }
    for (int k = 0; k < 4096; ++k) {
        // Each four-bit channel becomes the top half of a byte, so 0xF00 is compared as (240, 0,
        // 0) and finds index 224, whose red is 255.
        const int r = ((k >> 8) & 0xF) << 4, g = ((k >> 4) & 0xF) << 4, b = (k & 0xF) << 4;
        int best = 0, bestDist = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = m_palette[i];
            const int d = std::abs(int((c >> 16) & 0xFF) - r) + std::abs(int((c >> 8) & 0xFF) - g) +
                          std::abs(int(c & 0xFF) - b);
            // On a tie the lowest index stays.
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        m_lookup[k] = uint8_t(best);
    }
}

TestSurface::TestSurface(ITorvelGraphicsHost* host, int w, int h, int format, int flags)
{
    TorvelSurfaceDesc desc = {w, h, 0, format, flags, 0};
    Create(host, &desc);
}
