// Gradients, progress bars, a rotating image, a pie and a nine-slice frame drawn by the
// OpenGL ES 2.0 renderer, read back and checked at a few pixels.
#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelSurface.h"
#include "platform/ui/widgets/FrameWidget.h"
#include "platform/ui/widgets/GradientWidget.h"
#include "platform/ui/widgets/PieWidget.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/widgets/RotatingImageWidget.h"
#include "tests/engine/runtime/shell/support/RecordingShellApplication.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/support/FakeUIServices.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
// The GL driver stays loaded to the end of the process, so that what it keeps for good is
// still reachable when the leak checker looks (an unloaded driver leaves nameless frames).
const bool g_driverKept = [] {
    // The paths are tried in order and the first that loads ends the search. RTLD_NODELETE keeps
    // the library mapped even after a later dlclose elsewhere.
    for (const char* path :
         {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) return true;
    // Neither path loading is no error here: the flag is false and the tests run all the same.
    return false;
}();

// Colours are 0xAARRGGBB. The clear colour is opaque blue, which differs from the other four in at
// least one channel by far more than any tolerance used below, so an untouched pixel cannot pass
// for a drawn one.
constexpr uint32_t kClear = 0xff0000ffu, kRed = 0xffff0000u, kGreen = 0xff00ff00u,
                   kGrey = 0xff808080u, kWhite = 0xffffffffu;

// The widgets' application: the shell whose renderer compiles the frame program.
class CDisplayUIApplication : public CFakeUIApplication {
public:
    CDisplayUIApplication(IUIResourceManager* resources, ITorvelApplication* shell)
        : CFakeUIApplication(resources), m_shell(shell)
    {}
    ITorvelApplication* GetShell() override { return m_shell; }

private:
    // Not owned. The fixture deletes the application in TearDown, before its shell member is
    // destroyed, so the pointer stays valid for the application's whole life.
    ITorvelApplication* m_shell;
};

// Gives each test a window, its renderer and a cleared target. A test makes surfaces and widgets
// with the helpers, draws with Draw, checks pixels with Expect and hands each widget to Free.
// Between two drawings it calls Clear, or the old picture could satisfy the new probes.
struct WidgetsOnScreen : ::testing::Test {
    CRecordingShellApplication shell;
    // Borrowed from the shell's graphics context; the fixture does not delete it.
    ITorvelGraphicsExt* gl = nullptr;
    CFakeResourceManager resources;
    CDisplayUIApplication* app = nullptr;
    // Size of the render target, read once the window exists. Pixel needs H to turn rows over.
    int W = 0, H = 0;

    void SetUp() override
    {
        TorvelDisplayMode mode;
        shell.GetDefaultMode(mode);
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs; app is
        // then null and deleting it does nothing.
        ASSERT_EQ(shell.CreateWindow(0, &mode), 1);
        gl = shell.GetGraphicsContext()->GetHardwareRenderer();
        // Draw and Pixel call GL functions directly, so the tests make sense only with this
        // renderer.
        ASSERT_EQ(gl->GetRenderer(), TE_RENDERER_GLES2);
        W = gl->GetWidth();
        H = gl->GetHeight();
        app = new CDisplayUIApplication(&resources, &shell);
        Clear();
    }
    void TearDown() override { delete app; }
    void Clear()
    {
        // The clip goes first, so that the fill reaches the whole target whatever rectangle was
        // set before.
        gl->SetClipRect(nullptr);
        EXPECT_EQ(TE_OK, gl->Fill(kClear, nullptr));
    }
    // A textured surface filled with one colour, held by the resource manager.
    CTorvelSurface* Surface(int w, int h, uint32_t argb)
    {
        CTorvelSurface* s = new CTorvelSurface;
        TorvelSurfaceDesc d{w, h, 0, 0, TE_SURFACE_TEXTURE, 0};
        EXPECT_EQ(s->Create(&shell, &d), 1);
        EXPECT_EQ(TE_OK, s->Fill(argb, nullptr));
        // The counter makes the names unique within a test: surface1, surface2 and so on.
        resources.AddSurface("surface" + std::to_string(++m_surfaces), s);
        return s;
    }
    int m_surfaces = 0;
    template <class T>
    T* Widget(const CRect& rect)
    {
        // The caller owns the widget and ends it with Free. A failed Init is reported but the
        // widget is still returned.
        T* w = new T;
        EXPECT_EQ(TE_OK, w->Init(app, &resources, rect));
        return w;
    }
    // An ASSERT in a helper leaves only the helper, so callers wrap Draw in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. glFinish completes the drawing before any
    // pixel is read.
    void Draw(CWidget* w)
    {
        EXPECT_EQ(TE_OK, w->Update(0.0f));
        gl->SetClipRect(nullptr);
        ASSERT_EQ(w->Render(gl), 1);
        glFinish();
    }
    uint32_t Pixel(int x, int y)
    {
        uint8_t p[4];
        // GL counts rows from the bottom, the widgets from the top. With H at 480, row 150 is read
        // from GL row 329.
        glReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        // Packs the RGBA bytes in the order of the colour constants. Alpha is set to 0xff whatever
        // was read, so a probe says nothing about the target's alpha.
        return 0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    static bool Near(uint32_t a, uint32_t b, int tolerance)
    {
        // Blue, green and red are compared one by one and alpha is left out. At tolerance 12, a
        // red of 0x8c passes for 0x80 and 0x8d does not.
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance)
                return false;
        return true;
    }
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    void Expect(const std::vector<Probe>& probes, int tolerance = 12)
    {
        // Failures here are not fatal, so one run reports every probe that is off.
        for (const Probe& p : probes) {
            const uint32_t got = Pixel(p.x, p.y);
            EXPECT_TRUE(Near(got, p.colour, tolerance))
                << "at " << p.x << "," << p.y << ": " << std::hex << got << " for " << p.colour;
        }
    }
    static void Free(CWidget* w)
    {
        // Shutdown runs while the object is still whole, then the memory goes.
        w->Shutdown();
        delete w;
    }
};
} // namespace

