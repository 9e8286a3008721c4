// Gradients, progress bars, rotating images and frames on software targets.
#include "platform/ui/widgets/FrameWidget.h"
#include "platform/ui/widgets/GradientWidget.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/widgets/RotatingImageWidget.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/UISurfaces.h"
#include "tests/support/RecordingContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Shift 16 gives red, 8 green and 0 blue, as a value from 0 to 255.
int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xff); }
bool Near(uint32_t a, uint32_t b, int tolerance = 3)
{
    // The shifts are 0, 8 and 16, so alpha is not compared.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
    return true;
}

// Initialises a widget that has no parent or application. The caller owns the result and passes it
// to Free; a failed Init is reported but the widget is still returned.
template <class W>
W* MakeWith(CFakeResourceManager* resources, const CRect& rect)
{
    W* w = new W;
    EXPECT_EQ(TE_OK, w->Init(nullptr, resources, rect));
    return w;
}

template <class W>
void Free(W* w)
{
    // Shutdown comes before delete. Tests that count references read them after this call and
    // expect the widget's own to be gone.
    w->Shutdown();
    delete w;
}
} // namespace

TEST(Gradient, ColoursAreAlwaysOpaque)
{
    CGradientWidget g;
    // Each row holds the colour set and the colour read back: the top byte becomes ff and the rest
    // is kept, so 0x80abcdef gives 0xffabcdef.
    const uint32_t cases[][2] = {
        {0x00123456u, 0xff123456u}, {0x80abcdefu, 0xffabcdefu}, {0xff000000u, 0xff000000u}};
    for (const auto& c : cases) {
        g.SetColor1(c[0]);
        g.SetColor2(c[0]);
        EXPECT_EQ(g.GetColor1(), c[1]);
        EXPECT_EQ(g.GetColor2(), c[1]);
    }
}

TEST(Gradient, LinearGradientsRunBetweenTheColours)
{
    struct Case {
        int mode;
        int x1, y1, x2, y2; // a pixel near colour 1, one near colour 2
    } cases[] = {{UI_GRADIENT_VERTICAL, 50, 0, 50, 99}, {UI_GRADIENT_HORIZONTAL, 0, 50, 99, 50}};
    for (const Case& c : cases) {
        // The green background is far from both gradient colours, so a pixel that was left undrawn
        // fails the checks.
        CTorvelSurface* screen = NewSurface(100, 100, 0xff00ff00u);
        screen->SetClipRect(nullptr);
        CGradientWidget* g = MakeWith<CGradientWidget>(nullptr, R(0, 0, 100, 100));
        g->SetMode(c.mode);
        g->SetColor1(0xffff0000u);
        g->SetColor2(0xff0000ffu);
        EXPECT_TRUE(g->IsTransparent());
        g->Render(screen);
        // Over 100 pixels a channel moves by about 255 / 100 = 2.6 per pixel, so the outermost
        // pixels may be a few levels off the pure colour.
        EXPECT_TRUE(Near(screen->GetPixel(c.x1, c.y1), 0xffff0000u, 8))
            << std::hex << screen->GetPixel(c.x1, c.y1);
        EXPECT_TRUE(Near(screen->GetPixel(c.x2, c.y2), 0xff0000ffu, 8))
            << std::hex << screen->GetPixel(c.x2, c.y2);
        // An even mix has about 0x80 of red and of blue. Asking for more than 0x60 of both rules
        // out a hard edge between the two colours.
        const uint32_t middle = screen->GetPixel(50, 50);
        EXPECT_GT(Channel(middle, 16), 0x60);
        EXPECT_GT(Channel(middle, 0), 0x60);
        Free(g);
        screen->Destroy();
        delete screen;
    }
}

