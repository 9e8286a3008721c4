// Transitions sliding pages over time, and the set of them a widget owns.
#include "platform/ui/widgets/EasingCurve.h"
#include "platform/ui/layouts/Transition.h"
#include "platform/ui/layouts/Transitionable.h"
#include "tests/platform/ui/ProbeWidget.h"

#include <gtest/gtest.h>

namespace {
// Two pages that both fill a 200 x 100 root. "to" starts hidden, so a later visibility check shows
// that the transition revealed it. The root must stay declared before the owner and the pages,
// because members are initialised in that order and all of them use it.
struct Pair {
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 200, 100));
    TreeOwner owner{root};
    CWidget* from = Make(root, "from", R(0, 0, 200, 100));
    CWidget* to = Make(root, "to", R(0, 0, 200, 100));
    Pair() { to->SetVisible(0); }
};

// Both curves are linear, so the distance moved is proportional to the time: 0.25 s of a 1 s slide
// over a 200 wide page is 50 pixels. The caller must either pass the result to Destroy or hand it
// to a CTransitionable.
CTransition* Linear(int moveOther, int direction, int type, float duration)
{
    CTransition* t = new CTransition;
    EXPECT_EQ(TE_OK, t->Setup(moveOther, direction, type, duration));
    t->SetInCurve(new CEasingCurveLinear);
    t->SetOutCurve(new CEasingCurveLinear);
    return t;
}

// Only for transitions the test still holds itself; one given to a CTransitionable must not come
// here as well.
void Destroy(CTransition* t)
{
    t->Release();
    delete t;
}
} // namespace

TEST(Transition, InFromTheRightPushesTheOldPageOutToTheLeft)
{
    Pair p;
    CTransition* t = Linear(1, UI_TRANSITION_RIGHT, UI_TRANSITION_IN, 1.0f);
    t->SetWidgets(p.from, p.to);
    t->Start();
    EXPECT_TRUE(t->IsActive());
    EXPECT_TRUE(p.to->IsVisible());
    // The direction names the side the incoming page starts from, one page width away: 200 for the
    // right here, -200 for the left in the next test.
    EXPECT_EQ(p.to->GetRect().left, 200);
    t->Step(0.25f);
    // A quarter of the way is 50 of 200 pixels, so the new page is at 200 - 50. The old page makes
    // the same move, to 0 - 50, because moveOther is 1.
    EXPECT_EQ(p.to->GetRect().left, 150);
    EXPECT_EQ(p.from->GetRect().left, -50);
    EXPECT_FLOAT_EQ(t->GetOffset(), 50.0f);
    t->Step(0.80f); // past the end: held at the final place, then stopped
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(p.to->GetRect().left, 0);
    EXPECT_TRUE(p.to->IsVisible());
    EXPECT_FALSE(p.from->IsVisible());
    // The transition lets go of its pages when it ends, so the checks after that point go through
    // the pair.
    EXPECT_EQ(t->GetIncoming(), nullptr);
    Destroy(t);
}

TEST(Transition, OutToTheRightBringsThePreviousPageFromTheLeft)
{
    Pair p;
    CTransition* t = Linear(1, UI_TRANSITION_LEFT, UI_TRANSITION_OUT, 0.5f);
    t->SetWidgets(p.from, p.to);
    t->Start();
    EXPECT_EQ(p.to->GetRect().left, -200);
    // Half of the 0.5 s duration, so both pages have moved 100 of their 200 pixels.
    t->Step(0.25f);
    EXPECT_EQ(p.from->GetRect().left, 100);
    EXPECT_EQ(p.to->GetRect().left, -100);
    // Finish puts both pages at their end places at once, without the remaining 0.25 s being
    // stepped.
    t->Finish();
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(p.from->GetRect().left, 200);
    EXPECT_EQ(p.to->GetRect().left, 0);
    Destroy(t);
}

