#pragma once
// The window backend on X11: the display connection, one window with its close protocol,
// the translation of X events and the software screen on an X shared-memory image.
#include "engine/runtime/shell/TorvelWindowBackend.h"

struct _XDisplay;
struct _XImage;
struct _XGC;

class CTorvelWindowBackendX11 : public ITorvelWindowBackend {
public:
    // Opens the default display (none when there is no X server).
    CTorvelWindowBackendX11();
    ~CTorvelWindowBackendX11() override;
    CTorvelWindowBackendX11(const CTorvelWindowBackendX11&) = delete;
    CTorvelWindowBackendX11& operator=(const CTorvelWindowBackendX11&) = delete;

    bool IsConnected() const override { return m_display != nullptr; }
    void* GetNativeDisplay() const override { return m_display; }
    unsigned long CreateWindow(const TorvelDisplayMode& mode, const CTorvelString& title) override;
    bool GetGeometry(unsigned long window, CRect* client, CRect* onScreen) override;
    void SetTitle(unsigned long window, const CTorvelString& title) override;
    void GetScreenSize(int* width, int* height) override;
    int GetRefreshRate() override;
    void ForgetWindow() override
    {
        m_gc = nullptr;
        m_window = 0;
    }

    bool IsEventPending() override;
    void* NextEvent() override;
    void Translate(void* nativeEvent, TorvelWindowEvent* out) override;

    bool SupportsScreen() override;
    [[nodiscard]] int CreateScreen(unsigned long window, int width, int height, int bytesPerPixel,
                                   uint8_t** pixels, int* pitch) override;
    bool HasScreen() const override { return m_screenImage != nullptr; }
    void PresentScreen(unsigned long window, int width, int height) override;
    void ReleaseScreen() override;

    // The connection broke; the next event is a close and no more are read.
    void MarkConnectionLost() { m_lost = true; }

private:
    struct _XDisplay* m_display = nullptr;
    unsigned long m_window = 0; // the window made last, 0 once destroyed or forgotten
    bool m_lost = false;
    bool m_lossReported = false;
    int m_screenNumber = 0;
    struct _XImage* m_screenImage = nullptr;
    struct _XGC* m_gc = nullptr;
    unsigned long m_deleteAtom = 0;
    void* m_shmInfo = nullptr; // the shared-memory segment of the software screen
    void* m_event = nullptr;   // the event NextEvent took
};
