// The process entry with a small test game: lock, factory, run loop, deletion.
#include "engine/runtime/shell/TorvelProgramMain.h"
#include "tests/engine/runtime/shell/support/ScratchFiles.h"
#include "tests/engine/runtime/shell/support/XTestDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
int g_factoryCalls = 0;
bool g_factoryFails = false;
std::vector<std::string> g_events;

// The test game's application: opens its window, draws two frames and quits, as the
// platform does when its quit flag is set.
class CTestGameApplication : public CRecordingShellApplication {
public:
    ~CTestGameApplication() override { g_events.push_back("deleted"); }
    void Render() override
    {
        CRecordingShellApplication::Render();
        if (renders == 2) {
            Close();
        }
    }
    void OnClose() override { g_events.push_back("OnClose"); }
};

std::string LockPath() { return ScratchPath("entry.lock"); }
} // namespace

int GameEngineFlags() { return 2; }

ITorvelApplication* GameMain(int)
{
    ++g_factoryCalls;
    if (g_factoryFails) {
        return nullptr;
    }
    CTestGameApplication* app = new CTestGameApplication;
    app->SetTitle(CTorvelString("Entry Test"));
    TorvelDisplayMode mode;
    app->GetDefaultMode(mode);
    if (app->CreateWindow(0, &mode) != 1) {
        delete app;
        return nullptr;
    }
    return app;
}

TEST(ProgramMain, AStartRunsTheGameAndASecondStartWhileTheFirstLivesEndsAtOnce)
{
    std::string lock = LockPath();
    unlink(lock.c_str());
    g_factoryCalls = 0;
    g_events.clear();
    EXPECT_EQ(TorvelProgramMainWithLock(lock.c_str()), 0);
    EXPECT_EQ(g_factoryCalls, 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"OnClose", "deleted"}));
    EXPECT_EQ(ITorvelApplication::GetEngineFlags(), 3);
    EXPECT_EQ(ReadText(lock), std::to_string(getpid())) << "the lock stays at exit";

    // another live instance holds the lock: nothing is created
    std::ofstream(lock, std::ios::trunc) << getppid();
    EXPECT_EQ(TorvelProgramMainWithLock(lock.c_str()), 0);
    EXPECT_EQ(g_factoryCalls, 1);

    // the holder died: its stale lock does not block
    std::ofstream(lock, std::ios::trunc) << DeadPid();
    EXPECT_EQ(TorvelProgramMainWithLock(lock.c_str()), 0);
    EXPECT_EQ(g_factoryCalls, 2);
    EXPECT_EQ(ReadText(lock), std::to_string(getpid()));
}

TEST(ProgramMain, AFactoryWithoutApplicationEndsTheProcessQuietly)
{
    std::string lock = LockPath();
    unlink(lock.c_str());
    g_factoryFails = true;
    g_factoryCalls = 0;
    EXPECT_EQ(TorvelProgramMainWithLock(lock.c_str()), 0);
    EXPECT_EQ(g_factoryCalls, 1);
    g_factoryFails = false;
}
