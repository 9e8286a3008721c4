// The help's scripted demonstration on a stepped clock: its boxes in order, the progress it
// keeps, previous and next, and that raising the confirmed times changes nothing shown.
#include "game/KibBoard.h"
#include "game/KibButton.h"
#include "game/KibButtonManager.h"
#include "game/KibMatchSimulator.h"
#include "game/screens/KibHelpState.h"
#include "game/screens/KibHelpStep.h"
#include "game/screens/KibHelpTextBox.h"
#include "tests/game/KibBoardDump.h"
#include "tests/game/screens/KibPlayFixture.h"

#include <regex>
#include <string>
#include <vector>

namespace {
// The sequence numbers of the steps with a box, in time order.
const std::vector<int> kBoxes = {0,  1,  2,  3,  4,  5,  6,  7,  9,  13, 15,
                                 23, 24, 25, 26, 27, 28, 29, 33, 34, 35};

int Enabled(CKibHelpState* help, int id)
{
    CKibButton* b = help->GetButtons()->FindButton(id);
    return b ? b->m_enabled : -1;
}

bool BoxWaiting(CKibHelpState* help)
{
    return help->m_paused && help->GetMainBox() && help->GetMainBox()->m_shown;
}

struct Help : PlayFixture {
    CKibHelpState* Open()
    {
        game.DeleteAllStates();
        return static_cast<CKibHelpState*>(game.CreateState(KIB_STATE_HELP));
    }
    // Frames until a box waits for OK, at most the given seconds; its step's sequence or -1.
    int RunToBox(CKibHelpState* help, float seconds = 30.0f)
    {
        for (float t = 0; t < seconds; t += kFrameSeconds) {
            StepFrame();
            if (BoxWaiting(help)) return help->GetStep(help->m_currentStep)->m_sequence;
        }
        return -1;
    }
};
} // namespace

TEST_F(Help, OkOnEveryBoxRunsTheWholeScriptInOrder)
{
    Start();
    CKibHelpState* help = Open();
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->GetStepCount(), CKibHelpState::kSteps);
    for (int i = 1; i < help->GetStepCount(); i++)
        ASSERT_LE(help->GetStep(i - 1)->m_time, help->GetStep(i)->m_time);
    std::vector<int> seen;
    for (size_t k = 0; k < kBoxes.size(); k++) {
        const int box = RunToBox(help);
        ASSERT_NE(box, -1) << "after box " << k;
        seen.push_back(box);
        const CKibHelpStep* step = help->GetStep(help->m_currentStep);
        EXPECT_EQ(help->m_timeMs, step->m_time + 1);
        if (k == 0) {
            EXPECT_EQ(step->m_time, 100);
            EXPECT_EQ(step->m_title, 0);
            EXPECT_EQ(step->m_text, 1);
            EXPECT_EQ(Enabled(help, KIB_HELP_BUTTON_PREVIOUS), 0);
        }
        // A first reading offers no next.
        EXPECT_EQ(Enabled(help, KIB_HELP_BUTTON_NEXT), 0) << box;
        if (k + 1 == kBoxes.size()) break;
        EXPECT_EQ(Enabled(help, KIB_HELP_BUTTON_OK), 1) << box;
        help->Press(KIB_HELP_BUTTON_OK);
    }
    EXPECT_EQ(seen, kBoxes);
    EXPECT_EQ(help->m_timeMs, 54841);
    EXPECT_EQ(Enabled(help, KIB_HELP_BUTTON_OK), 0);
    EXPECT_EQ(Enabled(help, KIB_HELP_BUTTON_PREVIOUS), 1);
    EXPECT_EQ(Enabled(help, KIB_HELP_BUTTON_EXIT), 1);
    EXPECT_EQ(game.GetHelpProgress(), 35);

    // Read once, every box but the last offers next, and next skips to the following box.
    help = Open();
    ASSERT_EQ(RunToBox(help), 0);
    EXPECT_EQ(Enabled(help, KIB_HELP_BUTTON_NEXT), 1);
    help->Press(KIB_HELP_BUTTON_NEXT);
    StepFrame();
    EXPECT_EQ(help->GetStep(help->m_currentStep)->m_sequence, 1);
    EXPECT_EQ(help->m_timeMs, 601);
    ASSERT_TRUE(help->GetMainBox() != nullptr);
}

