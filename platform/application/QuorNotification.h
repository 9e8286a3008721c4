#pragma once
// Base of the application's pop-ups (toasts and the advertisement): drawn over the top
// state, offered input before it, deleted by the application once closed.
#include "engine/runtime/TorvelTypes.h"
#include "platform/ui/UIHandled.h"
class CQuorApplication;

class CQuorNotification {
public:
    CQuorNotification() = default;
    virtual ~CQuorNotification() = default;
    CQuorNotification(const CQuorNotification&) = delete;
    CQuorNotification& operator=(const CQuorNotification&) = delete;

    virtual int Attach(CQuorApplication* application)
    {
        m_application = application;
        return TE_OK;
    }
    virtual void Release() {}
    virtual int OnResize(int, int) { return UI_HANDLED; }
    virtual int OnPointerDown(int, int, int) { return UI_HANDLED; }
    virtual int OnPointerUp(int, int, int) { return UI_HANDLED; }
    virtual int OnPointerMove(int, int, int) { return UI_HANDLED; }
    virtual void Close() { m_closed = 1; }
    virtual int IsClosed() { return m_closed; }
    virtual void Render() {}
    virtual void Update(float) {}

protected:
    CQuorApplication* m_application = nullptr;
    int m_closed = 0;
};
