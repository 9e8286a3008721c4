#include "engine/runtime/shell/TorvelApplication.h"

#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelGraphicsExt_GLES2.h"
#include "engine/runtime/shell/TorvelShellX11.h"

#include <cstring>

namespace {
int g_engineFlags = 0;

const long kFullScreenEvents = 0x6B804F; // with PropertyChange
const long kWindowedEvents = 0x2B804F;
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
    // Without a display neither GTK nor X can work; the process must not end here, so
    // the window creation reports a device failure instead.
    TorvelShellInitToolkit();
    m_display = XOpenDisplay(nullptr);
    if (m_display != nullptr) {
        m_screenNumber = DefaultScreen(m_display);
    }
    m_graphicsExt = new CTorvelGraphicsExt_GLES2();
}

ITorvelApplication::~ITorvelApplication()
{
    Shutdown();
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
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
    if (m_display == nullptr) {
        return TE_ERR_DEVICE;
    }
    if (m_title.Length() == 0) {
        SetTitle(CTorvelString("TorvelApplication"));
    }
    Display* dpy = m_display;
    Window root = RootWindow(dpy, m_screenNumber);
    XSetWindowAttributes attrs;
    memset(&attrs, 0, sizeof attrs);
    Window win;
    if (mode->windowed == 0) {
        attrs.event_mask = kFullScreenEvents;
        win = XCreateWindow(dpy, root, 0, 0, (unsigned)mode->width, (unsigned)mode->height, 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attrs);
    } else {
        attrs.event_mask = kWindowedEvents;
        attrs.border_pixel = 0;
        attrs.colormap = DefaultColormap(dpy, m_screenNumber);
        win = XCreateWindow(dpy, root, 0, 0, (unsigned)mode->width, (unsigned)mode->height, 0,
                            DefaultDepth(dpy, 0), InputOutput, CopyFromParent,
                            CWBorderPixel | CWEventMask | CWColormap, &attrs);
    }
    if (win == 0) {
        return TE_ERR_DEVICE;
    }
    m_window = win;

    static const char kClass[] = "TorvelEngineApp";
    XChangeProperty(dpy, win, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                    (const unsigned char*)kClass, 15);
    // Without a window manager nobody has interned the protocol atoms yet; interning them
    // here keeps the close message working once one runs (or a test sends it).
    m_deleteAtom = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom protocols = (Atom)m_deleteAtom;
    XSetWMProtocols(dpy, win, &protocols, 1);

    std::string title = TorvelShellNarrow(m_title);
    if (mode->windowed == 0) {
        Atom fullScreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
        Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
        XChangeProperty(dpy, win, state, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char*)&fullScreen, 1);
        XStoreName(dpy, win, title.c_str());
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = win;
        ev.xclient.message_type = state;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1; // add
        ev.xclient.data.l[1] = (long)fullScreen;
        XSendEvent(dpy, root, False, SubstructureNotifyMask, &ev);
    } else {
        XSetStandardProperties(dpy, win, title.c_str(), title.c_str(), None, nullptr, 0, nullptr);
        XMapRaised(dpy, win);
    }
    XMapWindow(dpy, win);
    XWMHints* hints = XAllocWMHints();
    if (hints != nullptr) {
        hints->flags = InputHint;
        hints->input = True;
        XSetWMHints(dpy, win, hints);
        XFree(hints);
    }
    m_gc = DefaultGC(dpy, m_screenNumber);
    if (mode->windowed == 0) {
        Atom hildon = XInternAtom(dpy, "_HILDON_NON_COMPOSITED_WINDOW", False);
        long one = 1;
        XChangeProperty(dpy, win, hildon, XA_CARDINAL, 32, PropModeReplace,
                        (const unsigned char*)&one, 1);
    }
    // Held keys never repeat their key-down: X reports a repeat as a press without a
    // release once detectable auto-repeat is on.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(dpy, True, &supported);
    XFlush(dpy);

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
            BuildPalette(nullptr);
        }
        result = OnCreate();
        if (result != TE_OK) {
            OnClose();
            Shutdown();
            return result;
        }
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
            m_graphicsExt->Resize(m_mode.width, m_mode.height);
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
            m_graphicsExt->Resize(m_mode.width, m_mode.height);
        }
        return result;
    }
    return SetDisplayMode(m_mode.pixelFormat != 0 ? m_mode.pixelFormat : TE_PIXEL_RGBA8888);
}

