#pragma once
// The application shell: the window and its graphics context, the run loop, the per-frame
// tick with engine timers, runnables, rendering, presenting and frame pacing, input
// translation and the shell's services. The window system sits behind ITorvelWindowBackend
// (X11 in x11/). The platform application derives from it
// and supplies Render. Everything here runs on the main thread.
#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelVector.h"
#include "engine/runtime/TorvelNotify.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelRunnable.h"
#include "engine/runtime/TorvelRunnableHost.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelTimer.h"
#include "engine/runtime/shell/TorvelDisplayMode.h"
#include "engine/runtime/shell/TorvelEvent.h"
#include "engine/runtime/shell/x11/TorvelX11Handles.h"

#include <cstdint>

class ITorvelGraphicsExt;
class ITorvelWindowBackend;

// The pointer record: the last pointer position in window pixels and normalised, and the
// sum of all wheel deltas.
struct TorvelPointer {
    int x;
    int y;
    CTorvelVector2 normalized;
    int wheelTotal;
};

class ITorvelApplication : public ITorvelNotify,
                           public ITorvelGraphicsHost,
                           public ITorvelRunnableHost {
public:
    ITorvelApplication();
    ~ITorvelApplication() override;
    ITorvelApplication(const ITorvelApplication&) = delete;
    ITorvelApplication& operator=(const ITorvelApplication&) = delete;

    // Overridable behaviour, in the shell's order.
    void Notify(int code) override;
    virtual void Tick();
    virtual void OnEvent(CTorvelEvent* event);
    virtual void OnResize(int width, int height);
    virtual void OnMouseDown(int button, int x, int y);
    virtual void OnPointerDown(int button, CTorvelVector2* position);
    virtual void OnMouseMove(int button, int x, int y);
    virtual void OnPointerMove(int button, CTorvelVector2* position);
    virtual void OnMouseUp(int button, int x, int y);
    virtual void OnPointerUp(int button, CTorvelVector2* position);
    virtual void OnMouseWheel(int delta, int x, int y);
    virtual void OnPointerWheel(int delta, CTorvelVector2* position);
    virtual void SetActive(int active);
    virtual int RecreateGraphics();
    virtual void Render() = 0;
    virtual void UpdateFrameTime();
    [[nodiscard]] virtual int OnCreate();
    virtual void OnClose();
    virtual void OnKeyDown(int keyCode);
    virtual void OnChar(int character);
    virtual void OnTimer(int timerId);
    [[nodiscard]] virtual int SetDisplayMode(int pixelFormat);

    // Window, open, run and close.
    void GetDefaultMode(TorvelDisplayMode& mode);
    [[nodiscard]] int CreateWindow(int passOn, TorvelDisplayMode* mode);
    [[nodiscard]] int Open(int passOn, TorvelDisplayMode* mode, unsigned long window);
    int Run();
    void Close();
    void Shutdown();
    // One raw event of the window system: the filters see it first, then it is translated.
    int DispatchXEvent(XEvent* event);

    // Frame pacing: 0 none, 1 a fixed frame time of ms, 2 power saving after ms idle.
    void SetFrameLimit(int mode, int ms);
    void ResetIdleTimer();
    // Whether the run loop waits out the display's frame period itself because presenting
    // does not wait for the display (measured when the window opens), and that period.
    int IsPacedToDisplay() const { return m_paceToDisplay; }
    int GetRefreshPeriodUs() const { return m_refreshPeriodUs; }

    int AddTimer(int id, int intervalMs);
    void RemoveTimer(int id);
    int AddRunnable(ITorvelRunnable* runnable) override;
    void RemoveRunnable(ITorvelRunnable* runnable) override;
    void AddEventFilter(ITorvelEventFilter* filter);
    void RemoveEventFilter(ITorvelEventFilter* filter);

    // What the graphics ask of the shell.
    ITorvelGraphicsContext* GetGraphicsContext() override;
    int GetScreenFormat() override;
    const uint32_t* GetPalette() override { return m_palette; }
    const uint8_t* GetColourLookup() override;
    unsigned long GetWindow() override { return m_window; }

    Display* GetDisplay() const;
    int IsActive() const { return m_active; }
    int IsOpen() const { return m_open; }
    int IsWindowed() const { return m_mode.windowed; }
    const uint8_t* GetKeyStates() const { return m_keyDown; }
    TorvelPointer* GetPointer() { return &m_pointer; }
    int GetWheelTotal() const { return m_pointer.wheelTotal; }
    int IsButtonDown(int i) const { return i >= 0 && i <= 7 ? m_buttonDown[i] : 0; }
    void SetPaused(int paused) { m_paused = paused; }
    float GetFrameDelta() const { return m_frameDelta; }
    const TorvelDisplayMode& GetMode() const { return m_mode; }
    const CTorvelString& GetTitle() const { return m_title; }
    const CRect& GetClientRect() const { return m_clientRect; }
    static int GetEngineFlags();
    // An engine timer is due once its interval has passed since its last firing; measured
    // as elapsed time so that it holds across the wrap of the 32-bit millisecond clock.
    static bool TimerDue(uint32_t now, uint32_t last, uint32_t interval)
    {
        return (uint32_t)(now - last) >= interval;
    }
    static void SetEngineFlags(int flags);

    void UpdatePointer(CTorvelEvent* event);
    void UseSoftwarePresent();
    void UpdateWindowRects();
    void SetModeFlag(int on);

    // Services.
    void GetSettingsPath(CTorvelString& result, const CTorvelString& fileName);
    [[nodiscard]] static int GetExecutableFolder(CTorvelString& result);
    static void MakeExePath(CTorvelString& result, const CTorvelString& name);
    void SetTitle(const CTorvelString& title);
    [[nodiscard]] int BuildPalette(const uint32_t* source);
    static int NearestPaletteIndex(const uint32_t* palette, uint32_t colour);
    float RandomFloat(float a, float b);
    double RandomDouble(double a, double b);
    int RandomInt(int min, int max);
    void SeedRandom(int seed);
    static void MessageBox(const CTorvelString& title, const CTorvelString& text);
    int GetDisplayModes(CTorvelPtrArrayOf<TorvelDisplayMode>& modes);

protected:
    struct EngineTimer;

    [[nodiscard]] int CreateGraphicsFullScreen();
    [[nodiscard]] int CreateGraphicsWindowed();
    void Deactivate();
    // The window's close: the application closes, then the run loop ends.
    void CloseAndStop();
    void ClearInputTables();
    void PresentSoftware();
    // The finished frame to the window, through the renderer or the software screen; false
    // when there is nothing to present with.
    bool PresentFrame();
    void MeasurePresentWait();
    void WaitOutRefresh(const CTorvelTimer& frameStart);
    void ReleaseSoftwareScreen();
    void ApplyTitleToWindow();

    CTorvelTimer m_frameTimer;
    float m_frameDelta = 0.00001f;
    CRect m_clientRect;
    CRect m_windowRect;
    unsigned long m_window = 0;
    CTorvelSurface m_screenSurface;
    void (ITorvelApplication::*m_presentCallback)() = nullptr;
    CTorvelPtrArrayOf<EngineTimer> m_timers; // owned
    TorvelDisplayMode m_mode{};
    int m_active = 0;
    int m_open = 0;
    int m_runCreate = 1;
    int m_limitMode = 0;
    int m_limitValue = 10;
    uint32_t m_lastInputMs = 0;
    int m_idle = 0;
    CTorvelString m_title;
    uint32_t* m_palette = nullptr;
    uint8_t* m_colourLookup = nullptr;
    CTorvelPtrArrayOf<ITorvelRunnable> m_runnables;       // not owned
    CTorvelPtrArrayOf<ITorvelEventFilter> m_eventFilters; // not owned
    static constexpr int kNotRunning = -1;
    int m_runIndex = kNotRunning; // the runnable whose Run the frame is in
    uint8_t m_keyDown[256] = {};
    uint8_t m_buttonDown[8] = {};
    TorvelPointer m_pointer{};
    int m_running = 0;
    ITorvelWindowBackend* m_backend = nullptr; // owned
    ITorvelGraphicsExt* m_graphicsExt = nullptr;
    int m_paused = 0;
    int m_paceToDisplay = 0;
    int m_refreshPeriodUs = 0;
};
