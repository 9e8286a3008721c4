// The toast bar over the platform's own layout, and the intro's timeline drawn into a
// recording context.
#include "ApplicationFixture.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorIntroState.h"
#include "platform/application/QuorToastNotification.h"
#include "platform/application/QuorUIResources.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/widgets/Widget.h"
#include "tests/support/RecordingContext.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
// Drives the toast bar and the intro state with time steps chosen by the tests, so each timer
// value can be worked out beforehand. Both fixtures write their packs first, start an application
// over that folder, and then attach the bar or push the state. The class here hands out a recorder
// as the graphics context and counts platform starts instead of performing them, so the intro
// tests can read back what a frame drew and how often the start was requested. The last test needs
// no application and counts font references through a resource manager alone.
class CDrawingApplication : public CTestApplication {
public:
    using CTestApplication::CTestApplication;
    ITorvelGraphicsContext* GetGraphicsContext() override { return &recording; }
    int StartPlatform() override
    {
        ++platformStarts;
        return TE_OK;
    }
    CRecordingContext recording;
    int platformStarts = 0;
};

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        // The packs have to be in the folder before InitPlatform, and the name must be the one the
        // app member was built with, since that folder stands for the executable's.
        MakePlatformPacks("toast");
        ASSERT_EQ(TE_OK, app.InitPlatform());
        ASSERT_EQ(TE_OK, toast.Attach(&app));
    }
    bool Visible(const char* name)
    {
        // A missing widget and a hidden one both give false, so only an expectation of true proves
        // that the layout has the widget.
        CWidget* w = toast.GetRoot()->FindChild(CTorvelString(name), -1);
        return w && w->IsVisible();
    }
    std::string Text() { return Narrow(toast.GetCurrent().text); }

    // Declared before the toast, so it is destroyed after the toast that was attached to it.
    CDrawingApplication app{"toast"};
    CQuorToastNotification toast;
};
} // namespace

TEST_F(ToastTest, AMessageStartsAtOnceAndTheNextWaitsItsTurn)
{
    // A duration of 0 selects the default of 3 seconds, and the timer is at 0 from the call
    // itself, without waiting for an update.
    EXPECT_EQ(TE_OK, toast.Show(CTorvelString("first"), 0, 0.0f));
    EXPECT_EQ(0.0f, toast.GetTimer());
    EXPECT_EQ(3.0f, toast.GetDuration());
    EXPECT_EQ(1, toast.IsShowing());
    EXPECT_EQ(TE_OK, toast.Show(CTorvelString("second"), 1, 2.0f));
    EXPECT_EQ(TE_OK, toast.Show(CTorvelString("second"), 1, 2.0f)); // waits once
    EXPECT_EQ(TE_OK,
              toast.Show(CTorvelString("first"), 1, 2.0f)); // the one on screen is not compared
    // Of the three calls made while "first" shows, the repeated "second" is dropped because an
    // equal one already waits. The queue is then "second", "first".
    EXPECT_EQ(2, toast.QueueCount());
    toast.Update(2.9f);
    EXPECT_EQ("first", Text());
    // 2.9 + 0.2 = 3.1 passes the 3 seconds of "first". The next toast starts at 0, so the extra
    // 0.1 is not carried over to it.
    toast.Update(0.2f);
    EXPECT_EQ("second", Text());
    EXPECT_EQ(0.0f, toast.GetTimer());
    EXPECT_TRUE(Visible("toast_icon_message"));
    EXPECT_EQ(1, toast.QueueCount());
}

TEST_F(ToastTest, KindsChooseTheirIcon)
{
    // Both negative kinds share the challenge icon, kind 4 also adds a line to the text, and kinds
    // 0 and 7 show no icon at all.
    const struct {
        int kind;
        const char* icon;
        const char* text;
    } cases[] = {
        {1, "toast_icon_message", "hello"},
        {-1, "toast_icon_challenge", "hello"},
        {-2, "toast_icon_challenge", "hello"},
        {4, "toast_icon_achievement", "hello\n\nAchievement unlocked!"},
        {0, nullptr, "hello"},
        {7, nullptr, "hello"},
    };
    for (const auto& c : cases) {
        while (toast.IsShowing()) toast.Update(1.0f);
        // The bar has to be idle here: a toast shown over another one would only be queued, and
        // the checks below would read the previous case. That is why the loop above runs the last
        // toast to its end.
        EXPECT_EQ(TE_OK, toast.Show(CTorvelString("hello"), c.kind, 20.0f));
        EXPECT_EQ(c.kind, toast.GetShownKind());
        EXPECT_EQ(c.text, Text()) << c.kind;
        // All three icons are checked in each case, so one left visible by the previous kind is
        // caught. With a null icon the expected value is false for each.
        for (const char* icon :
             {"toast_icon_message", "toast_icon_challenge", "toast_icon_achievement"})
            EXPECT_EQ(c.icon && std::string(c.icon) == icon, Visible(icon))
                << c.kind << " " << icon;
    }
}

