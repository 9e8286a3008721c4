/*
 * Checks how an image widget draws, animates, fades and owns its surface, without a real screen or
 * files on disk. Tests set up one widget, call its render or update directly, and compare the
 * calls a recording context collected or the state the widget reports. A fake resource manager
 * holds registered surfaces and decodes in-memory files, and its reference counts show who still
 * holds a surface. A surface the manager does not know belongs to the widgets showing it, so
 * ownership tests depend on the order of setting, shutting down and deleting.
 */
#include "platform/ui/widgets/ImageWidget.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/UISurfaces.h"
#include "tests/support/FakeUIServices.h"
#include "tests/support/RecordingContext.h"

#include <gtest/gtest.h>

namespace {
// Members are destroyed in reverse order: owner goes first, while the application and the resource
// manager that the widget was initialised with still exist. A test that deletes the widget itself
// has to set owner.root to null first.
struct Images : testing::Test {
    CFakeResourceManager resources;
    CFakeUIApplication application{&resources};
    CRecordingContext ctx{800, 480};
    CImageWidget* image = nullptr;
    TreeOwner owner{nullptr};

    void SetUp() override
    {
        image = new CImageWidget;
        EXPECT_EQ(TE_OK, image->Init(&application, &resources, R(10, 20, 110, 120)));
        owner.root = image;
    }
    // Draws the image alone and answers the one call it made (or an empty one).
    RecordedCall DrawOnce()
    {
        // Without the clear, back() could answer a call from an earlier render when this one drew
        // nothing.
        ctx.calls.clear();
        image->Render(&ctx);
        // Returned by value, so the result stays valid when the next DrawOnce clears the list. The
        // empty record has an empty op, which is what tests compare for "nothing drawn".
        return ctx.calls.empty() ? RecordedCall{} : ctx.calls.back();
    }
};
} // namespace

