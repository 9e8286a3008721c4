/*
 * Drives the button manager with pointer input and checks what comes out: listener events, sounds
 * noted by the fake game and recorded draw calls. Pointer calls go into the global touch table; an
 * update then runs the table's pass before the manager's, and Down, Move and Up include that
 * update. As the table is global, it is cleared before and after each test, or a finger left down
 * would reach the next one.
 */
#include "game/GameTables.h"
#include "game/KibButton.h"
#include "game/KibButtonListener.h"
#include "game/KibButtonManager.h"
#include "game/KibButtonPage.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "game/KibTouchTable.h"
#include "tests/game/KibFakeGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
class Listener : public CKibButtonListener {
public:
    void OnButtonPressed(CKibButton* b) override { events.push_back("press " + Id(b)); }
    void OnButtonClicked(CKibButton* b) override { events.push_back("click " + Id(b)); }
    void OnButtonHeld(CKibButton* b) override { events.push_back("hold " + Id(b)); }
    static std::string Id(const CKibButton* b) { return std::to_string(b->m_id); }
    std::vector<std::string> events;
};

constexpr float kStep = 0.05f;

// The buttons on page 0 have radius 50 around x 300 and 500, which leaves a free gap from 350 to
// 450. The half second at the end of SetUp lets them finish appearing before a test touches them.
struct Buttons : ::testing::Test {
    void SetUp() override
    {
        g_TouchPoints.Clear();
        game.AddImage(KIB_IMAGE_PLAY);
        game.AddImage(KIB_IMAGE_HELP);
        mgr.Attach(&game);
        mgr.SetListener(&listener);
        // Two buttons side by side on page 0, one alone on page 1.
        mgr.AddButton({300, 240}, {50, 50}, KIB_IMAGE_PLAY, 0, 0);
        mgr.AddButton({500, 240}, {50, 50}, KIB_IMAGE_HELP, 1, 0);
        mgr.AddButton({400, 100}, {40, 40}, KIB_IMAGE_PLAY, 2, 1);
        mgr.SwitchPage(0);
        Run(0.5f);
    }
    void TearDown() override { g_TouchPoints.Clear(); }
    // One game update: the touch pass, then the manager.
    void Frame()
    {
        g_TouchPoints.Update();
        mgr.Update(kStep);
    }
    // Summing kStep in float can fall just short of the limit, so one frame more than seconds /
    // kStep may run.
    void Run(float seconds)
    {
        for (float t = 0; t < seconds; t += kStep) Frame();
    }
    void Down(float x, float y)
    {
        g_TouchPoints.PointerDown(0, x, y);
        Frame();
    }
    void Move(float x, float y)
    {
        g_TouchPoints.PointerMove(0, x, y);
        Frame();
    }
    void Up()
    {
        g_TouchPoints.PointerUp(0);
        Frame();
    }
    CKibButton* Button(int id) { return mgr.FindButton(id); }

    CKibFakeGame game;
    Listener listener;
    CKibButtonManager mgr;
};

TEST_F(Buttons, ATouchThatGoesDownAndUpOnAButtonClicksIt)
{
    Down(300, 240);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"press 0"}));
    EXPECT_EQ(Button(0)->m_pressState, KIB_PRESS_PRESSING);
    // The press came from the update inside Down. Each further update with the finger held reports
    // one hold, and the update in Up reports the click and no hold.
    Frame();
    Frame();
    Up();
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"press 0", "hold 0", "hold 0", "click 0"}));
    const std::vector<std::pair<int, int>> sounds{{KIB_SOUND_UI_BUTTON_DOWN, 1},
                                                  {KIB_SOUND_UI_BUTTON_UP, 1}};
    EXPECT_EQ(game.played, sounds);
    EXPECT_EQ(Button(0)->m_pressState, KIB_PRESS_RELEASING);
}

TEST_F(Buttons, ATapWhoseDownAndUpComeBeforeOneUpdateClicksToo)
{
    // No update runs between down and up, so the table has to keep the tap for the manager. The
    // first update gives the press and the second the click.
    g_TouchPoints.PointerDown(0, 500, 240);
    g_TouchPoints.PointerUp(0);
    Frame();
    Frame();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"press 1", "click 1"}));
    Frame();
    EXPECT_EQ(listener.events.size(), 2u) << "one click only";
}

