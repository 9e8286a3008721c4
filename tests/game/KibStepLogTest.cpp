// The step log the environment switches on: one line per confirmed step with its end and the
// board's hash, the same on both sides of a match, a different line once the boards differ,
// and nothing at all without the variable.
#include "game/KibBoard.h"
#include "game/KibCommand.h"
#include "game/KibMatchSimulator.h"
#include "game/KibStepLog.h"
#include "tests/game/KibTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
    const std::vector<std::string> a = Play(0, ScratchFile("a.txt"), false);
    const std::vector<std::string> b = Play(1, ScratchFile("b.txt"), false);
    const std::vector<std::string> c = Play(1, ScratchFile("c.txt"), true);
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
