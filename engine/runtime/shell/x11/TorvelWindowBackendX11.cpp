#include "engine/runtime/shell/x11/TorvelWindowBackendX11.h"

#include "engine/runtime/shell/TorvelKeys.h"
#include "engine/runtime/shell/x11/TorvelShellX11.h"

#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstring>

namespace {
const long kFullScreenEvents = 0x6B804F; // with PropertyChange
const long kWindowedEvents = 0x2B804F;

const unsigned kKeysymReturn = 0xFF0D;
const unsigned kKeysymKpEnter = 0xFF8D;

// X numbers the wheel's two directions as buttons 4 and 5.
const unsigned kWheelUpButton = 4;
const unsigned kWheelDownButton = 5;
const int kWheelStep = 120;

// A lost connection (the server gone, the client killed) must not end the process inside
// Xlib: the backend notes it and reports a close, so the application ends in order.
void OnConnectionLost(Display*, void* backend)
{
    fprintf(stderr, "The connection to the X server was lost.\n");
    static_cast<CTorvelWindowBackendX11*>(backend)->MarkConnectionLost();
}

// Replaces the toolkit's handler, which ends the process at once; what follows is the
// display's exit handler above.
int IgnoreIOError(Display*) { return 0; }
} // namespace

CTorvelWindowBackendX11::CTorvelWindowBackendX11()
{
    // Without a display neither GTK nor X can work; the process must not end here, so
    // the window creation reports a device failure instead.
    TorvelShellInitToolkit();
    m_display = XOpenDisplay(nullptr);
    if (m_display != nullptr) {
        m_screenNumber = DefaultScreen(m_display);
        XSetIOErrorHandler(IgnoreIOError);
        XSetIOErrorExitHandler(m_display, OnConnectionLost, this);
    }
    m_event = new XEvent;
}

CTorvelWindowBackendX11::~CTorvelWindowBackendX11()
{
    ReleaseScreen();
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
    delete static_cast<XEvent*>(m_event);
}

