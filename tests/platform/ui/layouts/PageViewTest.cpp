// Page navigation with history, every back form, animation and saved pages.
#include "platform/ui/widgets/EasingCurve.h"
#include "platform/ui/widgets/PageButton.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/layouts/Transition.h"
#include "tests/platform/ui/ProbeWidget.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Linear curves make the position follow the time directly, so after 0.25 of the 0.5 seconds a
// page has covered exactly half its way.
CTransition* Slide(int type, int direction)
{
    CTransition* t = new CTransition;
    EXPECT_EQ(TE_OK, t->Setup(1, direction, type, 0.5f));
    t->SetInCurve(new CEasingCurveLinear);
    t->SetOutCurve(new CEasingCurveLinear);
    return t;
}

// Members are initialised in the order they are declared, and view needs root, so root must stay
// first. The history size and the transitions are set before the pages are added, because the
// first page becomes current, and enters the history, as soon as it is added.
struct Pages {
    CWidget* root = Make<CWidget>(nullptr, "menu_root", R(0, 0, 300, 200));
    TreeOwner owner{root};
    CPageView* view = Make<CPageView>(root, "pages", R(0, 0, 300, 200));
    explicit Pages(int historySize, bool transitions = false, int count = 5)
    {
        view->SetHistorySize(historySize);
        if (transitions) {
            view->AddTransition(Slide(UI_TRANSITION_IN, UI_TRANSITION_RIGHT));
            view->AddTransition(Slide(UI_TRANSITION_OUT, UI_TRANSITION_LEFT));
        }
        for (int i = 0; i < count; ++i)
            Make(view, ("p" + std::to_string(i)).c_str(), R(0, 0, 10, 10));
    }
    std::vector<int> History() const
    {
        std::vector<int> h;
        for (int i = 0; i < view->GetHistoryCount(); ++i) h.push_back(view->GetHistoryAt(i));
        return h;
    }
    CWidget* Page(int i) { return view->GetChildren().At(i); }
    // Returns the page shown afterwards, not what Navigate returned, so a failed path gives the
    // old index.
    int Go(const wchar_t* path)
    {
        view->Navigate(CTorvelString(path));
        return view->GetCurrentIndex();
    }
};
} // namespace

TEST(PageView, FirstChildIsShownAndPagesFillTheView)
{
    Pages p(4);
    EXPECT_EQ(p.view->GetCurrentIndex(), 0);
    EXPECT_EQ(p.History(), std::vector<int>({0}));
    EXPECT_EQ(TE_OK, p.root->Update(0.1f));
    // Page 3 is hidden and was made 10 x 10, yet it gets the full size of the view as well.
    EXPECT_EQ(p.Page(3)->GetRect(), R(0, 0, 300, 200));
    EXPECT_TRUE(p.Page(0)->IsVisible());
    EXPECT_FALSE(p.Page(1)->IsVisible());
}

// Every case starts with page 0 in the history, and a history size of 8 means nothing is dropped
// on the way. A count that is zero, absent or not a number goes nowhere, and so does an empty
// name. A page name ends at the first space, so the trailing word is ignored. For p4, which was
// never visited, {0, 1, 2} first shrinks to {0, 1} and then grows to {0, 1, 4}.
TEST(PageView, NavigationAndEveryBackForm)
{
    struct Case {
        std::vector<const wchar_t*> forward;
        const wchar_t* back;
        int current;
        std::vector<int> history;
    } cases[] = {
        {{L"p1", L"p2", L"p3"}, L":back", 2, {0, 1, 2}},
        {{L"p1", L"p2", L"p3"}, L":back#2", 1, {0, 1}},
        // Past the start: page 0 is shown and is the only entry left.
        {{L"p1", L"p2"}, L":back#3", 0, {0}},
        {{L"p1", L"p2", L"p3"}, L":back#9", 0, {0}},
        {{L"p1", L"p2"}, L":back#0", 2, {0, 1, 2}},
        {{L"p1", L"p2"}, L":back#", 2, {0, 1, 2}},
        {{L"p1", L"p2"}, L":back#x", 2, {0, 1, 2}},
        {{L"p1", L"p2", L"p3"}, L":back:p1", 1, {0, 1}},
        {{L"p1", L"p2", L"p3"}, L":back:p1 trailing", 1, {0, 1}},
        // Naming the page already shown stays there.
        {{L"p1", L"p2", L"p3"}, L":back:p3", 3, {0, 1, 2, 3}},
        // A name not in the history: one page back, then forward to it.
        {{L"p1", L"p2"}, L":back:p4", 4, {0, 1, 4}},
        {{L"p2"}, L":back:", 2, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "back path " << CTorvelString(c.back).Length());
        Pages p(8);
        for (const wchar_t* page : c.forward) p.Go(page);
        p.Go(c.back);
        EXPECT_EQ(p.view->GetCurrentIndex(), c.current);
        EXPECT_EQ(p.History(), c.history);
    }
}

