// The step log the environment switches on: one line per confirmed step with its end and the
// board's hash, the same on both sides of a match, different once the boards differ; the
// machine's time of each step, of each order made, heard and first simulated, and of the
// end; and nothing at all without the variable.
#include "game/KibBoard.h"
#include "game/KibCommand.h"
#include "game/KibMatchSimulator.h"
#include "game/KibStepLog.h"
#include "tests/game/KibTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ScratchFile(const char* name)
{
    const char* base = std::getenv("THORNET_SCRATCH");
    const std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "step-log";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / name;
    std::filesystem::remove(file);
    return file.string();
}

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The step lines ("end hash time") as "end hash", the part both devices share; the header
// first as it is.
std::vector<std::string> Steps(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        const std::vector<std::string> w = Words(line);
        if (line.rfind("match side", 0) == 0)
            out.push_back(line);
        else if (w.size() == 3 && w[0].find_first_not_of("0123456789") == std::string::npos)
            out.push_back(w[0] + " " + w[1]);
    }
    return out;
}

double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// One side's device: its simulator, mirrored on side 1 as the play screen does, logging to
// path. extra: a command only this device runs (a desynchronised board).
std::vector<std::string> Play(int side, const std::string& path, bool extra)
{
    setenv(CKibStepLog::kVariable, path.c_str(), 1);
    CKibTestContext ctx;
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    sim.SetClock(0);
    if (side == 1) sim.GetBoard()->MirrorForSecondSide();
    std::unique_ptr<CKibStepLog> log(CKibStepLog::FromEnvironment(&sim, side));
    unsetenv(CKibStepLog::kVariable);
    EXPECT_NE(nullptr, log);
    if (!log) return {};
    sim.SetStepObserver(log.get());
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 0, 1, 300, 1);
    sim.QueueCommand(1, 0, 1, 5300, 2);
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 1, 3, 900, 2);
    sim.QueueCommand(2, 1, 3, 5900, -2);
    if (extra) sim.QueueCommand(KIB_CMD_PLASMA_FILL, 1, 0, 7000, 9);
    // The confirmed point moves in uneven leaps, behind the match time, as a peer's do.
    for (uint32_t t = 100; t <= 12000; t += 70) {
        const uint32_t confirmed = t > 1500 ? t - 1500 : 0;
        sim.SetLocalConfirmedTime(confirmed - confirmed % 350);
        sim.SetPeerConfirmedTime(confirmed - confirmed % 350);
        sim.Advance(t);
    }
    sim.SetStepObserver(nullptr);
    log.reset();
    return Lines(path);
}

TEST(KibStepLog, BothSidesWriteTheSameLinesUntilTheirBoardsDiffer)
{
    const std::vector<std::string> a = Steps(Play(0, ScratchFile("a.txt"), false));
    const std::vector<std::string> b = Steps(Play(1, ScratchFile("b.txt"), false));
    const std::vector<std::string> c = Steps(Play(1, ScratchFile("c.txt"), true));
    ASSERT_GT(a.size(), 90u);
    EXPECT_EQ("match side 0", a[0]);
    EXPECT_EQ("match side 1", b[0]);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    // Every confirmed step once, in order, 100 ms apart.
    for (size_t i = 1; i < a.size(); ++i) {
        SCOPED_TRACE(a[i]);
        EXPECT_EQ(std::to_string(i * 100) + " ", a[i].substr(0, a[i].find(' ') + 1));
        EXPECT_EQ(a[i], b[i]);
        // The extra command runs at 7000: the step from 7000 on is the first to differ.
        if (i * 100 <= 7000)
            EXPECT_EQ(a[i], c[i]);
        else
            EXPECT_NE(a[i], c[i]);
    }
}

TEST(KibStepLog, OrdersAreTimedAsMadeHeardAndFirstRunAndTheEndAsItComes)
{
    const std::string path = ScratchFile("timed.txt");
    setenv(CKibStepLog::kVariable, path.c_str(), 1);
    CKibTestContext ctx;
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    sim.SetClock(0);
    std::unique_ptr<CKibStepLog> log(CKibStepLog::FromEnvironment(&sim, 0));
    unsetenv(CKibStepLog::kVariable);
    ASSERT_NE(nullptr, log);
    sim.SetStepObserver(log.get());
    const double before = NowMs();
    sim.Advance(100);
    // Side 0 is this device: its unit order; side 1's booster order and fill come from the
    // peer. The unit's creation and the booster's setting are no orders of their own.
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 0, 1, 200, KIB_ORDER_SMALL_UNIT);
    sim.QueueCommand(KIB_CMD_CREATE_SMALL, 0, 1, 5200, 2);
    sim.QueueCommand(KIB_CMD_SPEED_BOOSTER, 1, 3, 250, 0);
    sim.QueueCommand(KIB_CMD_PAY_BOOSTER, 1, 3, 250, KIB_ORDER_SPEED_BOOSTER);
    sim.QueueCommand(KIB_CMD_PLASMA_FILL, 1, 0, 260, KIB_ORDER_PLASMA_FILL);
    const double queued = NowMs();
    sim.SetLocalConfirmedTime(300);
    sim.SetPeerConfirmedTime(300);
    sim.Advance(400);
    sim.Advance(500);
    log->OnMatchOver(KIB_RESULT_SIDE1);
    const double after = NowMs();
    sim.SetStepObserver(nullptr);
    log.reset();

    std::vector<std::string> timed;
    double last = 0;
    for (const std::string& line : Lines(path)) {
        std::vector<std::string> w = Words(line);
        if (line.rfind("match side", 0) == 0) continue;
        ASSERT_GE(w.size(), 3u) << line;
        // Every line ends in the machine's time, which only rises.
        const double t = std::stod(w.back());
        EXPECT_GE(t, before) << line;
        EXPECT_LE(t, after) << line;
        EXPECT_GE(t, last) << line;
        last = t;
        if (w[0] == "heard") {
            EXPECT_LE(t, queued) << line;
        }
        if (w[0] == "shown") {
            EXPECT_GE(t, queued) << line;
        }
        w.pop_back();
        if (w[0].find_first_not_of("0123456789") == std::string::npos) {
            timed.push_back("step");
            continue;
        }
        std::string rest;
        for (const std::string& word : w) rest += (rest.empty() ? "" : " ") + word;
        timed.push_back(rest);
    }
    // Kind, side, lane, command type and the order's time; the peer's shown with the first
    // step run after they came, in the order they came.
    const std::vector<std::string> expected = {"order 0 1 7 200",
                                               "heard 1 3 8 250",
                                               "heard 1 0 9 260",
                                               "shown 1 3 8 250",
                                               "shown 1 0 9 260",
                                               "step",
                                               "step",
                                               "step",
                                               "over 2"};
    // Then the steps up to the confirmed 300, each once: nothing was confirmed at the first
    // advance, and the last runs only steps already written.
    EXPECT_EQ(expected, timed);
}

TEST(KibStepLog, WithoutTheVariableThereIsNoLog)
{
    unsetenv(CKibStepLog::kVariable);
    CKibTestContext ctx;
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    EXPECT_EQ(nullptr, CKibStepLog::FromEnvironment(&sim, 0));
    setenv(CKibStepLog::kVariable, "", 1);
    EXPECT_EQ(nullptr, CKibStepLog::FromEnvironment(&sim, 0));
    setenv(CKibStepLog::kVariable, "/nonexistent-folder/steps.txt", 1);
    EXPECT_EQ(nullptr, CKibStepLog::FromEnvironment(&sim, 0));
    unsetenv(CKibStepLog::kVariable);
}

} // namespace