unsigned long CTorvelWindowBackendX11::CreateWindow(const TorvelDisplayMode& mode,
                                                    const CTorvelString& title)
{
    if (m_display == nullptr) {
        return 0;
    }
    Display* dpy = m_display;
    Window root = RootWindow(dpy, m_screenNumber);
    XSetWindowAttributes attrs;
    memset(&attrs, 0, sizeof attrs);
    Window win;
    if (mode.windowed == 0) {
        attrs.event_mask = kFullScreenEvents;
        win = XCreateWindow(dpy, root, 0, 0, (unsigned)mode.width, (unsigned)mode.height, 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attrs);
    } else {
        attrs.event_mask = kWindowedEvents;
        attrs.border_pixel = 0;
        attrs.colormap = DefaultColormap(dpy, m_screenNumber);
        win = XCreateWindow(dpy, root, 0, 0, (unsigned)mode.width, (unsigned)mode.height, 0,
                            DefaultDepth(dpy, 0), InputOutput, CopyFromParent,
                            CWBorderPixel | CWEventMask | CWColormap, &attrs);
    }
    if (win == 0) {
        return 0;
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

    std::string text = TorvelShellNarrow(title);
    if (mode.windowed == 0) {
        Atom fullScreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
        Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
        XChangeProperty(dpy, win, state, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char*)&fullScreen, 1);
        XStoreName(dpy, win, text.c_str());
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
        XSetStandardProperties(dpy, win, text.c_str(), text.c_str(), None, nullptr, 0, nullptr);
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
    if (mode.windowed == 0) {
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
    return win;
}

bool CTorvelWindowBackendX11::GetGeometry(unsigned long window, CRect* client, CRect* onScreen)
{
    if (m_display == nullptr || window == 0) {
        return false;
    }
    Window root;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(m_display, window, &root, &x, &y, &w, &h, &border, &depth)) {
        return false;
    }
    *client = CRect{0, 0, (int)w, (int)h};
    *onScreen = CRect{x, y, x + (int)w, y + (int)h};
    return true;
}

void CTorvelWindowBackendX11::SetTitle(unsigned long window, const CTorvelString& title)
{
    if (m_display == nullptr || window == 0) {
        return;
    }
    std::string text = TorvelShellNarrow(title);
    XSetStandardProperties(m_display, window, text.c_str(), text.c_str(), None, nullptr, 0,
                           nullptr);
    XStoreName(m_display, window, text.c_str());
    // Synced, not only flushed: the title is on the window when SetTitle returns, for any
    // other client that reads it next.
    XSync(m_display, False);
}

void CTorvelWindowBackendX11::GetScreenSize(int* width, int* height)
{
    *width = m_display != nullptr ? DisplayWidth(m_display, m_screenNumber) : 0;
    *height = m_display != nullptr ? DisplayHeight(m_display, m_screenNumber) : 0;
}

int CTorvelWindowBackendX11::GetRefreshRate()
{
    int eventBase = 0, errorBase = 0;
    if (m_display == nullptr || !XRRQueryExtension(m_display, &eventBase, &errorBase)) {
        return 0;
    }
    XRRScreenConfiguration* config =
        XRRGetScreenInfo(m_display, RootWindow(m_display, m_screenNumber));
    if (config == nullptr) {
        return 0;
    }
    const int rate = XRRConfigCurrentRate(config);
    XRRFreeScreenConfigInfo(config);
    return rate > 0 ? rate : 0;
}

bool CTorvelWindowBackendX11::IsEventPending()
{
    if (m_display == nullptr) {
        return false;
    }
    if (m_lost) {
        return !m_lossReported;
    }
    // XPending may find the connection broken, which marks it lost.
    return XPending(m_display) != 0 || (m_lost && !m_lossReported);
}

void* CTorvelWindowBackendX11::NextEvent()
{
    XEvent* event = static_cast<XEvent*>(m_event);
    // The window's destruction goes before the focus and map changes it queued: answering
    // those would draw into a window that is gone.
    if (!m_lost &&
        (m_window == 0 || !XCheckTypedWindowEvent(m_display, m_window, DestroyNotify, event))) {
        XNextEvent(m_display, event);
    }
    if (m_lost) {
        // Stands for the close the dead connection can no longer deliver.
        memset(event, 0, sizeof *event);
        event->type = DestroyNotify;
        event->xdestroywindow.window = m_window;
        m_lossReported = true;
    }
    return m_event;
}

void CTorvelWindowBackendX11::Translate(void* nativeEvent, TorvelWindowEvent* out)
{
    XEvent* event = static_cast<XEvent*>(nativeEvent);
    *out = TorvelWindowEvent{};
    CTorvelEvent& e = out->input;
    switch (event->type) {
    case KeyPress: {
        KeySym sym = XLookupKeysym(&event->xkey, 0);
        if (sym == kKeysymKpEnter) {
            sym = kKeysymReturn;
        }
        out->kind = TE_WINDOW_INPUT;
        e.type = TE_EVENT_KEY_DOWN;
        e.keysym = (int)sym;
        char text[10];
        memset(text, 0, sizeof text);
        KeySym typed = NoSymbol;
        if (XLookupString(&event->xkey, text, sizeof text, &typed, nullptr) != 0) {
            out->character = TorvelKeyCharacter((unsigned char)text[0], (unsigned)typed);
        }
        break;
    }
    case KeyRelease:
        out->kind = TE_WINDOW_INPUT;
        e.type = TE_EVENT_KEY_UP;
        e.keysym = (int)XLookupKeysym(&event->xkey, 0);
        break;
    case ButtonPress:
        out->kind = TE_WINDOW_INPUT;
        e.x = event->xbutton.x;
        e.y = event->xbutton.y;
        if (event->xbutton.button == kWheelUpButton || event->xbutton.button == kWheelDownButton) {
            e.type = TE_EVENT_WHEEL;
            e.wheel = event->xbutton.button == kWheelUpButton ? kWheelStep : -kWheelStep;
        } else {
            e.type = TE_EVENT_BUTTON_DOWN;
            e.button = (int)event->xbutton.button - 1;
        }
        break;
    case ButtonRelease:
        // Every button that gives a button-down gives its button-up too, so that no
        // button stays held after it was let go.
        if (event->xbutton.button != kWheelUpButton && event->xbutton.button != kWheelDownButton) {
            out->kind = TE_WINDOW_INPUT;
            e.type = TE_EVENT_BUTTON_UP;
            e.button = (int)event->xbutton.button - 1;
            e.x = event->xbutton.x;
            e.y = event->xbutton.y;
        }
        break;
    case MotionNotify:
        out->kind = TE_WINDOW_MOTION;
        e.type = TE_EVENT_MOTION;
        e.x = event->xmotion.x;
        e.y = event->xmotion.y;
        break;
    case FocusIn: out->kind = TE_WINDOW_FOCUS_IN; break;
    case FocusOut: out->kind = TE_WINDOW_FOCUS_OUT; break;
    case ConfigureNotify:
        out->kind = TE_WINDOW_RESIZED;
        out->width = event->xconfigure.width;
        out->height = event->xconfigure.height;
        break;
    case DestroyNotify:
        // Destroyed by another client instead of closed: nothing can be shown any more, so
        // the application ends as on a close.
        if (m_window != 0 && event->xdestroywindow.window == m_window) {
            m_window = 0;
            out->kind = TE_WINDOW_LOST;
        }
        break;
    case ClientMessage:
        if (m_deleteAtom != 0 && (unsigned long)event->xclient.data.l[0] == m_deleteAtom) {
            out->kind = TE_WINDOW_CLOSE;
        }
        break;
    default: break;
    }
}