TEST_F(WidgetsOnScreen, LinearAndRadialGradients)
{
    CGradientWidget* g = Widget<CGradientWidget>(R(100, 100, 300, 300));
    g->SetColor1(kRed);
    g->SetColor2(kGreen);
    ASSERT_NO_FATAL_FAILURE(Draw(g));
    // No mode is set, so this checks the default, top to bottom. Row 101 is the second of 200
    // rows, where a channel has moved by about 2 of 255, well within the tolerance. The last two
    // probes lie just outside the left and right sides.
    Expect({{200, 101, kRed}, {200, 298, kGreen}, {99, 200, kClear}, {301, 200, kClear}});
    Clear();
    g->SetMode(UI_GRADIENT_HORIZONTAL);
    ASSERT_NO_FATAL_FAILURE(Draw(g));
    Expect({{101, 200, kRed}, {298, 200, kGreen}});
    Free(g);

    // The radial picture covers the whole target; the clip shows the widget's part of it.
    Clear();
    // Placed about the middle of the target, because that is where the radial picture has its
    // centre.
    CGradientWidget* radial =
        Widget<CGradientWidget>(R(W / 2 - 100, H / 2 - 100, W / 2 + 100, H / 2 + 100));
    radial->SetMode(UI_GRADIENT_RADIAL);
    radial->SetColor1(kWhite);
    radial->SetColor2(0xff000000u);
    ASSERT_NO_FATAL_FAILURE(Draw(radial));
    Expect({{W / 2, H / 2, kWhite}, {W / 2 - 110, H / 2, kClear}}, 40);
    // White to black is grey all the way, so one channel is enough. The sample is 99 pixels off
    // the centre on both axes, about 140 in all.
    const uint32_t edge = Pixel(W / 2 - 99, H / 2 - 99);
    EXPECT_LT(edge & 0xff, 0xf0u) << "darker away from the centre";
    Free(radial);
}

