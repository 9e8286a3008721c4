#pragma once
// A hardware renderer: the drawing interface plus the lifecycle of a window's renderer.
#include "engine/graphics/TorvelGraphicsContext.h"

class ITorvelGraphicsHost;

class ITorvelGraphicsExt : public ITorvelGraphicsContext {
public:
    ITorvelGraphicsExt();
    ~ITorvelGraphicsExt() override;

    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int ToPixelX(float x) override;
    int ToPixelY(float y) override;
    float ToNormalizedX(int x) override;
    float ToNormalizedY(int y) override;

    virtual int Initialize(ITorvelGraphicsHost* application) = 0;
    virtual int Shutdown() = 0;
    virtual int Present() = 0;
    virtual int Resize(int width, int height);
    virtual int Release();
    virtual int Restore();

protected:
    int m_width = 0;
    int m_height = 0;
};
