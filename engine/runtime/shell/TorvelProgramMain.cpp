#include "engine/runtime/shell/TorvelProgramMain.h"

#include "engine/runtime/shell/TorvelApplication.h"
#include "engine/runtime/shell/TorvelSingleInstance.h"

int ProgramMain() { return TorvelProgramMainWithLock(nullptr); }

int TorvelProgramMainWithLock(const char* lockPath)
{
    int other =
        lockPath != nullptr ? TorvelCheckSingleInstanceAt(lockPath) : TorvelCheckSingleInstance();
    if (other == 1) {
        return 0;
    }
    ITorvelApplication::SetEngineFlags(GameEngineFlags() | 1);
    ITorvelApplication* application = GameMain(0);
    if (application == nullptr) {
        return 0;
    }
    int result = application->Run();
    delete application;
    return result;
}
