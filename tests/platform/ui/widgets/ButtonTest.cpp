/*
 * Drives buttons, toggles and page buttons through pointer dispatch and Update, then checks
 * clicks, cancels, capture, hit rects and visible faces. A press on the 100 x 40 fixture button
 * captures the pointer, the release arms a click, and Update counts the click delay down until the
 * callback runs. The callbacks get a Clicks record through their context and tally into it. Tests
 * that are not about the delay set it to zero, so the click runs inside the release. The capture
 * is static state of CWidget shared by all trees, so tests clear it before their tree goes away.
 */
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/PageButton.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/UISurfaces.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
struct Clicks {
    int clicks = 0;
    int cancels = 0;
    std::vector<int> statesSeen;
};

int OnClick(CWidget* w, TorvelContext c)
{
    Clicks* k = reinterpret_cast<Clicks*>(c);
    ++k->clicks;
    // The cast yields null for a plain button, so just toggles add to statesSeen. The state is
    // read inside the callback, which lets a test see whether the flip came before or after the
    // call.
    if (CToggleButton* t = CToggleButton::Cast(w)) k->statesSeen.push_back(t->GetState());
    return 1;
}
int OnCancelClick(CWidget*, TorvelContext c)
{
    ++reinterpret_cast<Clicks*>(c)->cancels;
    return 1;
}

struct Buttons : testing::Test {
    Clicks clicks;
    CWidget* root = nullptr;
    CButton* button = nullptr;
    // Starts empty because the tree is built in SetUp, which then hands the root over.
    TreeOwner owner{nullptr};
    void SetUp() override
    {
        root = Make<CWidget>(nullptr, "root", R(0, 0, 400, 400));
        owner.root = root;
        button = Make<CButton>(root, "button", R(100, 100, 200, 140));
        button->SetOnClick(UICallback{OnClick, reinterpret_cast<TorvelContext>(&clicks)});
        button->SetOnCancelClick(
            UICallback{OnCancelClick, reinterpret_cast<TorvelContext>(&clicks)});
    }
    // Runs before the fixture's members are destroyed, so the capture is dropped while the tree
    // still exists. Without this a test that ends in mid-press would leave a pointer to its button
    // for the next test.
    void TearDown() override { CWidget::SetCapture(nullptr); }
    // Press and release through the root, at root coordinates.
    int Tap(int downX, int downY, int upX, int upY)
    {
        // The result of the press is dropped; callers get the result of the release.
        root->DispatchPointerDown(0, downX, downY);
        return root->DispatchPointerUp(0, upX, upY);
    }
};
} // namespace

TEST_F(Buttons, HitRectGrowsWhilePressed)
{
    EXPECT_FALSE(button->IsTransparent());
    EXPECT_EQ(button->GetHitRect(), R(0, 0, 100, 40));
    EXPECT_EQ(root->DispatchPointerDown(0, 150, 120), 1);
    EXPECT_EQ(button->IsPressed(), 1);
    EXPECT_EQ(CWidget::GetCapture(), button);
    // While pressed the rect grows by 13 px at the left and right and by 5 px at the top and
    // bottom: 0 - 13 = -13, 100 + 13 = 113, 40 + 5 = 45.
    EXPECT_EQ(button->GetHitRect(), R(-13, -5, 113, 45));
    root->DispatchPointerUp(0, 150, 120);
    EXPECT_EQ(button->GetHitRect(), R(0, 0, 100, 40));
    button->SetScale(0.5f);
    // The scale works around the centre (50, 20): half of the size is 50 x 20, so x runs from 25
    // to 75 and y from 10 to 30.
    EXPECT_EQ(button->GetHitRect(), R(25, 10, 75, 30));
    // A negative scale is stored as zero.
    button->SetScale(-2.0f);
    EXPECT_EQ(button->GetScale(), 0.0f);
}

TEST_F(Buttons, ClickWaitsForTheDelayOrFiresInsideTheRelease)
{
    EXPECT_EQ(Tap(150, 120, 150, 120), 1);
    EXPECT_EQ(clicks.clicks, 0);
    EXPECT_EQ(CWidget::GetCapture(), nullptr);
    // The two steps bracket the default delay: nothing at 0.1 s, the click by 0.1 + 0.06 = 0.16 s.
    EXPECT_EQ(TE_OK, root->Update(0.1f));
    EXPECT_EQ(clicks.clicks, 0);
    EXPECT_EQ(TE_OK, root->Update(0.06f));
    EXPECT_EQ(clicks.clicks, 1);
    EXPECT_EQ(button->GetClickCount(), 1);
    // The pending click is spent once it has fired, so more time adds no second one.
    EXPECT_EQ(TE_OK, root->Update(1.0f));
    EXPECT_EQ(clicks.clicks, 1);

    button->SetClickDelay(0.0f);
    Tap(150, 120, 150, 120);
    EXPECT_EQ(clicks.clicks, 2);
}

