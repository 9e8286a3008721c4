#pragma once
// What a game exports to the platform: its identity, its frame and input, and the events of
// matches and connections. The platform and its menu state call these; the game calls the
// platform back only through the services it was handed at Init (IQuorGameImport). The game
// is never on the state stack: the menu state initialises it, drives it every frame and
// deletes it.
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelTypes.h"

#include <cstdint>

class IQuorGameImport;
struct CQuorChatEntry;

class IQuorGameState {
public:
    IQuorGameState() = default;
    virtual ~IQuorGameState() = default;
    IQuorGameState(const IQuorGameState&) = delete;
    IQuorGameState& operator=(const IQuorGameState&) = delete;

    // What an input operation answers: any non-zero answer takes the event.
    static constexpr int kNotHandled = 0;
    static constexpr int kHandled = 1;

    // --- the frame and input, as a state on the stack has them ------------------------------
    // 1 when the game is ready. The services stay the platform's and outlive the game.
    virtual int Init(IQuorGameImport* platform) = 0;
    virtual void Release() = 0;
    virtual int Enter() = 0;
    virtual void Leave() = 0;
    virtual int Update(float seconds) = 0;
    virtual void Render() = 0;
    virtual int OnResize(int, int) { return kHandled; }
    virtual int OnFocusChanged(int) { return kHandled; }
    virtual int ReloadResources() { return TE_OK; }
    virtual int UnloadResources() { return TE_OK; }
    virtual int OnPointerDown(int, int, int) { return kHandled; }
    virtual int OnPointerMove(int, int, int) { return kHandled; }
    virtual int OnPointerUp(int, int, int) { return kHandled; }
    virtual int OnWheel(int, int, int) { return kHandled; }
    virtual int OnKeyDown(int) { return kHandled; }
    virtual int OnChar(int) { return kHandled; }
    // A game with texts of its own reloads them through its services' LoadGameStrings;
    // nothing to work on for one without.
    virtual int OnLanguageChanged(const CTorvelString&) { return TE_ERR_NOTHING; }

    // --- identity -----------------------------------------------------------------------------
    virtual int GetGameId() = 0;
    virtual CTorvelString GetStoreName() { return CTorvelString("Ezu"); }
    virtual CTorvelString GetVersion() = 0;
    virtual CTorvelString GetGameName() = 0;
    virtual int GetLobbyPlayers() = 0;
    virtual int GetMatchPlayers() = 0;
    virtual CTorvelString GetApplicationKey() = 0;

    // --- what the platform tells the game ----------------------------------------------------
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void MatchRequestFailed() = 0;
    virtual void GameStart(int gameServer) = 0;
    virtual void SessionEnd() = 0;
    virtual void OpponentLeft(int playerId) = 0;
    virtual float GetTimerValue() = 0;
    virtual int IsInGame() { return 0; }
    // The bytes are the session's and valid only during the call.
    virtual void GameDataReceived(const uint8_t* bytes, int length) = 0;
    virtual void OnGameDisconnected(int flag) = 0;
    virtual void OnLobbyDisconnected(int flag) = 0;
    // Non-zero consumes the room chat entry.
    virtual int OnChatMessage(CQuorChatEntry*) { return 0; }
    virtual void LoadResources() {}
    virtual int OnMenuLayout(int) { return kHandled; }
};
