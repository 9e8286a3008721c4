// Bitmap fonts on software surfaces, pixel by pixel, with the tests' own small font:
// placement, measuring, wrapping, alignment, lines, colour codes, description checks and the
// built-in font.
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "engine/runtime/TorvelXMLDataNode.h"
#include "tests/engine/graphics/TestSurface.h"
#include "tests/engine/graphics/FontFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

const uint32_t kBlack = 0xFF000000;
const uint32_t kRed = 0xFFFF0000;
const uint32_t kGreen = 0xFF00FF00;
const int W = 48;
const int H = 24;
const int kBlend = TE_BLT_ALPHA;

CTorvelString Text(const char* s) { return CTorvelString(s); }

// Each test draws the same thing twice: with the font into target, and by hand with the Paint
// helpers into expected; ExpectImage then compares the two. Both start black and both accumulate,
// so a test that draws several times must paint each drawing, in the same order where they
// overlap.
struct Font : ::testing::Test {
    FakeGraphicsHost host;
    CTorvelBitmapFont font;
    // Declared after host, whose address it takes, so it is built after the host and destroyed
    // before it.
    TestSurface target{&host, W, H, 7};
    std::vector<uint32_t> expected;

    void SetUp() override
    {
        // 1 is the success code. A failed assertion here keeps the test body from running, so the
        // tests can use the font without checking it again.
        ASSERT_EQ(font.LoadFromFile(&host, Text(WriteFontFixture().c_str()), 0), 1);
        EXPECT_EQ(target.Fill(kBlack, nullptr), TE_OK);
        expected.assign((size_t)W * H, kBlack);
    }

    // Fills a rectangle of the expected image, leaving out whatever lies beyond the surface, so a
    // glyph that is partly outside can be painted without writing past the vector.
    void Paint(int x, int y, int w, int h, uint32_t argb)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (i >= 0 && j >= 0 && i < W && j < H) expected[(size_t)j * W + i] = argb;
    }
    // Glyph 'A' or 'B' with its top-left at the pen and line top given.
    void PaintA(int pen, int top, uint32_t c) { Paint(pen, top + 1, 3, 4, c); }
    // The glyph's xoffset and yoffset, both 1, are built in: with the pen at 6 and the top at 3 it
    // covers columns 7 and 8 and rows 4 to 7.
    void PaintB(int pen, int top, uint32_t c) { Paint(pen + 1, top + 1, 2, 4, c); }

    // The rectangle is taken by value, so whatever DrawText does to it through the pointer stays
    // in here.
    void Draw(const char* text, CRect r, int flags, uint32_t argb = kRed)
    {
        font.DrawText(&r, &target, Text(text), argb, flags, nullptr);
    }

    // Every pixel against the expected image; the first difference is reported.
    void ExpectImage()
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t want = expected[(size_t)y * W + x];
                const uint32_t got = target.GetPixel(x, y);
                if (want != got) {
                    // Not fatal, so a test goes on after a mismatch. The coordinates are written
                    // before std::hex and stay decimal; only the two colours are hexadecimal.
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got
                                  << ", expected " << want;
                    return;
                }
            }
    }
};

