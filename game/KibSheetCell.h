#pragma once
// One cell of an image cut into a grid of columns x rows, as a source rectangle in pixels or
// as fractions of the image. A count below 1 counts as 1; nothing is written without an image.
struct CRect;
struct CRectF;
class ITorvelGraphicsContext;

void GetSheetCellRect(int columns, int rows, int column, int row, ITorvelGraphicsContext* surface,
                      CRect* out);
void GetSheetCellRectF(int columns, int rows, int column, int row, ITorvelGraphicsContext* surface,
                       CRectF* out);
