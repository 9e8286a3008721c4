#pragma once
// The application stand-in of the graphics fuzz targets: an RGBA screen, a grey palette and
// a colour lookup onto it, and no renderer.
#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/graphics/TorvelSurface.h"

#include <cstdint>
#include <vector>

class FuzzGraphicsHost : public ITorvelGraphicsHost {
public:
    FuzzGraphicsHost() : m_palette(256), m_lookup(4096)
    {
        for (int i = 0; i < 256; ++i) m_palette[i] = uint32_t(i) * 0x010101u;
        for (int k = 0; k < 4096; ++k) m_lookup[k] = uint8_t(k >> 4);
    }
    int GetScreenFormat() override { return TE_PIXEL_RGBA8888; }
    const uint32_t* GetPalette() override { return m_palette.data(); }
    const uint8_t* GetColourLookup() override { return m_lookup.data(); }
    ITorvelGraphicsContext* GetGraphicsContext() override { return nullptr; }
    unsigned long GetWindow() override { return 0; }

private:
    std::vector<uint32_t> m_palette;
    std::vector<uint8_t> m_lookup;
};
