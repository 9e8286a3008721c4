/*
 * Runs effects by hand through their list and checks what they draw, flash and play. The fixture
 * gives the fake game two strips of nine 10-pixel cells, one for deaths and one for plasma
 * flights, and sets up a board whose bar colours show the flash. Tests add effects to the list,
 * move time on with Update and then read the recorded draw calls, sounds and colours. Time passes
 * only through the arguments of Update, so each moment is exact.
 */
#include "game/GameTables.h"
#include "game/KibBoard.h"
#include "game/KibEffect.h"
#include "game/KibEffectList.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "tests/game/KibFakeGame.h"

#include <gtest/gtest.h>

namespace {
struct Effects : ::testing::Test {
    void SetUp() override
    {
        game.AddImage(KIB_IMAGE_DEATH, 90, 10);
        game.AddImage(KIB_IMAGE_PLASMA_COLLECT, 90, 10);
        board.Init(&game);
        list.Init(&game, &board);
    }
    // Starts a flight at (0.2, 0) towards the given end. The list takes over the effect and
    // deletes it when it is finished, so the returned pointer must not be used after the list
    // update that removes it.
    CKibEffect* Flight(int side, CTorvelVector2 end)
    {
        CKibEffect* e = new CKibEffect;
        e->Init(&game, &board, KIB_EFFECT_PLASMA_FLIGHT, {0.2f, 0.0f}, {0.04f, 0.04f}, side);
        e->m_end = end;
        list.Add(e);
        return e;
    }

    CKibFakeGame game;
    CKibBoard board;
    CKibEffectList list;
};

TEST_F(Effects, ADeathShowsNineCellsAndIsDeletedAfterSixTenths)
{
    CKibEffect* e = new CKibEffect;
    e->Init(&game, &board, KIB_EFFECT_DEATH, {0, 0}, {0.1f, 0.1f}, 0);
    list.Add(e);
    // Eleven updates reach 0.55 of the 0.6 seconds. Nine cells over that time give 9 * 0.55 / 0.6
    // = 8.25, so cell 8 is showing; the twelfth update below ends the effect.
    for (int i = 0; i < 11; ++i) list.Update(0.05f);
    ASSERT_EQ(list.GetCount(), 1);
    // Drops what was recorded earlier, so that the count below is that of this one render.
    game.gc.calls.clear();
    list.Render();
    ASSERT_EQ(game.gc.calls.size(), 1u);
    const RecordedCall& c = game.gc.calls[0];
    EXPECT_EQ(c.op, "StretchBlitTinted");
    EXPECT_EQ(c.source, (CRect{80, 0, 90, 10})); // the last cell
    // 1.5 x the half size 0.1 at the origin: 0.15 board units are 36 pixels at 480 high.
    EXPECT_EQ(c.rect, (CRect{364, 204, 436, 276}));
    EXPECT_EQ(c.flags, 0x80);
    list.Update(0.05f);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(Effects, AFlightOfTheOpponentFlashesItsBarWithoutASound)
{
    Flight(1, {0, 1});
    list.Update(0.25f);
    EXPECT_FLOAT_EQ(list.m_effects.At(0)->m_position.y, 0.5f);
    // Half of the half-second flight has passed: 9 * 0.5 = 4.5, which is cell 4.
    EXPECT_EQ(list.m_effects.At(0)->m_frame, 4);
    list.Update(0.3f);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(board.m_hudColour[1], CKibEffect::kFlashColour);
    EXPECT_EQ(board.m_hudColour[0], 0xFFFFFFFFu);
    // The fake game's local side is 0 and this flight belongs to side 1, so only the bar reacts.
    EXPECT_TRUE(game.played.empty());
}

TEST_F(Effects, ALongUpdateEndsAFlightAtItsEndWithOneFlashAndOneSound)
{
    CKibEffect* e = Flight(0, {0, -1});
    // Updated directly and not through the list, which would delete the finished effect before its
    // fields could be read.
    e->Update(1.0f);
    EXPECT_EQ(e->m_finished, 1);
    EXPECT_EQ(e->m_position.y, -1.0f);
    EXPECT_EQ(e->m_frame, 8);
    EXPECT_EQ(board.m_hudColour[0], CKibEffect::kFlashColour);
    // A marker colour: a second landing would overwrite it during the next list update.
    board.m_hudColour[0] = 0;
    list.Update(0.1f);
    EXPECT_EQ(board.m_hudColour[0], 0u); // no second flash
    const std::vector<std::pair<int, int>> sounds{{KIB_SOUND_PLASMA_BASE, 0}};
    EXPECT_EQ(game.played, sounds);
}

TEST_F(Effects, AFlightLandingExactlyOnTimeDrawsTheLastCell)
{
    CKibEffect* e = Flight(0, {0, -1});
    e->Update(0.5f);
    // A flight finishes only once its time has passed 0.5 seconds. At exactly 0.5 the cell would
    // come out as 9, beyond the strip, so it is held at 8.
    EXPECT_EQ(e->m_finished, 0);
    EXPECT_EQ(e->m_frame, 8);
    game.gc.calls.clear();
    list.Render();
    ASSERT_EQ(game.gc.calls.size(), 1u);
    EXPECT_EQ(game.gc.calls[0].source, (CRect{80, 0, 90, 10}));
}

TEST_F(Effects, ClearingTheListDuringAFlightLeavesNoFlashAndNoSound)
{
    Flight(0, {0, -1});
    list.Update(0.2f);
    list.Clear();
    // Far longer than the flight, so a landing that survived the clearing would show up here.
    list.Update(1.0f);
    EXPECT_EQ(board.m_hudColour[0], 0xFFFFFFFFu);
    EXPECT_TRUE(game.played.empty());
}

TEST_F(Effects, NullEffectsAndUnknownTypesAreHarmless)
{
    list.Add(nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    // Lives on the stack and therefore is never added to the list, which deletes what it holds.
    CKibEffect e;
    e.Init(&game, nullptr, 7, {0, 0}, {1, 1}, 0);
    EXPECT_EQ(e.Update(1.0f), 0);
    e.Render();
    EXPECT_TRUE(game.gc.calls.empty());
    // A flight without a board lands without flashing anything.
    CKibEffect f;
    f.Init(&game, nullptr, KIB_EFFECT_PLASMA_FLIGHT, {0, 0}, {1, 1}, 0);
    f.Update(1.0f);
    EXPECT_EQ(f.m_finished, 1);
}
} // namespace
