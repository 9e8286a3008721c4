/*
 * Turns a button's flags and timers into the rectangle it is drawn in and the circle it is touched
 * in. Show, Hide and SetPressState only record what should happen, and Update carries it out over
 * the following frames. Visibility drives m_halfSize, which HitTest also reads, so the touch area
 * grows and shrinks with the button, while pulse, bob and press scale affect the drawing alone.
 * The press scale advances after the rectangle is built and so shows one update later.
 */
#include "game/KibButton.h"

#include "game/KibGameContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
}

void CKibButton::Show()
{
    m_showing = 1;
    m_hiding = m_hidden = m_shown = 0;
    // Taking over the other timer lets a reversal go on from the present size: a hide stopped at
    // 0.05 s resumes growing at a quarter of full size.
    if (m_inTransitions) m_showTimer = m_hideTimer;
}

void CKibButton::Hide()
{
    if (!m_inTransitions) return;
    m_hiding = 1;
    m_showing = m_hidden = m_shown = 0;
    m_hideTimer = m_showTimer;
}

void CKibButton::SetEnabled(int enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        m_pressState = KIB_PRESS_IDLE;
        m_pressScale = 1.0f;
    }
}

void CKibButton::SetPressState(int state)
{
    m_pressState = m_enabled && !m_locked ? state : KIB_PRESS_IDLE;
}

void CKibButton::Reset()
{
    m_pressedInside = 0;
    m_pressState = KIB_PRESS_IDLE;
    m_locked = 0;
    m_pressScale = 1.0f;
    m_enabled = 1;
}

float CKibButton::Visibility(float seconds)
{
    float visibility = 1.0f;
    if (m_hiding) {
        m_hideTimer = std::min(m_hideTimer - seconds, kTransitionSeconds);
        if (m_hideTimer < 0.0f) {
            m_hiding = 0;
            m_hideTimer = 0.0f;
            m_hidden = 1;
        }
        visibility = m_hideTimer / kTransitionSeconds;
    } else if (m_showing) {
        m_showTimer = std::max(m_showTimer + seconds, 0.0f);
        if (m_showTimer > kTransitionSeconds) {
            m_showing = 0;
            m_showTimer = kTransitionSeconds;
            m_shown = 1;
        }
        visibility = m_showTimer / kTransitionSeconds;
    }
    // Once a transition has ended neither branch above runs, and these flags hold the final size.
    if (m_shown) visibility = 1.0f;
    if (m_hidden) visibility = 0.0f;
    return std::clamp(visibility, 0.0f, 1.0f);
}

void CKibButton::AnimatePress(float seconds)
{
    // At this rate the way from 1.0 down to the held scale of 0.8 takes 0.1 s.
    const float step = kPressRate * seconds;
    if (!m_enabled || m_locked) {
        m_pressScale = std::min(m_pressScale + step, 1.0f);
        m_pressState = KIB_PRESS_IDLE;
    } else if (m_pressState == KIB_PRESS_PRESSING) {
        m_pressScale -= step;
        if (m_pressScale <= kHeldScale) {
            m_pressScale = kHeldScale;
            m_pressState = KIB_PRESS_HELD;
        }
    } else if (m_pressState == KIB_PRESS_RELEASING) {
        m_pressScale += step;
        if (m_pressScale >= 1.0f) {
            m_pressScale = 1.0f;
            m_pressState = KIB_PRESS_IDLE;
        }
    }
}

void CKibButton::Update(float seconds)
{
    const float visibility = Visibility(seconds);
    m_pulsePhase += 2.0f * seconds;
    // The sines below use the phase times one and times two, so dropping a full turn causes no
    // jump.
    if (m_pulsePhase > kTwoPi) m_pulsePhase -= kTwoPi;
    m_halfSize.Set(m_baseHalfSize.x * visibility, m_baseHalfSize.y * visibility);
    if (m_pulse) {
        // The id shifts the phase, so buttons with different ids do not move in unison.
        const float id = static_cast<float>(m_id);
        m_pulseScale = 1.0f + kPulseAmplitude * std::sin(id + 2.0f * m_pulsePhase);
        const float height = m_game ? static_cast<float>(m_game->GetScreenHeight()) : 0.0f;
        m_bobOffset.y = std::sin(id + m_pulsePhase) * height * kBobShare;
    }
    const float scale = m_pulseScale * m_pressScale;
    const float cx = m_centre.x + m_bobOffset.x;
    const float cy = m_centre.y + m_bobOffset.y;
    m_drawRect = CRectF{cx - m_halfSize.x * scale, cy - m_halfSize.y * scale,
                        cx + m_halfSize.x * scale, cy + m_halfSize.y * scale};
    AnimatePress(seconds);
}

int CKibButton::HitTest(const CTorvelVector2& point)
{
    m_hitRect.Set(
        static_cast<int>(m_centre.x - m_halfSize.x), static_cast<int>(m_centre.y - m_halfSize.y),
        static_cast<int>(m_centre.x + m_halfSize.x), static_cast<int>(m_centre.y + m_halfSize.y));
    const float dx = point.x - static_cast<float>(m_hitRect.CenterX());
    const float dy = point.y - static_cast<float>(m_hitRect.CenterY());
    // The radius comes from the width alone: a half-width of 40 reaches 40 pixels from the centre.
    const float radius = static_cast<float>(m_hitRect.Width()) / 2.0f;
    return std::sqrt(dx * dx + dy * dy) <= radius ? 1 : 0;
}
