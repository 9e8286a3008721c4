// A layer's cut as the content build writes it: what is accepted, and the strips it draws.
#include "game/KibImageCut.h"

#include "tests/support/RecordingContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The middle starts an eighth of the image in from each side: 128 of 1024 across and 96 of 768
// down. The drawing test relies on these fractions.
const char* const kCut = "; the clear middle\n[cut]\nwidth=1024\nheight=768\nleft=128\ntop=96\n"
                         "right=896\nbottom=672\n";

// Passes the text by length, as file bytes would come, together with the size of the image the cut
// is meant for. The default size is the one written in kCut.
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
    // Makes a case that differs from the good text in one place. The searched text must occur in
    // it, since replace throws when find has found nothing.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = base;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Apart from the two good texts and the empty one, each case breaks a single condition, so its
    // label names the reason for the refusal. An image of another size is refused even though the
    // text itself is well formed.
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
        // Checked beside the status, so a refused text cannot leave half-read sides in the cut.
        EXPECT_EQ(cut.IsEmpty(), !c.taken) << c.what;
    }
    CKibImageCut cut;
    ASSERT_EQ(ReadText(cut, base), TE_OK);
    // Read into a cut that already holds good values: a failed read has to clear them, or the old
    // middle would be left out of a different image.
    EXPECT_NE(ReadText(cut, "[cut]\n"), TE_OK);
    EXPECT_TRUE(cut.IsEmpty()) << "a refused text leaves no earlier cut behind";
}

TEST(ImageCut, TheWholeImageIsDrawnUnderClipsThatLeaveOutOnlyThePixelsInsideTheMiddle)
{
    // Serves only as the source image; the tests compare its address and never look at its pixels.
    CRecordingContext image(1024, 768);
    {
        // Without a cut the whole image is drawn, under the clip as it was.
        CRecordingContext gc;
        CKibImageCut cut;
        const CRectF dest{-0.5f, -0.25f, 1.5f, 1.25f};
        EXPECT_EQ(cut.StretchBlitTinted(&gc, dest, &image, 0xFFFFFFFF, TE_BLT_ALPHA), TE_OK);
        ASSERT_EQ(gc.calls.size(), 1u);
        EXPECT_EQ(gc.calls[0].rectF, dest);
        // No clip was set at all, so the caller's own clip cannot have been disturbed.
        EXPECT_TRUE(gc.clips.empty());
    }
    struct Case {
        const char* what;
        CRectF dest;
        CRect clip; // the caller's; all zero for none
    };
    const Case cases[] = {
        {"on pixel edges", {0.1f, 0.1f, 0.9f, 0.9f}, {0, 0, 0, 0}},
        {"between pixel edges", {-0.0517f, -0.1133f, 1.0371f, 1.0459f}, {0, 0, 0, 0}},
        {"the middle beyond two sides", {-0.2f, 0.05f, 1.35f, 1.6f}, {0, 0, 0, 0}},
        {"the middle over the whole target", {-0.5f, -0.25f, 1.5f, 1.25f}, {0, 0, 0, 0}},
        {"within the caller's clip", {0.1f, 0.1f, 0.9f, 0.9f}, {150, 40, 700, 300}},
    };
    constexpr int kWidth = 800, kHeight = 480;
    // Tolerance in pixels for edges that float rounding may put on either side of a pixel
    // boundary.
    constexpr double kEdge = 1e-3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordingContext gc(kWidth, kHeight);
        // A right edge of zero marks a case without a clip of the caller's.
        const bool clipped = c.clip.right > 0;
        if (clipped) gc.SetClipRect(&c.clip);
        CKibImageCut cut;
        ASSERT_EQ(ReadText(cut, kCut), TE_OK);
        ASSERT_EQ(cut.StretchBlitTinted(&gc, c.dest, &image, 0xFFFFFFFF, TE_BLT_ALPHA), TE_OK);
        // One strip at most for each side of the middle. There may be none when the middle covers
        // the whole target.
        ASSERT_LE(gc.calls.size(), 4u);
        for (const RecordedCall& call : gc.calls) {
            EXPECT_EQ(call.image, &image);
            EXPECT_EQ(call.flags, TE_BLT_ALPHA);
            EXPECT_EQ(call.rectF, c.dest) << "a strip draws the whole image";
        }
        // The middle in target pixels: 128/1024 .. 896/1024 across, 96/768 .. 672/768 down.
        const double x1 = (c.dest.left + (c.dest.right - c.dest.left) * 0.125) * kWidth;
        const double x2 = (c.dest.left + (c.dest.right - c.dest.left) * 0.875) * kWidth;
        const double y1 = (c.dest.top + (c.dest.bottom - c.dest.top) * 0.125) * kHeight;
        const double y2 = (c.dest.top + (c.dest.bottom - c.dest.top) * 0.875) * kHeight;
        const CRect outer = clipped ? c.clip : CRect{0, 0, kWidth, kHeight};
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // A pixel whose edge is the middle's, but for float rounding, may go either way.
                auto inside = [&](double e) {
                    return x >= x1 - e && x + 1 <= x2 + e && y >= y1 - e && y + 1 <= y2 + e;
                };
                const bool shown =
                    x >= outer.left && x < outer.right && y >= outer.top && y < outer.bottom;
                // Counts the strips whose clip contains the pixel. Each strip draws the whole
                // image, so the clip alone decides what appears.
                int drawn = 0;
                for (const RecordedCall& call : gc.calls)
                    drawn += x >= call.clip.left && x < call.clip.right && y >= call.clip.top &&
                             y < call.clip.bottom;
                // Twice is as wrong as not at all, because alpha blending would show an overlap.
                // With the middle starting at 160, and y well within it, pixel 159 must be drawn
                // once, 160 may be drawn or left out, and 161 must stay clear.
                const bool right = !shown || inside(-kEdge) ? drawn == 0
                                   : inside(kEdge)          ? drawn <= 1
                                                            : drawn == 1;
                // Every wrong pixel is counted but only the first five are reported, as one bad
                // edge can touch hundreds.
                if (!right && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " drawn " << drawn << " times";
            }
        }
        EXPECT_EQ(wrong, 0);
        ASSERT_FALSE(gc.clips.empty());
        // The last clip set has to be the caller's rectangle, or the whole target where the caller
        // had none; otherwise later drawing would stay confined to a strip.
        EXPECT_EQ(gc.clips.back(), outer) << "the caller's clip is set again";
    }
}
} // namespace