TEST_F(WidgetsOnScreen, ProgressBarFromEachSide)
{
    CTorvelSurface* background = Surface(50, 50, kGrey);
    CTorvelSurface* fill = Surface(50, 50, kGreen);
    // Rect 200 x 100 at (100, 100), half full.
    const struct {
        int side;
        Probe filled, empty;
    } cases[] = {{UI_PROGRESS_LEFT, {150, 150, kGreen}, {250, 150, kGrey}},
                 {UI_PROGRESS_TOP, {200, 120, kGreen}, {200, 180, kGrey}},
                 {UI_PROGRESS_RIGHT, {250, 150, kGreen}, {150, 150, kGrey}},
                 {UI_PROGRESS_BOTTOM, {200, 180, kGreen}, {200, 120, kGrey}}};
    // At 0.5 the 200 pixel width splits at x = 200 and the 100 pixel height at y = 150. The probes
    // lie well inside each half, so rounding at the split does not matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        Clear();
        CProgressBar* bar = Widget<CProgressBar>(R(100, 100, 300, 200));
        bar->SetImage(background);
        bar->SetFillSurface(fill);
        bar->SetValue(0.5f);
        bar->SetMode(c.side);
        ASSERT_NO_FATAL_FAILURE(Draw(bar));
        Expect({c.filled, c.empty, {99, 150, kClear}});
        // The bar lets go of both surfaces before it is freed; the next case uses the same two.
        bar->SetImage(nullptr);
        bar->SetFillSurface(nullptr);
        Free(bar);
    }
}

TEST_F(WidgetsOnScreen, RotatingImageTurnsItsPicture)
{
    // Left half red, right half green, turned about the rectangle's centre.
    CTorvelSurface* picture = Surface(64, 64, kRed);
    CRect right{32, 0, 64, 64};
    EXPECT_EQ(TE_OK, picture->Fill(kGreen, &right));
    // The centre is at (320, 220) and the probes are 10 pixels to either side of it, so half a
    // turn exchanges their colours exactly.
    CRotatingImageWidget* r = Widget<CRotatingImageWidget>(R(300, 200, 340, 240));
    r->SetImage(picture);
    // Without a speed, the angle is the one the test sets.
    r->SetSpeed(0.0f);
    ASSERT_NO_FATAL_FAILURE(Draw(r));
    Expect({{310, 220, kRed}, {330, 220, kGreen}, {299, 220, kClear}});
    Clear();
    r->SetAngle(3.1415927f);
    ASSERT_NO_FATAL_FAILURE(Draw(r));
    Expect({{310, 220, kGreen}, {330, 220, kRed}});
    Clear();
    // A blend colour goes through the transformed blit: tinted, in the rectangle.
    r->SetAngle(0.0f);
    // Half grey scales each channel by 0x80 / 0xff: full red 0xff becomes 0x80, and so does full
    // green.
    r->SetBlendColour(0xff808080u);
    ASSERT_NO_FATAL_FAILURE(Draw(r));
    Expect({{310, 220, 0xff800000u}, {330, 220, 0xff008000u}}, 20);
    r->SetImage(nullptr);
    Free(r);
}

TEST_F(WidgetsOnScreen, PieFillsItsSectorFromTwelveOClock)
{
    // No colour is set, so the green probes also check the pie's default colour.
    CPieWidget* pie = Widget<CPieWidget>(R(100, 100, 300, 300));
    pie->SetSegments(64);
    // Half a turn fills the left half, so the sector grows anticlockwise from the top. The pixel
    // at x = 200 has its middle at 200.5, just right of the centre line, and stays clear. (105,
    // 105) is about 134 pixels from the centre, outside the circle of radius 100.
    pie->SetAngle(3.1415927f);
    ASSERT_NO_FATAL_FAILURE(Draw(pie));
    Expect({{150, 200, kGreen},
            {200, 150, kClear},
            {250, 200, kClear},
            {105, 105, kClear},
            {150, 250, kGreen}});
    Clear();
    pie->SetAngle(CPieWidget::kFullTurn);
    ASSERT_NO_FATAL_FAILURE(Draw(pie));
    Expect({{150, 200, kGreen}, {250, 200, kGreen}, {200, 120, kGreen}, {105, 105, kClear}});
    Clear();
    // An angle of zero draws nothing, not even a line at the top.
    pie->SetAngle(0.0f);
    ASSERT_NO_FATAL_FAILURE(Draw(pie));
    Expect({{150, 200, kClear}, {250, 200, kClear}});
    Free(pie);
    // The renderer draws as before after the pie.
    CRect box{10, 10, 20, 20};
    EXPECT_EQ(TE_OK, gl->Fill(kRed, &box));
    glFinish();
    Expect({{15, 15, kRed}});
}