// Every direction ends once its time has run, whether or not it moves anything; a zero
// duration ends within Start.
TEST(Transition, EveryDirectionEndsAfterItsDuration)
{
    // The last case passes a bare number as direction and must meet the same expectations as the
    // named ones, so an unlisted value still ends on time and swaps the pages.
    struct Case {
        int direction, type;
        float duration;
    } cases[] = {
        {UI_TRANSITION_UP, UI_TRANSITION_IN, 0.5f},
        {UI_TRANSITION_DOWN, UI_TRANSITION_OUT, 0.5f},
        {UI_TRANSITION_CENTER, UI_TRANSITION_IN, 0.5f},
        {UI_TRANSITION_NONE, UI_TRANSITION_IN, 0.5f},
        {UI_TRANSITION_RIGHT, UI_TRANSITION_OUT, 0.5f},
        {UI_TRANSITION_LEFT, UI_TRANSITION_IN, 0.5f},
        {UI_TRANSITION_RIGHT, UI_TRANSITION_IN, 0.0f},
        {UI_TRANSITION_LEFT, UI_TRANSITION_OUT, 0.0f},
        {17, UI_TRANSITION_IN, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "direction " << c.direction << " duration " << c.duration);
        // A fresh pair for each case, since a finished transition leaves "from" hidden and "to"
        // shown, which would make the next case's visibility checks pass by themselves.
        Pair p;
        CTransition* t = Linear(0, c.direction, c.type, c.duration);
        t->SetWidgets(p.from, p.to);
        t->Start();
        // Two steps of 0.3 s fall on either side of the 0.5 s duration: still active at 0.3, ended
        // at 0.6. With a zero duration no step is made, so Start alone has to end it.
        if (c.duration > 0.0f) {
            EXPECT_TRUE(t->IsActive());
            t->Step(0.3f);
            EXPECT_TRUE(t->IsActive());
            t->Step(0.3f);
        }
        EXPECT_FALSE(t->IsActive());
        EXPECT_TRUE(p.to->IsVisible());
        EXPECT_FALSE(p.from->IsVisible());
        if (c.duration == 0.0f) {
            EXPECT_EQ(p.to->GetRect().left, 0);
        }
        Destroy(t);
    }
}

TEST(Transition, MissingWidgetOrCurveStopsAndShowsTheIncomingOne)
{
    Pair p;
    CTransition* t = new CTransition;
    EXPECT_EQ(TE_OK, t->Setup(0, UI_TRANSITION_RIGHT, UI_TRANSITION_IN, 1.0f));
    t->SetWidgets(p.from, p.to);
    // The duration is 1 s, but without curves Start ends the transition straight away and still
    // swaps which page is visible, so the user is not left on the old page.
    t->Start(); // no curves
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(p.to->IsVisible());
    EXPECT_FALSE(p.from->IsVisible());
    t->SetDirection(UI_TRANSITION_LEFT);
    EXPECT_EQ(t->GetDirection(), UI_TRANSITION_LEFT);
    Destroy(t);
}

TEST(Transitionable, KeepsOneTransitionPerTypeAndReadsTheFirstOffset)
{
    Pair p;
    CTransitionable set;
    EXPECT_EQ(TE_OK, set.Init());
    EXPECT_FLOAT_EQ(set.GetOffset(), 0.0f);
    // No transition in this test goes to Destroy: once added, they are left to the set.
    set.AddTransition(Linear(0, UI_TRANSITION_RIGHT, UI_TRANSITION_IN, 1.0f));
    set.AddTransition(Linear(0, UI_TRANSITION_LEFT, UI_TRANSITION_OUT, 1.0f));
    CTransition* second = Linear(0, UI_TRANSITION_RIGHT, UI_TRANSITION_IN, 2.0f);
    // The second "in" transition replaces the first and goes to the end of the list, leaving "out"
    // at index 0 and this one at index 1. The null added next changes nothing, so the count stays
    // 2.
    set.AddTransition(second);
    set.AddTransition(nullptr);
    ASSERT_EQ(set.GetTransitionCount(), 2);
    EXPECT_EQ(set.FindTransition(UI_TRANSITION_IN), second);
    EXPECT_EQ(set.GetTransition(1), second);

    set.Start(UI_TRANSITION_IN, p.from, p.to);
    EXPECT_TRUE(set.IsRunning());
    set.Update(1.0f);
    // The first in the list is the "out" one, which is idle.
    EXPECT_FLOAT_EQ(set.GetOffset(), 0.0f);
    // One of two seconds is half of the 200 pixel width. The set's own offset comes from index 0,
    // so it does not show this movement.
    EXPECT_FLOAT_EQ(second->GetOffset(), 100.0f);
    set.FinishAll();
    EXPECT_FALSE(set.IsRunning());
    EXPECT_EQ(p.to->GetRect().left, 0);
    set.Shutdown();
    EXPECT_EQ(set.GetTransitionCount(), 0);
}
