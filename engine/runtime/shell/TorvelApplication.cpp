#include "engine/runtime/shell/TorvelApplication.h"

#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/runtime/shell/TorvelServices.h"
#include "engine/runtime/shell/TorvelStopSignals.h"
#include "engine/runtime/shell/TorvelWindowBackend.h"
#include "engine/runtime/shell/x11/TorvelWindowBackendX11.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {
int g_engineFlags = 0;
// The display's rate when it cannot be read.
constexpr int kDefaultRefreshHz = 60;
// Presents of an empty frame at start-up; the last two come after any swap queue is full.
constexpr int kProbePresents = 4;
constexpr int kProbeTimedPresents = 3;
} // namespace

struct ITorvelApplication::EngineTimer {
    CTorvelTimer clock;
    int id = 0;
    uint32_t last = 0;
    uint32_t interval = 0;
};

int ITorvelApplication::GetEngineFlags() { return g_engineFlags; }

void ITorvelApplication::SetEngineFlags(int flags) { g_engineFlags = flags; }

ITorvelApplication::ITorvelApplication()
{
    m_frameTimer.Init();
    m_pointer.normalized.x = 0;
    m_pointer.normalized.y = 0;
    m_clientRect = CRect{0, 0, 0, 0};
    m_windowRect = CRect{0, 0, 0, 0};
    m_backend = new CTorvelWindowBackendX11();
    m_graphicsExt = ITorvelGraphicsExt::CreateGLES2();
}

ITorvelApplication::~ITorvelApplication()
{
    Shutdown();
    delete m_backend;
    m_backend = nullptr;
}

Display* ITorvelApplication::GetDisplay() const
{
    return static_cast<Display*>(m_backend->GetNativeDisplay());
}

void ITorvelApplication::Notify(int) {}
void ITorvelApplication::OnMouseDown(int, int, int) {}
void ITorvelApplication::OnPointerDown(int, CTorvelVector2*) {}
void ITorvelApplication::OnMouseMove(int, int, int) {}
void ITorvelApplication::OnPointerMove(int, CTorvelVector2*) {}
void ITorvelApplication::OnMouseUp(int, int, int) {}
void ITorvelApplication::OnPointerUp(int, CTorvelVector2*) {}
void ITorvelApplication::OnMouseWheel(int, int, int) {}
void ITorvelApplication::OnPointerWheel(int, CTorvelVector2*) {}
int ITorvelApplication::OnCreate() { return TE_OK; }
void ITorvelApplication::OnClose() {}
void ITorvelApplication::OnKeyDown(int) {}
void ITorvelApplication::OnChar(int) {}
void ITorvelApplication::OnTimer(int) {}

int ITorvelApplication::RecreateGraphics()
{
    return m_graphicsExt != nullptr ? m_graphicsExt->Restore() : TE_OK;
}

ITorvelGraphicsContext* ITorvelApplication::GetGraphicsContext()
{
    if (m_graphicsExt != nullptr) {
        return m_graphicsExt;
    }
    return &m_screenSurface;
}

int ITorvelApplication::GetScreenFormat()
{
    int format = GetGraphicsContext()->GetPixelFormat();
    return format == 0 ? TE_PIXEL_RGBA8888 : format;
}

void ITorvelApplication::GetDefaultMode(TorvelDisplayMode& mode)
{
    mode = TorvelDisplayMode{800, 480, 7, 0, 0, 0};
}