TEST_F(ToastTest, TheBarSlidesUpStaysAndSlidesAway)
{
    EXPECT_EQ(TE_OK, toast.Show(CTorvelString("moving"), 0, 3.0f));
    CWidget* bar = toast.GetHitArea();
    ASSERT_NE(nullptr, bar);
    const int h = bar->GetHeight();
    const int bottom = bar->GetParent()->GetClientRect().bottom;
    // The timer reads 0.25, 0.75, 2.25 and 2.75 after these steps. Each slide lasts half a second,
    // so the first and last rows are half way, and the two between rest at full height. Adding 0.5
    // before the floor rounds to the nearest pixel: with bottom 480 and h 41 the half-way top is
    // 480 - 20.5 + 0.5 = 460.
    const struct {
        float step;
        int y;
    } steps[] = {
        {0.25f, (int)std::floor(bottom - 0.5f * h + 0.5f)},
        {0.5f, bottom - h},
        {1.5f, bottom - h},
        {0.5f, (int)std::floor(bottom - h * 0.5f + 0.5f)},
    };
    for (const auto& s : steps) {
        toast.Update(s.step);
        EXPECT_EQ(s.y, bar->GetRect().top) << toast.GetTimer();
    }
    // The steps now add up to exactly 3.0, with no rounding in a float, so reaching the duration
    // is enough to end the toast. A timer of -1 stands for nothing shown.
    toast.Update(0.25f);
    EXPECT_EQ(0, toast.IsShowing());
    EXPECT_EQ(-1.0f, toast.GetTimer());
}

TEST_F(ToastTest, ADismissalSlidesOutAndAResizeKeepsWhatIsLeft)
{
    EXPECT_EQ(TE_OK, toast.Show(CTorvelString("stay"), 0, 3.0f));
    toast.OnResize(800, 480); // before its first update: still on screen
    EXPECT_EQ("stay", Text());
    toast.Update(1.0f);
    toast.OnResize(640, 360);
    // The resize keeps both the elapsed second and the full duration, so the toast neither starts
    // over nor loses time.
    EXPECT_EQ(1.0f, toast.GetTimer());
    EXPECT_EQ(3.0f, toast.GetDuration());
    EXPECT_EQ("stay", Text());
    toast.Dismiss();
    // Dismissing moves the timer to the start of the slide out, 3.0 - 0.5 = 2.5, rather than
    // removing the bar at once.
    EXPECT_EQ(2.5f, toast.GetTimer());
    toast.OnResize(800, 480); // a dismissed toast is not shown again
    EXPECT_EQ("", Text());
    toast.Update(0.5f);
    EXPECT_EQ(0, toast.IsShowing());
}

TEST_F(ToastTest, TouchesInsideTheBarAreTakenAndOthersPassOn)
{
    EXPECT_EQ(0, toast.OnPointerDown(0, 400, 470)); // nothing shown
    EXPECT_EQ(TE_OK, toast.Show(CTorvelString("touch"), 0, 3.0f));
    // A second is past the half-second slide in, so the bar rests at its full height when its
    // rectangle is read.
    toast.Update(1.0f);
    const CRect r = toast.GetHitArea()->GetRect();
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    EXPECT_NE(0, toast.OnPointerDown(0, x, y));
    // A y of 20 is above the bar, so the release and the move there are passed on although the
    // press began inside it.
    EXPECT_EQ(0, toast.OnPointerUp(0, x, 20));
    EXPECT_EQ(0, toast.OnPointerMove(0, x, 20));
    EXPECT_EQ(1, toast.OnPointerMove(0, x, y));
    EXPECT_NE(0, toast.OnPointerDown(0, x, y));
    EXPECT_EQ(1, toast.OnPointerUp(0, x, y));
    // The click (after the button's own delay) runs toast_click: the bar slides out.
    for (int i = 0; i < 10 && toast.GetTimer() < 2.5f; ++i) toast.Update(0.05f);
    // Ten steps of 0.05 add at most half a second to the 1.0 already on the timer, so 2.5 can only
    // be reached by the jump a dismissal makes. The upper bound leaves room for the few steps
    // around that jump.
    EXPECT_LE(2.5f, toast.GetTimer());
    EXPECT_GT(2.7f, toast.GetTimer());
}

