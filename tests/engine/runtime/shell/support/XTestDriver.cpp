/*
 * Input, messages and property reads go over the driver's own X connection, while PumpEventsUntil
 * handles the events that arrive on the application's connection. A test therefore acts through
 * the driver first and pumps afterwards to let the shell see the result. Injected input is only
 * flushed to the server, whereas focus changes, window messages and window destruction wait for it
 * with XSync. Ok must hold before the other methods are used, because they hand m_display straight
 * to Xlib.
 */
#include "tests/engine/runtime/shell/support/XTestDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <dlfcn.h>

CXTestDriver::CXTestDriver() { m_display = XOpenDisplay(nullptr); }

CXTestDriver::~CXTestDriver()
{
    if (m_display != nullptr) {
        if (m_other != 0) {
            XDestroyWindow(m_display, m_other);
        }
        XCloseDisplay(m_display);
    }
}

void CXTestDriver::Key(unsigned long keysym, bool press)
{
    // A keycode names a physical key, so XK_a and XK_A usually give the same one; for the capital,
    // hold Shift with Key around the tap.
    KeyCode code = XKeysymToKeycode(m_display, keysym);
    XTestFakeKeyEvent(m_display, code, press ? True : False, CurrentTime);
    XFlush(m_display);
}

void CXTestDriver::Tap(unsigned long keysym)
{
    Key(keysym, true);
    Key(keysym, false);
}

void CXTestDriver::Button(unsigned button, bool press)
{
    XTestFakeButtonEvent(m_display, button, press ? True : False, CurrentTime);
    XFlush(m_display);
}

void CXTestDriver::MoveTo(int x, int y)
{
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    XFlush(m_display);
}

void CXTestDriver::Focus(unsigned long window)
{
    // The window must be viewable by now, or the server answers BadMatch.
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
}

unsigned long CXTestDriver::OtherWindow()
{
    // Made on first use and then reused; the destructor destroys it.
    if (m_other == 0) {
        m_other =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 900, 600, 10, 10, 0, 0, 0);
        XMapWindow(m_display, m_other);
        XSync(m_display, False);
    }
    return m_other;
}

void CXTestDriver::SendDelete(unsigned long window)
{
    // The message a window manager sends when the user closes a window: type WM_PROTOCOLS, with
    // the protocol's atom first and the time second. It is a request, so the window stays until
    // its owner acts on it. With an empty event mask the server delivers it to the client that
    // created the window.
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &ev);
    XSync(m_display, False);
}

void CXTestDriver::DestroyWindow(unsigned long window)
{
    XDestroyWindow(m_display, window);
    XSync(m_display, False);
}

void CXTestDriver::KillClientOf(unsigned long window)
{
    XKillClient(m_display, window);
    XSync(m_display, False);
}

void CXTestDriver::Sync() { XSync(m_display, False); }

unsigned long CXTestDriver::Atom(const char* name) { return XInternAtom(m_display, name, False); }

std::string CXTestDriver::StringProperty(unsigned long window, const char* name)
{
    ::Atom type;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    // The length counts 4-byte units, so at most 4096 bytes are read. A missing property is also a
    // Success, but with format 0, and so gives an empty result.
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, name, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
        if (format == 8) {
            out.assign((const char*)data, items);
        }
        XFree(data);
    }
    return out;
}

std::vector<unsigned long> CXTestDriver::Property32(unsigned long window, const char* name)
{
    ::Atom type;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, name, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            // Xlib hands out format 32 items as an array of long, which is 8 bytes each on 64-bit
            // Linux; reading them as 32-bit integers would split every item in two.
            const long* values = (const long*)data;
            for (unsigned long i = 0; i < items; ++i) {
                out.push_back((unsigned long)values[i]);
            }
        }
        XFree(data);
    }
    return out;
}

void PumpEvents(CRecordingShellApplication& app, int ms)
{
    // The condition never holds, so the pumping goes on until the time is up.
    PumpEventsUntil(
        app, [] { return false; }, ms);
}

bool PumpEventsUntil(CRecordingShellApplication& app, const std::function<bool()>& done,
                     int limitMs)
{
    CTorvelTimer t;
    t.Init();
    t.Start();
    for (;;) {
        // A null display ends the wait at once with done's answer, instead of using up the limit.
        Display* dpy = app.GetDisplay();
        if (dpy == nullptr) {
            return done();
        }
        XSync(dpy, False);
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            app.DispatchXEvent(&ev);
        }
        // Asked after the queue is drained and before the clock is read, so even a limit of 0
        // handles the pending events once.
        if (done()) {
            return true;
        }
        t.Update();
        if (t.GetMilliseconds() >= limitMs) {
            return done();
        }
        TorvelSleep(5);
    }
}

namespace {
// Mesa unloads its driver when the last EGL display ends, leaving the leak checker with
// frames of an unknown module for the driver's own lasting allocations. Keeping the driver
// loaded lets the suppressions of tests/support name it.
struct KeepGlDriverLoaded {
    // Runs during static initialisation, before main. The handle is dropped on purpose, as
    // RTLD_NODELETE keeps the library loaded; if neither path opens, nothing changes.
    KeepGlDriverLoaded()
    {
        for (const char* path :
             {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"}) {
            if (dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE) != nullptr) {
                break;
            }
        }
    }
} g_keepGlDriverLoaded;
} // namespace
