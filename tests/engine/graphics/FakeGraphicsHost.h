#pragma once
// An application stand-in for surfaces: a screen format, the 3-3-2 palette with its colour
// lookup, and no renderer.
#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/graphics/TorvelSurface.h"

#include <cstdint>
#include <vector>

class FakeGraphicsHost : public ITorvelGraphicsHost {
public:
    explicit FakeGraphicsHost(int screenFormat = 7);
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

// A surface made and destroyed with the test.
class TestSurface : public CTorvelSurface {
public:
    TestSurface(ITorvelGraphicsHost* host, int w, int h, int format, int flags = 0);
    ~TestSurface() override { Destroy(); }
};
