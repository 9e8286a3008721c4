#pragma once
// A screen-level state on the application's state stack. The stack owns its states; only
// the top state is drawn and it is updated first. Input operations return non-zero to
// consume the event; the defaults consume everything, so a state passes on only what it
// chooses to.
#include "engine/runtime/TorvelTypes.h"
#include "platform/ui/UIHandled.h"
class CQuorApplication;

// What an input operation, Update or OnFocusChanged answers: whether the pass ends here.
enum : int { QUOR_STATE_PASSED_ON = 0, QUOR_STATE_CONSUMED = 1 };

class IQuorState {
public:
    IQuorState() = default;
    virtual ~IQuorState() = default;
    IQuorState(const IQuorState&) = delete;
    IQuorState& operator=(const IQuorState&) = delete;

    // 1 when the state is ready; anything else makes the stack delete it unreleased.
    [[nodiscard]] virtual int Init(CQuorApplication* application) = 0;
    virtual void Release() = 0;
    // The state became the top state; the result is not used.
    virtual int Enter() = 0;
    virtual void Leave() = 0;
    // Non-zero ends the frame's update pass.
    virtual int Update(float seconds) = 0;
    virtual void Render() = 0;

    virtual void RequestSendToBack() { m_sendToBack = 1; }
    virtual void ClearSendToBack() { m_sendToBack = 0; }
    virtual void RequestClose() { m_close = 1; }
    virtual int IsSendToBackRequested() { return m_sendToBack; }
    virtual int IsCloseRequested() { return m_close; }
    virtual void ClearCloseRequest() { m_close = 0; }

    virtual int OnResize(int, int) { return UI_HANDLED; }
    virtual int OnFocusChanged(int) { return UI_HANDLED; }
    [[nodiscard]] virtual int ReloadResources() { return TE_OK; }
    [[nodiscard]] virtual int UnloadResources() { return TE_OK; }
    virtual int OnPointerDown(int, int, int) { return UI_HANDLED; }
    virtual int OnPointerMove(int, int, int) { return UI_HANDLED; }
    virtual int OnPointerUp(int, int, int) { return UI_HANDLED; }
    virtual int OnWheel(int, int, int) { return UI_HANDLED; }
    virtual int OnKeyDown(int) { return UI_HANDLED; }
    virtual int OnChar(int) { return UI_HANDLED; }
    virtual int OnLanguageChanged(const class CTorvelString&) { return UI_HANDLED; }

private:
    int m_sendToBack = 0;
    int m_close = 0;
};
