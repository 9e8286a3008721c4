// Translation of X events into engine input events and their dispatch.
#include "engine/runtime/shell/TorvelApplication.h"

#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/runtime/shell/TorvelKeys.h"
#include "engine/runtime/shell/TorvelShellX11.h"

#include <cstring>

namespace {
const unsigned kKeysymReturn = 0xFF0D;
const unsigned kKeysymKpEnter = 0xFF8D;
} // namespace

int ITorvelApplication::DispatchXEvent(XEvent* event)
{
    int consumed = 0;
    for (int i = 0; i < m_eventFilters.count; ++i) {
        if (((ITorvelEventFilter*)m_eventFilters.items[i])->FilterEvent(event)) {
            consumed = 1;
        }
    }
    if (consumed) {
        return 1;
    }
    CTorvelEvent e;
    switch (event->type) {
    case KeyPress:
        if (m_window != 0) {
            KeySym sym = XLookupKeysym(&event->xkey, 0);
            if (sym == kKeysymKpEnter) {
                sym = kKeysymReturn;
            }
            e.type = TE_EVENT_KEY_DOWN;
            e.keysym = (int)sym;
            OnEvent(&e);
        }
        if (m_window != 0) {
            char text[10];
            memset(text, 0, sizeof text);
            KeySym ignored;
            if (XLookupString(&event->xkey, text, sizeof text, &ignored, nullptr) != 0) {
                CTorvelEvent c;
                c.type = TE_EVENT_CHAR;
                c.character = (unsigned char)text[0];
                OnEvent(&c);
            }
        }
        break;
    case KeyRelease:
        if (m_window != 0) {
            e.type = TE_EVENT_KEY_UP;
            e.keysym = (int)XLookupKeysym(&event->xkey, 0);
            OnEvent(&e);
        } else {
            memset(m_keyDown, 0, sizeof m_keyDown);
        }
        break;
    case ButtonPress:
        e.x = event->xbutton.x;
        e.y = event->xbutton.y;
        if (event->xbutton.button == 4 || event->xbutton.button == 5) {
            e.type = TE_EVENT_WHEEL;
            e.wheel = event->xbutton.button == 4 ? 120 : -120;
        } else {
            e.type = TE_EVENT_BUTTON_DOWN;
            e.button = (int)event->xbutton.button - 1;
        }
        OnEvent(&e);
        break;
    case ButtonRelease:
        // Every button that gives a button-down gives its button-up too, so that no
        // button stays held after it was let go.
        if (event->xbutton.button != 4 && event->xbutton.button != 5) {
            e.type = TE_EVENT_BUTTON_UP;
            e.button = (int)event->xbutton.button - 1;
            e.x = event->xbutton.x;
            e.y = event->xbutton.y;
            OnEvent(&e);
        }
        break;
    case MotionNotify:
        for (int b = 0; b < 8; ++b) {
            if (m_buttonDown[b]) {
                CTorvelEvent m;
                m.type = TE_EVENT_MOTION;
                m.button = b;
                m.x = event->xmotion.x;
                m.y = event->xmotion.y;
                OnEvent(&m);
            }
        }
        break;
    case FocusIn:
        if (!m_active) {
            SetActive(1);
        }
        break;
    case FocusOut:
        if (m_active) {
            SetActive(0);
        }
        break;
    case ConfigureNotify:
        if (m_open) {
            ITorvelGraphicsContext* gc = GetGraphicsContext();
            if (event->xconfigure.width != gc->GetWidth() ||
                event->xconfigure.height != gc->GetHeight()) {
                OnResize(event->xconfigure.width, event->xconfigure.height);
            }
        }
        break;
    case ClientMessage:
        if (m_deleteAtom != 0 && (unsigned long)event->xclient.data.l[0] == m_deleteAtom) {
            Deactivate();
            OnClose();
            Shutdown();
            m_running = 0;
        }
        break;
    default: break;
    }
    return 1;
}

void ITorvelApplication::UpdatePointer(CTorvelEvent* event)
{
    m_pointer.x = event->x;
    m_pointer.y = event->y;
    m_pointer.wheelTotal += event->wheel;
    ITorvelGraphicsContext* gc = GetGraphicsContext();
    m_pointer.normalized.x = gc->ToNormalizedX(event->x);
    m_pointer.normalized.y = gc->ToNormalizedY(event->y);
}

void ITorvelApplication::OnEvent(CTorvelEvent* event)
{
    if (m_paused) {
        return;
    }
    if (m_open && m_limitMode == 2) {
        if (m_idle) {
            m_frameTimer.Start();
        }
        m_lastInputMs = m_frameTimer.GetTimeMs();
        m_idle = 0;
    }
    if (!m_active) {
        return;
    }
    switch (event->type) {
    case TE_EVENT_KEY_DOWN: {
        int code = TorvelKeysymToKeyCode((unsigned)event->keysym);
        if (m_keyDown[code] == 0) {
            m_keyDown[code] = 1;
            OnKeyDown(code);
        }
        return;
    }
    case TE_EVENT_KEY_UP: m_keyDown[TorvelKeysymToKeyCode((unsigned)event->keysym)] = 0; return;
    case TE_EVENT_CHAR: OnChar(event->character); return;
    case TE_EVENT_BUTTON_DOWN:
    case TE_EVENT_BUTTON_UP:
    case TE_EVENT_MOTION:
    case TE_EVENT_WHEEL: break;
    default: return;
    }
    UpdatePointer(event);
    int b = event->button;
    if (b < 0 || b > 7) {
        return;
    }
    CTorvelVector2* at = &m_pointer.normalized;
    switch (event->type) {
    case TE_EVENT_BUTTON_DOWN:
        if (!m_buttonDown[b]) {
            m_buttonDown[b] = 1;
            OnMouseDown(b, event->x, event->y);
            OnPointerDown(b, at);
        }
        break;
    case TE_EVENT_BUTTON_UP:
        if (m_buttonDown[b]) {
            m_buttonDown[b] = 0;
            OnMouseUp(b, event->x, event->y);
            OnPointerUp(b, at);
        }
        break;
    case TE_EVENT_MOTION:
        if (m_buttonDown[b]) {
            OnMouseMove(b, event->x, event->y);
            OnPointerMove(b, at);
        } else {
            m_buttonDown[b] = 1;
            OnMouseDown(b, event->x, event->y);
        }
        break;
    case TE_EVENT_WHEEL:
        OnMouseWheel(event->wheel, event->x, event->y);
        OnPointerWheel(event->wheel, at);
        break;
    default: break;
    }
}