TEST_F(Buttons, ReleaseOutsideCancelsUnlessNotCancellable)
{
    button->SetClickDelay(0.0f);
    // Released 10 px right of the rect: inside the pressed hit rect (13 px wider).
    Tap(150, 120, 210, 120);
    EXPECT_EQ(clicks.clicks, 1);
    // The pressed hit rect ends at 200 + 13 = 213, so 250 is outside and the release cancels.
    Tap(150, 120, 250, 120);
    EXPECT_EQ(clicks.clicks, 1);
    EXPECT_EQ(clicks.cancels, 1);
    EXPECT_EQ(button->IsPressed(), 0);
    // A button that cannot be cancelled clicks wherever the pointer is released, even at the far
    // corner of the root.
    button->SetCancellable(0);
    Tap(150, 120, 390, 390);
    EXPECT_EQ(clicks.clicks, 2);
}

TEST_F(Buttons, CooldownRefusesPressesAndClicks)
{
    button->SetClickDelay(0.0f);
    button->SetCooldown(0.5f);
    EXPECT_EQ(root->DispatchPointerDown(0, 150, 120), 0);
    EXPECT_EQ(button->IsPressed(), 0);
    // Pressed before the cooldown started: the release clicks nothing.
    button->SetCooldown(0.0f);
    root->DispatchPointerDown(0, 150, 120);
    button->SetCooldown(0.5f);
    // The button still consumes the release of the press it holds, but the cooldown drops the
    // click.
    EXPECT_EQ(root->DispatchPointerUp(0, 150, 120), 1);
    EXPECT_EQ(clicks.clicks, 0);
    // 0.6 s outlasts the 0.5 s cooldown. The total of 1 after the next tap shows that the refused
    // click was dropped and not postponed.
    EXPECT_EQ(TE_OK, root->Update(0.6f));
    Tap(150, 120, 150, 120);
    EXPECT_EQ(clicks.clicks, 1);
}

TEST_F(Buttons, OtherPointerButtonsAndCancel)
{
    EXPECT_EQ(root->DispatchPointerDown(1, 150, 120), 0);
    EXPECT_EQ(button->IsPressed(), 0);
    root->DispatchPointerDown(0, 150, 120);
    root->DispatchCancel();
    EXPECT_EQ(button->IsPressed(), 0);
    EXPECT_EQ(clicks.cancels, 1);
    EXPECT_EQ(CWidget::GetCapture(), nullptr);
    // The gesture was taken away: the release neither clicks nor cancels again.
    EXPECT_EQ(root->DispatchPointerUp(0, 150, 120), 1);
    // One second is well past the default delay, so a click left pending by the cancelled press
    // would show up here.
    EXPECT_EQ(TE_OK, root->Update(1.0f));
    EXPECT_EQ(clicks.clicks, 0);
    EXPECT_EQ(clicks.cancels, 1);
}

TEST_F(Buttons, ClickWithoutCallbackIsNotCounted)
{
    // An empty callback replaces the one from SetUp; the click count covers clicks that reach a
    // callback.
    button->SetOnClick(UICallback{});
    button->SetClickDelay(0.0f);
    Tap(150, 120, 150, 120);
    EXPECT_EQ(button->GetClickCount(), 0);
}

TEST_F(Buttons, ReleaseFlashesTheImagesAndLayoutWidgetsShowThePressedFace)
{
    button->SetImage(NewSurface(4, 4));
    button->SetLayoutWidgets(1);
    CImageWidget* up = Make<CImageWidget>(button, "up", R(0, 0, 1, 1));
    CImageWidget* down = Make<CImageWidget>(button, "down", R(0, 0, 1, 1));
    // The height goes to 141 and back so that both calls are real changes of size. The last one
    // leaves the button at 100 x 40, and the 1 x 1 children added before it are stretched to that.
    button->SetRect(R(100, 100, 200, 141));
    button->SetRect(R(100, 100, 200, 140));
    EXPECT_EQ(up->GetRect(), R(0, 0, 100, 40));
    root->DispatchPointerDown(0, 150, 120);
    EXPECT_FALSE(up->IsVisible());
    EXPECT_TRUE(down->IsVisible());
    root->DispatchPointerUp(0, 150, 120);
    EXPECT_TRUE(up->IsVisible());
    EXPECT_FALSE(down->IsVisible());
    // The flash starts while the pressed face shows; hiding that face ends its fade.
    EXPECT_TRUE(button->GetFlags() & UI_IMAGE_FADING);
    EXPECT_FALSE(up->GetFlags() & UI_IMAGE_FADING);
    EXPECT_FALSE(down->GetFlags() & UI_IMAGE_FADING);
}

