/*
 * Moves a pair of widgets sideways over time, the incoming one in from the right edge or the
 * outgoing one out towards it. SetDirection picks an update method, which Step calls with the time
 * passed until the duration is used up; Stop then hides the outgoing widget and shows the incoming
 * one. Stop also forgets both widgets, so SetWidgets must come before each Start. Without both
 * widgets and both curves, Step stops at once.
 */
#include "platform/ui/layouts/Transition.h"
#include "platform/ui/UIPixels.h"

#include "platform/ui/widgets/EasingCurve.h"
#include "platform/ui/widgets/Widget.h"

#include <cmath>

namespace {
// Halves round upwards for negative values too: 2.5 gives 3 and -2.5 gives -2.
int Nearest(float v) { return UIPixels(std::floor(v + 0.5f)); }
} // namespace

CTransition::CTransition() = default;

int CTransition::Setup(int moveOther, int direction, int type, float duration)
{
    m_type = type;
    m_moveOther = moveOther;
    m_duration = duration;
    SetDirection(direction);
    return TE_OK;
}

// Ignored while a transition runs, so the update method cannot change halfway through a movement.
void CTransition::SetDirection(int direction)
{
    if (m_active) return;
    m_direction = direction;
    switch (direction) {
    case UI_TRANSITION_UP: m_update = &CTransition::UpdateUp; break;
    case UI_TRANSITION_DOWN: m_update = &CTransition::UpdateDown; break;
    case UI_TRANSITION_RIGHT: m_update = &CTransition::UpdateRight; break;
    case UI_TRANSITION_LEFT: m_update = &CTransition::UpdateLeft; break;
    case UI_TRANSITION_CENTER: m_update = &CTransition::UpdateCenter; break;
    default: m_update = &CTransition::UpdateNone; break;
    }
}

void CTransition::SetInCurve(IEasingCurve* curve)
{
    if (m_inCurve != curve) delete m_inCurve;
    m_inCurve = curve;
}

void CTransition::SetOutCurve(IEasingCurve* curve)
{
    if (m_outCurve != curve) delete m_outCurve;
    m_outCurve = curve;
}

void CTransition::Release()
{
    m_outgoing = nullptr;
    m_incoming = nullptr;
    delete m_inCurve;
    delete m_outCurve;
    m_inCurve = nullptr;
    m_outCurve = nullptr;
}

void CTransition::Start()
{
    m_firstStep = 1;
    m_active = 1;
    // A step of no time puts the widgets in their starting places straight away; with a zero
    // duration it also ends the transition.
    Step(0.0f);
}

void CTransition::Step(float seconds)
{
    if (!m_active) return;
    if (!m_outgoing || !m_incoming || !m_inCurve || !m_outCurve) {
        Stop();
        return;
    }
    (this->*m_update)(seconds);
    if (m_elapsed >= m_duration) Stop();
}

void CTransition::Stop()
{
    m_active = 0;
    m_elapsed = 0.0f;
    m_offset = 0.0f;
    m_limit = 0;
    m_base = 0;
    // Both members are cleared before the widgets are told, so the transition no longer holds them
    // when SetVisible runs.
    CWidget* outgoing = m_outgoing;
    CWidget* incoming = m_incoming;
    m_outgoing = nullptr;
    m_incoming = nullptr;
    if (outgoing) outgoing->SetVisible(0);
    if (incoming) incoming->SetVisible(1);
}

void CTransition::Finish()
{
    if (!m_active) return;
    // Jumping to the end time lets the normal update place the widgets finally before Step calls
    // Stop.
    m_elapsed = m_duration;
    Step(0.0f);
}

float CTransition::Progress(const IEasingCurve* curve)
{
    if (m_duration <= 0.0f) return curve->Value(1.0f);
    float t = (m_elapsed < m_duration ? m_elapsed : m_duration) / m_duration;
    if (t < 0.0f) t = 0.0f;
    return curve->Value(t);
}

// Only an "in" transition moves here; other types just use up their time. With a width of 200 and
// progress 0.25, the incoming widget stands at 150 and an outgoing one of equal width at -50.
void CTransition::UpdateRight(float seconds)
{
    AdvanceTime(seconds);
    if (m_type != UI_TRANSITION_IN) return;
    const int width = m_incoming->GetWidth();
    if (m_firstStep) {
        m_incoming->SetVisible(1);
        m_base = width;
        m_limit = 0;
        m_incoming->SetPosition(width, m_incoming->GetRect().top);
        if (m_moveOther) m_outgoing->SetVisible(1);
        m_firstStep = 0;
    }
    m_offset = Progress(m_inCurve) * static_cast<float>(width);
    int x = Nearest(static_cast<float>(width) - m_offset);
    // A curve that overshoots 1 would otherwise carry the widget past the left edge.
    if (x < m_limit) x = m_limit;
    m_incoming->SetPosition(x, m_incoming->GetRect().top);
    if (m_moveOther) m_outgoing->SetPosition(x - m_outgoing->GetWidth(), m_outgoing->GetRect().top);
}

// The way back, for "out" only: with a width of 200 and progress 0.25, the outgoing widget is at
// 50 and an incoming one of equal width at -150.
void CTransition::UpdateLeft(float seconds)
{
    AdvanceTime(seconds);
    if (m_type != UI_TRANSITION_OUT) return;
    const int width = m_outgoing->GetWidth();
    if (m_firstStep) {
        m_outgoing->SetVisible(1);
        m_limit = width;
        m_base = 0;
        if (m_moveOther) {
            m_incoming->SetVisible(1);
            m_incoming->SetPosition(-m_incoming->GetWidth(), m_incoming->GetRect().top);
        }
        m_firstStep = 0;
    }
    m_offset = Progress(m_outCurve) * static_cast<float>(width);
    int x = Nearest(m_offset);
    if (x > m_limit) x = m_limit;
    m_outgoing->SetPosition(x, m_outgoing->GetRect().top);
    if (m_moveOther) m_incoming->SetPosition(x - m_incoming->GetWidth(), m_incoming->GetRect().top);
}

// The directions without movement still let their time run, so that every transition ends
// once its duration has passed.
void CTransition::UpdateUp(float seconds) { AdvanceTime(seconds); }
void CTransition::UpdateDown(float seconds) { AdvanceTime(seconds); }
void CTransition::UpdateCenter(float seconds) { AdvanceTime(seconds); }
void CTransition::UpdateNone(float seconds) { AdvanceTime(seconds); }
