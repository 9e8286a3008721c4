// A layer's cut as the content build writes it: what is accepted, and the strips it draws.
#include "game/KibImageCut.h"

#include "tests/support/RecordingContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {
const char* const kCut = "; the clear middle\n[cut]\nwidth=1024\nheight=768\nleft=128\ntop=96\n"
                         "right=896\nbottom=672\n";

int ReadText(CKibImageCut& cut, const std::string& text, int width = 1024, int height = 768)
{
    return cut.Read(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()), width, height);
}

TEST(ImageCut, OnlyACutOfThisImagesSizeThatLiesInsideItIsTaken)
{
    struct Case {
        const char* what;
        std::string text;
        int width, height;
        bool taken;
    };
    const std::string base(kCut);
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = base;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const Case cases[] = {
        {"as written", base, 1024, 768, true},
        {"CR LF lines",
         "[cut]\r\nwidth=4\r\nheight=4\r\nleft=1\r\ntop=1\r\nright=3\r\nbottom=3\r\n", 4, 4, true},
        {"the other pack's image", base, 512, 384, false},
        {"a side missing", with("bottom=672\n", ""), 1024, 768, false},
        {"beyond the right edge", with("right=896", "right=1025"), 1024, 768, false},
        {"before the top", with("top=96", "top=-1"), 1024, 768, false},
        {"turned over", with("left=128", "left=900"), 1024, 768, false},
        {"no width", with("width=1024", "breadth=1024"), 1024, 768, false},
        {"another section", with("[cut]", "[clip]"), 1024, 768, false},
        {"empty", "", 1024, 768, false},
    };
    for (const Case& c : cases) {
        CKibImageCut cut;
        EXPECT_EQ(ReadText(cut, c.text, c.width, c.height) == TE_OK, c.taken) << c.what;
        EXPECT_EQ(cut.IsEmpty(), !c.taken) << c.what;
    }
    CKibImageCut cut;
    ASSERT_EQ(ReadText(cut, base), TE_OK);
    EXPECT_NE(ReadText(cut, "[cut]\n"), TE_OK);
    EXPECT_TRUE(cut.IsEmpty()) << "a refused text leaves no earlier cut behind";
}

TEST(ImageCut, TheFourStripsCoverTheDestinationBesideTheMiddleAndNothingElse)
{
    CRecordingContext gc;
    CRecordingContext image(1024, 768);
    CKibImageCut cut;
    const CRectF dest{-0.5f, -0.25f, 1.5f, 1.25f};
    // Without a cut the whole image is drawn.
    EXPECT_EQ(cut.StretchBlitTinted(&gc, dest, &image, 0xFFFFFFFF, TE_BLT_ALPHA), TE_OK);
    ASSERT_EQ(gc.calls.size(), 1u);
    EXPECT_EQ(gc.calls[0].rectF, dest);
    gc.calls.clear();
    ASSERT_EQ(ReadText(cut, kCut), TE_OK);
    ASSERT_EQ(cut.StretchBlitTinted(&gc, dest, &image, 0xFFFFFFFF, TE_BLT_ALPHA), TE_OK);
    ASSERT_EQ(gc.calls.size(), 4u);
    // The middle, in destination fractions: 128/1024 .. 896/1024 across, 96/768 .. 672/768 down.
    const CRectF middle{-0.5f + 2.0f * 0.125f, -0.25f + 1.5f * 0.125f, -0.5f + 2.0f * 0.875f,
                        -0.25f + 1.5f * 0.875f};
    // Sample points on a grid: each outside the middle lies in exactly one strip.
    for (int i = 0; i <= 40; ++i) {
        for (int j = 0; j <= 40; ++j) {
            const float x = dest.left + (dest.right - dest.left) * (i + 0.5f) / 41.0f;
            const float y = dest.top + (dest.bottom - dest.top) * (j + 0.5f) / 41.0f;
            int in = 0;
            for (const RecordedCall& c : gc.calls) {
                EXPECT_EQ(c.image, &image);
                EXPECT_EQ(c.flags, TE_BLT_ALPHA);
                in += x >= c.rectF.left && x < c.rectF.right && y >= c.rectF.top &&
                      y < c.rectF.bottom;
            }
            const bool inMiddle =
                x >= middle.left && x < middle.right && y >= middle.top && y < middle.bottom;
            EXPECT_EQ(in, inMiddle ? 0 : 1) << x << "," << y;
        }
    }
}
} // namespace
