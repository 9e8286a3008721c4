#pragma once
// A value between a minimum and a maximum, shown by the place of a knob along the widget;
// it follows the finger while pressed and reports the change when released.
#include "platform/ui/widgets/Widget.h"

class CSlider : public CWidget {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::Slider(); }
    static CSlider* Cast(CWidget* widget) { return WidgetCast<CSlider>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int DrawSelf(ITorvelGraphicsContext* context, const CRect& rect) override;
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CSlider; }
    int OnPointerDown(int button, int x, int y) override;
    int OnPointerMove(int button, int x, int y) override;
    int OnPointerUp(int button, int x, int y) override;
    void OnCancel() override;
    [[nodiscard]] int UpdateSelf(float seconds) override;
    void CopyFrom(CWidget* other) override;

    // Moves the knob to the value, held to the range; reports a change.
    void SetValue(float value);
    float GetValue() const { return m_minimum + (m_maximum - m_minimum) * m_position; }
    void SetMin(float minimum);
    void SetMax(float maximum);
    float GetMin() const { return m_minimum; }
    float GetMax() const { return m_maximum; }
    // The knob's place, 0 at the start and 1 at the end.
    float GetPosition() const { return m_position; }
    float GetCommittedPosition() const { return m_committed; }
    int GetOrientation() const { return m_orientation; }
    CWidget* GetKnob() const { return m_knob; }
    void SetOnValueChanged(const UICallback& callback) { m_onValueChanged = callback; }
    const UICallback& GetOnValueChanged() const { return m_onValueChanged; }
    void TrackPointer(int x, int y);

private:
    void MoveTo(float position);

    float m_minimum = 0.0f;
    float m_maximum = 1.0f;
    float m_position = 0.5f;
    float m_committed = 0.5f;
    int m_orientation = 0;
    UICallback m_onValueChanged;
    CWidget* m_knob = nullptr;
    int m_knobPending = 1;
};
