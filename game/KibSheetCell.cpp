/*
 * Turns a column and row, counted from 0, into the cell's edges by scaling with the grid counts;
 * neither index is checked against the grid.
 */
#include "game/KibSheetCell.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/runtime/Rect.h"

namespace {
// A grid of no columns or rows would divide by zero; it is one cell wide.
float Count(int n) { return n < 1 ? 1.0f : static_cast<float>(n); }
} // namespace

void GetSheetCellRect(int columns, int rows, int column, int row, ITorvelGraphicsContext* surface,
                      CRect* out)
{
    if (!surface || !out) return;
    const float w = static_cast<float>(surface->GetWidth()) / Count(columns);
    const float h = static_cast<float>(surface->GetHeight()) / Count(rows);
    const float c = static_cast<float>(column);
    const float r = static_cast<float>(row);
    // Edges are cut to whole pixels only after multiplying, so neighbours share an edge: width 100
    // in 3 columns gives 0 to 33, then 33 to 66.
    out->Set(static_cast<int>(w * c), static_cast<int>(h * r), static_cast<int>(w * (c + 1.0f)),
             static_cast<int>(h * (r + 1.0f)));
}

void GetSheetCellRectF(int columns, int rows, int column, int row, ITorvelGraphicsContext* surface,
                       CRectF* out)
{
    if (!surface || !out) return;
    // Fractions need no image size: column 1 of 4 spans 0.25 to 0.5.
    const float cs = Count(columns);
    const float rs = Count(rows);
    const float c = static_cast<float>(column);
    const float r = static_cast<float>(row);
    *out = CRectF{c / cs, r / rs, (c + 1.0f) / cs, (r + 1.0f) / rs};
}
