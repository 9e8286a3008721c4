#pragma once
// The application stand-in of everything that makes surfaces without a window (tests, fuzz
// targets, benchmarks): a screen format, the 3-3-2 palette with its colour lookup, and no
// renderer. Header-only, so that the fuzz and benchmark builds, which have no test support
// library, can use it too.
#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/graphics/TorvelPixelFormat.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

class FakeGraphicsHost : public ITorvelGraphicsHost {
public:
    explicit FakeGraphicsHost(int screenFormat = TE_PIXEL_RGBA8888)
        : m_screenFormat(screenFormat), m_palette(256), m_lookup(4096)
    {
        for (int i = 0; i < 256; ++i) {
            const uint32_t r = ((i >> 5) & 7) * 255 / 7, g = ((i >> 2) & 7) * 255 / 7,
                           b = (i & 3) * 85;
            m_palette[i] = (r << 16) | (g << 8) | b;
        }
        for (int k = 0; k < 4096; ++k) {
            const int r = ((k >> 8) & 0xF) << 4, g = ((k >> 4) & 0xF) << 4, b = (k & 0xF) << 4;
            int best = 0, bestDist = 1 << 30;
            for (int i = 0; i < 256; ++i) {
                const uint32_t c = m_palette[i];
                const int d = std::abs(int((c >> 16) & 0xFF) - r) +
                              std::abs(int((c >> 8) & 0xFF) - g) + std::abs(int(c & 0xFF) - b);
                if (d < bestDist) {
                    bestDist = d;
                    best = i;
                }
            }
            m_lookup[k] = uint8_t(best);
        }
    }
    int GetScreenFormat() override { return m_screenFormat; }
    const uint32_t* GetPalette() override { return m_palette.data(); }
    const uint8_t* GetColourLookup() override { return m_lookup.data(); }
    ITorvelGraphicsContext* GetGraphicsContext() override { return nullptr; }
    unsigned long GetWindow() override { return 0; }

private:
    int m_screenFormat;
    std::vector<uint32_t> m_palette;
    std::vector<uint8_t> m_lookup;
};
