#pragma once
// A board bound to a test game, with units placed by hand.
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibUnit.h"
#include "game/KibVec.h"
#include "tests/game/KibTestContext.h"

#include <gtest/gtest.h>

struct KibBoardFixture : ::testing::Test {
    void SetUp() override { board.Init(&ctx); }

    CKibUnit* Add(int type, int side, int lane, int id, uint32_t birth = 0)
    {
        CKibUnit* u = board.CreateUnit(type, side, lane, birth);
        u->m_objectId = id;
        board.GetLane(lane)->AddUnit(u);
        return u;
    }

    // A unit standing at y on its lane, as far along as that is.
    CKibUnit* AddAt(int type, int side, int lane, int id, float y, uint32_t birth = 0)
    {
        CKibUnit* u = Add(type, side, lane, id, birth);
        u->m_position = KibVec(board.GetLane(lane)->GetTowerPosition(side).x, y);
        u->m_progress = board.GetLane(lane)->ProgressOf(side, u->m_position);
        return u;
    }

    void FullStep(int dt)
    {
        board.Step(dt);
        board.StepRules(dt);
        board.RemoveDeadUnits();
    }

    CKibTestContext ctx;
    CKibBoard board;
};
