#pragma once
// One round image button of a screen: it grows in and shrinks out when its page changes,
// bobs and breathes while shown and shrinks while pressed. Its manager creates, touches and
// deletes it.
#include "engine/runtime/Rect.h"

class IKibGameContext;

enum KibPressState : int {
    KIB_PRESS_IDLE = 0,
    KIB_PRESS_PRESSING = 1,
    KIB_PRESS_HELD = 2,
    KIB_PRESS_RELEASING = 3,
};

class CKibButton {
public:
    // A page change grows or shrinks a button over this long.
    static constexpr float kTransitionSeconds = 0.2f;
    // The press scale moves this much per second, down to kHeldScale while held.
    static constexpr float kPressRate = 2.0f;
    static constexpr float kHeldScale = 0.8f;
    // The breathing amplitude and the bob's height as a share of the screen height.
    static constexpr float kPulseAmplitude = 0.05f;
    static constexpr float kBobShare = 1.0f / 150.0f;

    void Show();
    void Hide();
    void SetEnabled(int enabled);
    void SetPressState(int state);
    void Update(float seconds);
    // Rebuilds the hit rectangle and tests the point against its inscribed circle.
    int HitTest(const CTorvelVector2& point);
    void Reset();

    IKibGameContext* m_game = nullptr;
    int m_pressState = KIB_PRESS_IDLE;
    int m_image = 0;
    int m_pulse = 1;
    float m_pulsePhase = 0.0f;
    float m_pulseScale = 1.0f;
    CTorvelVector2 m_bobOffset{0, 0};
    int m_pressedInside = 0;
    int m_enabled = 1;
    int m_locked = 0;
    CTorvelVector2 m_halfSize{0, 0};
    CTorvelVector2 m_centre{0, 0};
    CTorvelVector2 m_baseHalfSize{0, 0};
    int m_hiding = 0;
    int m_showing = 0;
    int m_hidden = 0;
    int m_shown = 0;
    float m_hideTimer = 0.0f;
    float m_showTimer = 0.0f;
    int m_inTransitions = 1;
    CRect m_hitRect{0, 0, 0, 0};
    CRectF m_drawRect{0, 0, 0, 0};
    float m_pressScale = 1.0f;
    int m_id = 0;

private:
    float Visibility(float seconds);
    void AnimatePress(float seconds);
};
