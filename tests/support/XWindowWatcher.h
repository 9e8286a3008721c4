#pragma once
// Watches a top-level window of the X server on $DISPLAY by its title: whether it is shown,
// and screenshots of it as 0xRRGGBB pixels. For programs that look at the executable from
// outside, as a person does. Include it last: Xlib's macros (None, Status) would break
// headers after it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

struct XWindowShot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    bool Empty() const { return px.empty(); }
    uint32_t At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

class CXWindowWatcher {
public:
    explicit CXWindowWatcher(std::string title)
        : m_display(XOpenDisplay(nullptr)), m_title(std::move(title))
    {
        // A window that went away (its program ended) fails a request; Xlib's default
        // handler would end the watcher.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~CXWindowWatcher()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    CXWindowWatcher(const CXWindowWatcher&) = delete;
    CXWindowWatcher& operator=(const CXWindowWatcher&) = delete;

    bool HasDisplay() const { return m_display != nullptr; }
    // Forgets the window found, for a new program's.
    void Forget() { m_window = 0; }
    // Looks once for a shown window of the title; true when there is one.
    bool Find()
    {
        if (m_window || !m_display) return m_window != 0;
        Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count)) return false;
        for (unsigned i = 0; i < count && !m_window; ++i) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(m_display, children[i], &name) && name && m_title == name &&
                XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable)
                m_window = children[i];
            if (name) XFree(name);
        }
        if (children) XFree(children);
        return m_window != 0;
    }
    // The window's pixels now; empty when it is not there.
    XWindowShot Take()
    {
        XWindowShot shot;
        XWindowAttributes a;
        if (!m_window || !XGetWindowAttributes(m_display, m_window, &a)) return shot;
        XImage* image = XGetImage(m_display, m_window, 0, 0, unsigned(a.width), unsigned(a.height),
                                  AllPlanes, ZPixmap);
        if (!image) return shot;
        shot.w = a.width;
        shot.h = a.height;
        shot.px.resize(size_t(a.width) * size_t(a.height));
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                shot.px[size_t(y) * size_t(a.width) + size_t(x)] =
                    uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
        XDestroyImage(image);
        return shot;
    }

private:
    Display* m_display;
    Window m_window = 0;
    std::string m_title;
};
