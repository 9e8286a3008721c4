// The dispatch of the window system's events as engine input events.
#include "engine/runtime/shell/TorvelApplication.h"

#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/runtime/shell/TorvelKeys.h"
#include "engine/runtime/shell/TorvelWindowBackend.h"

#include <cstring>

// Offers a raw event to the filters and, when none consumes it, has the backend translate it and
// acts on the result: input passes through OnEvent, while focus, resize and close act on the shell
// directly. OnEvent drops input while paused or inactive, uses m_keyDown and m_buttonDown to
// report a press once, and refreshes m_pointer through UpdatePointer before a pointer handler
// runs. Motion is sent on once per held button, so a move with no button down reaches no handler
// and leaves m_pointer as it was.
int ITorvelApplication::DispatchXEvent(XEvent* event)
{
    int consumed = 0;
    for (int i = 0; i < m_eventFilters.Count(); ++i) {
        if (m_eventFilters.At(i)->FilterEvent(event)) {
            consumed = 1;
        }
    }
    if (consumed) {
        return 1;
    }
    TorvelWindowEvent w;
    m_backend->Translate(event, &w);
    CTorvelEvent& e = w.input;
    switch (w.kind) {
    case TE_WINDOW_INPUT:
        if (e.type == TE_EVENT_KEY_DOWN) {
            if (m_window != 0) {
                OnEvent(&e);
            }
            // The key's own handler may have closed the window.
            if (m_window != 0 && w.character != 0) {
                // The character follows as a second event, so OnKeyDown runs before OnChar. When a
                // held key sends repeated key-downs, OnEvent reports the key once but still passes
                // on each character.
                CTorvelEvent c;
                c.type = TE_EVENT_CHAR;
                c.character = w.character;
                OnEvent(&c);
            }
        } else if (e.type == TE_EVENT_KEY_UP && m_window == 0) {
            // With the window gone the release bypasses OnEvent; clearing the whole table keeps
            // other keys from staying marked as held.
            memset(m_keyDown, 0, sizeof m_keyDown);
        } else {
            OnEvent(&e);
        }
        break;
    case TE_WINDOW_MOTION:
        for (int b = 0; b < 8; ++b) {
            if (m_buttonDown[b]) {
                CTorvelEvent m;
                m.type = TE_EVENT_MOTION;
                m.button = b;
                m.x = e.x;
                m.y = e.y;
                OnEvent(&m);
            }
        }
        break;
    case TE_WINDOW_FOCUS_IN:
        if (!m_active) {
            SetActive(1);
        }
        break;
    case TE_WINDOW_FOCUS_OUT:
        if (m_active) {
            SetActive(0);
        }
        break;
    case TE_WINDOW_RESIZED:
        if (m_open) {
            ITorvelGraphicsContext* gc = GetGraphicsContext();
            if (w.width != gc->GetWidth() || w.height != gc->GetHeight()) {
                OnResize(w.width, w.height);
            }
        }
        break;
    case TE_WINDOW_CLOSE: CloseAndStop(); break;
    case TE_WINDOW_LOST:
        // The same orderly end as a close, without clearing a window that is gone.
        m_active = 0;
        ClearInputTables();
        CloseAndStop();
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
    // Stands before the active check, so input to an inactive application still ends the idle
    // state; input while paused does not.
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
    // The pointer record is already updated here, so a button outside 0 to 7 still moves the
    // pointer but calls no handler. Wheel events pass the same check.
    if (b < 0 || b > 7) {
        return;
    }
    CTorvelVector2* at = &m_pointer.normalized;
    switch (event->type) {
    case TE_EVENT_BUTTON_DOWN:
        if (!m_buttonDown[b]) {
            // Marked before the handlers run, so IsButtonDown already reports the new state inside
            // them.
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
