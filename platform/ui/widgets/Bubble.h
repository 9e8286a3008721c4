#pragma once
// A clickable speech bubble: a frame of any size built from nine image cells, with an arrow
// in one of eight places on its border. Its look comes from three template images among its
// children; a click hides it. A bubble held back keeps whether it is shown, but neither draws
// nor takes a touch until it is let go: its owner holds a hint while something it would
// cover stands under it.
#include "platform/ui/widgets/Button.h"

enum : unsigned {
    UI_BUBBLE_NO_ARROW = 0,
    UI_BUBBLE_LEFT_UP = 1,
    UI_BUBBLE_LEFT_DOWN = 2,
    UI_BUBBLE_RIGHT_UP = 3,
    UI_BUBBLE_RIGHT_DOWN = 4,
    UI_BUBBLE_TOP_LEFT = 5,
    UI_BUBBLE_TOP_RIGHT = 6,
    UI_BUBBLE_BOTTOM_LEFT = 7,
    UI_BUBBLE_BOTTOM_RIGHT = 8,
};

class CBubble : public CButton {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::Bubble(); }
    static CBubble* Cast(CWidget* widget) { return WidgetCast<CBubble>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CBubble; }
    void OnRectChanged(const CRect& oldRect, const CRect& newRect) override
    {
        CButton::OnRectChanged(oldRect, newRect);
    }
    [[nodiscard]] int UpdateSelf(float seconds) override;
    void CopyFrom(CWidget* other) override;
    void FireClick() override;
    bool IsVisible() const override { return CButton::IsVisible() && !m_held; }

    void SetHeld(int held) { m_held = held ? 1 : 0; }
    int IsHeld() const { return m_held; }

    unsigned GetArrow() const { return m_arrow; }
    void SetArrow(unsigned arrow)
    {
        m_arrow = arrow <= UI_BUBBLE_BOTTOM_RIGHT ? arrow : UI_BUBBLE_NO_ARROW;
    }
    // The arrow named in a layout; 0 for any other name.
    static unsigned ArrowFromName(const CTorvelString& name);
    CImageWidget* GetPiece(int index) const
    {
        return index >= 0 && index < 3 ? m_pieces[index] : nullptr;
    }
    int IsSetupPending() const { return m_setupPending; }

    // One part of the frame: which piece, which of its frames, and where.
    struct Part {
        int piece;
        int frame;
        CRect rect;
    };
    // The parts for a bubble of W x H with cells of cw x ch, in the order they are built.
    static int Layout(unsigned arrow, int W, int H, int cw, int ch, Part out[11]);

private:
    void BuildFrame();
    void DestroyPieces();

    int m_setupPending = 1;
    int m_held = 0;
    unsigned m_arrow = UI_BUBBLE_NO_ARROW;
    CImageWidget* m_pieces[3] = {nullptr, nullptr, nullptr};
};
