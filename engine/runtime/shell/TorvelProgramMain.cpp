#include "engine/runtime/shell/TorvelProgramMain.h"

#include "engine/runtime/shell/TorvelApplication.h"
#include "engine/runtime/shell/TorvelSingleInstance.h"
#include "engine/runtime/shell/TorvelStopSignals.h"

#include <cstdio>

int ProgramMain() { return TorvelProgramMainWithLock(nullptr); }

int TorvelProgramMainWithLock(const char* lockPath)
{
    int other =
        lockPath != nullptr ? TorvelCheckSingleInstanceAt(lockPath) : TorvelCheckSingleInstance();
    if (other == 1) {
        // A second start ends at once, but the person who started it learns why.
        std::fprintf(stderr, "Already running: another instance holds the single-instance "
                             "lock; this start ends.\n");
        return 0;
    }
    // Ctrl-C in the terminal that started the game, or a kill, closes it in order.
    TorvelCatchStopSignals();
    ITorvelApplication::SetEngineFlags(GameEngineFlags() | 1);
    ITorvelApplication* application = GameMain(0);
    if (application == nullptr) {
        return 0;
    }
    int result = application->Run();
    delete application;
    return result;
}
