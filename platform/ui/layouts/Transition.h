#pragma once
// Slides an outgoing and an incoming widget over a duration along an easing curve; at the
// end the outgoing widget is hidden and the incoming one shown.
class CWidget;
class IEasingCurve;

enum : int {
    UI_TRANSITION_UP = 0,
    UI_TRANSITION_DOWN = 1,
    UI_TRANSITION_RIGHT = 2,
    UI_TRANSITION_LEFT = 3,
    UI_TRANSITION_CENTER = 4,
    UI_TRANSITION_NONE = 5,
};
enum : int { UI_TRANSITION_IN = 0, UI_TRANSITION_OUT = 1, UI_TRANSITION_OTHER = 2 };

class CTransition {
public:
    CTransition();
    CTransition(const CTransition&) = delete;
    CTransition& operator=(const CTransition&) = delete;
    // Leaves the curves alone: the owner calls Release first.
    virtual ~CTransition() = default;

    [[nodiscard]] virtual int Setup(int moveOther, int direction, int type, float duration);
    virtual void Release();
    virtual void Step(float seconds);
    virtual void Start();
    virtual void Stop();
    virtual void Finish();
    virtual void UpdateUp(float seconds);
    virtual void UpdateDown(float seconds);
    virtual void UpdateRight(float seconds);
    virtual void UpdateLeft(float seconds);
    virtual void UpdateCenter(float seconds);
    virtual void UpdateNone(float seconds);

    void SetDirection(int direction);
    int GetDirection() const { return m_direction; }
    int GetType() const { return m_type; }
    float GetDuration() const { return m_duration; }
    float GetElapsed() const { return m_elapsed; }
    float GetOffset() const { return m_offset; }
    int IsActive() const { return m_active; }
    int GetMoveOther() const { return m_moveOther; }

    CWidget* GetOutgoing() const { return m_outgoing; }
    CWidget* GetIncoming() const { return m_incoming; }
    void SetWidgets(CWidget* outgoing, CWidget* incoming)
    {
        m_outgoing = outgoing;
        m_incoming = incoming;
    }
    // Takes ownership of the curves; a previous curve is deleted.
    void SetInCurve(IEasingCurve* curve);
    void SetOutCurve(IEasingCurve* curve);
    IEasingCurve* GetInCurve() const { return m_inCurve; }
    IEasingCurve* GetOutCurve() const { return m_outCurve; }

private:
    // Progress 0..1 of the elapsed time along the curve; a zero duration is complete.
    float Progress(const IEasingCurve* curve);
    void AdvanceTime(float seconds) { m_elapsed += seconds; }

    void (CTransition::*m_update)(float) = &CTransition::UpdateNone;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    float m_offset = 0.0f;
    int m_limit = 0;
    int m_base = 0;
    int m_active = 0;
    int m_moveOther = 0;
    int m_firstStep = 0;
    CWidget* m_outgoing = nullptr;
    CWidget* m_incoming = nullptr;
    IEasingCurve* m_inCurve = nullptr;
    IEasingCurve* m_outCurve = nullptr;
    int m_direction = UI_TRANSITION_NONE;
    int m_type = UI_TRANSITION_OTHER;
};
