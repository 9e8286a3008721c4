/*
 * Drives the real main menu through the game fixture and checks button layout, page orders, first
 * drawing, page changes and what leaving the menu hands on. Each test starts from a fresh menu
 * state, taken from the top of the state stack. Page changes and grow-ins need frames to run, so
 * tests that tap first let the menu settle, and every tap settles again before the page is read.
 */
#include "tests/game/screens/KibGameFixture.h"

#include "game/GameTables.h"
#include "game/KibButtonPage.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "game/screens/KibMainMenuState.h"

#include <vector>

namespace {
struct MainMenu : GameFixture {
    void SetUp() override
    {
        GameFixture::SetUp();
        Start();
        // The cast is unchecked, so Start must leave the main menu on top.
        menu = static_cast<CKibMainMenuState*>(Top());
    }
    int Page() { return menu->GetButtons()->GetCurrentPage(); }
    // Frames until no page change is under way and every shown button has grown in.
    void Settle() { Run(0.5f); }
    // Taps the centre of the button as it stands now, so the button's page must be the current
    // one. The fatal assertion ends only this helper; callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void TapButton(int id)
    {
        const CKibButton* b = menu->GetButtons()->FindButton(id);
        ASSERT_NE(b, nullptr);
        Tap(b->m_centre.x, b->m_centre.y);
        Settle();
    }
    std::vector<int> Ids(const CTorvelPtrArrayOf<CKibButton>& list)
    {
        std::vector<int> ids;
        // The list's order is kept, so comparing the ids checks order as well as membership.
        for (int i = 0; i < list.Count(); ++i) ids.push_back(list.At(i)->m_id);
        return ids;
    }

    CKibMainMenuState* menu = nullptr;
};

TEST_F(MainMenu, TheButtonsSitWhereTheLayoutPutsThemAt800By480)
{
    struct Row {
        int id, image;
        float x, y, half;
    } rows[] = {
        {KIB_MENU_TITLE, KIB_IMAGE_TITLE, 400, 216, 144},
        {KIB_MENU_PLAY, KIB_IMAGE_PLAY, 400, 336, 80},
        {KIB_MENU_HELP, KIB_IMAGE_HELP, 486.667f, 249.333f, 53.333f},
        {KIB_MENU_EXIT, KIB_IMAGE_EXIT, 492.308f, 428.308f, 36.923f},
        {KIB_MENU_SINGLE_PLAY, KIB_IMAGE_SINGLE_PLAY, 352, 384, 60},
        {KIB_MENU_MULTI_PLAY, KIB_IMAGE_MULTI_PLAY, 448, 288, 60},
        {KIB_MENU_BACK_TO_START, KIB_IMAGE_EXIT, 492.308f, 428.308f, 36.923f},
        {KIB_MENU_EASY, KIB_IMAGE_LEVEL_EASY, 334, 402, 40},
        {KIB_MENU_MEDIUM, KIB_IMAGE_LEVEL_MEDIUM, 400, 336, 48},
        {KIB_MENU_HARD, KIB_IMAGE_LEVEL_HARD, 481, 255, 60},
        {KIB_MENU_BACK_TO_MODES, KIB_IMAGE_EXIT, 492.308f, 428.308f, 36.923f},
    };
    // FindButton reaches the buttons of all three pages, whichever is current. Base half sizes are
    // compared, and the tolerance covers the table's rounding to three decimals.
    for (const Row& r : rows) {
        const CKibButton* b = menu->GetButtons()->FindButton(r.id);
        ASSERT_NE(b, nullptr) << r.id;
        EXPECT_EQ(b->m_image, r.image) << r.id;
        EXPECT_NEAR(b->m_centre.x, r.x, 0.01f) << r.id;
        EXPECT_NEAR(b->m_centre.y, r.y, 0.01f) << r.id;
        EXPECT_NEAR(b->m_baseHalfSize.x, r.half, 0.01f) << r.id;
        EXPECT_NEAR(b->m_baseHalfSize.y, r.half, 0.01f) << r.id;
    }
    EXPECT_EQ(menu->GetButtons()->FindButton(KIB_MENU_TITLE)->m_inTransitions, 0);
}

TEST_F(MainMenu, EachPageHasItsTouchAndDrawOrder)
{
    struct Row {
        int page;
        std::vector<int> touch, draw;
    } rows[] = {
        {KIB_MENU_PAGE_START, {0, 1, 2, 10}, {2, 1, 10, 0}},
        {KIB_MENU_PAGE_MODES, {4, 3, 5, 10}, {5, 4, 10, 3}},
        {KIB_MENU_PAGE_LEVELS, {6, 7, 8, 9, 10}, {9, 6, 10, 7, 8}},
    };
    // Id 10, the title, is on all three pages. Touch and draw order are separate lists: on the
    // start page play (0) comes first for touch but is drawn last.
    for (const Row& r : rows) {
        const CKibButtonPage* p = menu->GetButtons()->FindPage(r.page);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Ids(p->m_touchOrder), r.touch) << r.page;
        EXPECT_EQ(Ids(p->m_drawOrder), r.draw) << r.page;
    }
}

