// Ten matches against the computer in a row, as a player plays them, headless on the stepped
// clock: each comes to its result and back to the main menu, and afterwards the game holds
// no more images, sounds or screens than at the menu before the first. Run in the sanitized
// build, the leak checker covers the same ten matches when the program ends.
#include "game/KibBoard.h"
#include "game/screens/KibPlayState.h"
#include "game/screens/KibMainMenuState.h"
#include "tests/game/screens/KibMatchSeries.h"
#include "tests/game/screens/KibPlayFixture.h"

#include <cstdio>

namespace {
constexpr int kMatches = 10;

struct TenMatches : PlayFixture {};

TEST_F(TenMatches, EachComesToItsResultAndBackToTheMenuAndNothingIsKept)
{
    Start();
    app.SeedRandom(5);
    game.DeleteAllStates();
    game.CreateState(KIB_STATE_MAIN_MENU);
    StepFor(2.0f);
    ASSERT_NE(Top(), nullptr);
    ASSERT_EQ(Top()->GetType(), KIB_STATE_MAIN_MENU);
    const int images = app.SurfaceReferences(), sounds = app.SoundReferences();
    const int screens = game.GetStateCount();
    CKibMatchSeries series(&game, [this](bool draw) { StepFrame(draw); });
    series.m_drawEvery = 8;
    for (int m = 0; m < kMatches; ++m) {
        SCOPED_TRACE(m);
        const KibSeriesMatch match = series.PlayOne(m % 3);
        std::printf("match %d at difficulty %d: result %d after %u ms\n", m, match.difficulty,
                    match.result, match.matchMs);
        EXPECT_GE(match.result, KIB_RESULT_SIDE0) << "no result in " << match.matchMs << " ms";
        EXPECT_LE(match.result, KIB_RESULT_TIE);
        ASSERT_EQ(match.backAtTheMenu, 1);
        EXPECT_EQ(app.SurfaceReferences(), images);
        EXPECT_EQ(app.SoundReferences(), sounds);
        EXPECT_EQ(game.GetStateCount(), screens);
    }
}
} // namespace
