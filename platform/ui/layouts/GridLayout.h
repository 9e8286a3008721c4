#pragma once
// A slide area that places its visible children in rows and columns: grid mode gives every
// child an equal cell, list mode lets rows be as tall as their tallest child, uniform_list
// places children in cells as large as the largest child.
#include "platform/ui/layouts/SlideArea.h"

enum : int { UI_GRID_MODE_GRID = 0, UI_GRID_MODE_LIST = 1, UI_GRID_MODE_UNIFORM_LIST = 2 };

class CGridLayout : public CSlideArea {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::GridLayout(); }
    static CGridLayout* Cast(CWidget* widget) { return WidgetCast<CGridLayout>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CGridLayout; }
    [[nodiscard]] int UpdateSelf(float seconds) override;
    void CopyFrom(CWidget* other) override;
    void DoLayout() override;

    void SetRows(int rows);
    void SetColumns(int columns);
    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    int GetLayoutMode() const { return m_mode; }
    void SetLayoutMode(int mode) { m_mode = mode; }
    // 0 left, 1 top, 2 right, 3 bottom.
    int GetBorder(int index) const { return index >= 0 && index < 4 ? m_borders[index] : 0; }
    void SetBorder(int index, int pixels)
    {
        if (index >= 0 && index < 4) m_borders[index] = pixels;
    }
    int GetHorizontalSpacing() const { return m_spacingH; }
    int GetVerticalSpacing() const { return m_spacingV; }
    void SetHorizontalSpacing(int pixels) { m_spacingH = pixels; }
    void SetVerticalSpacing(int pixels) { m_spacingV = pixels; }
    CWidget* GetItemTemplate() const { return m_itemTemplate; }
    // Gives the detached template to the caller.
    CWidget* TakeItemTemplate()
    {
        CWidget* t = m_itemTemplate;
        m_itemTemplate = nullptr;
        return t;
    }

private:
    void LayoutGrid();
    void LayoutList();

    int m_mode = UI_GRID_MODE_GRID;
    int m_rows = 0;
    int m_columns = 0;
    int m_borders[4] = {0, 0, 0, 0};
    int m_spacingH = 0;
    int m_spacingV = 0;
    CWidget* m_itemTemplate = nullptr;
    int m_templatePending = 0;
};