// (300, 190) lies exactly 50 from the centre and counts as a hit. (345, 285) is 45 off on both
// axes, inside the square, but 63.6 away.
TEST_F(Buttons, TheHitTestIsTheInscribedCircle)
{
    struct Case {
        float x, y;
        bool hit;
    } cases[] = {
        {300, 240, true},  {349, 240, true}, {351, 240, false},
        {300, 190, true},  {335, 275, true}, // 49.5 from the centre
        {345, 285, false},                   // inside the rectangle's corner, outside the circle
    };
    for (const Case& c : cases) {
        listener.events.clear();
        Down(c.x, c.y);
        Up();
        EXPECT_EQ(!listener.events.empty(), c.hit) << c.x << "," << c.y;
        // Time for the release to finish, so the next case starts with an idle button.
        Run(0.2f);
    }
}

TEST_F(Buttons, SlidingOntoAButtonDoesNotPressIt)
{
    Down(400, 240); // between the two
    Move(300, 240);
    Move(302, 241);
    Up();
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(game.played.empty());
}

TEST_F(Buttons, SlidingOffReleasesWithoutAClickAndComingBackDoesNotReArm)
{
    Down(300, 240);
    Frame();
    // Leaving clears m_pressedInside and coming back does not set it again, so the way back gives
    // neither a hold nor a click.
    Move(400, 240);
    EXPECT_EQ(Button(0)->m_pressedInside, 0);
    EXPECT_EQ(Button(0)->m_pressState, KIB_PRESS_RELEASING);
    Move(300, 240);
    Up();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"press 0", "hold 0"}));
}

TEST_F(Buttons, TwoFingersChangeNoButton)
{
    // Pointer 1 goes down on an empty spot without an update of its own, so the manager first sees
    // both fingers together. It is never lifted; TearDown clears it.
    g_TouchPoints.PointerDown(1, 700, 400);
    Down(300, 240);
    Frame();
    Up();
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(game.played.empty());
    EXPECT_EQ(Button(0)->m_pressState, KIB_PRESS_IDLE);
    EXPECT_EQ(Button(0)->m_pressedInside, 0);
}

TEST_F(Buttons, DisabledAndLockedButtonsTakeNoTouch)
{
    Button(0)->SetEnabled(0);
    Button(1)->m_locked = 1;
    Down(300, 240);
    Up();
    Down(500, 240);
    Up();
    EXPECT_TRUE(listener.events.empty());
    game.gc.calls.clear();
    mgr.Render();
    // The locked one is drawn, the disabled one is not.
    ASSERT_EQ(game.gc.calls.size(), 1u);
    EXPECT_EQ(game.gc.calls[0].image, game.GetImage(KIB_IMAGE_HELP));
}

TEST_F(Buttons, WithoutAListenerTheSoundsStillPlay)
{
    mgr.SetListener(nullptr);
    Down(300, 240);
    Frame();
    Up();
    EXPECT_EQ(game.played.size(), 2u);
    EXPECT_EQ(Button(0)->m_pressState, KIB_PRESS_RELEASING);
}

TEST_F(Buttons, APressShrinksTheButtonAndAReleaseGrowsItBack)
{
    Down(300, 240);
    // One update shrinks the scale by 2 * 0.05 to 0.9, and it stops at the floor of 0.8, where the
    // state turns to held. Release grows it back to 1.
    EXPECT_FLOAT_EQ(Button(0)->m_pressScale, 1.0f - 2.0f * kStep);
    Run(0.2f);
    EXPECT_EQ(Button(0)->m_pressState, KIB_PRESS_HELD);
    EXPECT_FLOAT_EQ(Button(0)->m_pressScale, 0.8f);
    Up();
    Run(0.2f);
    EXPECT_EQ(Button(0)->m_pressState, KIB_PRESS_IDLE);
    EXPECT_FLOAT_EQ(Button(0)->m_pressScale, 1.0f);
}

TEST_F(Buttons, AReplacedButtonLeavesEveryPageThatHeldIt)
{
    CKibButton* old = Button(0);
    mgr.AddToPage(old, 1);
    // Reusing id 0 replaces the button, so the count stays 3. The old one sat on pages 0 and 1,
    // and an entry left in one of their three lists would still lead to it.
    CKibButton* fresh = mgr.AddButton({100, 100}, {10, 10}, KIB_IMAGE_HELP, 0, 2);
    EXPECT_EQ(mgr.FindButton(0), fresh);
    EXPECT_EQ(mgr.GetButtons().Count(), 3);
    for (int page : {0, 1}) {
        const CKibButtonPage* p = mgr.FindPage(page);
        for (const CTorvelPtrArrayOf<CKibButton>* list :
             {&p->m_members, &p->m_touchOrder, &p->m_drawOrder})
            for (int i = 0; i < list->Count(); ++i)
                EXPECT_NE(list->At(i)->m_id, 0) << "page " << page;
    }
    EXPECT_EQ(mgr.FindPage(2)->m_members.Count(), 1);
}

