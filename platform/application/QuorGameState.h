#pragma once
// The boundary between the platform and a game. The game object derives from it; the
// platform asks it for its identity, tells it about matches and connections, and gives it
// default services for sending game data, asking for a match, leaving a room and
// reporting a result. The game is never on the state stack: the menu state drives it.
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorState.h"

#include <cstdint>

class CQuorApplication;
class CQuorLanguage;
class CQuorPlayer;
struct CQuorChatEntry;

class IQuorGameState : public IQuorState {
public:
    IQuorGameState() = default;
    ~IQuorGameState() override = default;

    // With its own language object the game reloads that object's strings for the code.
    int OnLanguageChanged(const CTorvelString& code) override;

    virtual int GetGameId() = 0;
    virtual CTorvelString GetStoreName();
    virtual CTorvelString GetVersion() = 0;
    virtual CTorvelString GetGameName() = 0;
    virtual int GetLobbyPlayers() = 0;
    virtual int GetMatchPlayers() = 0;
    virtual CTorvelString GetApplicationKey() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void RequestMatch();
    virtual void LeaveRoom(int value);
    virtual int CancelMatchRequest();
    virtual void MatchRequestFailed() = 0;
    virtual void GameStart(int gameServer) = 0;
    virtual void SessionEnd() = 0;
    virtual void OpponentLeft(int playerId) = 0;
    virtual float GetTimerValue() = 0;
    virtual int IsInGame() { return 0; }
    virtual void SendGameData(const uint8_t* bytes, int length);
    virtual void GameDataReceived(const uint8_t* bytes, int length) = 0;
    virtual void ReportMatchResult(const CTorvelIntArray& playerIds, const CTorvelIntArray& ranks,
                                   int leaving);
    virtual void OnGameDisconnected(int flag) = 0;
    virtual void OnLobbyDisconnected(int flag) = 0;
    virtual CTorvelString GetLinkQueryString();
    virtual int GetOwnPlayerId();
    virtual int GetPlayerCount();
    // Not checked against the count; callers stay below GetPlayerCount.
    virtual CQuorPlayer* GetPlayer(int index);
    virtual int UnlockAchievement(int id);
    virtual int IsAchievementUnlocked(int id);
    // Non-zero consumes the room chat entry.
    virtual int OnChatMessage(CQuorChatEntry*) { return 0; }
    virtual void LoadResources() {}
    virtual int OnMenuLayout(int) { return 1; }

    // Stores the application unless one is already stored.
    void SetApplication(CQuorApplication* application);
    CQuorApplication* GetApplication() const { return m_application; }
    // The game's own language object, or null.
    CQuorLanguage* GetGameLanguage() const { return m_language; }

protected:
    // The game's own language object, owned by the game; null until it makes one.
    CQuorLanguage* m_language = nullptr;
    CQuorApplication* m_application = nullptr;
};