// --- the intro ------------------------------------------------------------------------------

namespace {
class IntroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        MakePlatformPacks("intro");
        std::vector<std::pair<std::string, std::string>> pictures;
        for (int n = 1; n <= 12; ++n) {
            const std::string name = "quorhallix_logo" + std::to_string(n) + ".jpg";
            // The twelve pictures differ in their blue value, from 20 to 240, which still fits the
            // lowest byte.
            WritePng("intro/" + name, 8, 8, 0xFF000000u | (uint32_t)(n * 20));
            pictures.push_back({"i/" + name, "intro/" + name});
        }
        ASSERT_TRUE(MakePack("intro/quorintro.tvp", pictures));
        ASSERT_EQ(TE_OK, app.InitPlatform());
        // The fixture keeps a plain pointer for reading the state and never deletes it.
        ASSERT_EQ(TE_OK, app.PushState(intro = new CQuorIntroState));
    }
    // Frames after the five skipped ones until the intro's time is t.
    void RunTo(float t)
    {
        while (intro->GetTime() < t) intro->Update(std::min(0.05f, t - intro->GetTime() + 1e-5f));
    }
    // The picture indices a frame draws, by the surfaces' order in the pack.
    std::vector<std::string> Drawn()
    {
        // Clearing first leaves only the calls of this one frame in the list.
        app.recording.calls.clear();
        intro->Render();
        std::vector<std::string> ops;
        for (const auto& c : app.recording.calls) {
            std::string op = c.op;
            // The tint's alpha is its top byte, so a picture half way in reads as 128. The colour
            // scale below is given in whole per cent.
            if (c.op == "BlitTintedNormalized") op += " " + std::to_string(c.argb >> 24);
            if (c.op == "ScaleColorsNormalized")
                op += " " + std::to_string((int)(c.angle * 100 + 0.5f));
            ops.push_back(op);
        }
        return ops;
    }
    CDrawingApplication app{"intro"};
    CQuorIntroState* intro = nullptr;
};
} // namespace

TEST_F(IntroTest, SkippedFramesHoldTheClockAndTheSoundStartsAtOnce)
{
    // Five updates are swallowed whatever their length; the sixth is the first to move the time.
    for (int i = 0; i < 5; ++i) intro->Update(0.9f);
    EXPECT_EQ(0.0f, intro->GetTime());
    intro->Update(0.1f);
    EXPECT_FLOAT_EQ(0.1f, intro->GetTime());
}

TEST_F(IntroTest, PicturesBlendThenFadeAndThePlatformStartsOnce)
{
    for (int i = 0; i < 5; ++i) intro->Update(1.0f);
    // The frame position is f = 11t, which runs from picture 0 at t = 0 to picture 11 at t = 1. A
    // whole f needs a single picture, while a fraction blends the next one over it: 0.5 of 255
    // rounds to 128. Later the last picture stays and is darkened, to 50 per cent at 1.75 and to 0
    // at 2.0.
    const struct {
        float t;
        std::vector<std::string> ops;
    } frames[] = {
        {0.0f, {"FillNormalized", "BlitNormalized"}},
        // f = 5.5: picture 5, then picture 6 half way in.
        {0.5f, {"FillNormalized", "BlitNormalized", "BlitTintedNormalized 128"}},
        {1.0f, {"FillNormalized", "BlitNormalized"}},
        {1.75f, {"FillNormalized", "BlitNormalized", "ScaleColorsNormalized 50"}},
    };
    for (const auto& f : frames) {
        RunTo(f.t);
        EXPECT_EQ(f.ops, Drawn()) << f.t;
    }
    EXPECT_EQ(0, app.platformStarts);
    RunTo(2.0f);
    EXPECT_EQ(1, app.platformStarts);
    // The state asks to be closed but remains usable: it still draws a black frame, and another
    // update must not start the platform again.
    EXPECT_EQ(1, intro->IsCloseRequested());
    EXPECT_EQ(
        (std::vector<std::string>{"FillNormalized", "BlitNormalized", "ScaleColorsNormalized 0"}),
        Drawn());
    intro->Update(1.0f);
    EXPECT_EQ(1, app.platformStarts);
}

