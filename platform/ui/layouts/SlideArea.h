#pragma once
// A layout whose children may reach beyond it and are scrolled vertically by dragging.
// A drag begins once the finger has moved past a threshold, so taps still reach the
// children; a quick drag glides on and slows down. Arrows show where more content lies,
// and scrollbars show the position and fade out two seconds after the last scroll.
#include "engine/runtime/TorvelVector.h"
#include "platform/ui/layouts/Layout.h"

class CImageWidget;
class IEasingCurve;

class CSlideArea : public CLayout {
public:
    CSlideArea() = default;
    ~CSlideArea() override = default;

    static const CWidgetType* StaticType() { return UIWidgetTypes::SlideArea(); }
    static CSlideArea* Cast(CWidget* widget) { return WidgetCast<CSlideArea>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int Draw(ITorvelGraphicsContext* context, const CRect& rect) override;
    CRect GetClientRect() const override { return m_content; }
    void ParentToLocal(int& x, int& y) const override;
    void LocalToParent(int& x, int& y) const override;
    CWidget* HitTestChild(int x, int y) override;
    [[nodiscard]] int Update(float seconds) override;
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CSlideArea; }
    void OnChildRemoved(CWidget* child) override;
    int OnPointerDown(int button, int x, int y) override;
    int OnPointerMove(int button, int x, int y) override;
    int OnPointerUp(int button, int x, int y) override;
    void OnCancel() override;
    void OnVisibilityChanged(int visible) override;
    void CopyFrom(CWidget* other) override;
    void DoLayout() override;

    virtual void ScrollBy(int dx, int dy);
    virtual void ScrollTo(int x, int y, float seconds);
    virtual int ClampScrollX(int x);
    virtual int ClampScrollY(int y);
    virtual void OnScrollBegin();
    virtual void OnScrollEnd();
    virtual void UpdateDecorations();

    int GetScrollX() const;
    int GetScrollY() const;
    void SetScrollX(int x);
    void SetScrollY(int y);
    CRect GetVisibleRect() const;
    const CRect& GetContentRect() const { return m_content; }

    void SetScrollEnabled(int on);
    int IsScrollEnabled() const { return m_scrollEnabled; }
    int IsScrolling() const { return m_scrolling; }
    int IsDragging() const { return m_dragging; }
    void SetThreshold(const CTorvelVector2& threshold) { m_threshold = threshold; }
    const CTorvelVector2& GetThreshold() const { return m_threshold; }
    void SetOnBeginScroll(const UICallback& c) { m_onBeginScroll = c; }
    void SetOnEndScroll(const UICallback& c) { m_onEndScroll = c; }
    const UICallback& GetOnBeginScroll() const { return m_onBeginScroll; }
    const UICallback& GetOnEndScroll() const { return m_onEndScroll; }
    void ShowScrollbars() { m_scrollbarTimer = 2.0f; }
    float GetScrollbarTimer() const { return m_scrollbarTimer; }
    int GetOffsetX() const;
    int GetOffsetY() const;
    void SetOffsetX(int x) { m_offset.x = static_cast<float>(x); }
    void SetOffsetY(int y) { m_offset.y = static_cast<float>(y); }
    float GetGlideTimeLeft() const { return m_glideLeft; }
    const CTorvelVector2& GetGlideDistance() const { return m_glideDistance; }
    CWidget* GetPressedChild() const { return m_pressedChild; }
    // 0 left, 1 top, 2 right, 3 bottom.
    CWidget* GetArrow(int index) const
    {
        return index >= 0 && index < 4 ? m_arrows[index] : nullptr;
    }
    CImageWidget* GetScrollbar(int vertical) const { return vertical ? m_barV : m_barH; }

private:
    int EffectiveX() const;
    int EffectiveY() const;
    // Ends a glide where it is, or tidies up when there is none.
    void EndGlide();
    // The pointer's drag offset from the press point, in the parent's coordinates.
    void TrackOffset(int x, int y);
    // The glide curve at a time fraction, held to 0..1.
    float GlideProgress() const;
    [[nodiscard]] int DrawDecoration(ITorvelGraphicsContext* context, CWidget* widget,
                                     const CRect& rect, int dy);

    CRect m_content{};
    int m_baseX = 0;
    int m_baseY = 0;
    int m_pressX = 0;
    int m_pressY = 0;
    CTorvelVector2 m_offset{0.0f, 0.0f};
    CTorvelVector2 m_glideDistance{0.0f, 0.0f};
    CTorvelVector2 m_threshold{0.0f, 0.0f};
    float m_pressTime = 0.0f;
    float m_glideLeft = 0.0f;
    float m_glideDuration = 1.0f;
    UICallback m_onBeginScroll;
    UICallback m_onEndScroll;
    CWidget* m_pressedChild = nullptr;
    IEasingCurve* m_glideCurve = nullptr;
    CWidget* m_arrows[4] = {nullptr, nullptr, nullptr, nullptr};
    CImageWidget* m_barH = nullptr;
    CImageWidget* m_barV = nullptr;
    int m_scrollEnabled = 0;
    int m_scrolling = 0;
    int m_dragging = 0;
    int m_decorationsPending = 0;
    float m_scrollbarTimer = 0.0f;
    IEasingCurve* m_fadeCurve = nullptr;
};
