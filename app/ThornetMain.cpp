#include "app/GameMain.h"
#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/shell/TorvelProgramMain.h"

int main()
{
    const int status = ProgramMain();
    // A start that failed ends with its code (8: a required pack is missing).
    return ThornetStartResult() != TE_OK ? ThornetStartResult() : status;
}
