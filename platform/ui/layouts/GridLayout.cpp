/*
 * Sorts children into rows and columns for a slide area and takes its item template out of the
 * tree at the first update after Init. DoLayout places the children by mode and then runs the
 * slide area's own layout on the result. The row and column setters only raise the layout flag, so
 * several changes in a row cost one pass at a later update. A row or column count of 0 means that
 * it is derived from the number of children.
 */
#include "platform/ui/layouts/GridLayout.h"

#include "engine/runtime/TorvelOwned.h"

namespace {
// Rounds up, so 7 children in 3 columns need (7 + 2) / 3 = 3 rows. A divisor of zero or less gives
// 0, which makes both layouts place nothing.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }
} // namespace

void CGridLayout::SetRows(int rows)
{
    m_rows = rows;
    SetNeedsLayout(1);
}

void CGridLayout::SetColumns(int columns)
{
    m_columns = columns;
    SetNeedsLayout(1);
}

void CGridLayout::DoLayout()
{
    // Without rows or columns the children keep their places; the content is still measured,
    // since it bounds where the grid takes touches.
    if (GetChildren().Count() == 0 || (m_rows == 0 && m_columns == 0)) {
        CSlideArea::DoLayout();
        return;
    }
    switch (m_mode) {
    case UI_GRID_MODE_GRID: LayoutGrid(); break;
    case UI_GRID_MODE_LIST:
    case UI_GRID_MODE_UNIFORM_LIST: LayoutList(); break;
    // An unknown mode moves no child, but the slide area's layout still runs below.
    default: break;
    }
    CSlideArea::DoLayout();
}

void CGridLayout::LayoutGrid()
{
    CTorvelArray<CWidget*>& children = GetChildren();
    const int count = children.Count();
    // The derived count includes hidden children, unlike LayoutList, so hiding a child does not
    // change the cell size.
    const int c = m_columns != 0 ? m_columns : CeilDiv(count, m_rows);
    const int r = m_rows != 0 ? m_rows : CeilDiv(count, m_columns);
    if (c <= 0 || r <= 0) return;
    // The division drops the remainder: width 102 with 3 columns, spacing 5 and no borders gives
    // 92 / 3 = 30, and 2 pixels stay free on the right.
    const int itemW = (GetWidth() - m_borders[0] - m_borders[2] - m_spacingH * (c - 1)) / c;
    const int itemH = (GetHeight() - m_borders[1] - m_borders[3] - m_spacingV * (r - 1)) / r;
    int k = 0;
    for (int i = 0; i < children.Count(); ++i) {
        CWidget* child = children.At(i);
        if (!child || !child->IsVisible()) continue;
        int column, row;
        // A fixed column count fills row by row, otherwise column by column: with 2 rows, the
        // fourth visible child (k = 3) lands in column 1, row 1.
        if (m_columns != 0) {
            column = k % m_columns;
            row = k / m_columns;
        } else {
            column = k / m_rows;
            row = k % m_rows;
        }
        ++k;
        const int x = m_borders[0] + column * (itemW + m_spacingH);
        const int y = m_borders[1] + row * (itemH + m_spacingV);
        CRect rect;
        rect.Set(x, y, x + itemW, y + itemH);
        child->SetRect(rect);
    }
}

void CGridLayout::LayoutList()
{
    CTorvelArray<CWidget*>& children = GetChildren();
    int visible = 0, maxW = 0, maxH = 0;
    for (int i = 0; i < children.Count(); ++i) {
        CWidget* child = children.At(i);
        if (!child || !child->IsVisible()) continue;
        ++visible;
        if (child->GetWidth() > maxW) maxW = child->GetWidth();
        if (child->GetHeight() > maxH) maxH = child->GetHeight();
    }
    // A derived count keeps a partly filled last row or column.
    const int rows = m_rows != 0 ? m_rows : CeilDiv(visible, m_columns);
    // When both counts are set they are a limit, and visible children beyond rows * columns keep
    // their positions.
    const int columns = m_columns != 0 ? m_columns : CeilDiv(visible, m_rows);
    const bool uniform = m_mode == UI_GRID_MODE_UNIFORM_LIST;
    int next = 0;
    int y = m_borders[1];
    for (int row = 0; row < rows; ++row) {
        int x = m_borders[0];
        int tallest = 0;
        for (int column = 0; column < columns; ++column) {
            CWidget* child = nullptr;
            while (next < children.Count() && !child) {
                CWidget* c = children.At(next++);
                if (c && c->IsVisible()) child = c;
            }
            if (!child) return;
            child->SetPosition(x, y);
            // In list mode a child advances x by its own width, so columns need not line up
            // between rows.
            x += (uniform ? maxW : child->GetWidth()) + m_spacingH;
            if (child->GetHeight() > tallest) tallest = child->GetHeight();
        }
        y += (uniform ? maxH : tallest) + m_spacingV;
    }
}

int CGridLayout::UpdateSelf(float seconds)
{
    if (m_templatePending) {
        CWidget* found = DetachByName(CTorvelString(L"item_template"));
        if (found) {
            if (m_itemTemplate) {
                m_itemTemplate->Shutdown();
                delete m_itemTemplate;
            }
            m_itemTemplate = found;
        }
        // Cleared even when nothing was found, so a template added later stays an ordinary child.
        m_templatePending = 0;
    }
    const int status = CSlideArea::UpdateSelf(seconds);
    if (status != TE_OK) return ReportError(status);
    return TE_OK;
}

int CGridLayout::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CSlideArea::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    m_templatePending = 1;
    m_mode = UI_GRID_MODE_GRID;
    m_rows = m_columns = 0;
    for (int& b : m_borders) b = 0;
    m_spacingH = m_spacingV = 0;
    return TE_OK;
}

void CGridLayout::Shutdown()
{
    m_rows = m_columns = 0;
    // Nothing else frees a template no user took.
    DestroyOwned(m_itemTemplate, &CWidget::Shutdown);
    CSlideArea::Shutdown();
}

void CGridLayout::CopyFrom(CWidget* other)
{
    CSlideArea::CopyFrom(other);
    CGridLayout* o = CGridLayout::Cast(other);
    if (!o || o == this) return;
    for (int i = 0; i < 4; ++i) m_borders[i] = o->m_borders[i];
    m_spacingH = o->m_spacingH;
    m_spacingV = o->m_spacingV;
    SetLayoutMode(o->m_mode);
    // These two setters raise the layout flag, which the direct assignments above do not.
    SetRows(o->m_rows);
    SetColumns(o->m_columns);
}
