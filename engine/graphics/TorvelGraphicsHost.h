#pragma once
// What the graphics need of the application above them: the screen format, the palette of
// 8-bit surfaces and the renderer. The application shell implements it.
#include <cstdint>

class ITorvelGraphicsContext;

class ITorvelGraphicsHost {
public:
    virtual ~ITorvelGraphicsHost() = default;
    // The pixel format that format 0 stands for when a surface is made (never 0).
    virtual int GetScreenFormat() = 0;
    // 256 words 0x00RRGGBB, or null until the palette is built.
    virtual const uint32_t* GetPalette() = 0;
    // 4096 palette indices by 12-bit RGB (red in bits 8-11); builds the default palette
    // and the table on first use.
    virtual const uint8_t* GetColourLookup() = 0;
    // The renderer when there is one, else the software screen.
    virtual ITorvelGraphicsContext* GetGraphicsContext() = 0;
    // The X window a renderer draws into (0 when there is none).
    virtual unsigned long GetWindow() = 0;
};