TEST_F(Images, DrawingFollowsFlagsAndBlendColour)
{
    CTorvelSurface* surface = NewSurface(40, 20);
    resources.AddSurface("pic", surface);
    image->SetImage(resources.GetSurface("pic"));
    EXPECT_TRUE(image->IsTransparent());
    struct Case {
        int flags;
        uint32_t blend;
        const char* op; // "" for nothing drawn
        CRect rect;
        uint32_t argb;
        int blitFlags;
    };
    // The widget covers 100 x 100 at (10, 20) and the picture is 40 x 20. Unstretched it keeps its
    // size: right 10 + 40 = 50, bottom 20 + 20 = 40. Keeping the aspect scales it by 2.5 to 100 x
    // 50 and splits the 50 spare rows, so it runs from 20 + 25 = 45 to 95; that path is drawn
    // untinted even with a half-transparent blend. Fading takes the tinted call even for opaque
    // white.
    const Case cases[] = {
        {UI_IMAGE_STRETCH, 0xffffffffu, "StretchBlit", R(10, 20, 110, 120), 0, TE_BLT_ALPHA},
        {UI_IMAGE_STRETCH, 0x80ffffffu, "StretchBlitTinted", R(10, 20, 110, 120), 0x80ffffffu,
         TE_BLT_ALPHA},
        {UI_IMAGE_STRETCH, 0x00ffffffu, "", R(0, 0, 0, 0), 0, 0},
        {0, 0xffffffffu, "Blit", R(10, 20, 50, 40), 0, TE_BLT_ALPHA},
        {UI_IMAGE_SKIP_ANIMATION, 0xffffffffu, "", R(0, 0, 0, 0), 0, 0},
        {UI_IMAGE_STRETCH | UI_IMAGE_KEEP_ASPECT, 0x80ffffffu, "StretchBlit", R(10, 45, 110, 95), 0,
         TE_BLT_ALPHA},
        {UI_IMAGE_STRETCH | UI_IMAGE_FADING, 0xffffffffu, "StretchBlitTinted", R(10, 20, 110, 120),
         0xffffffffu, TE_BLT_ALPHA | TE_BLT_ALPHA_ONLY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        image->SetFlags(c.flags);
        image->SetBlendColour(c.blend);
        const RecordedCall call = DrawOnce();
        EXPECT_EQ(call.op, c.op);
        // An empty record has no rectangle or image worth comparing.
        if (*c.op == 0) continue;
        EXPECT_EQ(call.rect, c.rect);
        EXPECT_EQ(call.image, surface);
        EXPECT_EQ(call.argb, c.argb);
        EXPECT_EQ(call.flags, c.blitFlags);
        // The clip is the widget's rectangle even where the picture covers less of it, as in the
        // unstretched case.
        EXPECT_EQ(call.clip, R(10, 20, 110, 120));
    }
}

TEST_F(Images, BlendAlphaZeroHidesOnlyTheImage)
{
    image->SetImage(NewSurface(4, 4));
    image->SetBlendColour(0x00ffffffu);
    std::vector<std::string> log;
    Make(image, "child", R(0, 0, 5, 5), &log);
    DrawOnce();
    EXPECT_EQ(ctx.calls.size(), 0u);
    // The child logged its own render, so a zero blend alpha on the parent must not end the walk
    // through the tree.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Images, SkipClippedDrawAndSkipClipping)
{
    image->SetImage(NewSurface(4, 4));
    image->SetFlags(UI_IMAGE_STRETCH | UI_IMAGE_SKIP_CLIPPED_DRAW);
    // The target is 800 x 480, and these rectangles cross its left, top, right and bottom edge by
    // one pixel in turn.
    for (const CRect& r :
         {R(-1, 0, 50, 50), R(0, -1, 50, 50), R(751, 0, 801, 50), R(0, 431, 50, 481)}) {
        image->SetRect(r);
        EXPECT_EQ(DrawOnce().op, "");
    }
    // Right and bottom are exclusive: ending exactly at 800 and 480 is still inside, so the image
    // is drawn.
    image->SetRect(R(750, 430, 800, 480));
    EXPECT_EQ(DrawOnce().op, "StretchBlit");
    // With clipping skipped, the clip is the whole target instead of the widget's rectangle.
    image->SetFlags(UI_IMAGE_STRETCH | UI_IMAGE_SKIP_CLIPPING);
    image->SetRect(R(-10, -10, 50, 50));
    EXPECT_EQ(DrawOnce().clip, R(0, 0, 800, 480));
}

TEST_F(Images, FrameAnimationWrapsAndDropsWholeCycles)
{
    CTorvelSurface* sheet = NewSurface(40, 10);
    // Cells of 10 x 10 cut the 40 x 10 sheet into four frames, so at 0.25 s a frame one cycle
    // lasts one second.
    sheet->SetFrameSize(10, 10);
    image->SetImage(sheet);
    image->SetFrameDuration(0.25f);
    EXPECT_EQ(image->GetFrameCount(), 4);
    // Frame numbers wrap: 6 modulo 4 is 2, whose cell starts at x = 20.
    EXPECT_EQ(image->SetFrame(6), 1u);
    EXPECT_EQ(image->GetCurrentFrame(), 2);
    CRect source;
    ASSERT_EQ(image->GetSourceRect(&source), 1);
    EXPECT_EQ(source, R(20, 0, 30, 10));

    struct Case {
        float from, dt, expected;
        int frame;
    };
    // 0.95 + 0.1 = 1.05 wraps to 0.05. 0.95 + 2.5 = 3.45 is more than one cycle too far and
    // restarts at 0, not at 0.45. 0.3 + 0.3 = 0.6 lies in frame 2, since 0.6 / 0.25 = 2.4.
    const Case cases[] = {{0.95f, 0.1f, 0.05f, 0}, {0.95f, 2.5f, 0.0f, 0}, {0.3f, 0.3f, 0.6f, 2}};
    for (const Case& c : cases) {
        // Also puts the animation time back to 0, which the sums in the table start from.
        image->SetFrame(0);
        EXPECT_EQ(TE_OK, image->Update(c.from));
        EXPECT_EQ(TE_OK, image->Update(c.dt));
        EXPECT_NEAR(image->GetAnimationTime(), c.expected, 1e-5f);
        EXPECT_EQ(image->GetCurrentFrame(), c.frame);
    }
    image->SetFlags(UI_IMAGE_STRETCH | UI_IMAGE_SKIP_ANIMATION);
    const float before = image->GetAnimationTime();
    EXPECT_EQ(TE_OK, image->Update(0.1f));
    // Exact equality holds because the skipped animation leaves the time untouched.
    EXPECT_EQ(image->GetAnimationTime(), before);

    const CRect fixed = R(1, 2, 3, 4);
    // An explicit source rectangle takes precedence over the current frame's cell until it is
    // reset with null.
    image->SetSourceRect(&fixed);
    EXPECT_EQ(TE_OK, image->GetSourceRect(&source));
    EXPECT_EQ(source, fixed);
    image->SetSourceRect(nullptr);
    image->SetImage(nullptr);
    // With neither an image nor a fixed rectangle there is no source and the call answers 0, yet
    // the frame count stays at 1.
    EXPECT_EQ(image->GetSourceRect(&source), 0);
    EXPECT_EQ(image->GetFrameCount(), 1);
}

TEST_F(Images, FadeInRampsAlphaOverOneSecondInVisibleImagesOnly)
{
    image->SetImage(NewSurface(4, 4));
    CImageWidget* shown = Make<CImageWidget>(image, "shown", R(0, 0, 5, 5));
    CImageWidget* hidden = Make<CImageWidget>(image, "hidden", R(0, 0, 5, 5));
    hidden->SetVisible(0);
    image->StartFadeIn();
    EXPECT_TRUE(image->GetFlags() & UI_IMAGE_FADING);
    EXPECT_TRUE(shown->GetFlags() & UI_IMAGE_FADING);
    EXPECT_FALSE(hidden->GetFlags() & UI_IMAGE_FADING);
    EXPECT_EQ(image->GetFadeColour(), 0xffffffffu); // first set at the next update

    EXPECT_EQ(TE_OK, image->Update(0.25f)); // 0.75 s left: alpha (1 - 0.75) * 255 -> 64
    EXPECT_EQ(image->GetFadeColour(), 0x40ffffffu);
    // 0.75 s have passed: 0.75 * 255 = 191.25, which gives 191 or 0xbf.
    EXPECT_EQ(TE_OK, image->Update(0.5f));
    EXPECT_EQ(image->GetFadeColour(), 0xbfffffffu);
    // The total of 1.05 s overshoots the second; alpha stops at 255 and the flag is dropped in the
    // same update.
    EXPECT_EQ(TE_OK, image->Update(0.3f));
    EXPECT_EQ(image->GetFadeColour(), 0xffffffffu);
    EXPECT_FALSE(image->GetFlags() & UI_IMAGE_FADING);

    // Hiding a fading widget resets it at once; a hidden one does not start.
    image->StartFadeIn();
    EXPECT_EQ(TE_OK, image->Update(0.5f));
    image->SetVisible(0);
    EXPECT_EQ(image->GetFadeColour(), 0xffffffffu);
    // Hiding the parent ends the fade in its children too, though the child itself was not hidden.
    EXPECT_FALSE(shown->GetFlags() & UI_IMAGE_FADING);
    image->StartFadeIn();
    EXPECT_FALSE(image->GetFlags() & UI_IMAGE_FADING);
}

TEST_F(Images, ManagedImagesAreCountedAndOwnImagesDeletedOnce)
{
    CTorvelSurface* managed = NewSurface(2, 2);
    resources.AddSurface("managed", managed);
    image->SetImage(managed);
    // One reference is the manager's own, the other the widget's.
    EXPECT_EQ(resources.References(managed), 2);
    // Setting the same surface again must not count it twice, or the manager would never see the
    // last release.
    image->SetImage(managed);
    EXPECT_EQ(resources.References(managed), 2);

    // A surface the manager does not know becomes the widgets' own; a copy shares it, and
    // only the last of them deletes it (AddressSanitizer catches a second delete).
    CTorvelSurface* own = NewSurface(3, 3);
    image->SetImage(own);
    EXPECT_EQ(resources.References(managed), 1);
    CWidget* copy = image->Clone();
    TreeOwner copyOwner{copy};
    EXPECT_EQ(CImageWidget::Cast(copy)->GetImage(), own);
    // The original lets go of the shared surface first; reading the width through the copy shows
    // it is still alive.
    image->SetImage(managed);
    EXPECT_EQ(CImageWidget::Cast(copy)->GetImage()->GetWidth(), 3);
    copy->Shutdown();
    delete copy;
    // The copy is already gone, so copyOwner must not reach for it when it leaves scope.
    copyOwner.root = nullptr;

    image->Shutdown();
    owner.root = nullptr;
    delete image;
    EXPECT_EQ(resources.References(managed), 1);
}

namespace {
// A 2 x 1 24-bit BMP: a red pixel, then a green one.
std::vector<uint8_t> TwoPixelBmp()
{
    std::vector<uint8_t> b = {'B',  'M',  62, 0, 0, 0, 0, 0, 0, 0, 54,   0,    0, 0,
                              40,   0,    0,  0, 2, 0, 0, 0, 1, 0, 0,    0,    1, 0,
                              24,   0,    0,  0, 0, 0, 8, 0, 0, 0, 0x13, 0x0b, 0, 0,
                              0x13, 0x0b, 0,  0, 0, 0, 0, 0, 0, 0, 0,    0};
    // BMP rows are padded to a multiple of four bytes, so two pixels of three bytes take eight.
    const uint8_t pixels[] = {0, 0, 255, 0, 255, 0, 0, 0};
    b.insert(b.end(), pixels, pixels + sizeof pixels);
    return b;
}
} // namespace

TEST_F(Images, ResourceManagerDecodesImagesFromInMemoryFiles)
{
    resources.AddFile("dot.bmp", TwoPixelBmp());
    resources.AddFile("junk.png", {1, 2, 3});
    // A file that cannot be decoded and one that does not exist both answer null.
    EXPECT_EQ(resources.GetSurface("junk.png"), nullptr);
    EXPECT_EQ(resources.GetSurface("absent.png"), nullptr);
    CTorvelSurface* dot = resources.GetSurface("dot.bmp");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->GetWidth(), 2);
    // The mask leaves alpha out, as a 24-bit file carries none.
    EXPECT_EQ(dot->GetPixel(0, 0) & 0xffffffu, 0xff0000u);
    EXPECT_EQ(dot->GetPixel(1, 0) & 0xffffffu, 0x00ff00u);
    image->SetImage(dot);
    // A decoded file has no extra reference for the manager, unlike a surface registered with
    // AddSurface: these two are the one GetSurface handed out and the widget's.
    EXPECT_EQ(resources.References(dot), 2);
    CTorvelSurface* again = dot;
    resources.ReleaseSurface(&again); // the reference GetSurface handed out
    // Drops the last reference, which destroys the surface.
    image->SetImage(nullptr);
    EXPECT_EQ(resources.surfacesDestroyed, 1);
}
