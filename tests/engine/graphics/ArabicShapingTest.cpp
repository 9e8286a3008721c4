// Presentation forms of Arabic letters by their neighbours, and red copied into alpha.
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/runtime/Rect.h"
#include "tests/engine/graphics/TestSurface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Shape(const std::u16string& in)
{
    const CTorvelString out = CTorvelBitmapFont::ShapeArabic(CTorvelString(in.c_str()));
    return std::u16string(out.Data() ? out.Data() : u"", (size_t)out.Length());
}

TEST(ArabicShaping, FormsFollowTheNeighbours)
{
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"\u0628", u"\uFE8F"},                         // beh alone
        {u"\u0628\u0628", u"\uFE91\uFE90"},             // initial, final
        {u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"}, // initial, medial, final
        {u"\u0628\u0627", u"\uFE91\uFE8E"},             // beh joins alef, alef ends
        {u"\u0627\u0628", u"\uFE8D\uFE8F"},             // alef never joins to the left
        {u"\u0628\u0621", u"\uFE8F\uFE80"},             // hamza joins nothing
        {u"\u0644\u0645\u064A", u"\uFEDF\uFEE4\uFEF2"}, // lam, meem, yeh
        {u"a\u0628 b", u"a\uFE8F b"},                   // other characters stay
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shape(c.in), c.out);
    }
    EXPECT_TRUE(TorvelIsArabicDualJoining(0x0644));
    EXPECT_FALSE(TorvelIsArabicDualJoining(0x0627));
    EXPECT_TRUE(TorvelIsArabicRightJoining(0x0627));
    EXPECT_FALSE(TorvelIsArabicRightJoining(0x0644));
    EXPECT_EQ(TorvelTrue(), 1);
}

TEST(CopyRedToAlpha, BothThirtyTwoBitOrders)
{
    FakeGraphicsHost host;
    for (int format : {6, 7}) {
        SCOPED_TRACE(format);
        TestSurface s(&host, 4, 4, format);
        EXPECT_EQ(s.Fill(0xFF123456, nullptr), TE_OK);
        CRect r{1, 1, 10, 3};
        s.Lock(nullptr, 0);
        TorvelCopyRedToAlpha(&s, &r);
        s.Unlock();
        EXPECT_EQ(s.GetPixel(0, 0) >> 24, 0xFFu);
        EXPECT_EQ(s.GetPixel(1, 1) >> 24, 0x12u);
        EXPECT_EQ(s.GetPixel(3, 2) >> 24, 0x12u);
        EXPECT_EQ(s.GetPixel(3, 3) >> 24, 0xFFu);
    }
}

} // namespace
