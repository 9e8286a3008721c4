/*
 * Takes recipes from text to texels: a recipe is parsed, a painter draws one of its images onto a
 * cairo surface at a given scale, and the cut finder looks for the clear middle of the pixels.
 * Refusals come at two stages: a wrong block structure or image option fails in Parse, while a
 * wrong drawing statement passes Parse and fails in Paint. Both stages report through the same
 * kind of error string, and the tests look for a telling part of it. A painted surface belongs to
 * the caller, so the tests destroy the ones they get. The expression evaluator is tested on its
 * own with fixed variables.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>

#include "tools/imagegen/ImageCut.h"
#include "tools/imagegen/ImageRecipe.h"
#include "tools/imagegen/RecipeExpression.h"
#include "tools/imagegen/RecipePainter.h"

namespace {

TEST(ImageRecipe, RefusesRecipesItCannotDraw)
{
    struct Case {
        const char* what;
        const char* recipe;
        const char* message;
    };
    // Some numbers sit at a limit. A grid of 3 leaves 1 of 10 pixels over; a grid of 2 gives cells
    // 5 wide, less than two margins of 3. Doubling the margin 2000000000 passes the largest 32-bit
    // int, and 4294967306 is 2^32 + 10, which would pass for a width of 10 if it were cut to 32
    // bits.
    const Case cases[] = {
        {"grid that does not divide", "image a.png 10 10 grid 3 1\nend\n", "grid does not divide"},
        {"margin eating the cell", "image a.png 10 10 grid 2 1 margin 3\nend\n", "margin"},
        {"margin beyond any cell", "image a.png 10 10 margin 2000000000\nend\n", "margin"},
        {"number beyond an int", "image a.png 10 10 margin 99999999999999995\nend\n",
         "unknown or incomplete"},
        {"size beyond an int", "image a.png 4294967306 10\nend\n", "width and a height"},
        {"no size", "image a.png\nend\n", "width and a height"},
        {"two images of one name", "image a.png 4 4\nend\nimage a.png 4 4\nend\n", "second image"},
        {"block left open", "image a.png 4 4\nif 1\nend\n", "not ended"},
        {"end too many", "end\n", "end without"},
        {"else outside if", "image a.png 4 4\nelse\nend\n", "else without if"},
        {"image inside image", "image a.png 4 4\nimage b.png 4 4\nend\nend\n", "inside"},
        {"unknown option", "image a.png 4 4 shiny 1\nend\n", "unknown or incomplete"},
        {"jpeg quality", "image a.jpg 4 4 jpeg 101\nend\n", "jpeg quality"},
        {"cut of a jpeg", "image a.jpg 4 4 jpeg 80 cut\nend\n", "no transparent middle"},
    };
    for (const Case& c : cases) {
        CImageRecipe recipe;
        std::string error;
        EXPECT_FALSE(recipe.Parse(c.recipe, "test", &error)) << c.what;
        // A part of the message is enough, but it must be the right one: a recipe refused for
        // another reason fails here.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ImageRecipe, RefusesStatementsThatFailWhileDrawing)
{
    struct Case {
        const char* what;
        const char* body;
        const char* message;
    };
    // Each body is put inside a sound 8 x 8 image, so the one statement is what can go wrong.
    const Case cases[] = {
        {"unknown statement", "wobble 3", "unknown statement"},
        {"unknown name", "circle 0 0 radius", "unknown name radius"},
        {"too few values", "circle 0 0", "needs 3 values"},
        {"division by zero", "set a (1/0)", "division by zero"},
        {"stop without gradient", "stop 0 1 1 1", "stop without"},
        {"missing define", "call nothing", "no define"},
        {"text without quotes", "text 0 0 10 hello", "double quotes"},
        {"unknown function", "set a wiggle(1)", "unknown function"},
        {"wrong arity", "set a min(1)", "takes 2 arguments"},
        {"unknown operator", "op glow", "unknown operator"},
    };
    for (const Case& c : cases) {
        CImageRecipe recipe;
        std::string error;
        // This has to hold before going on: the statement's error must not surface in Parse, and
        // Images()[0] below needs a parsed image.
        ASSERT_TRUE(
            recipe.Parse(std::string("image a.png 8 8\n") + c.body + "\nend\n", "t", &error))
            << c.what << ": " << error;
        CRecipePainter painter(recipe);
        cairo_surface_t* surface = painter.Paint(recipe.Images()[0], 1.0, &error);
        EXPECT_EQ(surface, nullptr) << c.what;
        // A surface exists here only when the expectation above has failed; it is released so that
        // a failing case does not leak too.
        if (surface) cairo_surface_destroy(surface);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    // A define that calls itself parses, since the call is followed only while painting. Paint
    // must then stop at a depth limit with an error instead of recursing until the stack runs out.
    CImageRecipe loop;
    std::string error;
    ASSERT_TRUE(loop.Parse("define a\ncall a\nend\nimage a.png 4 4\ncall a\nend\n", "t", &error));
    CRecipePainter painter(loop);
    EXPECT_EQ(painter.Paint(loop.Images()[0], 1.0, &error), nullptr);
    EXPECT_NE(error.find("nested too deep"), std::string::npos) << error;
}

// Reads one pixel as cairo's native-endian 32-bit value: alpha in the top byte, then red, green
// and blue, with the colours premultiplied. Rows are found by the stride, which may exceed width *
// 4, and memcpy avoids an unaligned or aliased read. The coordinates are not checked, so callers
// must stay inside the surface.
uint32_t Pixel(cairo_surface_t* s, int x, int y)
{
    const unsigned char* data = cairo_image_surface_get_data(s);
    uint32_t p;
    std::memcpy(&p, data + y * cairo_image_surface_get_stride(s) + x * 4, 4);
    return p;
}

TEST(ImageRecipe, DrawsEachCellAroundItsCentreInsideItsMargin)
{
    // Two cells of 10 x 10 with a margin of 2; each paints everything white, cell 1 red.
    CImageRecipe recipe;
    std::string error;
    // With col 0 the colour is 1 1 1, white; with col 1 it is 1 0 0, red. The blue circle is given
    // at 0 0 and must land in the middle of both cells.
    ASSERT_TRUE(recipe.Parse("image a.png 20 10 grid 2 1 margin 2\n"
                             "rgb 1 (1-col) (1-col)\npaint\n"
                             "rgb 0 0 1\ncircle 0 0 2\nfill\nend\n",
                             "t", &error))
        << error;
    CRecipePainter painter(recipe);
    cairo_surface_t* full = painter.Paint(recipe.Images()[0], 1.0, &error);
    ASSERT_NE(full, nullptr) << error;
    EXPECT_EQ(Pixel(full, 1, 5) >> 24, 0u) << "margin stays clear";
    // Column 10 is the first of cell 1, whose margin covers columns 10 and 11; cell 0 keeps 8 and
    // 9 clear on its side.
    EXPECT_EQ(Pixel(full, 10, 5) >> 24, 0u) << "margin between the cells";
    EXPECT_EQ(Pixel(full, 2, 2), 0xFFFFFFFFu);
    // The first painted pixel of cell 1: its left edge 10 plus the margin 2.
    EXPECT_EQ(Pixel(full, 12, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(full, 15, 5) & 0xFF, 0xFFu) << "blue at the second cell's centre";
    // The same drawing at half size, and again the same bytes.
    cairo_surface_t* half = painter.Paint(recipe.Images()[0], 0.5, &error);
    ASSERT_NE(half, nullptr) << error;
    EXPECT_EQ(cairo_image_surface_get_width(half), 10);
    EXPECT_EQ(cairo_image_surface_get_height(half), 5);
    EXPECT_EQ(Pixel(half, 0, 2) >> 24, 0u);
    // At half size cell 1 starts at column 5 with a margin of 1, so (6, 1) is its painted corner.
    // The circle, now of radius 1 around (7.5, 2.5), touches that pixel's inner corner, so red is
    // only required to be above half.
    EXPECT_GT(Pixel(half, 6, 1) >> 16 & 0xFF, 0x80u) << "mostly red at the corner";
    // This pixel lies wholly inside the shrunken circle, its corners being about 0.71 from the
    // centre, so blue is exact.
    EXPECT_EQ(Pixel(half, 7, 2) & 0xFF, 0xFFu);
    // The same painter has drawn at another scale in between, so state left over from that run
    // would show up as different bytes.
    cairo_surface_t* again = painter.Paint(recipe.Images()[0], 1.0, &error);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(full), cairo_image_surface_get_data(again),
                          static_cast<size_t>(cairo_image_surface_get_stride(full)) * 10),
              0);
    // A grid that only divides the full size is refused at half size.
    CImageRecipe odd;
    // At full size 6 / 2 gives cells 3 wide. At half size the image is 3 wide and 2 does not
    // divide it, so the check has to be made again in Paint, after scaling.
    ASSERT_TRUE(odd.Parse("image b.png 6 2 grid 2 1\nend\n", "t", &error));
    CRecipePainter oddPainter(odd);
    EXPECT_EQ(oddPainter.Paint(odd.Images()[0], 0.5, &error), nullptr);
    cairo_surface_destroy(full);
    cairo_surface_destroy(half);
    cairo_surface_destroy(again);
}

TEST(ImageCut, TheClearMiddleIsTheLargestTransparentRectangleLessItsRim)
{
    // A 40 x 30 frame whose border is drawn, with a stray dot inside; the cut must hold no
    // drawn texel and keep two texels from every one of them.
    struct Case {
        const char* what;
        const char* body;
        ImageCut expected;
    };
    // Recipe coordinates start at the centre, so -16 -11 is texel (4, 4) and the clear area runs
    // to (36, 26), right and bottom exclusive; two texels off each side give 6, 6, 34, 24. The dot
    // at -12 -1 is texel (8, 14). Right of it 27 x 22 = 594 texels stay clear, more than the 32 x
    // 11 = 352 below or 32 x 10 = 320 above, so left becomes 9 + 2 = 11. An alpha of 0.01 still
    // counts as drawn and leaves no cut.
    const Case cases[] = {
        {"a frame 4 wide",
         "rgb 1 0 0 0.5\nrect -20 -15 40 30\nfill\nop clear\nrect -16 -11 32 22\nfill",
         {40, 30, 6, 6, 34, 24}},
        {"a dot near the left edge of the middle",
         "rgb 1 0 0 0.5\nrect -20 -15 40 30\nfill\nop clear\nrect -16 -11 32 22\nfill\n"
         "op over\nrect -12 -1 1 1\nfill",
         {40, 30, 11, 6, 34, 24}},
        {"nothing clear", "rgb 0 0 0 0.01\npaint", {40, 30, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImageRecipe recipe;
        std::string error;
        ASSERT_TRUE(
            recipe.Parse(std::string("image a.png 40 30 cut\n") + c.body + "\nend\n", "t", &error))
            << error;
        EXPECT_TRUE(recipe.Images()[0].cut);
        CRecipePainter painter(recipe);
        cairo_surface_t* s = painter.Paint(recipe.Images()[0], 1.0, &error);
        ASSERT_NE(s, nullptr) << error;
        const ImageCut cut = FindImageCut(cairo_image_surface_get_data(s), 40, 30,
                                          cairo_image_surface_get_stride(s));
        EXPECT_EQ(cut.width, c.expected.width);
        EXPECT_EQ(cut.height, c.expected.height);
        EXPECT_EQ(cut.left, c.expected.left);
        EXPECT_EQ(cut.top, c.expected.top);
        EXPECT_EQ(cut.right, c.expected.right);
        EXPECT_EQ(cut.bottom, c.expected.bottom);
        // Walks the cut widened by its rim of two. An empty cut is skipped because its zeros would
        // start the walk at -2, outside the surface.
        for (int y = cut.top - 2; y < cut.bottom + 2 && !cut.Empty(); ++y)
            for (int x = cut.left - 2; x < cut.right + 2; ++x)
                ASSERT_EQ(Pixel(s, x, y) >> 24, 0u) << x << "," << y;
        cairo_surface_destroy(s);
    }
    const std::string text = ImageCutText({1024, 768, 10, 20, 1000, 700}, "slime.png");
    EXPECT_NE(text.find("[cut]\nwidth=1024\nheight=768\nleft=10\ntop=20\nright=1000\nbottom=700\n"),
              std::string::npos)
        << text;
}

TEST(RecipeExpression, EvaluatesTheRecipesArithmetic)
{
    const CRecipeExpression::Variables vars = {{"col", 3}, {"cw", 60}};
    struct Case {
        const char* text;
        double value;
    };
    // Some rows settle a choice: -1%3 is 2, where C's fmod would give -1; sin takes degrees;
    // comparisons and logic yield 1 or 0; smooth is not linear, though at its midpoint 3*0.25 -
    // 2*0.125 is 0.5 as well.
    const Case cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"-col", -3},
        {"cw/4-col", 12},
        {"7%3", 1},
        {"-1%3", 2},
        {"col==3", 1},
        {"col!=3", 0},
        {"col<=3&&cw>59", 1},
        {"col<3||cw<59", 0},
        {"!0", 1},
        {"min(col,2)", 2},
        {"clamp(9,0,5)", 5},
        {"mix(0,10,0.25)", 2.5},
        {"floor(2.7)", 2},
        {"sin(90)", 1},
        {"step(2,col)", 1},
        {"smooth(0,10,5)", 0.5},
        {"abs(-4)", 4},
        {"pow(2,10)", 1024},
    };
    for (const Case& c : cases) {
        double v = 0;
        std::string error;
        ASSERT_TRUE(CRecipeExpression::Evaluate(c.text, vars, &v, &error)) << c.text << error;
        EXPECT_NEAR(v, c.value, 1e-9) << c.text;
    }
    // The whole text has to be one expression: "1 2" and "col)" begin with a valid one and are
    // refused for what follows it.
    for (const char* bad : {"1+", "(1", "1 2", "col)", "$"}) {
        double v = 0;
        std::string error;
        EXPECT_FALSE(CRecipeExpression::Evaluate(bad, vars, &v, &error)) << bad;
    }
    // Equal input gives an equal value, so a recipe using it can be drawn again alike. The range
    // is half open, 0 included and 1 not, for negative input too.
    EXPECT_EQ(CRecipeExpression::Hash(5), CRecipeExpression::Hash(5));
    EXPECT_NE(CRecipeExpression::Hash(5), CRecipeExpression::Hash(6));
    EXPECT_GE(CRecipeExpression::Hash(-7), 0.0);
    EXPECT_LT(CRecipeExpression::Hash(-7), 1.0);
}

} // namespace