TEST(Gradient, RadialSurfacesAreSharedByColoursAndRadius)
{
    CFakeResourceManager resources;
    CTorvelSurface* screen = NewSurface(64, 64);
    screen->SetClipRect(nullptr);
    auto radial = [&](float radius) {
        CGradientWidget* g = MakeWith<CGradientWidget>(&resources, R(0, 0, 64, 64));
        g->SetMode(UI_GRADIENT_RADIAL);
        g->SetColor1(0xffffffffu);
        g->SetColor2(0xff000000u);
        // The radius is left alone when it is 1, so those widgets exercise the default and not a
        // value that was set.
        if (radius != 1.0f) g->SetRadius(radius);
        // The images are compared after this call, so each widget has drawn once before GetImage
        // is read.
        g->Render(screen);
        return g;
    };
    CGradientWidget* a = radial(1.0f);
    CGradientWidget* b = radial(1.0f);
    CGradientWidget* c = radial(0.5f);
    ASSERT_NE(a->GetImage(), nullptr);
    EXPECT_EQ(a->GetImage(), b->GetImage());
    EXPECT_NE(a->GetImage(), c->GetImage()) << "another radius is another picture";
    // The name holds colour 2 first and then colour 1, without a radius, and finds the picture of
    // the default radius.
    CTorvelSurface* named = resources.GetSurface("radial_gradient_ff000000_ffffffff");
    EXPECT_EQ(named, a->GetImage());
    // The lookup took a reference of its own. It is given back first, so that the count below is
    // just the two widgets a and b.
    resources.ReleaseSurface(&named);
    EXPECT_EQ(resources.References(a->GetImage()), 2) << "one per widget";
    // All three widgets drew on the same screen and c came last. Colour 1 lies at the centre and
    // colour 2 in the corner.
    EXPECT_TRUE(Near(screen->GetPixel(32, 32), 0xffffffffu, 16))
        << std::hex << screen->GetPixel(32, 32);
    EXPECT_TRUE(Near(screen->GetPixel(0, 0), 0xff000000u, 16))
        << std::hex << screen->GetPixel(0, 0);
    Free(a);
    Free(b);
    Free(c);
    // Two pictures for three widgets: the one that a and b share, and the one with the smaller
    // radius.
    EXPECT_EQ(resources.surfacesDestroyed, 2);
    screen->Destroy();
    delete screen;
}

namespace {
// The expected destination on the target and the matching part of the fill image.
struct BarCase {
    int side;
    CRect dest, source;
};
} // namespace

// The bar keeps a quarter of the rect and the same quarter of the image, both anchored at the
// chosen side. From the left that is 200 / 4 = 50 px, x 10 to 60, taken from image columns 0 to
// 25. From the right it is x 160 to 210 from columns 75 to 100. From the bottom it is 100 / 4 = 25
// px, y 95 to 120, from image rows 30 to 40.
TEST(ProgressBar, CutsTheFillFromItsSide)
{
    // Rect 200 x 100 at (10, 20); fill image 100 x 40; value 0.25.
    const BarCase cases[] = {
        {UI_PROGRESS_LEFT, R(10, 20, 60, 120), R(0, 0, 25, 40)},
        {UI_PROGRESS_TOP, R(10, 20, 210, 45), R(0, 0, 100, 10)},
        {UI_PROGRESS_RIGHT, R(160, 20, 210, 120), R(75, 0, 100, 40)},
        {UI_PROGRESS_BOTTOM, R(10, 95, 210, 120), R(0, 30, 100, 40)},
    };
    // The fill belongs to the bars that show it; the keeper holds it through the cases.
    CProgressBar* keeper = MakeWith<CProgressBar>(nullptr, R(0, 0, 1, 1));
    CTorvelSurface* fill = NewSurface(100, 40);
    keeper->SetFillSurface(fill);
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.side);
        CProgressBar* bar = MakeWith<CProgressBar>(nullptr, R(10, 20, 210, 120));
        bar->SetFillSurface(fill);
        bar->SetValue(0.25f);
        bar->SetMode(c.side);
        CRecordingContext target;
        target.SetClipRect(nullptr);
        bar->Render(&target);
        // This must stop the test on failure, because calls.back() is undefined on an empty list.
        ASSERT_EQ(target.Count("StretchBlit"), 1);
        const RecordedCall& call = target.calls.back();
        EXPECT_EQ(call.rect, c.dest);
        EXPECT_EQ(call.source, c.source);
        EXPECT_EQ(call.image, fill);
        EXPECT_EQ(call.flags, TE_BLT_ALPHA);
        // A copy shows what the original shows.
        CProgressBar* copy = CProgressBar::Cast(bar->Clone());
        // The copy points at the same surface and does not duplicate the pixels.
        EXPECT_EQ(copy->GetFillSurface(), fill);
        EXPECT_FLOAT_EQ(copy->GetValue(), 0.25f);
        EXPECT_EQ(copy->GetMode(), c.side);
        Free(copy);
        Free(bar);
    }
    // Freed last, after every bar that borrowed the fill has gone.
    Free(keeper);
}