int ITorvelApplication::CreateWindow(int passOn, TorvelDisplayMode* mode)
{
    if (mode == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    if (!m_backend->IsConnected()) {
        return TE_ERR_DEVICE;
    }
    if (m_title.Length() == 0) {
        SetTitle(CTorvelString("TorvelApplication"));
    }
    unsigned long win = m_backend->CreateWindow(*mode, m_title);
    if (win == 0) {
        return TE_ERR_DEVICE;
    }
    m_window = win;
    mode->flags |= TE_MODE_SHELL_WINDOW;
    m_runCreate = 1;
    return Open(passOn, mode, win);
}

int ITorvelApplication::Open(int, TorvelDisplayMode* mode, unsigned long window)
{
    if (mode == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    m_mode = *mode;
    m_window = window;
    if (m_title.Length() == 0 && (m_mode.flags & TE_MODE_SHELL_WINDOW) != 0) {
        SetTitle(CTorvelString("TorvelEngine"));
    }
    int result = m_mode.windowed != 0 ? CreateGraphicsWindowed() : CreateGraphicsFullScreen();
    if (result != TE_OK) {
        return result;
    }
    if (m_runCreate) {
        if (GetGraphicsContext()->GetPixelFormat() == TE_PIXEL_PALETTE) {
            // A palette that cannot be built leaves the lookup empty, as before.
            (void)BuildPalette(nullptr);
        }
        result = OnCreate();
        if (result != TE_OK) {
            OnClose();
            Shutdown();
            return result;
        }
    }
    if (m_window != 0) {
        MeasurePresentWait();
    }
    m_frameTimer.Start();
    TorvelSeedRandom();
    m_open = 1;
    if (!m_active) {
        m_active = 1;
        ClearInputTables();
        m_frameTimer.Start();
    }
    return TE_OK;
}

int ITorvelApplication::CreateGraphicsFullScreen()
{
    UpdateWindowRects();
    if (m_graphicsExt != nullptr) {
        int result = m_graphicsExt->Initialize(this);
        if (result == TE_OK) {
            // A resize has no caller to tell.
            (void)m_graphicsExt->Resize(m_mode.width, m_mode.height);
        }
        return result;
    }
    if (m_mode.pixelFormat == 0) {
        m_mode.pixelFormat = TE_PIXEL_RGBA8888;
    }
    return SetDisplayMode(m_mode.pixelFormat);
}

int ITorvelApplication::CreateGraphicsWindowed()
{
    UpdateWindowRects();
    if (m_graphicsExt != nullptr) {
        int result = m_graphicsExt->Initialize(this);
        if (result == TE_OK) {
            // A resize has no caller to tell.
            (void)m_graphicsExt->Resize(m_mode.width, m_mode.height);
        }
        return result;
    }
    return SetDisplayMode(m_mode.pixelFormat != 0 ? m_mode.pixelFormat : TE_PIXEL_RGBA8888);
}

void ITorvelApplication::UpdateWindowRects()
{
    m_clientRect = CRect{0, 0, 0, 0};
    m_windowRect = CRect{0, 0, 0, 0};
    CRect client, onScreen;
    if (m_backend->GetGeometry(m_window, &client, &onScreen)) {
        m_clientRect = client;
        m_windowRect = onScreen;
    }
}

int ITorvelApplication::Run()
{
    m_running = 1;
    for (;;) {
        while (!m_backend->IsEventPending()) {
            if (!m_running) {
                return 0;
            }
            if (m_open && TorvelTakeStopSignal() != 0) {
                // A signal to end: the same orderly close as the window manager's message.
                CloseAndStop();
                return 0;
            }
            if (m_active) {
                CTorvelTimer frameStart;
                frameStart.Init();
                frameStart.Start();
                Tick();
                WaitOutRefresh(frameStart);
            } else {
                PresentFrame();
                TorvelSleep(2000);
            }
            if (!m_running) {
                return 0;
            }
        }
        DispatchXEvent(static_cast<XEvent*>(m_backend->NextEvent()));
        if (!m_running) {
            return 0;
        }
    }
}

void ITorvelApplication::Tick()
{
    if (!m_active || !m_open) {
        return;
    }
    // At most one engine timer per frame. Due-ness is the elapsed time since the last
    // firing, which stays right across the wrap of the 32-bit millisecond clock.
    for (int i = 0; i < m_timers.Count(); ++i) {
        EngineTimer* t = m_timers.At(i);
        uint32_t now = t->clock.GetTimeMs();
        if (TimerDue(now, t->last, t->interval)) {
            t->last = now;
            OnTimer(t->id);
            break;
        }
    }
    if (!m_open) {
        return; // the timer closed the application
    }
    UpdateFrameTime();
    // The index lives in a member so that a removal during the pass can keep it on the
    // runnable after the one that just ran; the count is read again after each call.
    for (m_runIndex = 0; m_runIndex < m_runnables.Count(); ++m_runIndex) {
        m_runnables.At(m_runIndex)->Run(m_frameDelta);
    }
    m_runIndex = kNotRunning;
    if (!m_paused) {
        Render();
        if (m_open && m_active) {
            PresentFrame();
        }
    }
    switch (m_limitMode) {
    case 1: {
        // The frame's own work since the frame timer restarted, so that frames take
        // limitValue ms each.
        CTorvelTimer probe = m_frameTimer;
        probe.Update();
        int rest = m_limitValue - probe.GetMilliseconds();
        if (rest > 0) {
            TorvelSleep(rest);
        }
        break;
    }
    case 2:
        if (m_idle) {
            TorvelSleep(250);
        } else if ((uint32_t)(m_frameTimer.GetTimeMs() - m_lastInputMs) >= (uint32_t)m_limitValue) {
            m_idle = 1;
        }
        break;
    default: break;
    }
}

bool ITorvelApplication::PresentFrame()
{
    if (m_graphicsExt != nullptr) {
        m_graphicsExt->Present();
        return true;
    }
    if (m_presentCallback != nullptr) {
        (this->*m_presentCallback)();
        return true;
    }
    return false;
}

// The device's present waited for its display, which held an active window to one frame per
// refresh. Where presenting returns at once (an X server without vsync, the software screen),
// the run loop must wait instead; only the timing of presents tells the two apart.
void ITorvelApplication::MeasurePresentWait()
{
    const int hz = m_backend->GetRefreshRate();
    m_refreshPeriodUs = 1000000 / (hz > 0 ? hz : kDefaultRefreshHz);
    m_paceToDisplay = 0;
    // The shortest of the timed presents decides: on a loaded machine any one present can
    // be late, but a present that waits for the display is never short.
    long long shortest = -1;
    for (int i = 0; i < kProbePresents; ++i) {
        CTorvelTimer timed;
        timed.Init();
        timed.Start();
        // A draw that fails leaves this frame without it; the next frame draws again.
        (void)GetGraphicsContext()->Fill(0, nullptr);
        if (!PresentFrame()) {
            return;
        }
        timed.Update();
        if (i < kProbePresents - kProbeTimedPresents) {
            continue;
        }
        const long long us = timed.GetMicroseconds();
        if (shortest < 0 || us < shortest) {
            shortest = us;
        }
    }
    // Half a period leaves room for a vblank that came early.
    m_paceToDisplay = shortest >= 0 && shortest < m_refreshPeriodUs / 2;
}

void ITorvelApplication::WaitOutRefresh(const CTorvelTimer& frameStart)
{
    if (!m_paceToDisplay) {
        return;
    }
    CTorvelTimer probe = frameStart;
    probe.Update();
    const int rest = m_refreshPeriodUs - probe.GetMicroseconds();
    if (rest > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(rest));
    }
}

void ITorvelApplication::UpdateFrameTime()
{
    m_frameTimer.Update();
    m_frameDelta = m_frameTimer.GetSeconds();
    if (m_frameDelta > 1.0f) {
        m_frameDelta = 1.0f;
    }
    m_frameTimer.Start();
}

void ITorvelApplication::SetFrameLimit(int mode, int ms)
{
    m_limitMode = mode;
    m_limitValue = mode == 0 ? 10 : ms;
    m_idle = 0;
    m_lastInputMs = m_frameTimer.GetTimeMs();
}

void ITorvelApplication::ResetIdleTimer()
{
    if (!m_open || m_limitMode != 2) {
        return;
    }
    if (m_idle) {
        m_frameTimer.Start();
    }
    m_lastInputMs = m_frameTimer.GetTimeMs();
    m_idle = 0;
}

int ITorvelApplication::AddTimer(int id, int intervalMs)
{
    EngineTimer* t = new EngineTimer;
    t->clock.Init();
    t->id = id;
    t->interval = (uint32_t)intervalMs;
    t->last = t->clock.GetTimeMs();
    return m_timers.Add(t);
}

void ITorvelApplication::RemoveTimer(int id)
{
    for (int i = 0; i < m_timers.Count(); ++i) {
        EngineTimer* t = m_timers.At(i);
        if (t->id == id) {
            t->clock.Stop();
            m_timers.RemoveAt(i);
            delete t;
            return;
        }
    }
}

int ITorvelApplication::AddRunnable(ITorvelRunnable* runnable)
{
    runnable->SetActive(1);
    return m_runnables.Add(runnable);
}

void ITorvelApplication::RemoveRunnable(ITorvelRunnable* runnable)
{
    for (int i = 0; i < m_runnables.Count(); ++i) {
        if (m_runnables.At(i) == runnable) {
            m_runnables.RemoveAt(i);
            if (i <= m_runIndex) {
                --m_runIndex; // the list shifted down under the running index
            }
            runnable->SetActive(0);
            return;
        }
    }
}

void ITorvelApplication::AddEventFilter(ITorvelEventFilter* filter) { m_eventFilters.Add(filter); }

void ITorvelApplication::RemoveEventFilter(ITorvelEventFilter* filter)
{
    for (int i = 0; i < m_eventFilters.Count(); ++i) {
        if (m_eventFilters.At(i) == filter) {
            m_eventFilters.RemoveAt(i);
            return;
        }
    }
}

void ITorvelApplication::ClearInputTables()
{
    memset(m_keyDown, 0, sizeof m_keyDown);
    memset(m_buttonDown, 0, sizeof m_buttonDown);
}

void ITorvelApplication::Deactivate()
{
    if (!m_active) {
        return;
    }
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)GetGraphicsContext()->Fill(0, nullptr);
    m_active = 0;
    ClearInputTables();
    m_frameTimer.Start();
}