TEST_F(Buttons, APageChangeHidesTheOldPageFirst)
{
    mgr.SwitchPage(1);
    EXPECT_EQ(mgr.GetCurrentPage(), 0);
    EXPECT_EQ(mgr.GetRequestedPage(), 1);
    // Touches are ignored while the change is under way.
    Down(300, 240);
    Up();
    EXPECT_TRUE(listener.events.empty());
    // Down and Up above already ran one update each. Hiding takes 0.2 / 0.05 = 4 and showing one
    // more, so 5, or 6 with rounding; the limit of 20 ends the loop if the page never changes.
    int frames = 2;
    while (mgr.GetCurrentPage() != 1 && frames < 20) {
        Frame();
        ++frames;
    }
    // 0.2 s of hiding, then the update that shows the new page.
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 6);
    EXPECT_EQ(Button(0)->m_hidden, 1);
    EXPECT_EQ(Button(2)->m_showing, 1);
    Run(0.25f);
    EXPECT_EQ(Button(2)->m_shown, 1);
    EXPECT_FLOAT_EQ(Button(2)->m_halfSize.x, 40.0f);
}

TEST_F(Buttons, SwitchingToTheCurrentPageKeepsAPendingChange)
{
    mgr.SwitchPage(1);
    // Page 0 is still the current one until the hiding ends, so this request changes nothing and
    // page 1 stays pending.
    mgr.SwitchPage(0);
    EXPECT_EQ(mgr.GetRequestedPage(), 1);
}

TEST_F(Buttons, APageOfButtonsOutsideTransitionsChangesInTheNextUpdate)
{
    mgr.Attach(&game);
    CKibButton* title = mgr.AddButton({400, 50}, {30, 30}, KIB_IMAGE_PLAY, 10, 5);
    title->m_inTransitions = 0;
    mgr.AddButton({400, 300}, {30, 30}, KIB_IMAGE_HELP, 11, 6);
    mgr.SwitchPage(5);
    Run(0.3f);
    // The title is the one button on page 5 and has nothing to hide, so a single update is enough
    // for this change.
    mgr.SwitchPage(6);
    title->Hide(); // a button outside transitions is never hidden
    EXPECT_EQ(title->m_hiding, 0);
    Frame();
    EXPECT_EQ(mgr.GetCurrentPage(), 6);
}

TEST_F(Buttons, LeavingToAnEmptyPageEndsWithNothingShown)
{
    mgr.SwitchPage(KIB_PAGE_LEAVE);
    Run(0.3f);
    EXPECT_EQ(mgr.GetCurrentPage(), KIB_PAGE_LEAVE);
    game.gc.calls.clear();
    mgr.Render();
    EXPECT_TRUE(game.gc.calls.empty());
}

TEST_F(Buttons, RenderDrawsThePageInItsDrawOrderInFractionsOfTheScreen)
{
    const int touch[] = {1, 0};
    const int draw[] = {1, 0};
    mgr.SetPageOrders(0, touch, 2, draw, 2);
    game.gc.calls.clear();
    mgr.Render();
    ASSERT_EQ(game.gc.calls.size(), 2u);
    EXPECT_EQ(game.gc.calls[0].image, game.GetImage(KIB_IMAGE_HELP));
    EXPECT_EQ(game.gc.calls[1].image, game.GetImage(KIB_IMAGE_PLAY));
    for (const RecordedCall& c : game.gc.calls) {
        EXPECT_EQ(c.op, "StretchBlitTintedNormalized");
        EXPECT_EQ(c.argb, 0xFFFFFFFFu);
        EXPECT_EQ(c.flags, 0x80);
    }
    // Button 0 at (300, 240), half size 50, breathing by at most 5 % and bobbing by at most
    // 480 / 150 pixels.
    const CRectF& r = game.gc.calls[1].rectF;
    // The rectangle is in fractions of 800 by 480. The tolerances sit just above the motion: 480 /
    // 150 = 3.2 pixels of bobbing against 3.3, and 5 % of the width 100 against 5.1.
    EXPECT_NEAR((r.left + r.right) / 2 * 800, 300.0f, 0.5f);
    EXPECT_NEAR((r.top + r.bottom) / 2 * 480, 240.0f, 3.3f);
    EXPECT_NEAR((r.right - r.left) * 800, 100.0f, 5.1f);
}

TEST_F(Buttons, AButtonWhoseImageIsMissingDrawsNothing)
{
    // Only the surface goes; the button stays on its page, and the other one is still drawn.
    game.surfaces.erase(KIB_IMAGE_HELP);
    game.gc.calls.clear();
    mgr.Render();
    EXPECT_EQ(game.gc.calls.size(), 1u);
}
} // namespace