TEST_F(MainMenu, PageZeroGrowsInATenthOfASecondAfterTheFirstDrawing)
{
    Frame(); // the first update of the menu, then its first drawing
    EXPECT_NE(Page(), KIB_MENU_PAGE_START);
    // Only the background: the opaque backdrop unblended, then the two layers over it.
    EXPECT_EQ(app.gc.Count("StretchBlitNormalized"), 1);
    EXPECT_EQ(app.gc.Count("StretchBlitTintedNormalized"), 2);
    // Two steps of 0.06 s straddle the tenth of a second: after 0.06 the page is not yet current,
    // after 0.12 it is.
    Frame(0.06f);
    EXPECT_NE(Page(), KIB_MENU_PAGE_START);
    Frame(0.06f);
    EXPECT_EQ(Page(), KIB_MENU_PAGE_START);
    Settle();
    // Background, then exit, help, title and play.
    ASSERT_EQ(app.gc.calls.size(), 7u);
    // Calls 0 to 2 are the background, so the four buttons take 3 to 6 in the page's draw order 2,
    // 1, 10, 0.
    EXPECT_EQ(app.gc.calls[3].image, app.Surface("exit.png"));
    EXPECT_EQ(app.gc.calls[6].image, app.Surface("play.png"));
}

TEST_F(MainMenu, TapsGoThroughThePagesAndBack)
{
    Settle();
    struct Step {
        int tap;
        int page;
    } steps[] = {
        {KIB_MENU_TITLE, KIB_MENU_PAGE_START},
        {KIB_MENU_PLAY, KIB_MENU_PAGE_MODES},
        {KIB_MENU_SINGLE_PLAY, KIB_MENU_PAGE_LEVELS},
        {KIB_MENU_BACK_TO_MODES, KIB_MENU_PAGE_MODES},
        {KIB_MENU_BACK_TO_START, KIB_MENU_PAGE_START},
    };
    // The steps depend on each other: each tap starts from the page the one before reached. The
    // title comes first to show that tapping it changes nothing.
    for (const Step& s : steps) {
        ASSERT_NO_FATAL_FAILURE(TapButton(s.tap));
        EXPECT_EQ(Page(), s.page) << "after tapping " << s.tap;
    }
    ASSERT_NO_FATAL_FAILURE(TapButton(KIB_MENU_EXIT));
    EXPECT_EQ(app.returns, (std::vector<int>{1}));
    EXPECT_EQ(game.GetStateCount(), 0);
    EXPECT_EQ(game.IsLoaded(), 0);
}

TEST_F(MainMenu, BackGoesOnePageBackAndLeavesFromTheFirst)
{
    Settle();
    ASSERT_NO_FATAL_FAILURE(TapButton(KIB_MENU_PLAY));
    ASSERT_NO_FATAL_FAILURE(TapButton(KIB_MENU_SINGLE_PLAY));
    menu->Back();
    Settle();
    EXPECT_EQ(Page(), KIB_MENU_PAGE_MODES);
    menu->Back();
    Settle();
    EXPECT_EQ(Page(), KIB_MENU_PAGE_START);
    menu->Back();
    // On the first page Back only sets the next state at once; the return to the application is
    // seen after the frames of Settle.
    EXPECT_EQ(menu->GetNextType(), KIB_STATE_LEAVE_GAME);
    Settle();
    EXPECT_EQ(app.returns, (std::vector<int>{1}));
}

TEST_F(MainMenu, AResizeOnTheLastPageRebuildsTheMenuOnTheFirst)
{
    Settle();
    ASSERT_NO_FATAL_FAILURE(TapButton(KIB_MENU_PLAY));
    ASSERT_NO_FATAL_FAILURE(TapButton(KIB_MENU_SINGLE_PLAY));
    ASSERT_EQ(Page(), KIB_MENU_PAGE_LEVELS);
    // The context takes the new size before the resize is announced, so the menu is rebuilt and
    // drawn against matching dimensions.
    app.gc = CRecordingContext(640, 360);
    game.OnResize(640, 360);
    Settle();
    EXPECT_EQ(Page(), KIB_MENU_PAGE_START);
    // The button is looked up again because the resize rebuilt the menu. Its height follows the
    // screen: 0.7 * 360 = 252, against 336 at 480.
    EXPECT_NEAR(menu->GetButtons()->FindButton(KIB_MENU_PLAY)->m_centre.y, 0.7f * 360, 0.01f);
}

TEST_F(MainMenu, ADifficultyIsHandedOnAsTheParameter)
{
    Settle();
    ASSERT_NO_FATAL_FAILURE(TapButton(KIB_MENU_PLAY));
    ASSERT_NO_FATAL_FAILURE(TapButton(KIB_MENU_SINGLE_PLAY));
    for (int id : {KIB_MENU_EASY, KIB_MENU_MEDIUM, KIB_MENU_HARD}) {
        // Side 1 is set before each click so that the 0 expected below can only come from the
        // click.
        game.GetPeerLink().m_localSide = 1;
        menu->OnButtonClicked(menu->GetButtons()->FindButton(id));
        // The three level ids must be consecutive: easy, medium and hard give 0, 1 and 2. No frame
        // runs between the clicks, so one menu serves all three.
        EXPECT_EQ(menu->GetParameter(), id - KIB_MENU_EASY) << id;
        EXPECT_EQ(menu->GetNextType(), KIB_STATE_PLAY);
        EXPECT_EQ(game.GetLocalSide(), 0); // a new match: the player is side 0
    }
}
} // namespace