TEST(PageView, HistoryIsBoundedAndTheCurrentPageIsNotPushedAgain)
{
    Pages p(3);
    // Five pages are shown in turn, 0 to 4, and a history of three keeps the last three.
    for (const wchar_t* page : {L"p1", L"p2", L"p3", L"p4"}) p.Go(page);
    EXPECT_EQ(p.History(), std::vector<int>({2, 3, 4}));
    // Going to the current page still returns that page; only the history stays unchanged. An
    // unknown name returns null and leaves the view where it was.
    EXPECT_EQ(p.view->Navigate(CTorvelString(L"p4")), p.Page(4));
    EXPECT_EQ(p.History(), std::vector<int>({2, 3, 4}));
    EXPECT_EQ(p.view->Navigate(CTorvelString(L"nosuch")), nullptr);
    EXPECT_EQ(p.view->GetCurrentIndex(), 4);
    // Back past the oldest kept entry reaches page 0, and a further back stays there
    // instead of returning to a page the history had dropped.
    for (int expected : {3, 2, 0, 0}) {
        p.Go(L":back");
        EXPECT_EQ(p.view->GetCurrentIndex(), expected);
    }
}

TEST(PageView, WithoutHistoryBackIsAnOrdinaryPath)
{
    Pages p(0);
    p.Go(L"p2");
    // With a history size of 0 the back form has no special meaning, so it is looked up as a page
    // name and finds nothing. The direct calls below do nothing either.
    EXPECT_EQ(p.view->Navigate(CTorvelString(L":back")), nullptr);
    p.view->GoBack(1);
    p.view->GoBackTo(CTorvelString(L"p0"));
    EXPECT_EQ(p.view->GetCurrentIndex(), 2);
    EXPECT_FALSE(p.view->IsRunning());
}

TEST(PageView, SwitchesAnimateForwardAndBackButNeverForwardToPageZero)
{
    Pages p(5, true);
    // Gives the pages the size of the view before the first switch, since the slide distances
    // checked below are based on the width of 300.
    EXPECT_EQ(TE_OK, p.root->Update(0.0f));
    p.Go(L"p1");
    EXPECT_TRUE(p.view->IsRunning());
    EXPECT_TRUE(p.Page(1)->IsVisible());
    // The new page starts one full width to the right. Halfway it stands at 150, while the old
    // page has been pushed to -150.
    EXPECT_EQ(p.Page(1)->GetRect().left, 300);
    EXPECT_EQ(TE_OK, p.root->Update(0.25f));
    EXPECT_EQ(p.Page(1)->GetRect().left, 150);
    EXPECT_EQ(p.Page(0)->GetRect().left, -150);
    // 0.25 + 0.3 passes the duration of 0.5, so the animation ends and the old page is hidden. One
    // more frame is run before the page is expected at its full rectangle.
    EXPECT_EQ(TE_OK, p.root->Update(0.3f));
    EXPECT_FALSE(p.view->IsRunning());
    EXPECT_FALSE(p.Page(0)->IsVisible());
    EXPECT_EQ(TE_OK, p.root->Update(0.0f));
    EXPECT_EQ(p.Page(1)->GetRect(), R(0, 0, 300, 200));

    // Back to page 0 through the history slides out to the right.
    p.Go(L":back");
    EXPECT_EQ(p.view->GetCurrentIndex(), 0);
    EXPECT_TRUE(p.view->IsRunning());
    EXPECT_EQ(TE_OK, p.root->Update(0.25f));
    EXPECT_EQ(p.Page(1)->GetRect().left, 150);
    EXPECT_EQ(TE_OK, p.root->Update(0.3f));
    EXPECT_TRUE(p.Page(0)->IsVisible());
    EXPECT_FALSE(p.Page(1)->IsVisible());

    p.Go(L"p2");
    // Ends the slide to p2, so that IsRunning below can only speak of the switch to p0.
    p.view->FinishAll();
    p.Go(L"p0");
    EXPECT_FALSE(p.view->IsRunning());
}

