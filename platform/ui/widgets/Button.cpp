/*
 * Turns pointer presses into click and cancel callbacks. A press captures the pointer and enlarges
 * the scale, from which the hit rectangle is derived; the release gives up the capture and then
 * cancels, does nothing or starts a click. With a delay set, the click waits in m_pendingClick and
 * fires from UpdateSelf, so it needs updates to keep coming. FireClick is virtual, so a derived
 * class can act around the callback.
 */
#include "platform/ui/widgets/Button.h"
#include "platform/ui/UIHandled.h"
#include "platform/ui/UIPixels.h"

#include <cmath>

int CButton::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CImageWidget::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    m_pendingClick = 0.0f;
    m_cooldown = 0.0f;
    m_scale = 1.0f;
    m_cancellable = 1;
    m_pressedExtra = 0.25f;
    m_clickDelay = 0.15f;
    m_layoutWidgets = 0;
    m_state = 0;
    m_pressed = 0;
    SetTransparent(0);
    m_clickCount = 0;
    ComputeHitRect();
    return TE_OK;
}

void CButton::Shutdown()
{
    m_onClick = UICallback{};
    m_onCancel = UICallback{};
    CImageWidget::Shutdown();
}

void CButton::ComputeHitRect()
{
    m_hitRect = GetClientRect();
    if (m_scale == 1.0f) return;
    const int w = m_hitRect.right - m_hitRect.left;
    const int h = m_hitRect.bottom - m_hitRect.top;
    // Half of the growth goes to each side. A width of 100 at scale 1.25 gives k = 0.125 and 12.5,
    // rounded to 13, so the area runs from -13 to 113. A scale below 1 shrinks it.
    const float k = (1.0f - m_scale) * -0.5f;
    const int dx = UIPixels(std::floor(static_cast<float>(w) * k + 0.5f));
    const int dy = UIPixels(std::floor(static_cast<float>(h) * k + 0.5f));
    m_hitRect.Set(-dx, -dy, w + dx, h + dy);
}

void CButton::SetScale(float factor)
{
    // Negative factors and NaN both become 0.
    m_scale = factor > 0.0f ? factor : 0.0f;
    ComputeHitRect();
}

bool CButton::ContainsPoint(int x, int y) const { return m_hitRect.Contains(x, y) != 0; }

void CButton::OnRectChanged(const CRect& oldRect, const CRect& newRect)
{
    CImageWidget::OnRectChanged(oldRect, newRect);
    if (m_layoutWidgets) {
        const CRect client = GetClientRect();
        CTorvelArray<CWidget*>& children = GetChildren();
        for (int i = 0; i < children.Count(); ++i)
            if (children.At(i)) children.At(i)->SetRect(client);
    }
    ComputeHitRect();
}

void CButton::SetPressed(int pressed)
{
    // The scale changes by a step, so repeating the same state would add the step twice. Callers
    // should pass 0 or 1, as values are compared unnormalised, and m_pressedExtra must stay the
    // same between press and release for the scale to return to its start.
    if (pressed == m_pressed) return;
    m_pressed = pressed;
    SetScale(pressed ? m_scale + m_pressedExtra : m_scale - m_pressedExtra);
    if (m_layoutWidgets) {
        CTorvelArray<CWidget*>& children = GetChildren();
        // Child 0 is shown while released and child 1 while pressed.
        if (children.Count() > 0 && children.At(0)) children.At(0)->SetVisible(!pressed);
        if (children.Count() > 1 && children.At(1)) children.At(1)->SetVisible(pressed ? 1 : 0);
        OnRectChanged(GetRect(), GetRect());
    }
}

int CButton::OnPointerDown(int button, int x, int y)
{
    if (button != 0 || m_cooldown > 0.0f) return CImageWidget::OnPointerDown(button, x, y);
    SetPressed(1);
    SetCapture(this);
    return UI_HANDLED;
}

int CButton::OnPointerUp(int button, int x, int y)
{
    if (button != 0) return CImageWidget::OnPointerUp(button, x, y);
    // The capture was lost during the press, so neither click nor cancel fires.
    if (GetCapture() != this) {
        SetPressed(0);
        return UI_HANDLED;
    }
    SetCapture(nullptr);
    // Tested before SetPressed(0), while the hit area is still widened: on a button 100 wide at
    // scale 1 with the default step, a release at x = 110 still clicks.
    if (m_cancellable == 1 && !ContainsPoint(x, y)) {
        FireCancel();
        SetPressed(0);
        return UI_HANDLED;
    }
    // A cooldown that began during the press swallows the click without a cancel.
    if (m_cooldown > 0.0f) {
        SetPressed(0);
        return UI_HANDLED;
    }
    Flash();
    // Another release within the delay restarts it, so two quick taps give one click.
    if (m_clickDelay > 0.0f)
        m_pendingClick = m_clickDelay;
    else
        FireClick();
    SetPressed(0);
    return UI_HANDLED;
}

void CButton::OnCancel()
{
    SetPressed(0);
    FireCancel();
    CImageWidget::OnCancel();
}

int CButton::UpdateSelf(float dt)
{
    const int status = CImageWidget::UpdateSelf(dt);
    if (status != TE_OK) return ReportError(status);
    if (m_cooldown > 0.0f) m_cooldown -= dt;
    if (m_pendingClick > 0.0f) {
        m_pendingClick -= dt;
        // Fires once, as the value is then no longer above 0. A delay of 0.15 with steps of 0.1
        // fires on the second update.
        if (m_pendingClick <= 0.0f) FireClick();
    }
    return TE_OK;
}

void CButton::Flash()
{
    if (GetImage()) {
        StartFadeIn();
    } else {
        StartFadeInBelow(this);
    }
}

void CButton::FireClick()
{
    // Clicks without a callback are not counted.
    if (!m_onClick.function) return;
    ++m_clickCount;
    m_onClick.function(this, m_onClick.context);
}

void CButton::FireCancel()
{
    if (m_onCancel.function) m_onCancel.function(this, m_onCancel.context);
}

void CButton::CopyFrom(CWidget* other)
{
    CImageWidget::CopyFrom(other);
    CButton* o = Cast(other);
    if (!o || o == this) return;
    m_onClick = o->m_onClick;
    m_state = o->m_state;
    m_cancellable = o->m_cancellable;
    m_layoutWidgets = o->m_layoutWidgets;
    if (m_layoutWidgets) {
        // Toggling twice keeps the pressed state but makes SetPressed set the visibility of the
        // first two children and lay them out again.
        SetPressed(!m_pressed);
        SetPressed(!m_pressed);
    }
    SetScale(o->m_scale);
    m_clickDelay = o->m_clickDelay;
}
