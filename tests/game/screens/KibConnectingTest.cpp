/*
 * Opens the connecting screen inside a game whose application and session are fakes, and steps
 * time by hand. The screen asks for its match once it is updated, and leaves when the request
 * fails, when too few players are listed after twenty seconds, or on its exit button; the
 * session's records and the game's states show which happened. The ring tests follow one phase
 * value that sets both the size and the fading of the drawn picture.
 */
#include "tests/game/screens/KibGameFixture.h"

#include "game/GameTables.h"
#include "game/screens/KibConnectingState.h"

#include <cmath>
#include <vector>

namespace {
struct Connecting : GameFixture {
    void Open()
    {
        Start();
        screen = static_cast<CKibConnectingState*>(game.CreateState(KIB_STATE_CONNECTING));
    }
    CKibConnectingState* screen = nullptr;
};

TEST_F(Connecting, TheMatchIsAskedForOnceTheScreenIsListed)
{
    Open();
    EXPECT_TRUE(app.session->challenges.empty());
    Frame();
    Run(1.0f);
    EXPECT_EQ(app.session->challenges, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(app.session->gameSocketCloses, 1);
    EXPECT_EQ(screen->IsLeaving(), 0);
}

TEST_F(Connecting, ARequestThatFailsAtOnceLeavesForTheMenu)
{
    app.session->status = 0; // the lobby connection is down
    Open();
    Frame();
    EXPECT_EQ(screen->IsLeaving(), 1);
    EXPECT_EQ(app.returns, (std::vector<int>{1}));
    Run(0.5f);
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->GetType(), KIB_STATE_MAIN_MENU);
    // The buttons had not grown in yet, so the screen left within two updates, withdrawing
    // the request in each.
    EXPECT_EQ(app.session->cancels, 2);
    // With this status the request fails before it reaches SendChallenge, which would have
    // recorded it.
    EXPECT_TRUE(app.session->challenges.empty());
}

TEST_F(Connecting, TheTwentySecondCheckLeavesWhenNobodyElseIsListed)
{
    struct Case {
        int players;
        bool leaves;
    } cases[] = {{2, false}, {1, true}, {0, true}};
    for (const Case& c : cases) {
        app.session->lobby.DeleteAll();
        for (int i = 0; i < c.players; ++i) app.session->AddPlayer(100 + i);
        // The game is started once; the later cases only create a fresh screen in it, which counts
        // its own twenty seconds.
        if (!screen)
            Open();
        else
            screen = static_cast<CKibConnectingState*>(game.CreateState(KIB_STATE_CONNECTING));
        // 76 updates of 0.25 s make 19 s; the five below bring it to 20.25 s, just past the check.
        for (int i = 0; i < 19 * 4; ++i) game.Update(0.25f);
        EXPECT_EQ(screen->IsLeaving(), 0) << c.players;
        for (int i = 0; i < 5; ++i) game.Update(0.25f);
        EXPECT_EQ(screen->IsLeaving(), c.leaves ? 1 : 0) << c.players;
    }
}

TEST_F(Connecting, RingsStartEveryOneAndAHalfSecondsAndOnATapAtOnce)
{
    Open();
    game.Update(0.1f);
    ASSERT_EQ(screen->GetRingCount(), 1); // the first update starts one
    screen->OnButtonClicked(screen->GetButtons()->FindButton(KIB_CONNECTING_PICTURE));
    EXPECT_EQ(screen->GetRingCount(), 2);
    for (int i = 0; i < 14; ++i) game.Update(0.1f);
    EXPECT_EQ(screen->GetRingCount(), 2);
    // 1.4 s have passed since the tap. This makes it 1.51 s, a little over the interval, so that
    // rounding in the summed steps cannot leave it short.
    game.Update(0.11f);
    EXPECT_EQ(screen->GetRingCount(), 3);
    // A ring grows from 0.1 to 1 at a quarter per second: it lives 3.6 s.
    for (int i = 0; i < 20; ++i) game.Update(0.1f);
    // The first ring is 1.4 + 0.11 + 2.0 = 3.51 s old, so its phase is about 0.1 + 0.25 * 3.51 =
    // 0.98: near its end but still in the list.
    EXPECT_NEAR(screen->GetRingPhase(0), 0.1f + 0.25f * 3.6f, 0.03f);
}

TEST_F(Connecting, ARingIsDrawnAtTheCentreGrowingAndFading)
{
    Open();
    game.Update(0.1f);
    for (int i = 0; i < 8; ++i) game.Update(0.1f); // phase 0.1 + 0.25 * 0.8 = 0.3
    app.gc.calls.clear();
    game.Render();
    const ITorvelGraphicsContext* ring = app.Surface("userselection.png");
    const RecordedCall* drawn = nullptr;
    for (const RecordedCall& c : app.gc.calls)
        if (c.image == ring) drawn = &c;
    ASSERT_NE(drawn, nullptr);
    const float t = screen->GetRingPhase(0);
    // At phase 0.3 the sine is 0.81 and half about 155 pixels, which puts the left edge at 245 and
    // the bottom at 395. rectF holds fractions of the screen, hence the factors 800 and 480.
    const float half = 0.8f * std::sin(3.14159265f * t) * 240.0f;
    EXPECT_NEAR(drawn->rectF.left * 800, 400 - half, 0.5f);
    EXPECT_NEAR(drawn->rectF.bottom * 480, 240 + half, 0.5f);
    // The cosine of 0.59 gives an alpha of 149, cut off and not rounded. The phase has to stay
    // below 0.5 here, as a negative cosine has no unsigned value.
    EXPECT_EQ(drawn->argb >> 24, uint32_t(255 * std::cos(3.14159265f * t)));
    EXPECT_EQ(drawn->argb & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(drawn->flags, 0x80);
}

TEST_F(Connecting, TheExitButtonLeavesAndTheMatchStartEndsTheScreenFromOutside)
{
    Open();
    Frame();
    screen->OnButtonClicked(screen->GetButtons()->FindButton(KIB_CONNECTING_EXIT));
    EXPECT_EQ(screen->IsLeaving(), 1);
    game.GameStart(1);
    EXPECT_EQ(game.FindState(KIB_STATE_CONNECTING), nullptr);
}
} // namespace
