/*
 * Feeds pointer events into a touch table and reads the points back after each update. Events
 * arrive between updates; an update turns them into pressed and released marks that last until the
 * next one, into the movement since the last one, and into the pinch flag. A press and its release
 * that both fall between two updates are spread over two, so that a short tap is still seen as
 * down once.
 */
#include "game/KibTouchTable.h"

#include <gtest/gtest.h>

namespace {
struct TouchTable : ::testing::Test {
    void SetUp() override { t.Clear(); }
    CKibTouchTable t;
};

TEST_F(TouchTable, PressedAndReleasedLastOneUpdateEach)
{
    t.PointerDown(0, 10, 20);
    t.Update();
    EXPECT_EQ(t.m_points[0].pressed, 1);
    EXPECT_EQ(t.m_points[0].down, 1);
    t.Update();
    EXPECT_EQ(t.m_points[0].pressed, 0);
    EXPECT_EQ(t.m_points[0].down, 1);
    t.PointerUp(0);
    t.Update();
    EXPECT_EQ(t.m_points[0].released, 1);
    t.Update();
    EXPECT_EQ(t.m_points[0].released, 0);
}

TEST_F(TouchTable, IdsOutsideTheTableChangeNothing)
{
    // Valid ids are 0 to 15: 16 is the first past the end, and 15 is still accepted below.
    for (int id : {16, 17, -1}) {
        EXPECT_FALSE(t.PointerDown(id, 5, 5)) << id;
        EXPECT_FALSE(t.PointerMove(id, 5, 5)) << id;
        EXPECT_FALSE(t.PointerUp(id)) << id;
    }
    t.Update();
    for (const CKibTouchPoint& p : t.m_points) {
        EXPECT_EQ(p.down, 0);
        EXPECT_EQ(p.pressed, 0);
        EXPECT_EQ(p.position.x, 0.0f);
    }
    EXPECT_TRUE(t.PointerDown(15, 5, 5));
}

TEST_F(TouchTable, DownAndUpBetweenUpdatesArePressedThenReleasedAsAShortTouch)
{
    struct Mark {
        int down, pressed, released;
    };
    struct Case {
        const char* events; // d down, m move, u up, all before the first update
        // What two updates in a row show. In the third case the second press is folded into the
        // first: the point stays down, with neither a release nor a new press reported.
        Mark first, second;
    } cases[] = {
        {"du", {1, 1, 0}, {0, 0, 1}},
        {"dmu", {1, 1, 0}, {0, 0, 1}},
        {"dud", {1, 1, 0}, {1, 0, 0}}, // pressed again: still held
        {"dudu", {1, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        // The third case ends with the finger held, which would otherwise carry over into the
        // fourth.
        t.Clear();
        for (const char* e = c.events; *e; ++e) {
            if (*e == 'd') t.PointerDown(0, 1, 1);
            if (*e == 'm') t.PointerMove(0, 3, 1);
            if (*e == 'u') t.PointerUp(0);
        }
        for (const Mark& m : {c.first, c.second}) {
            t.Update();
            EXPECT_EQ(t.m_points[0].down, m.down);
            EXPECT_EQ(t.m_points[0].pressed, m.pressed);
            EXPECT_EQ(t.m_points[0].released, m.released);
        }
    }
    // A press already seen lifts at once.
    t.Clear();
    t.PointerDown(0, 1, 1);
    t.Update();
    t.PointerUp(0);
    EXPECT_EQ(t.m_points[0].down, 0);
}

TEST_F(TouchTable, DeltaIsTheMovementOfOneUpdateAndStartsAtZero)
{
    t.PointerDown(0, 100, 100);
    t.Update();
    EXPECT_EQ(t.m_points[0].delta.x, 0.0f); // a new press does not jump from the last touch
    t.PointerMove(0, 130, 90);
    t.Update();
    EXPECT_EQ(t.m_points[0].delta.x, 30.0f);
    EXPECT_EQ(t.m_points[0].delta.y, -10.0f);
    t.Update();
    EXPECT_EQ(t.m_points[0].delta.x, 0.0f);
}

TEST_F(TouchTable, TwoFingersPinchFromTheNextUpdate)
{
    t.PointerDown(0, 1, 1);
    t.PointerDown(1, 2, 2);
    EXPECT_EQ(t.m_pinch, 0);
    t.Update();
    EXPECT_EQ(t.m_pinch, 1);
    t.PointerUp(1);
    t.Update();
    EXPECT_EQ(t.m_pinch, 0);
    // Fingers 0 and 2 are no pinch.
    t.PointerDown(2, 3, 3);
    // Finger 0 is still down from the start of the test, so two fingers do touch here and only
    // their ids rule the pinch out.
    t.Update();
    EXPECT_EQ(t.m_pinch, 0);
}
} // namespace