TEST_F(Buttons, LabelOnAButtonDoesNotSwallowThePress)
{
    button->SetClickDelay(0.0f);
    // An image label inside the button: images are transparent, the button takes the press.
    Make<CImageWidget>(button, "label", R(10, 10, 90, 30));
    Tap(150, 120, 150, 120);
    EXPECT_EQ(clicks.clicks, 1);
}

TEST(ToggleButton, FacesFollowTheStateAndClicksFlipItFirst)
{
    Clicks clicks;
    CToggleButton* toggle = Make<CToggleButton>(nullptr, "toggle", R(0, 0, 50, 50));
    TreeOwner owner{toggle};
    toggle->SetOnClick(UICallback{OnClick, reinterpret_cast<TorvelContext>(&clicks)});
    toggle->SetClickDelay(0.0f);
    CWidget* always = Make<CWidget>(toggle, "always", R(0, 0, 1, 1));
    CWidget* off = Make<CWidget>(toggle, "off", R(0, 0, 1, 1));
    CWidget* on = Make<CWidget>(toggle, "on", R(0, 0, 1, 1));
    EXPECT_TRUE(always->IsVisible());
    EXPECT_TRUE(off->IsVisible());
    EXPECT_FALSE(on->IsVisible());
    // The toggle is its own root at (0, 0), so these coordinates are both root and local ones.
    toggle->DispatchPointerDown(0, 10, 10);
    toggle->DispatchPointerUp(0, 10, 10);
    EXPECT_EQ(toggle->GetState(), 1);
    EXPECT_TRUE(always->IsVisible());
    EXPECT_FALSE(off->IsVisible());
    EXPECT_TRUE(on->IsVisible());
    toggle->DispatchPointerDown(0, 10, 10);
    toggle->DispatchPointerUp(0, 10, 10);
    EXPECT_THAT(clicks.statesSeen, testing::ElementsAre(1, 0));
    int shows = 0;
    auto count = [](CWidget*, TorvelContext c) {
        ++*reinterpret_cast<int*>(c);
        return 1;
    };
    on->SetOnShow(UICallback{count, reinterpret_cast<TorvelContext>(&shows)});
    // Two clicks have brought the state back to 0, so this call changes nothing and the "on" face
    // must not report a show.
    toggle->SetState(0);
    EXPECT_EQ(shows, 0);
    CWidget::SetCapture(nullptr);
}

// Between the release and the click a toggle still shows the face it is about to leave;
// flashing that face white would blank its label. A page button flashes as a button does.
TEST(ToggleButton, ItsFacesDoNotFlashWhileAPageButtonFlashes)
{
    const struct {
        const char* kind;
        bool flashes;
    } cases[] = {{"toggle", false}, {"page button", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CToggleButton* toggle = c.flashes ? Make<CPageButton>(nullptr, "b", R(0, 0, 50, 50))
                                          : Make<CToggleButton>(nullptr, "b", R(0, 0, 50, 50));
        TreeOwner owner{toggle};
        toggle->SetImage(NewSurface(4, 4));
        CImageWidget* off = Make<CImageWidget>(toggle, "off", R(0, 0, 1, 1));
        Make<CImageWidget>(toggle, "on", R(0, 0, 1, 1));
        off->SetImage(NewSurface(4, 4));
        toggle->DispatchPointerDown(0, 10, 10);
        toggle->DispatchPointerUp(0, 10, 10);
        // If the click had already fired, the state would have flipped and the "off" face would be
        // hidden, so the flags below would prove nothing.
        ASSERT_GT(toggle->GetPendingClick(), 0.0f) << "the click is still to come";
        EXPECT_EQ(c.flashes, (toggle->GetFlags() & UI_IMAGE_FADING) != 0);
        EXPECT_EQ(c.flashes, (off->GetFlags() & UI_IMAGE_FADING) != 0);
        CWidget::SetCapture(nullptr);
    }
}