TEST_F(WidgetsOnScreen, NineSliceFrameSharesItsProgramAndRestoresTheRenderer)
{
    CTorvelSurface* picture = Surface(32, 32, kRed);
    // Border: cells of 8 x 8; white opaque edges, clear corners and centre.
    CTorvelSurface* border = Surface(24, 24, 0x00000000u);
    const CRect edges[] = {{8, 0, 16, 8}, {0, 8, 8, 16}, {16, 8, 24, 16}, {8, 16, 16, 24}};
    for (const CRect& e : edges) EXPECT_EQ(TE_OK, border->Fill(kWhite, &e));
    border->SetFrameSize(8, 8);
    // Mask: opaque but for the corners.
    CTorvelSurface* mask = Surface(24, 24, 0xff000000u);
    const CRect corners[] = {{0, 0, 8, 8}, {16, 0, 24, 8}, {0, 16, 8, 24}, {16, 16, 24, 24}};
    for (const CRect& c : corners) EXPECT_EQ(TE_OK, mask->Fill(0x00000000u, &c));
    mask->SetFrameSize(8, 8);

    CFrameWidget* frame = Widget<CFrameWidget>(R(100, 100, 300, 300));
    // Never drawn; it is there to share the program with the first frame.
    CFrameWidget* second = Widget<CFrameWidget>(R(400, 100, 500, 200));
    for (CFrameWidget* f : {frame, second}) {
        f->SetImage(picture);
        f->SetBorderSurface(border);
        f->SetMaskSurface(mask);
    }
    // The probes take the border as 8 pixels wide on screen: x = 104 is inside the left edge, x =
    // 296 inside the right and y = 296 inside the bottom one.
    ASSERT_NO_FATAL_FAILURE(Draw(frame));
    // Must come before the comparison below, which two null programs would pass.
    ASSERT_NE(frame->GetProgram(), nullptr) << "the frame program compiles";
    // Update alone is enough for the second frame to get its program.
    EXPECT_EQ(TE_OK, second->Update(0.0f));
    EXPECT_EQ(second->GetProgram(), frame->GetProgram());
    EXPECT_EQ(resources.References(frame->GetProgram()), 2);
    // Centre: the picture; edges: the border over it; corners: no alpha, so the
    // background stays and the picture's colour adds to it.
    Expect({{200, 200, kRed},
            {104, 200, kWhite},
            {200, 296, kWhite},
            {296, 150, kWhite},
            {103, 103, 0xffff00ffu},
            {99, 200, kClear}});

    // The renderer's own drawing still works after the frame.
    CRect box{10, 10, 20, 20};
    EXPECT_EQ(TE_OK, gl->Fill(kGreen, &box));
    // A plain fill and a textured blit are both tried, as they draw in different ways. The blit
    // covers x 30 to 37 and y 10 to 17, and its probe is near the middle.
    CTorvelSurface* grey = Surface(8, 8, kGrey);
    EXPECT_EQ(TE_OK, gl->Blit(30, 10, grey, nullptr, 0));
    glFinish();
    Expect({{15, 15, kGreen}, {34, 14, kGrey}});

    for (CFrameWidget* f : {frame, second}) {
        f->SetImage(nullptr);
        f->SetBorderSurface(nullptr);
        f->SetMaskSurface(nullptr);
    }
    // Takes the program's references from 2 to 1, so nothing is deleted yet; freeing the second
    // frame drops the last one.
    Free(frame);
    EXPECT_EQ(resources.programsDeleted, 0);
    Free(second);
    EXPECT_EQ(resources.programsDeleted, 1) << "deleted with its last user";
}

TEST_F(WidgetsOnScreen, FrameWithoutBorderDrawsAsItsImage)
{
    CTorvelSurface* picture = Surface(32, 32, kRed);
    CFrameWidget* frame = Widget<CFrameWidget>(R(100, 100, 200, 200));
    frame->SetImage(picture);
    ASSERT_NO_FATAL_FAILURE(Draw(frame));
    // The corner at (101, 101) is red too, where a frame with the border above would let the
    // background through.
    Expect({{150, 150, kRed}, {101, 101, kRed}, {99, 150, kClear}});
    frame->SetImage(nullptr);
    Free(frame);
}