TEST_F(Font, ReadsTheDescription)
{
    EXPECT_EQ(font.GetLineHeight(), 6u);
    EXPECT_EQ(font.GetGlyphCount(), (int)FontFixtureGlyphs().size());
    ASSERT_EQ(font.GetPageCount(), 1);
    EXPECT_EQ(font.GetPage(0)->width, 16);
    const TorvelGlyphRecord* b = font.FindGlyph('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 4);
    EXPECT_EQ(b->xoffset, 1);
    EXPECT_EQ(b->xadvance, 4);
    // The fixture has the codes 32 to 126, so these two probe above and below them; a code without
    // a record gives null.
    EXPECT_EQ(font.FindGlyph(300), nullptr);
    EXPECT_EQ(font.FindGlyph(0), nullptr);
}

TEST_F(Font, GlyphsGoToThePenPlusTheirOffsets)
{
    Draw("AB", {2, 3, W, H}, kBlend);
    // A's advance of 4 moves the pen from 2 to 6. B's own xoffset then puts its first pixel at 7,
    // which leaves two black columns between the letters.
    PaintA(2, 3, kRed);
    PaintB(6, 3, kRed);
    ExpectImage();
}

TEST_F(Font, AlignmentFlags)
{
    // "AB" measures 1 + 8 = 9 pixels; the line is 6 high.
    struct Case {
        // Worked out for the rectangle from (2, 3) to (40, 20). It is 38 wide: half is 19, less 4
        // for half of 9, so the pen is 2 + 15 = 17. It is 17 high: half is 8, less 3 for half a
        // line, so the top is 8. Halves are rounded down, and centring wins when TE_TEXT_RIGHT is
        // set as well.
        int flags;
        int pen, top;
    } cases[] = {
        {0, 2, 3},
        {TE_TEXT_RIGHT, 40 - 9, 3},
        {TE_BLT_CENTER_X, 2 + 19 - 4, 3},
        {(int)TE_BLT_CENTER_X | (int)TE_TEXT_RIGHT, 2 + 19 - 4, 3},
        {TE_BLT_CENTER_Y, 2, 3 + 8 - 3},
        {(int)TE_BLT_CENTER_Y | (int)TE_TEXT_MULTILINE, 2, 3 + 8 - 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Both images are cleared for each case, as the letters of the case before would otherwise
        // still be in them.
        EXPECT_EQ(target.Fill(kBlack, nullptr), TE_OK);
        expected.assign((size_t)W * H, kBlack);
        Draw("AB", {2, 3, 40, 20}, kBlend | c.flags);
        PaintA(c.pen, c.top, kRed);
        PaintB(c.pen + 4, c.top, kRed);
        ExpectImage();
    }
}

TEST_F(Font, MultilineWrapsAtTheLastBlankAndBreaksLines)
{
    // "AB " is exactly 10 wide; the next 'A' goes to the second line.
    Draw("AB AB", {0, 0, 10, H}, kBlend | TE_TEXT_MULTILINE);
    PaintA(0, 0, kRed);
    PaintB(4, 0, kRed);
    // The second line starts again at the rectangle's left, one line height of 6 lower, and the
    // blank that ended the first line does not move it.
    PaintA(0, 6, kRed);
    PaintB(4, 6, kRed);
    ExpectImage();
}

TEST_F(Font, LineBreaksWithAndWithoutMultiline)
{
    Draw("A\nB", {0, 0, W, H}, kBlend); // one line, the break drawn as a blank
    PaintA(0, 0, kRed);
    // The break advances like a blank, by 2, so B's pen is 4 + 2 = 6.
    PaintB(6, 0, kRed);
    // Drawn 12 rows lower so that it cannot touch the first drawing; the break now starts a new
    // line at 12 + 6 = 18.
    Draw("A\nB", {0, 12, W, H}, kBlend | TE_TEXT_MULTILINE);
    PaintA(0, 12, kRed);
    PaintB(0, 18, kRed);
    ExpectImage();
}

TEST_F(Font, TextStartingWithABreakOrAMissingGlyph)
{
    // The break ends an empty first line, which still takes its full height, so A starts at row 6.
    Draw("\nA", {0, 0, W, H}, kBlend | TE_TEXT_MULTILINE);
    PaintA(0, 6, kRed);
    // The fixture has no glyph for a tab. It draws nothing and does not move the pen either, so A
    // stays at 20.
    Draw("\tA", {20, 0, W, H}, kBlend);
    PaintA(20, 0, kRed);
    ExpectImage();
    // A leading break adds no width: 1 + 4 + 4 is 9, as for "AB" alone.
    EXPECT_EQ(font.MeasureWidth(Text("\nAB"), 0), 9u);
}

TEST_F(Font, WideWordStaysOnItsLineAndRunsPastTheEdge)
{
    // "A " fills the 6 pixels exactly. "AB" needs 8 and fits no line, but a word is not broken
    // inside: it moves down whole, and B covers columns 5 and 6, the last of them beyond the right
    // edge at 6.
    Draw("A AB", {0, 0, 6, H}, kBlend | TE_TEXT_MULTILINE | TE_BLT_NOCLIP);
    PaintA(0, 0, kRed);
    PaintA(0, 6, kRed);
    PaintB(4, 6, kRed);
    ExpectImage();
}

TEST_F(Font, ColourCodes)
{
    // The code takes no width, so B follows at pen 4. B is a hexadecimal digit too, so this also
    // checks that the code ends after eight digits and leaves the letter to be drawn.
    Draw("A$COLOR=0xFF00FF00B", {0, 0, W, H}, kBlend);
    PaintA(0, 0, kRed);
    PaintB(4, 0, kGreen);
    // Without codes all 19 characters are glyphs (the 17 of the code one pixel each); a
    // capital X is no code either.
    Draw("A$COLOR=0xFF00FF00B", {0, 8, W, H}, kBlend | TE_TEXT_NO_COLOR_CODES);
    Draw("A$COLOR=0XFF00FF00B", {0, 16, W, H}, kBlend);
    for (int top : {8, 16}) {
        PaintA(0, top, kRed);
        // None of the code's characters is A, B or c, so they form an unbroken run on the line's
        // top row, one row above the letters. B's pen is then 4 + 17 = 21.
        Paint(4, top, 17, 1, kRed);
        PaintB(21, top, kRed);
    }
    ExpectImage();
}

TEST_F(Font, BlanksAndCodesDrawNothingButMeasureTheBlanks)
{
    Draw("  $COLOR=0xFF00FF00 ", {0, 0, W, H}, kBlend);
    ExpectImage();
    // Three blanks of 2 and the one extra pixel make 7. With codes switched off, the code's 17
    // characters add an advance of 1 each.
    EXPECT_EQ(font.MeasureWidth(Text("  $COLOR=0xFF00FF00 "), 0), 7u);
    EXPECT_EQ(font.MeasureWidth(Text("  $COLOR=0xFF00FF00 "), TE_TEXT_NO_COLOR_CODES), 7u + 17u);
}

TEST_F(Font, TextBeyond255WithoutADisplayDrawsNothing)
{
    // Such text goes to the system font, which needs GDK; without a display it is skipped.
    CRect r{0, 0, W, H};
    // One code above 255 decides for the whole string: A and B are in the font, yet they are not
    // drawn either.
    font.DrawText(&r, &target, CTorvelString(u"AB\u0416"), kRed, kBlend, nullptr);
    ExpectImage();
    // Skipped text must not leave an entry in the text cache.
    EXPECT_EQ(font.GetTextCacheCount(), 0);
    EXPECT_EQ(font.MeasureWidth(CTorvelString(u"\u0416"), 0), 0u);
}

TEST_F(Font, MeasureWidth)
{
    // Empty text is 0 wide; the one extra pixel is added only when there is something to measure.
    EXPECT_EQ(font.MeasureWidth(Text(""), 0), 0u);
    EXPECT_EQ(font.MeasureWidth(Text("AB"), 0), 9u);
    EXPECT_EQ(font.MeasureWidth(Text("BA"), 0), 8u); // less the first glyph's xoffset
    // Without TE_TEXT_MULTILINE all three letters count as one line and the break adds nothing: 1
    // + 4 + 4 + 4 = 13. With the flag the widest line counts, 9 against 5.
    EXPECT_EQ(font.MeasureWidth(Text("AB\nA"), 0), 13u);
    EXPECT_EQ(font.MeasureWidth(Text("AB\nA"), TE_TEXT_MULTILINE), 9u);
    font.SetScale(2.0f);
    // The advances are scaled but the extra pixel is not: 1 + 2 * 8 = 17.
    EXPECT_EQ(font.MeasureWidth(Text("AB"), 0), 17u);
}

TEST_F(Font, MeasureText)
{
    // The expected right and bottom are distances from the rectangle's corner. MeasureText leaves
    // out the extra pixel that MeasureWidth adds, so "AB" gives 8, not 9. A line's trailing blank
    // does count: the first line of "AB AB" is 8 + 2 = 10 wide.
    struct Case {
        const char* text;
        int width;
        int right, bottom;
    } cases[] = {
        {"AB", 40, 8, 6},
        {"AB AB", 10, 10, 12},
        {"AB\nA", 40, 8, 12},
        {"A B", 3, 3, 12}, // nothing fits: the walk still ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The corner is away from zero to show that the results are added to it. The bottom goes
        // in as 0, above the top, and comes out as the top plus 6 for each line.
        CRect r{5, 2, 5 + c.width, 0};
        font.MeasureText(&r, Text(c.text));
        EXPECT_EQ(r.right, 5 + c.right);
        EXPECT_EQ(r.bottom, 2 + c.bottom);
    }
}

TEST_F(Font, WrapsTheSameWhereverTheRectangleStarts)
{
    // "AB AB" is 4 + 4 + 2 + 4 + 4 = 18 wide, so 18 pixels hold it and 17 do not. Only the width
    // may decide, also when left, or both edges, are negative.
    for (int left : {-100, -10, 0, 50}) {
        SCOPED_TRACE(left);
        const CTorvelString fits = font.WrapText(Text("AB AB"), left, left + 18, TE_TEXT_MULTILINE);
        EXPECT_EQ(fits.FindChar(u'\n'), -1);
        const CTorvelString wraps =
            font.WrapText(Text("AB AB"), left, left + 17, TE_TEXT_MULTILINE);
        // The break is at index 2, where the blank stood.
        EXPECT_EQ(wraps.FindChar(u'\n'), 2);
    }
}

TEST_F(Font, ScaleMovesLinesButNotGlyphs)
{
    // The line step becomes 6 * 2 = 12, while the glyphs keep their 3 x 4 pixels and their yoffset
    // of 1, so the second A covers rows 13 to 16.
    font.SetScale(2.0f);
    Draw("A\nA", {0, 0, W, H}, kBlend | TE_TEXT_MULTILINE);
    PaintA(0, 0, kRed);
    PaintA(0, 12, kRed);
    ExpectImage();
}

TEST_F(Font, ClipAndTargetBounds)
{
    CRect clip{0, 0, 10, 10};
    target.SetClipRect(&clip);
    Draw("AB", {20, 20, 40, 40}, kBlend); // outside the clip
    Draw("AB", {4, 7, W, H}, kBlend);     // cut by the clip at x 10 and y 10
    // Unclipped, A would cover columns 4 to 6 and rows 8 to 11; the clip leaves rows 8 and 9. B,
    // with its pen at 8, covers columns 9 and 10 and keeps only column 9.
    Paint(4, 8, 3, 2, kRed);
    Paint(9, 8, 1, 2, kRed);
    ExpectImage();
    // Unclipped text never writes outside the surface.
    target.SetClipRect(nullptr);
    // Eighteen letters of 4 pixels are 72 wide on a surface of 48, so this line crosses the left,
    // top and right edges. The next one crosses the right and bottom edges without blending, so
    // both ways of writing pixels meet the bounds.
    Draw("ABABABABABABABABAB", {-5, -3, 100, 100}, kBlend | TE_BLT_NOCLIP);
    Draw("ABABABABABABABABAB", {30, 21, 100, 100}, TE_BLT_NOCLIP);
    // The second letter, B, has its pen at -5 + 4 = -1 and so begins at column 0, with rows -2 to
    // 1. The part of the text that is inside must still be drawn.
    EXPECT_EQ(target.GetPixel(0, 0), kRed);
}

TEST_F(Font, PlainWritesSetTheColourWithItsAlpha)
{
    // Without TE_BLT_ALPHA the colour replaces the pixel, alpha included; blending would have
    // mixed the half-transparent red with the black.
    Draw("A", {0, 0, W, H}, 0, 0x80FF0000);
    PaintA(0, 0, 0x80FF0000);
    ExpectImage();
    TestSurface argb(&host, 8, 8, 6);
    EXPECT_EQ(argb.Fill(kBlack, nullptr), TE_OK);
    CRect r{0, 0, 8, 8};
    font.DrawText(&r, &argb, Text("A"), 0xC00000FF, 0, nullptr);
    // The point (1, 2) lies inside A, which covers columns 0 to 2 and rows 1 to 4.
    EXPECT_EQ(argb.GetPixel(1, 2), 0xC00000FFu);
}

TEST_F(Font, BlendingByCoverageAndColourAlpha)
{
    // 'c' covers at 128: half of white over black.
    Draw("c", {0, 0, W, H}, kBlend, 0xFFFFFFFF);
    const uint32_t half = target.GetPixel(0, 0);
    // 255 * 128 / 255 is 128; the tolerance of 1 leaves room for rounding.
    EXPECT_NEAR((int)(half & 0xFF), 128, 1);
    EXPECT_EQ(half >> 24, 0xFFu); // the destination keeps its alpha
    // The same half from the other side: A covers fully, and the colour's alpha of 0x80 does the
    // halving.
    Draw("A", {10, 0, W, H}, kBlend, 0x80FFFFFF);
    EXPECT_NEAR((int)(target.GetPixel(10, 1) & 0xFF), 128, 1);
    // Sixteen-bit targets blend each channel.
    TestSurface rgb565(&host, 8, 8, 4);
    EXPECT_EQ(rgb565.Fill(kBlack, nullptr), TE_OK);
    CRect r{0, 0, 8, 8};
    font.DrawText(&r, &rgb565, Text("A"), 0xFFFFFFFF, kBlend, nullptr);
    EXPECT_EQ(rgb565.GetPixelRaw(0, 1), 0xFFFF);
    // Column 3 is the gap to the right of A and must keep the black of the fill.
    EXPECT_EQ(rgb565.GetPixelRaw(3, 1), 0);
    // Plain writes take each channel's top bits.
    const struct {
        int format;
        // Red 0xFF fills its bits. Green 0x80 becomes 0x8 in four bits, 0x10 in five (0x0200 in
        // place) and 0x20 in six (0x0400 in place); blue stays 0.
        int pixel;
    } plain[] = {{2, 0xF80}, {3, 0x7C00 | 0x0200}, {4, 0xF800 | 0x0400}};
    for (const auto& c : plain) {
        SCOPED_TRACE(c.format);
        TestSurface s16(&host, 8, 8, c.format);
        EXPECT_EQ(s16.Fill(kBlack, nullptr), TE_OK);
        font.DrawText(&r, &s16, Text("A"), 0xFFFF8000, 0, nullptr);
        EXPECT_EQ(s16.GetPixelRaw(0, 1), c.pixel);
    }
}

TEST(FontDescription, LoadFailures)
{
    FakeGraphicsHost host;
    // The comma expression writes the page file first, so that the cases naming it fail only for
    // what their own text lacks.
    const std::string page = (WriteFontFixture(), std::string("tiny_0.png"));
    const std::string chars =
        "<chars count=\"1\"><char id=\"65\" x=\"0\" y=\"0\" width=\"3\" height=\"4\"/></chars>";
    const std::string pages = "<pages><page file=\"" + page + "\"/></pages>";
    struct Case {
        std::string xml;
        // A missing or zero line height, no pages, no chars element and text that is not XML give
        // 8; a glyph count that is absent, zero or negative gives 4. The last case has every part
        // and loads, which shows that the shared pieces are sound.
        int code;
    } cases[] = {
        {"<font><common lineHeight=\"6\"/>" + pages + "</font>", 8},
        {"<font>" + pages + chars + "</font>", 8},
        {"<font><common lineHeight=\"0\"/>" + pages + chars + "</font>", 8},
        {"<font><common/>" + pages + chars + "</font>", 8},
        {"<font><common lineHeight=\"6\"/><pages/>" + chars + "</font>", 8},
        {"<font><common lineHeight=\"6\"/>" + chars + "</font>", 8},
        {"<font><common lineHeight=\"6\"/>" + pages + "<chars count=\"0\"/></font>", 4},
        {"<font><common lineHeight=\"6\"/>" + pages + "<chars count=\"-3\"/></font>", 4},
        {"<font><common lineHeight=\"6\"/>" + pages + "<chars/></font>", 4},
        {"not a font at all", 8},
        {"<font><common lineHeight=\"6\"/>" + pages + chars + "</font>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        CTorvelBitmapFont f;
        EXPECT_EQ(f.LoadFromFile(&host, Text(WriteFontText("case.xml", c.xml).c_str()), 0), c.code);
        if (c.code != 1) {
            // A load that fails must not leave half a font behind.
            EXPECT_EQ(f.GetGlyphCount(), 0);
            EXPECT_EQ(f.GetPageCount(), 0);
        }
    }
    CTorvelBitmapFont f;
    EXPECT_EQ(f.LoadFromFile(nullptr, Text("x.xml"), 0), 2);
    // The description is valid here, but its page does not exist, and that alone must fail the
    // load.
    EXPECT_NE(
        f.LoadFromFile(
            &host, Text(WriteFontText("nopage.xml", FontFixtureXml("missing.png", 6)).c_str()), 0),
        1);
}

// Page files are opened by their name, then beside the description, then beside the program.
TEST(FontDescription, PagesAreFoundByNameBesideTheDescriptionOrBesideTheProgram)
{
    FakeGraphicsHost host;
    WriteFontFixture();
    // The page's bytes are kept in memory so that each case can put the same image in a different
    // place.
    std::string pixels;
    {
        FILE* f = std::fopen(FontFixturePath("tiny_0.png").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
            pixels.append(buffer, n);
        std::fclose(f);
    }
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    // readlink does not end its result with a zero, so the length it returned is used.
    std::string program(exe, (size_t)n);
    // Cuts after the last slash, which stays, so a file name can be appended directly.
    program.erase(program.rfind('/') + 1);
    const std::string folder = FontFixturePath("elsewhere") + "/";
    // The result is not checked, because the folder may be there from an earlier run.
    mkdir(folder.c_str(), 0755);
    // The working folder is the scratch folder.
    const std::string name = "page-" + std::to_string(getpid()) + ".png";
    const struct {
        std::string page; // where the page is put; empty for nowhere
        int code;
    } cases[] = {
        {FontFixturePath(name), 1},
        {folder + name, 1},
        {program + name, 1},
        {"", TE_ERR_OPEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        if (!c.page.empty()) {
            FILE* f = std::fopen(c.page.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(pixels.data(), 1, pixels.size(), f);
            std::fclose(f);
        }
        const std::string description = folder + "font.xml";
        WriteFontText("elsewhere/font.xml", FontFixtureXml(name, 6));
        CTorvelBitmapFont f;
        const int code = f.LoadFromFile(&host, Text(description.c_str()), 0);
        if (!c.page.empty()) {
            // Removed before the next case, which would otherwise find the page in this earlier
            // place and prove nothing about its own.
            std::remove(c.page.c_str());
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(f.GetPageCount(), c.code == 1 ? 1 : 0);
    }
}

TEST(FontDescription, BadGlyphRecordsDrawNothingAndKeepTheirAdvance)
{
    FakeGraphicsHost host;
    WriteFontFixture();
    // The count is far above the number of records that follow; the load must go by the records
    // and not reserve or expect that many.
    const std::string head =
        "<font><common lineHeight=\"6\"/><pages><page file=\"tiny_0.png\"/></pages>"
        "<chars count=\"2147483647\">";
    const std::string b =
        "<char id=\"66\" x=\"4\" y=\"0\" width=\"2\" height=\"4\" xoffset=\"1\" yoffset=\"1\" xadvance=\"4\"/>";
    // In turn: two pages that do not exist, a negative x, a right edge at 14 + 3 = 17 on a page 16
    // wide, two whose position plus size overflows an int, and one without a size.
    const char* bad[] = {
        "<char id=\"65\" x=\"0\" y=\"0\" width=\"3\" height=\"4\" xadvance=\"4\" page=\"3\"/>",
        "<char id=\"65\" x=\"0\" y=\"0\" width=\"3\" height=\"4\" xadvance=\"4\" page=\"-1\"/>",
        "<char id=\"65\" x=\"-1\" y=\"0\" width=\"3\" height=\"4\" xadvance=\"4\"/>",
        "<char id=\"65\" x=\"14\" y=\"0\" width=\"3\" height=\"4\" xadvance=\"4\"/>",
        "<char id=\"65\" x=\"0\" y=\"1\" width=\"3\" height=\"2147483647\" xadvance=\"4\"/>",
        "<char id=\"65\" x=\"2147483647\" y=\"0\" width=\"2147483647\" height=\"4\" xadvance=\"4\"/>",
        "<char id=\"65\" xadvance=\"4\"/>",
    };
    for (const char* a : bad) {
        SCOPED_TRACE(a);
        const std::string xml = head +
                                "<char id=\"300\" x=\"0\" y=\"0\" width=\"3\" height=\"4\"/>"
                                "<char id=\"-7\" x=\"0\" y=\"0\" width=\"3\" height=\"4\"/>" +
                                std::string(a) + b + "</chars></font>";
        CTorvelBitmapFont f;
        ASSERT_EQ(f.LoadFromFile(&host, Text(WriteFontText("bad.xml", xml).c_str()), 0), 1);
        // The codes 300 and -7 and the bad record are counted along with B, although none of them
        // can be drawn.
        EXPECT_EQ(f.GetGlyphCount(), 4);
        TestSurface s(&host, 16, 8, 7);
        EXPECT_EQ(s.Fill(kBlack, nullptr), TE_OK);
        CRect r{0, 0, 16, 8};
        f.DrawText(&r, &s, Text("AB"), kRed, kBlend, nullptr);
        int red = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) red += s.GetPixel(x, y) == kRed;
        // B's 2 x 4 pixels. The check below puts them at column 4 + 1 = 5, so the bad A drew
        // nothing but still moved the pen by its advance.
        EXPECT_EQ(red, 8); // B alone
        EXPECT_EQ(s.GetPixel(5, 1), kRed);
    }
}

TEST(FontPack, LoadsTheDescriptionAndPagesFromAPack)
{
    FakeGraphicsHost host;
    const std::string dir = FontFixturePath("fontpack");
    mkdir(dir.c_str(), 0755);
    const std::string xml = WriteFontFixture();
    // Both files are moved, not copied, so the page is no longer in the scratch folder under its
    // bare name.
    ASSERT_EQ(std::rename(xml.c_str(), (dir + "/tiny.xml").c_str()), 0);
    ASSERT_EQ(std::rename(FontFixturePath("tiny_0.png").c_str(), (dir + "/tiny_0.png").c_str()), 0);
    const std::string pack = FontFixturePath("fonts.tvp");
    // The last argument, fonts, becomes the folder of the entries inside the pack, which is why
    // they are loaded as "fonts/tiny.xml".
    const std::string command = "'" + std::string(THORNET_BINARY_DIR) + "/bin/tvp' create '" +
                                pack + "' '" + dir + "' fonts > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CTorvelMediaPack p;
    ASSERT_EQ(p.Open(CTorvelString(pack.c_str()), CTorvelString()), TE_OK);

    CTorvelBitmapFont font;
    // No host, no pack and no such entry all answer 2. The same font object is then loaded
    // properly, so a refused load must leave it usable.
    EXPECT_EQ(font.LoadFromPack(nullptr, &p, Text("fonts/tiny.xml"), 0), 2);
    EXPECT_EQ(font.LoadFromPack(&host, nullptr, Text("fonts/tiny.xml"), 0), 2);
    EXPECT_EQ(font.LoadFromPack(&host, &p, Text("fonts/none.xml"), 0), 2);
    ASSERT_EQ(font.LoadFromPack(&host, &p, Text("fonts/tiny.xml"), 0), 1);
    EXPECT_EQ(font.GetName().Compare(Text("fonts/tiny.xml")), 0);
    EXPECT_EQ(font.GetGlyphCount(), (int)FontFixtureGlyphs().size());
    TestSurface s(&host, 16, 8, 7);
    EXPECT_EQ(s.Fill(kBlack, nullptr), TE_OK);
    CRect r{0, 0, 16, 8};
    font.DrawText(&r, &s, Text("AB"), kRed, kBlend, nullptr);
    // A's first pixel, B's lowest row, and the gap between the two letters.
    EXPECT_EQ(s.GetPixel(0, 1), kRed);
    EXPECT_EQ(s.GetPixel(5, 4), kRed);
    EXPECT_EQ(s.GetPixel(3, 1), kBlack);
    p.Close();
}

TEST(DefaultFont, GlyphSetPageAndLineHeight)
{
    FakeGraphicsHost host;
    CTorvelBitmapFont f;
    EXPECT_EQ(f.LoadDefault(nullptr), 2);
    ASSERT_EQ(f.LoadDefault(&host), 1);
    EXPECT_EQ(f.GetName().Compare(Text("default-font")), 0);
    // The 256 codes less the 32 below the blank and the six others listed as missing below: 256 -
    // 32 - 6 = 218.
    EXPECT_EQ(f.GetGlyphCount(), 218);
    EXPECT_EQ(f.GetLineHeight(), 10u);
    ASSERT_EQ(f.GetPageCount(), 1);
    EXPECT_EQ(f.GetPage(0)->width, 128);
    EXPECT_EQ(f.GetPage(0)->height, 128);
    EXPECT_EQ(f.GetPage(0)->file.Compare(Text("default_font_image.png")), 0);
    int previous = -1; // records in ascending order of their codes
    for (unsigned c = 0; c < 256; ++c) {
        const bool missing =
            c < 32 || c == 127 || c == 129 || c == 141 || c == 143 || c == 144 || c == 157;
        EXPECT_EQ(f.FindGlyph(c) == nullptr, missing) << c;
        if (const TorvelGlyphRecord* g = f.FindGlyph(c)) {
            EXPECT_EQ(g->page, 0) << c;
            // Each glyph found must have the index right after the one before, so the records have
            // neither gaps nor duplicates.
            EXPECT_EQ(g->index, previous + 1) << c;
            previous = g->index;
        }
    }
    // It draws: code 126 leaves pixels, 127 none.
    for (const char* text : {"~", "\x7f"}) {
        TestSurface s(&host, 16, 16, 7);
        EXPECT_EQ(s.Fill(kBlack, nullptr), TE_OK);
        CRect r{0, 0, 16, 16};
        f.DrawText(&r, &s, Text(text), 0xFFFFFFFF, kBlend, nullptr);
        int lit = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) lit += s.GetPixel(x, y) != kBlack;
        EXPECT_EQ(lit > 0, text[0] == '~') << (int)text[0];
    }
}

TEST(FontPalette, PaletteTargetsTakeTheColoursIndex)
{
    FakeGraphicsHost host;
    CTorvelBitmapFont f;
    ASSERT_EQ(f.LoadFromFile(&host, Text(WriteFontFixture().c_str()), 0), 1);
    TestSurface s(&host, 8, 8, 1);
    EXPECT_EQ(s.Fill(kBlack, nullptr), TE_OK);
    CRect r{0, 0, 8, 8};
    f.DrawText(&r, &s, Text("A"), kRed, kBlend, nullptr);
    // The lookup is indexed with the top four bits of each channel, so red 0xFF0000 is entry
    // 0xF00. Column 4 is outside A and still holds the index that the black fill wrote.
    EXPECT_EQ(s.GetPixelRaw(0, 1), host.GetColourLookup()[0xF00]);
    EXPECT_EQ(s.GetPixelRaw(4, 1), host.GetColourLookup()[0x000]);
}

} // namespace
