#pragma once
// An image widget that reacts to a press and release of the primary pointer: it captures
// the pointer while pressed, widens its hit area, flashes on release and clicks after a
// short delay. A cooldown blocks it; a release outside the hit area cancels.
#include "platform/ui/widgets/ImageWidget.h"

class CButton : public CImageWidget {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::Button(); }
    static CButton* Cast(CWidget* widget) { return WidgetCast<CButton>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    bool ContainsPoint(int x, int y) const override;
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CButton; }
    void OnRectChanged(const CRect& oldRect, const CRect& newRect) override;
    int OnPointerDown(int button, int x, int y) override;
    int OnPointerUp(int button, int x, int y) override;
    void OnCancel() override;
    [[nodiscard]] int UpdateSelf(float seconds) override;
    void CopyFrom(CWidget* other) override;

    virtual float GetCooldown() const { return m_cooldown; }
    virtual void SetCooldown(float seconds) { m_cooldown = seconds; }
    // The release's feedback: the button's images fade in from white.
    virtual void Flash();
    virtual void FireClick();
    virtual void FireCancel();
    virtual void SetPressed(int pressed);

    float GetScale() const { return m_scale; }
    void SetScale(float factor);
    float GetPressedScaleDelta() const { return m_pressedExtra; }
    void SetPressedScaleDelta(float extra) { m_pressedExtra = extra; }
    const UICallback& GetOnClick() const { return m_onClick; }
    void SetOnClick(const UICallback& callback) { m_onClick = callback; }
    const UICallback& GetOnCancelClick() const { return m_onCancel; }
    void SetOnCancelClick(const UICallback& callback) { m_onCancel = callback; }
    const CRect& GetHitRect() const { return m_hitRect; }
    int IsPressed() const { return m_pressed; }
    int GetCancellable() const { return m_cancellable; }
    void SetCancellable(int on) { m_cancellable = on; }
    int GetLayoutWidgets() const { return m_layoutWidgets; }
    void SetLayoutWidgets(int on) { m_layoutWidgets = on; }
    int GetClickCount() const { return m_clickCount; }
    float GetClickDelay() const { return m_clickDelay; }
    void SetClickDelay(float seconds) { m_clickDelay = seconds; }
    float GetPendingClick() const { return m_pendingClick; }

protected:
    int m_state = 0;

private:
    void ComputeHitRect();

    UICallback m_onClick;
    UICallback m_onCancel;
    float m_scale = 1.0f;
    float m_pressedExtra = 0.25f;
    float m_cooldown = 0.0f;
    CRect m_hitRect{};
    int m_pressed = 0;
    int m_cancellable = 1;
    int m_layoutWidgets = 0;
    int m_clickCount = 0;
    float m_clickDelay = 0.15f;
    float m_pendingClick = 0.0f;
};