void ITorvelApplication::SetActive(int active)
{
    if (m_active == active) {
        return;
    }
    if (!active) {
        // A draw that fails leaves this frame without it; the next frame draws again.
        (void)GetGraphicsContext()->Fill(0, nullptr);
    }
    m_active = active;
    ClearInputTables();
    m_frameTimer.Start();
}

void ITorvelApplication::OnResize(int width, int height)
{
    UpdateWindowRects();
    if (m_graphicsExt != nullptr) {
        // A resize has no caller to tell.
        (void)m_graphicsExt->Resize(width, height);
        return;
    }
    m_mode.width = width;
    m_mode.height = height;
    // A resize has no caller to tell.
    (void)SetDisplayMode(m_screenSurface.GetPixelFormat());
}

void ITorvelApplication::Close()
{
    if ((m_mode.flags & TE_MODE_SHELL_WINDOW) == 0) {
        OnClose();
        Shutdown();
        return;
    }
    CloseAndStop();
}

void ITorvelApplication::CloseAndStop()
{
    Deactivate();
    OnClose();
    Shutdown();
    m_running = 0;
}

void ITorvelApplication::Shutdown()
{
    m_open = 0;
    Deactivate();
    if (m_graphicsExt != nullptr) {
        m_graphicsExt->Shutdown();
        delete m_graphicsExt;
        m_graphicsExt = nullptr;
    }
    m_screenSurface.Destroy();
    ReleaseSoftwareScreen();
    if (m_window != 0) {
        m_running = 0;
        m_backend->ForgetWindow();
    }
    m_window = 0;
    m_mode = TorvelDisplayMode{};
    delete[] m_palette;
    m_palette = nullptr;
    delete[] m_colourLookup;
    m_colourLookup = nullptr;
    for (int i = 0; i < m_timers.Count(); ++i) {
        EngineTimer* t = m_timers.At(i);
        t->clock.Stop();
        delete t;
    }
    m_timers.Clear();
    m_runnables.Clear();
    m_eventFilters.Clear();
}

void ITorvelApplication::SetModeFlag(int on)
{
    if (on) {
        m_mode.flags |= TE_MODE_FLAG_20;
    } else {
        m_mode.flags &= ~TE_MODE_FLAG_20;
    }
}
