// The game's side of the process entry: the engine flags and the making of the
// application with its game.
#include "app/GameMain.h"

#include <cstdio>

#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/shell/TorvelProgramMain.h"
#include "game/screens/GameState.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorSessionBridge.h"
#include "platform/frontend/QuorMenuState.h"

namespace {
constexpr int kGameEngineFlags = 2;
// The entry passes these to Start, which does not use them.
constexpr int kStartWidth = 480;
constexpr int kStartHeight = 800;

int g_startResult = TE_OK;
CQuorSessionBridge g_sessions;
CQuorMenuState::Maker g_menuMaker(&g_sessions);
} // namespace

int ThornetStartResult() { return g_startResult; }

int GameEngineFlags() { return kGameEngineFlags; }

ITorvelApplication* GameMain(int)
{
    CQuorHallixApplication* application = new CQuorHallixApplication;
    IQuorGameState* game = new CGameState;
    application->SetMenuMaker(&g_menuMaker);
    application->SetSessionMaker(&g_sessions);
    g_startResult = application->Start(0, kStartWidth, kStartHeight, game);
    if (g_startResult != TE_OK) {
        // Start-up names a missing pack itself; anything else is the window's.
        if (!application->HasReportedFailure())
            std::fprintf(stderr, "ERROR: %d no window (is a display set?)\n", g_startResult);
        delete application;
        delete game;
        return nullptr;
    }
    return application;
}
