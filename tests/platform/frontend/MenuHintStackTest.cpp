// The hint bubbles beside the Quor button against the menu's dialogs, over the real layout
// without a window: a dialog page or box holds them back, a touch on a dialog's button where a
// hint stood reaches the button, and the hints come back as they were once it goes.
#include "platform/frontend/QuorHintStack.h"
#include "platform/ui/widgets/Bubble.h"
#include "tests/platform/frontend/HeadlessMenuFixture.h"

#include <algorithm>

using namespace headless_menu;

namespace {

class HintStack : public MenuTest {
protected:
    void Start()
    {
        MakeMenuFolder("hints");
        ASSERT_NO_FATAL_FAILURE(MakeApplication("hints", 2));
        ASSERT_EQ(1, EnterMenu());
        menu->HideLoadingDialog();
        Frames(20);
    }
    CBubble* Join() { return CBubble::Cast(Find("//quor_button_root//bubble_join")); }
    CBubble* Return() { return CBubble::Cast(Find("//quor_button_root//bubble_return_game")); }
    // Pages change over a transition: long enough for it to end.
    void Settle() { Frames(20); }
};
} // namespace

TEST_F(HintStack, EveryDialogPageIsAPageOfTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const char* name : CQuorHintStack::kDialogPages)
        EXPECT_NE(nullptr, menu->GetPageView()->FindChild(CTorvelString(name), 0)) << name;
    EXPECT_FALSE(CQuorHintStack::IsDialogPage(CTorvelString("startscreen_root")));
}

TEST_F(HintStack, ADialogPageOrBoxHoldsTheHintsBackOnlyWhileItIsUp)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CBubble* hints[] = {Join(), Return()};
    ASSERT_TRUE(hints[0] && hints[1]);
    CWidget* box = Find("dialog_box");
    CWidget* confirm = Find("confirm_box");
    ASSERT_TRUE(box && confirm);
    struct Case {
        const char* what;
        const char* page;
        int open;
        CWidget* shownBox;
        bool held;
    };
    const Case cases[] = {
        {"the start page", "startscreen_root", 1, nullptr, false},
        {"the shop", "shop_root", 1, nullptr, false},
        {"a received challenge", "challenge_received", 1, nullptr, true},
        {"a sent challenge's page", "challenge_waiting", 1, nullptr, true},
        {"a purchase's confirmation", "confirm_buy_dialog", 1, nullptr, true},
        {"a dialog page of a closed overlay", "challenge_received", 0, nullptr, false},
        {"the waiting box over the game", "startscreen_root", 0, box, true},
        {"the confirmation box", "startscreen_root", 0, confirm, true},
    };
    for (const Case& c : cases) {
        for (CBubble* hint : hints) hint->SetVisible(1);
        box->SetVisible(c.shownBox == box);
        confirm->SetVisible(c.shownBox == confirm);
        menu->ShowPage(CTorvelString(c.page), c.open);
        Settle();
        for (CBubble* hint : hints) {
            EXPECT_EQ(!c.held, hint->IsVisible()) << c.what << ": " << Narrow(hint->GetName());
            EXPECT_EQ(c.held, hint->IsHeld()) << c.what;
        }
    }
    box->SetVisible(0);
    confirm->SetVisible(0);
}

TEST_F(HintStack, DeclineUnderTheJoinHintTakesTheTouchAndTheHintComesBackAfter)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CBubble* join = Join();
    ASSERT_NE(nullptr, join);
    menu->SetMenuOpen(0);
    join->SetVisible(1);
    Settle();
    ASSERT_TRUE(join->IsVisible());
    menu->ShowPage(CTorvelString("challenge_received"), 1);
    Settle();
    ASSERT_EQ("challenge_received", Page());
    // The fault shows only where the hint lies over Decline: the part of the button under it.
    CWidget* decline = Find("//challenge_received//reject_button");
    ASSERT_NE(nullptr, decline);
    const CRect a = ScreenRectOf(decline), b = ScreenRectOf(join);
    const CRect both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
    ASSERT_TRUE(both.left < both.right && both.top < both.bottom)
        << "the join hint does not lie over Decline at " << kWidth << " x " << kHeight;
    const int x = (both.left + both.right) / 2, y = (both.top + both.bottom) / 2;
    EXPECT_FALSE(join->IsVisible()) << "the join hint stands over the challenge";
    menu->OnPointerDown(0, x, y);
    menu->OnPointerUp(0, x, y);
    Settle();
    EXPECT_NE("challenge_received", Page()) << "the touch on Decline did not reach it";
    EXPECT_TRUE(join->IsVisible()) << "the join hint did not come back after the challenge";
}
