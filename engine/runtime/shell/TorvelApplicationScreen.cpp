// The software screen: a surface laid over the window backend's screen memory, used when
// there is no hardware renderer.
#include "engine/runtime/shell/TorvelApplication.h"

#include "engine/graphics/TorvelPixelFormat.h"
#include "engine/runtime/shell/TorvelWindowBackend.h"

void ITorvelApplication::ReleaseSoftwareScreen()
{
    if (m_presentCallback == &ITorvelApplication::PresentSoftware) {
        m_presentCallback = nullptr;
    }
    m_backend->ReleaseScreen();
}

int ITorvelApplication::SetDisplayMode(int pixelFormat)
{
    if (!m_backend->IsConnected() || m_window == 0) {
        return TE_ERR_DEVICE;
    }
    int width = (m_clientRect.right - m_clientRect.left) & ~1;
    int height = m_clientRect.bottom - m_clientRect.top;
    if (m_mode.width == 0) {
        m_mode.width = width;
    }
    if (m_mode.height == 0) {
        m_mode.height = height;
    }
    if (m_screenSurface.GetWidth() == width && m_screenSurface.GetHeight() == height &&
        m_backend->HasScreen()) {
        return TE_OK;
    }
    int bytes = TorvelBytesPerPixel(pixelFormat);
    if (bytes == 0 || width <= 0 || height <= 0 || !m_backend->SupportsScreen()) {
        return TE_ERR_DEVICE;
    }
    // The surface is about to be laid over new memory: the old screen goes first.
    m_screenSurface.Destroy();
    ReleaseSoftwareScreen();

    uint8_t* pixels = nullptr;
    int pitch = 0;
    if (m_backend->CreateScreen(m_window, width, height, bytes, &pixels, &pitch) != TE_OK) {
        return TE_ERR_DEVICE;
    }
    TorvelSurfaceDesc desc{width, height, pitch, pixelFormat, 0, bytes};
    int result = m_screenSurface.Attach(this, &desc, pixels);
    if (result != TE_OK) {
        return result;
    }
    // Clearing the new screen surface cannot fail.
    (void)m_screenSurface.Fill(0, nullptr);
    m_presentCallback = &ITorvelApplication::PresentSoftware;
    return TE_OK;
}

void ITorvelApplication::UseSoftwarePresent()
{
    m_presentCallback = &ITorvelApplication::PresentSoftware;
}

void ITorvelApplication::PresentSoftware()
{
    m_backend->PresentScreen(m_window, m_screenSurface.GetWidth(), m_screenSurface.GetHeight());
}