TEST_F(Help, PreviousReplaysToTheBoxBeforeAndShowsTheBoardOfThatTime)
{
    Start();
    CKibHelpState* help = Open();
    // To the box on the first medium unit (8399 ms), OK on each before.
    int box = 0;
    while ((box = RunToBox(help)) != 13) {
        ASSERT_NE(box, -1);
        help->Press(KIB_HELP_BUTTON_OK);
    }
    help->Press(KIB_HELP_BUTTON_PREVIOUS);
    StepFrame();
    EXPECT_EQ(help->GetStep(help->m_currentStep)->m_sequence, 9);
    EXPECT_EQ(help->m_timeMs, 5596);
    ASSERT_TRUE(help->GetMainBox() != nullptr);
    // Lane-end build timers count to the time of the last advance: a running demonstration
    // stopped a frame before the box, a replay at it.
    auto board = [](CKibHelpState* h) {
        return std::regex_replace(KibDumpBoard(*h->GetSimulator()->GetBoard()),
                                  std::regex("build=[0-9]+"), "build");
    };
    const std::string replayed = board(help);

    // The same moment reached by playing from the start.
    CKibHelpState* fresh = Open();
    while ((box = RunToBox(fresh)) != 9) {
        ASSERT_NE(box, -1);
        fresh->Press(KIB_HELP_BUTTON_OK);
    }
    EXPECT_EQ(fresh->m_timeMs, 5596);
    EXPECT_EQ(board(fresh), replayed);
}

TEST_F(Help, RaisingTheConfirmedTimesShowsWhatReSimulatingFromZeroShows)
{
    // One scripted session twice: OK on the boxes, a next, a previous and a resize on the
    // way; frame by frame the boards and boxes agree with a reference that re-simulates from
    // 0 at every advance.
    Start();
    game.SetHelpProgress(35);
    auto session = [this](int raise) {
        std::vector<std::string> frames;
        CKibHelpState* help = Open();
        help->m_raiseConfirmed = raise;
        int boxes = 0;
        for (int f = 0; f < 1400; f++) {
            StepFrame();
            if (f == 700) game.OnResize(800, 480);
            std::string line =
                std::to_string(help->m_timeMs) + " " + std::to_string(help->m_currentStep) + " " +
                KibDumpBoard(*help->GetBoard()) + KibDumpBoard(*help->GetSimulator()->GetBoard());
            for (CKibHelpTextBox* box : {help->GetMainBox(), help->GetPointerBox()})
                line += box ? " box " + std::to_string(box->m_kind) + " " +
                                  std::to_string(box->m_visibility)
                            : " none";
            frames.push_back(line);
            if (!BoxWaiting(help)) continue;
            ++boxes;
            help->Press(boxes == 4   ? KIB_HELP_BUTTON_NEXT
                        : boxes == 9 ? KIB_HELP_BUTTON_PREVIOUS
                                     : KIB_HELP_BUTTON_OK);
        }
        return frames;
    };
    const std::vector<std::string> reference = session(0);
    const std::vector<std::string> fast = session(1);
    ASSERT_EQ(fast.size(), reference.size());
    for (size_t i = 0; i < fast.size(); i++) ASSERT_EQ(fast[i], reference[i]) << "frame " << i;
}

TEST_F(Help, ExitAndBackReturnToTheMenu)
{
    Start();
    for (int viaBack = 0; viaBack < 2; viaBack++) {
        CKibHelpState* help = Open();
        ASSERT_EQ(RunToBox(help), 0);
        if (viaBack)
            help->Back();
        else
            help->Press(KIB_HELP_BUTTON_EXIT);
        StepFor(1.0f);
        ASSERT_NE(Top(), nullptr);
        EXPECT_EQ(Top()->GetType(), KIB_STATE_MAIN_MENU) << viaBack;
        EXPECT_EQ(game.FindState(KIB_STATE_HELP), nullptr);
    }
}

TEST_F(Help, AResizeReplaysToJustBeforeTheCurrentTime)
{
    Start();
    CKibHelpState* help = Open();
    ASSERT_EQ(RunToBox(help), 0);
    help->Press(KIB_HELP_BUTTON_OK);
    StepFor(0.3f);
    const int before = help->m_timeMs;
    game.OnResize(480, 800);
    EXPECT_EQ(help->m_timeMs, before - 10 + 1);
    EXPECT_EQ(help->m_paused, 0);
    ASSERT_NE(help->GetMainBox(), nullptr) << "the box of the last replayed step";
}
