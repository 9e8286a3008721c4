/*
 * Maps a value to a knob position of 0..1 and back, and turns a drag into a single change report.
 * A press remembers the committed position and takes the capture, moves shift only the live
 * position, and the release goes through MoveTo, which calls the callback if the position changed.
 * A cancel restores the committed position without a report. The knob is detached from the
 * children and owned by the slider, which therefore updates, draws and destroys it itself.
 */
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/UIHandled.h"

#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/UIClipScope.h"

#include <cmath>

namespace {
void DestroyKnob(CWidget*& knob)
{
    // Clearing the caller's pointer at the end makes a second call harmless.
    if (!knob) return;
    knob->Shutdown();
    delete knob;
    knob = nullptr;
}
} // namespace

int CSlider::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CWidget::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    // The knob is not looked up here; the flag makes updates search until a template turns up.
    m_knobPending = 1;
    m_position = 0.5f;
    m_committed = 0.5f;
    DestroyKnob(m_knob);
    return TE_OK;
}

void CSlider::Shutdown()
{
    CWidget::Shutdown();
    DestroyKnob(m_knob);
}

void CSlider::MoveTo(float position)
{
    if (position == m_position) return;
    m_position = position;
    // During the callback m_committed still has the old position and m_position the new one. If
    // the handler sets another value, the line below commits that later value.
    m_onValueChanged.Call(this);
    m_committed = m_position;
}

void CSlider::SetValue(float value)
{
    float c = value;
    if (c < m_minimum) c = m_minimum;
    if (c > m_maximum) c = m_maximum;
    // An empty range would divide by zero and maps to the start. In a range of 10 to 30, the value
    // 15 gives 0.25.
    float p = m_maximum == m_minimum ? 0.0f : (c - m_minimum) / (m_maximum - m_minimum);
    // A value or range that is not a number leaves the knob at the start, never nowhere.
    if (!(p >= 0.0f && p <= 1.0f)) p = 0.0f;
    MoveTo(p);
}

void CSlider::SetMin(float minimum)
{
    const float previous = m_minimum;
    m_minimum = minimum;
    if (minimum < previous) SetValue(minimum);
}

void CSlider::SetMax(float maximum)
{
    const float previous = m_maximum;
    m_maximum = maximum;
    if (maximum > previous) SetValue(maximum);
}

void CSlider::TrackPointer(int x, int y)
{
    float p = 0.0f;
    if (m_orientation == 0 || m_orientation == 1) {
        const bool horizontal = m_orientation == 0;
        const int knob = m_knob ? (horizontal ? m_knob->GetWidth() : m_knob->GetHeight()) : 0;
        const int length = horizontal ? GetWidth() : GetHeight();
        const int at = horizontal ? x : y;
        // The pointer marks the knob's centre, and the travel is the length less the knob: a width
        // of 200, a knob of 20 and x = 100 give (100 - 10) / 180 = 0.5. A knob as long as the
        // slider has no travel and stays at 0.
        if (length != knob) {
            p = static_cast<float>(at - knob / 2) / static_cast<float>(length - knob);
            if (p < 0.0f) p = 0.0f;
            if (p > 1.0f) p = 1.0f;
        }
    }
    m_position = p;
}

int CSlider::OnPointerDown(int, int x, int y)
{
    m_committed = m_position;
    TrackPointer(x, y);
    // The slider keeps the finger while it is down, so that moves and the release outside
    // its rectangle still reach it.
    SetCapture(this);
    return UI_HANDLED;
}

int CSlider::OnPointerMove(int, int x, int y)
{
    if (GetCapture() != this) return UI_NOT_HANDLED;
    TrackPointer(x, y);
    return UI_HANDLED;
}

int CSlider::OnPointerUp(int, int x, int y)
{
    if (GetCapture() != this) return UI_NOT_HANDLED;
    SetCapture(nullptr);
    TrackPointer(x, y);
    const float released = m_position;
    // MoveTo compares with m_position, so without this rewind it would see no change and report
    // nothing.
    m_position = m_committed;
    // The released place stands for a value of the slider's range; the knob goes there and
    // the change is reported once.
    MoveTo(released);
    if (CImageWidget* image = CImageWidget::Cast(m_knob)) image->StartFadeIn();
    return UI_HANDLED;
}

void CSlider::OnCancel()
{
    if (GetCapture() == this) SetCapture(nullptr);
    m_position = m_committed;
    MoveTo(m_committed);
    CWidget::OnCancel();
}

int CSlider::DrawSelf(ITorvelGraphicsContext* context, const CRect& rect)
{
    const int status = CWidget::DrawSelf(context, rect);
    if (status != TE_OK) return ReportError(status);
    if (!m_knob) return TE_OK;
    CRect knob = m_knob->GetRect();
    // The offset covers the same travel as in TrackPointer, rounded to the nearest pixel: 180 *
    // 0.25 gives 45.
    if (m_orientation == 0)
        knob.Offset(static_cast<int>(std::floor(
                        static_cast<float>(GetWidth() - m_knob->GetWidth()) * m_position + 0.5f)),
                    0);
    else
        knob.Offset(
            0, static_cast<int>(std::floor(
                   static_cast<float>(GetHeight() - m_knob->GetHeight()) * m_position + 0.5f)));
    knob.Offset(rect.left, rect.top);
    UIClipScope clip(context, &rect);
    return m_knob->Draw(context, knob);
}

int CSlider::UpdateSelf(float seconds)
{
    if (m_knobPending) {
        CWidget* knob = DetachByName(CTorvelString(L"knob_template"));
        if (knob) {
            DestroyKnob(m_knob);
            m_knob = knob;
            m_knobPending = 0;
        }
    }
    // A child that fails its step keeps its last state.
    if (m_knob) (void)m_knob->Update(seconds);
    return TE_OK;
}

void CSlider::CopyFrom(CWidget* other)
{
    CWidget::CopyFrom(other);
    CSlider* o = Cast(other);
    if (!o || o == this) return;
    m_onValueChanged = o->m_onValueChanged;
    m_minimum = o->m_minimum;
    m_maximum = o->m_maximum;
    m_position = o->m_position;
    m_committed = o->m_committed;
    m_orientation = o->m_orientation;
    DestroyKnob(m_knob);
    // The copy needs a knob of its own, since each slider deletes the one it holds.
    if (o->m_knob) m_knob = o->m_knob->Clone();
    // A copy with a cloned knob stops searching, while a copy of a slider still waiting goes on
    // looking.
    m_knobPending = o->m_knobPending;
}
