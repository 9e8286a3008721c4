// Expandables: size states chosen at once or animated, callbacks, copies and children.
#include "platform/ui/widgets/Expandable.h"
#include "tests/platform/ui/ProbeWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Global because the callback is a plain function; SetUp empties it so that entries do not leak
// between tests.
std::vector<std::string> g_log;
int Note(CWidget*, TorvelContext context)
{
    // The context is a string literal, which lives as long as the program.
    g_log.push_back(reinterpret_cast<const char*>(context));
    return 1;
}

CTorvelIntArray Ints(std::initializer_list<int> values)
{
    CTorvelIntArray a;
    // Setting the element at index Count appends it.
    for (int v : values) a.SetAt(a.Count(), v);
    return a;
}

struct ExpandableTest : ::testing::Test {
    CExpandable* e = nullptr;
    void SetUp() override
    {
        g_log.clear();
        e = Make<CExpandable>(nullptr, "item", R(10, 20, 110, 60));
        e->SetOnBeginExpand(UICallback{Note, reinterpret_cast<TorvelContext>("begin")});
        e->SetOnEndExpand(UICallback{Note, reinterpret_cast<TorvelContext>("end")});
    }
    void TearDown() override
    {
        e->Shutdown();
        delete e;
    }
};
} // namespace

TEST_F(ExpandableTest, AnimatesFromStateToStateSlowlyFirst)
{
    e->SetSizes(Ints({100}), Ints({40, 120}));
    // The first Update after the sizes are set enters state 0 and reports both begin and end, even
    // with no time passed.
    EXPECT_EQ(TE_OK, e->Update(0.0f));
    EXPECT_EQ(e->GetState(), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "end"}));
    g_log.clear();
    e->SetState(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin"}));
    // Half of the 0.25 s transition. The progress of 0.5 is eased to 0.25, so the height is 40 +
    // 20 = 60 and the bottom edge is 20 + 60 = 80.
    EXPECT_EQ(TE_OK, e->Update(0.125f));
    EXPECT_EQ(e->GetRect(), R(10, 20, 110, 80)) << "40 + 0.25 * 80 at half time";
    EXPECT_EQ(TE_OK, e->Update(0.125f));
    EXPECT_EQ(e->GetRect(), R(10, 20, 110, 140));
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(ExpandableTest, StateIndexesWrapAndTheCurrentStateChangesNothing)
{
    e->SetSizes(Ints({100}), Ints({40, 120}));
    EXPECT_EQ(TE_OK, e->Update(0.0f));
    // With two states an index past the end wraps, 3 to 1 and 2 to 0, but -1 gives the first state
    // and not the last.
    struct Case {
        int asked, chosen, height;
    } cases[] = {{3, 1, 120}, {-1, 0, 40}, {2, 0, 40}, {5, 1, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        e->SetStateImmediate(c.asked);
        EXPECT_EQ(e->GetState(), c.chosen);
        EXPECT_EQ(e->GetHeight(), c.height);
    }
    g_log.clear();
    e->SetState(1);
    e->SetStateImmediate(1);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(ExpandableTest, HeightsRepeatForStatesBeyondTheirList)
{
    // The longer list sets the number of states, and the single height serves all three.
    e->SetSizes(Ints({100, 200, 300}), Ints({40}));
    EXPECT_EQ(e->GetStateCount(), 3);
    EXPECT_EQ(e->GetStateHeight(2), 40);
    EXPECT_EQ(e->GetStateHeight(3), e->GetHeight()) << "no such state";
    EXPECT_EQ(TE_OK, e->Update(0.0f));
    e->SetStateImmediate(2);
    EXPECT_EQ(e->GetCurrentHeight(), 40);
    // The top left corner stays put: 10 + 300 = 310 and 20 + 40 = 60.
    EXPECT_EQ(e->GetRect(), R(10, 20, 310, 60));
}

TEST_F(ExpandableTest, WithoutStatesEveryChangeIsIgnored)
{
    EXPECT_EQ(TE_OK, e->Update(0.0f));
    e->SetState(1);
    e->SetStateImmediate(0);
    // -1 means that no state has been entered.
    EXPECT_EQ(e->GetState(), -1);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(e->GetRect(), R(10, 20, 110, 60));
}

TEST_F(ExpandableTest, ZeroTransitionTimeResizesAtOnceAndEnds)
{
    // The width list may be empty; the heights alone give two states.
    e->SetSizes(Ints({}), Ints({40, 90}));
    e->SetTransitionTime(0.0f);
    EXPECT_EQ(TE_OK, e->Update(0.016f));
    g_log.clear();
    e->SetState(1);
    EXPECT_EQ(e->GetHeight(), 90);
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "end"}));
    // A transition that was still running would report its end here.
    EXPECT_EQ(TE_OK, e->Update(0.016f));
    EXPECT_EQ(g_log.size(), 2u) << "no second end";
}

TEST_F(ExpandableTest, CopiesTakeTheSizesInPlaceAndChildrenFill)
{
    e->SetSizes(Ints({100}), Ints({40, 120}));
    CExpandable* copy = Make<CExpandable>(nullptr, "copy", R(0, 0, 10, 10));
    // Each copy replaces the lists; appending would give more than two states.
    for (int round = 0; round < 3; ++round) copy->CopyFrom(e);
    EXPECT_EQ(copy->GetStateCount(), 2) << "recycling does not grow the lists";
    CProbeWidget* child = Make<CProbeWidget>(copy, "content", R(0, 0, 5, 5));
    // The sizes are copied, and the copy enters its first state in its own Update.
    EXPECT_EQ(TE_OK, copy->Update(0.0f));
    EXPECT_EQ(copy->GetState(), 0);
    // The child fills the copy and is placed in the copy's coordinates, so it starts at (0, 0).
    EXPECT_EQ(child->GetRect(), R(0, 0, 100, 40));
    copy->SetStateImmediate(1);
    EXPECT_EQ(child->GetRect(), R(0, 0, 100, 120));
    // The fixture frees just its own item, so the copy is released here.
    copy->Shutdown();
    delete copy;
}
