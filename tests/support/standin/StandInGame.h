#pragma once
// The game as the platform sees it until the real game object takes its place: the game's
// identity, and a quiet screen under the platform's pages.
#include "platform/application/gameinterface/QuorGameState.h"

class CStandInGame : public IQuorGameState {
public:
    int Init(IQuorGameImport* platform) override;
    void Release() override {}
    int Enter() override { return 1; }
    void Leave() override {}
    int Update(float) override { return 1; }
    void Render() override;
    int OnPointerDown(int, int, int) override { return 1; }
    int OnPointerMove(int, int, int) override { return 1; }
    int OnPointerUp(int, int, int) override { return 1; }

    int GetGameId() override { return 72; }
    CTorvelString GetVersion() override { return CTorvelString("1.0"); }
    CTorvelString GetGameName() override { return CTorvelString("Thornet"); }
    int GetLobbyPlayers() override { return 2; }
    int GetMatchPlayers() override { return 2; }
    CTorvelString GetApplicationKey() override;
    void Pause() override {}
    void Resume() override {}
    void MatchRequestFailed() override {}
    void GameStart(int) override {}
    void SessionEnd() override {}
    void OpponentLeft(int) override {}
    float GetTimerValue() override { return 0.0f; }
    void GameDataReceived(const uint8_t*, int) override {}
    void OnGameDisconnected(int) override {}
    void OnLobbyDisconnected(int) override {}

protected:
    // The platform's services handed over at Init, or null.
    IQuorGameImport* m_platform = nullptr;
};