void ITorvelApplication::UpdateWindowRects()
{
    m_clientRect = CRect{0, 0, 0, 0};
    m_windowRect = CRect{0, 0, 0, 0};
    if (m_display == nullptr || m_window == 0) {
        return;
    }
    Window root;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(m_display, m_window, &root, &x, &y, &w, &h, &border, &depth)) {
        m_clientRect = CRect{0, 0, (int)w, (int)h};
        m_windowRect = CRect{x, y, x + (int)w, y + (int)h};
    }
}

int ITorvelApplication::Run()
{
    m_running = 1;
    for (;;) {
        while (m_display == nullptr || !XPending(m_display)) {
            if (!m_running) {
                return 0;
            }
            if (m_active) {
                Tick();
            } else {
                if (m_graphicsExt != nullptr) {
                    m_graphicsExt->Present();
                } else if (m_presentCallback != nullptr) {
                    (this->*m_presentCallback)();
                }
                TorvelSleep(2000);
            }
            if (!m_running) {
                return 0;
            }
        }
        XEvent ev;
        XNextEvent(m_display, &ev);
        DispatchXEvent(&ev);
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
    for (int i = 0; i < m_timers.count; ++i) {
        EngineTimer* t = (EngineTimer*)m_timers.items[i];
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
    for (int i = 0; i < m_runnables.count; ++i) {
        ((ITorvelRunnable*)m_runnables.items[i])->Run(m_frameDelta);
    }
    if (!m_paused) {
        Render();
        if (m_open && m_active) {
            if (m_graphicsExt != nullptr) {
                m_graphicsExt->Present();
            } else if (m_presentCallback != nullptr) {
                (this->*m_presentCallback)();
            }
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
    for (int i = 0; i < m_timers.count; ++i) {
        EngineTimer* t = (EngineTimer*)m_timers.items[i];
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
    for (int i = 0; i < m_runnables.count; ++i) {
        if (m_runnables.items[i] == runnable) {
            m_runnables.RemoveAt(i);
            runnable->SetActive(0);
            return;
        }
    }
}

void ITorvelApplication::AddEventFilter(ITorvelEventFilter* filter) { m_eventFilters.Add(filter); }

void ITorvelApplication::RemoveEventFilter(ITorvelEventFilter* filter)
{
    for (int i = 0; i < m_eventFilters.count; ++i) {
        if (m_eventFilters.items[i] == filter) {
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
    GetGraphicsContext()->Fill(0, nullptr);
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
        GetGraphicsContext()->Fill(0, nullptr);
    }
    m_active = active;
    ClearInputTables();
    m_frameTimer.Start();
}

void ITorvelApplication::OnResize(int width, int height)
{
    UpdateWindowRects();
    if (m_graphicsExt != nullptr) {
        m_graphicsExt->Resize(width, height);
        return;
    }
    m_mode.width = width;
    m_mode.height = height;
    SetDisplayMode(m_screenSurface.GetPixelFormat());
}

void ITorvelApplication::Close()
{
    if ((m_mode.flags & TE_MODE_SHELL_WINDOW) == 0) {
        OnClose();
        Shutdown();
        return;
    }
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
        m_gc = nullptr;
    }
    m_window = 0;
    m_mode = TorvelDisplayMode{};
    delete[] m_palette;
    m_palette = nullptr;
    delete[] m_colourLookup;
    m_colourLookup = nullptr;
    for (int i = 0; i < m_timers.count; ++i) {
        EngineTimer* t = (EngineTimer*)m_timers.items[i];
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
