#include "tests/support/window/ThornetWindowViewer.h"

// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

CThornetWindowViewer::CThornetWindowViewer(const CThornetWindowDriver& driver)
    : m_display(ThornetOpenDisplay()), m_window(driver.WindowId())
{
    if (!m_display || !m_window) return;
    int errorBase = 0;
    // The driver's damage object reports to its own connection: this one needs its own to
    // tell a frame drawn between two of its screenshots.
    if (XDamageQueryExtension(m_display, &m_damageEvents, &errorBase))
        m_damage = XDamageCreate(m_display, m_window, XDamageReportNonEmpty);
    XSync(m_display, False);
}

CThornetWindowViewer::~CThornetWindowViewer()
{
    if (!m_display) return;
    if (m_damage) XDamageDestroy(m_display, m_damage);
    XSync(m_display, False);
    XCloseDisplay(m_display);
}

ThornetShot CThornetWindowViewer::Take()
{
    if (!m_display) return {};
    // This thread cannot ask whether the program runs (the driver reaps it): a window gone
    // draws nothing, and each screenshot of it waits the frame's bound and comes empty.
    if (m_damage)
        ThornetAwaitDrawn(m_display, m_window, m_damage, m_damageEvents, [] { return true; });
    return ThornetGrabWindow(m_display, m_window);
}