TEST(PageView, NoAnimationWhileTheMenuRootIsHidden)
{
    Pages p(5, true);
    p.root->SetVisible(0);
    p.Go(L"p1");
    EXPECT_FALSE(p.view->IsRunning());
}

TEST(PageView, SavedPagesComeBackInANewTree)
{
    Pages old(5);
    old.Go(L"p3");
    old.Go(L"p1");
    CTorvelArray<CTorvelString> names;
    // Saves the history as page names, here for {0, 3, 1}. Names can be looked up in another tree
    // whose pages are called the same.
    old.view->SavePages(&names);
    ASSERT_EQ(names.Count(), 3);
    Pages fresh(5);
    fresh.view->RestorePages(&names);
    EXPECT_EQ(fresh.view->GetCurrentIndex(), 1);
    EXPECT_EQ(fresh.History(), std::vector<int>({0, 3, 1}));
    // Going back walks the restored history and stays at page 0 at its start.
    for (int expected : {3, 0, 0}) {
        fresh.Go(L":back");
        EXPECT_EQ(fresh.view->GetCurrentIndex(), expected);
    }
    EXPECT_EQ(fresh.History(), std::vector<int>({0}));

    old.view->SaveState();
    old.Go(L"p4");
    // Called on the root, it reaches the view below it and brings back page 1, which was current
    // when the state was saved.
    old.root->RestoreState();
    EXPECT_EQ(old.view->GetCurrentIndex(), 1);
    old.view->RestoreState(); // nothing pending any more
    EXPECT_EQ(old.view->GetCurrentIndex(), 1);
}

TEST(PageButton, LinksItselfNavigatesAndShowsWhetherItsPageIsVisible)
{
    Pages p(5);
    CPageButton* b1 = Make<CPageButton>(p.root, "b1", R(0, 0, 10, 10));
    b1->SetPageViewPath(CTorvelString(L"<menu_root/pages"));
    b1->SetPagePath(CTorvelString(L"p1"));
    CPageButton* lost = Make<CPageButton>(p.root, "lost", R(0, 0, 10, 10));
    lost->SetPageViewPath(CTorvelString(L"<menu_root/nosuch"));
    // The buttons look up their view during Update and not when the path is set. A path that leads
    // nowhere leaves the button without a view, and only linked buttons are counted by the view.
    EXPECT_EQ(TE_OK, p.root->Update(0.0f));
    ASSERT_EQ(b1->GetPageView(), p.view);
    EXPECT_EQ(lost->GetPageView(), nullptr);
    EXPECT_EQ(p.view->GetPageButtonCount(), 1);
    EXPECT_EQ(b1->GetState(), 0);
    // The click switches the page at once, but the button's state follows only in the next Update,
    // where it becomes 1 if its page is visible and 0 if not.
    b1->FireClick();
    EXPECT_EQ(p.view->GetCurrentIndex(), 1);
    EXPECT_EQ(TE_OK, p.root->Update(0.0f));
    EXPECT_EQ(b1->GetState(), 1);
    p.Go(L"p2");
    EXPECT_EQ(TE_OK, p.root->Update(0.0f));
    EXPECT_EQ(b1->GetState(), 0);
    // Unlinking the button also takes it off the view's count.
    b1->SetPageView(nullptr);
    EXPECT_EQ(p.view->GetPageButtonCount(), 0);
}
