/*
 * Checks how a sheet image is divided into equal cells, in whole pixels and as fractions of the
 * image. Counts of zero or less act as one, and without an image the output rectangle is left as
 * it was.
 */
#include "engine/runtime/Rect.h"
#include "game/KibSheetCell.h"
#include "tests/support/RecordingContext.h"

#include <gtest/gtest.h>

namespace {
struct CellCase {
    int columns, rows, column, row;
    CRect expected;
};

TEST(SheetCell, CellsOfAGrid)
{
    CRecordingContext image(90, 60); // stands in for a 90 x 60 surface
    // Rectangles are left, top, right, bottom. In the 9 by 6 grid a cell is 10 by 10, so column 3
    // and row 5 start at 30 and 50.
    const CellCase cases[] = {
        {9, 1, 0, 0, {0, 0, 10, 60}},   {9, 1, 8, 0, {80, 0, 90, 60}},
        {9, 6, 3, 5, {30, 50, 40, 60}}, {1, 3, 0, 2, {0, 40, 90, 60}},
        {4, 1, 1, 0, {22, 0, 45, 60}}, // 22.5 per cell, truncated
        {0, 1, 0, 0, {0, 0, 90, 60}},  // no columns: one column
        {-3, 0, 0, 0, {0, 0, 90, 60}}, // negative and zero counts: one cell
    };
    for (const CellCase& c : cases) {
        // Starts at values no case expects, so a call that writes nothing fails.
        CRect r{-1, -1, -1, -1};
        GetSheetCellRect(c.columns, c.rows, c.column, c.row, &image, &r);
        EXPECT_EQ(r, c.expected) << c.columns << "x" << c.rows << " cell " << c.column << ","
                                 << c.row;
    }
}

TEST(SheetCell, FractionsOfAGrid)
{
    CRecordingContext image(90, 60);
    CRectF r{-1, -1, -1, -1};
    GetSheetCellRectF(4, 2, 1, 1, &image, &r);
    // Column 1 of 4 spans 0.25 to 0.5 and row 1 of 2 spans 0.5 to 1.
    EXPECT_EQ(r, (CRectF{0.25f, 0.5f, 0.5f, 1.0f}));
    GetSheetCellRectF(0, -1, 0, 0, &image, &r);
    EXPECT_EQ(r, (CRectF{0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST(SheetCell, NothingWrittenWithoutAnImage)
{
    CRect r{7, 7, 7, 7};
    CRectF f{7, 7, 7, 7};
    GetSheetCellRect(9, 1, 0, 0, nullptr, &r);
    GetSheetCellRectF(9, 1, 0, 0, nullptr, &f);
    EXPECT_EQ(r, (CRect{7, 7, 7, 7}));
    EXPECT_EQ(f, (CRectF{7, 7, 7, 7}));
}
} // namespace