TEST(ProgressBar, LowFillBelowTheLimitAndTheBlendColour)
{
    CFakeResourceManager resources;
    CTorvelSurface* fill = NewSurface(10, 10);
    CTorvelSurface* low = NewSurface(10, 10);
    resources.AddSurface("fill", fill);
    resources.AddSurface("low", low);
    CProgressBar* bar = MakeWith<CProgressBar>(&resources, R(0, 0, 100, 10));
    bar->SetFillSurface(fill);
    bar->SetLowLimit(0.3f);
    // With the limit at 0.3, a value of 0.2 picks the low fill if there is one and the normal fill
    // otherwise, while 0.5 picks the normal fill. White draws untinted and a half transparent
    // colour draws tinted. A blend alpha of zero or a value of zero draws nothing, which a null op
    // stands for.
    const struct {
        float value;
        bool withLow;
        uint32_t blend;
        const char* op;
        const CTorvelSurface* image;
    } cases[] = {
        {0.2f, false, 0xffffffffu, "StretchBlit", fill},
        {0.2f, true, 0xffffffffu, "StretchBlit", low},
        {0.5f, true, 0xffffffffu, "StretchBlit", fill},
        {0.2f, true, 0x80ff0000u, "StretchBlitTinted", low},
        {0.2f, true, 0x00ff0000u, nullptr, nullptr},
        {0.0f, true, 0xffffffffu, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The same bar serves all cases, so this also swaps the low fill out and sets it again
        // several times.
        bar->SetLowFillSurface(c.withLow ? low : nullptr);
        bar->SetValue(c.value);
        bar->SetBlendColour(c.blend);
        CRecordingContext target;
        target.SetClipRect(nullptr);
        bar->Render(&target);
        if (!c.op) {
            EXPECT_TRUE(target.calls.empty());
            continue;
        }
        ASSERT_EQ(target.calls.size(), 1u);
        EXPECT_EQ(target.calls[0].op, c.op);
        EXPECT_EQ(target.calls[0].image, c.image);
    }
    // One reference belongs to the resource manager and one to the bar, so the repeated sets above
    // have not piled up.
    EXPECT_EQ(resources.References(low), 2);
    Free(bar);
    EXPECT_EQ(resources.References(fill), 1);
    EXPECT_EQ(resources.References(low), 1);
}

TEST(RotatingImage, TurnsBackwardsAndDrawsInWholeSteps)
{
    CRotatingImageWidget* r = MakeWith<CRotatingImageWidget>(nullptr, R(10, 10, 50, 70));
    // The flag is there from the start; nothing in the test sets it.
    EXPECT_TRUE(r->GetFlags() & UI_IMAGE_SKIP_CLIPPING);
    r->SetSteps(8);
    EXPECT_EQ(r->GetSteps(), 8);
    const float pi = 3.1415927f;
    // The updates add up at -pi per second, a full turn in 2 s. Eight steps make one step pi / 4,
    // so after 0.6 s the angle is -0.6 pi, or -2.4 steps, and is drawn at -2 steps = -pi / 2. The
    // last row reaches -2.1 pi, which wraps to -0.1 pi and is drawn at 0.
    const struct {
        float seconds, angle, drawn;
    } cases[] = {{0.5f, -pi / 2, -pi / 2},
                 {0.1f, -0.6f * pi, -pi / 2},
                 {0.2f, -0.8f * pi, -3 * pi / 4},
                 {1.3f, -2.1f * pi + 2 * pi, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(TE_OK, r->Update(c.seconds));
        EXPECT_NEAR(r->GetAngle(), c.angle, 1e-4);
        EXPECT_NEAR(r->GetDrawnAngle(), c.drawn, 1e-4);
    }
    CTorvelSurface* image = NewSurface(20, 20);
    r->SetImage(image);
    CRecordingContext target;
    // A clip smaller than the widget is set on purpose: the recorded call must show the full 800 x
    // 480 target instead.
    CRect clip = R(0, 0, 30, 30);
    target.SetClipRect(&clip);
    r->Render(&target);
    ASSERT_EQ(target.Count("BlitRotated"), 1);
    EXPECT_EQ(target.calls[0].clip, R(0, 0, 800, 480)) << "drawn without clipping";
    EXPECT_EQ(target.calls[0].flags, TE_BLT_ALPHA);
    CRotatingImageWidget* copy = CRotatingImageWidget::Cast(r->Clone());
    EXPECT_FLOAT_EQ(copy->GetAngle(), r->GetAngle());
    EXPECT_EQ(copy->GetSteps(), 0) << "the step is not copied";
    Free(copy);
    Free(r);
}

TEST(RotatingImage, ABlendColourTurnsTheImageThroughAMatrixOnTheRenderer)
{
    // The matrix call needs both the GLES2 renderer and a blend colour other than white; if either
    // is lacking, the image is drawn by the plain rotation.
    const struct {
        int renderer;
        uint32_t blend;
        const char* op;
    } cases[] = {
        {TE_RENDERER_GLES2, 0x80FFFFFFu, "BlitMatrix"},
        {TE_RENDERER_GLES2, 0xFFFFFFFFu, "BlitRotated"}, // white: a plain rotation
        {TE_RENDERER_SOFTWARE, 0x80FFFFFFu, "BlitRotated"},
    };
    for (const auto& c : cases) {
        CRotatingImageWidget* r = MakeWith<CRotatingImageWidget>(nullptr, R(10, 10, 50, 70));
        CTorvelSurface* image = NewSurface(20, 20);
        r->SetImage(image);
        r->SetBlendColour(c.blend);
        r->SetAngle(0.5f);
        CRecordingContext target(800, 480, c.renderer);
        r->Render(&target);
        ASSERT_EQ(target.calls.size(), 1u) << c.op;
        const RecordedCall& call = target.calls[0];
        EXPECT_EQ(call.op, c.op);
        EXPECT_EQ(call.image, image);
        // Compared with the drawn angle and not with 0.5, since the drawn angle is the one that
        // goes to the target.
        EXPECT_FLOAT_EQ(call.angle, r->GetDrawnAngle());
        if (call.op == "BlitMatrix") {
            EXPECT_EQ(call.rect, R(10, 10, 50, 70));
            EXPECT_EQ(call.argb, c.blend);
        }
        Free(r);
    }
}

TEST(FrameWidget, SlicesAndPlainDrawingWithoutBorderOrMask)
{
    // The inner rect is the outer one less the border: 10 + 8 = 18, 20 + 6 = 26, 110 - 8 = 102, 70
    // - 6 = 64. In the image the border measures 16 and 12 px, so the inner part ends at 200 - 16
    // = 184 and 100 - 12 = 88. The image is twice the size of the rect here, and its border is
    // twice as wide.
    const CFrameWidget::Slices s = CFrameWidget::ComputeSlices(R(10, 20, 110, 70), 8, 6, 200, 100);
    EXPECT_EQ(s.inner, R(18, 26, 102, 64));
    EXPECT_EQ(s.imageInner, R(16, 12, 184, 88));
    // Two 8 px borders do not fit into 12 px: the left edge lands on 8 and the right on 12 - 8 =
    // 4. The result is not clamped, so code that uses the slices must expect a negative width.
    const CFrameWidget::Slices narrow = CFrameWidget::ComputeSlices(R(0, 0, 12, 40), 8, 8, 50, 50);
    EXPECT_LT(narrow.inner.right, narrow.inner.left) << "the side slices overlap";

    CFakeResourceManager resources;
    CFakeUIApplication app(&resources);
    CTorvelSurface* picture = NewSurface(20, 20);
    resources.AddSurface("picture", picture);
    // Built by hand because MakeWith passes no application to Init.
    CFrameWidget* frame = new CFrameWidget;
    ASSERT_EQ(frame->Init(&app, &resources, R(5, 5, 45, 45)), 1);
    EXPECT_FALSE(frame->IsTransparent());
    frame->SetImage(picture);
    EXPECT_EQ(TE_OK, frame->Update(0.016f)); // no renderer: no program
    EXPECT_EQ(frame->GetProgram(), nullptr);
    // The reference for the frame: with no border or mask set, the frame must issue the same
    // single call as a plain image widget with this rect and picture.
    CImageWidget* plain = MakeWith<CImageWidget>(&resources, R(5, 5, 45, 45));
    plain->SetImage(picture);
    CRecordingContext a, b;
    a.SetClipRect(nullptr);
    b.SetClipRect(nullptr);
    frame->Render(&a);
    plain->Render(&b);
    ASSERT_EQ(a.calls.size(), 1u);
    ASSERT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(a.calls[0].op, b.calls[0].op);
    EXPECT_EQ(a.calls[0].rect, b.calls[0].rect);

    CTorvelSurface* mask = NewSurface(24, 24);
    resources.AddSurface("mask", mask);
    frame->SetMaskSurface(mask);
    frame->SetMaskSurface(mask);
    EXPECT_EQ(resources.References(mask), 2) << "the same mask twice is one reference";
    CFrameWidget* copy = CFrameWidget::Cast(frame->Clone());
    EXPECT_EQ(copy->GetMaskSurface(), mask);
    // The copy takes a reference of its own beside those of the resource manager and the original.
    EXPECT_EQ(resources.References(mask), 3);
    Free(copy);
    Free(frame);
    Free(plain);
    EXPECT_EQ(resources.References(mask), 1);
    EXPECT_EQ(resources.References(picture), 1);

    // Without an application and a resource manager Init fails and returns 0. The widget is still
    // shut down and deleted like one that succeeded.
    CFrameWidget* orphan = new CFrameWidget;
    EXPECT_EQ(orphan->Init(nullptr, nullptr, R(0, 0, 1, 1)), 0);
    Free(orphan);
}