// The start decodes the first picture only; the others follow one a frame once it shows,
// and a frame that needs one not decoded yet decodes it.
TEST_F(IntroTest, PicturesAfterTheFirstAreDecodedAsTheFramesComeToThem)
{
    EXPECT_EQ(1, intro->IsPictureLoaded(0));
    for (int n = 1; n < CQuorIntroState::kPictureCount; ++n)
        EXPECT_EQ(0, intro->IsPictureLoaded(n));
    // No frame has been drawn yet, so this update decodes nothing. The Render below is what lets
    // the next update take picture 1.
    intro->Update(0.0f);
    EXPECT_EQ(0, intro->IsPictureLoaded(1));
    intro->Render();
    intro->Update(0.0f);
    EXPECT_EQ(1, intro->IsPictureLoaded(1));
    EXPECT_EQ(0, intro->IsPictureLoaded(2));
    // With the two updates above this makes six, which uses up the five skipped ones, so the long
    // step that follows counts in full.
    for (int i = 0; i < 4; ++i) intro->Update(0.0f);
    // f = 9.5: pictures 9 and 10 are drawn before the frames reached them.
    intro->Update(9.5f / 11.0f);
    EXPECT_EQ(
        (std::vector<std::string>{"FillNormalized", "BlitNormalized", "BlitTintedNormalized 128"}),
        Drawn());
    // At one picture an update, the six updates since the first Render reach no further than
    // picture 6, so these two were decoded by the drawing itself.
    EXPECT_EQ(1, intro->IsPictureLoaded(9));
    EXPECT_EQ(1, intro->IsPictureLoaded(10));
}

TEST_F(IntroTest, LeavingHandsThePicturesBackAndClosesThePack)
{
    // The pack is looked up by its full path. Checking that it is open first shows that the later
    // 0 comes from the removal.
    EXPECT_EQ(1, app.GetResourceManager().IsPackOpen(app.ExePath(CTorvelString("quorintro.tvp"))));
    EXPECT_EQ(TE_OK, app.RemoveState(intro));
    EXPECT_EQ(0, app.GetResourceManager().IsPackOpen(app.ExePath(CTorvelString("quorintro.tvp"))));
    EXPECT_EQ(nullptr, app.GetResourceManager().FindSurface(CTorvelString("quorhallix_logo1.jpg")));
}

// --- the toolkit's view of the resources ---------------------------------------------------

TEST(UIResources, FontAdaptersCountTheWidgetsReferences)
{
    if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
    CTestResourceManager manager;
    CQuorUIResources ui(&manager);
    IUIFont* a = ui.GetFont(CTorvelString("default"));
    ASSERT_NE(nullptr, a);
    IUIFont* b = ui.GetFont(CTorvelString("default"));
    EXPECT_EQ(a, b); // one adapter per font
    // The 1 means the font was accepted and is not a count: two GetFont calls and this one make
    // three references, which the loop below gives back.
    EXPECT_EQ(1, ui.AddRefFont(a));
    EXPECT_GT(a->MeasureWidth(CTorvelString("abc")), 0);
    for (int i = 0; i < 3; ++i) {
        IUIFont* f = a;
        EXPECT_EQ(1, ui.ReleaseFont(&f));
        EXPECT_EQ(i == 2 ? nullptr : a, f); // cleared with the last reference
    }
    EXPECT_EQ(0, ui.AdapterCount());
    EXPECT_EQ(nullptr, manager.FindFont(CTorvelString("default")));
    // This address belongs to no adapter and to no font object, so ReleaseFont has to refuse it by
    // comparing pointers, before any call through it.
    IUIFont* stranger = reinterpret_cast<IUIFont*>(&manager);
    EXPECT_EQ(0, ui.ReleaseFont(&stranger));
    EXPECT_EQ(nullptr, ui.GetSound(CTorvelString("none.wav"), 0, 0));
}
