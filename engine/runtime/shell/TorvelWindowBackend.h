#pragma once
// The window system under the shell: its connection, the window, the events it reports
// and the software screen that is shown when there is no hardware renderer. The shell
// talks to X11 through this seam (x11/TorvelWindowBackendX11), so that nothing above the
// backend depends on the window system's own types.
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/shell/TorvelDisplayMode.h"
#include "engine/runtime/shell/TorvelEvent.h"

#include <cstdint>

// What one event of the window system means to the shell.
enum TorvelWindowEventKind : int {
    TE_WINDOW_NOTHING = 0, // nothing the shell handles
    TE_WINDOW_INPUT,       // the input event (a key press also carries its character)
    TE_WINDOW_MOTION,      // the pointer moved to (input.x, input.y)
    TE_WINDOW_FOCUS_IN,
    TE_WINDOW_FOCUS_OUT,
    TE_WINDOW_RESIZED, // the window is now width x height
    TE_WINDOW_CLOSE,   // the window manager asked the window to close
    TE_WINDOW_LOST,    // the window was destroyed or the connection to its server broke
};

struct TorvelWindowEvent {
    int kind = TE_WINDOW_NOTHING;
    CTorvelEvent input;
    int character = 0; // a key press's character (1..255), 0 when it types none
    int width = 0;
    int height = 0;
};

class ITorvelWindowBackend {
public:
    virtual ~ITorvelWindowBackend() = default;

    // False when there is no display to talk to; every other call then does nothing.
    virtual bool IsConnected() const = 0;
    // The window system's own connection (an X Display for the X11 backend), or null.
    virtual void* GetNativeDisplay() const = 0;
    // Makes and shows the window of the mode; 0 when it cannot.
    virtual unsigned long CreateWindow(const TorvelDisplayMode& mode,
                                       const CTorvelString& title) = 0;
    // The window's client rect (at 0, 0) and its rect on the screen; false when unknown.
    virtual bool GetGeometry(unsigned long window, CRect* client, CRect* onScreen) = 0;
    virtual void SetTitle(unsigned long window, const CTorvelString& title) = 0;
    // The size of the whole screen, 0 x 0 without a display.
    virtual void GetScreenSize(int* width, int* height) = 0;
    // The display's refresh rate in Hz, 0 when it cannot be read.
    virtual int GetRefreshRate() = 0;
    // The shell lets go of its window: no more presents into it.
    virtual void ForgetWindow() = 0;

    // Events: whether one waits; the next one in the window system's own form (valid until
    // the next call); what such an event means to the shell.
    virtual bool IsEventPending() = 0;
    virtual void* NextEvent() = 0;
    virtual void Translate(void* nativeEvent, TorvelWindowEvent* out) = 0;

    // The software screen: pixel memory of width x height the window shows on PresentScreen.
    // TE_OK with the memory and its row pitch, TE_ERR_DEVICE when it cannot be made. A screen
    // made before is released first.
    virtual bool SupportsScreen() = 0;
    [[nodiscard]] virtual int CreateScreen(unsigned long window, int width, int height,
                                           int bytesPerPixel, uint8_t** pixels, int* pitch) = 0;
    virtual bool HasScreen() const = 0;
    virtual void PresentScreen(unsigned long window, int width, int height) = 0;
    virtual void ReleaseScreen() = 0;
};
