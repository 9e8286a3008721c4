#pragma once
// What the application and the game's default services ask of the network session. The
// session itself lives below the application; an adapter over it implements this, and
// tests use fakes. A null link means no session exists yet.
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"

#include <cstdint>

class CQuorLobby;

class IQuorSessionLink {
public:
    virtual ~IQuorSessionLink() = default;

    // Time-outs and keep-alives, once per frame.
    virtual void Update(float seconds) = 0;
    // Disconnects both connections and stops their threads.
    virtual void Shutdown() = 0;
    // Bit 0: the lobby connection is up.
    virtual int GetStatus() = 0;
    virtual void ChangeLanguage(const CTorvelString& code) = 0;

    [[nodiscard]] virtual int SendChallenge(int kind, int players) = 0;
    [[nodiscard]] virtual int CancelChallenge() = 0;
    virtual void CloseGameSocket() = 0;
    virtual void SendRelayData(const uint8_t* bytes, int length) = 0;
    virtual void SendMatchResult(const CTorvelIntArray& playerIds, const CTorvelIntArray& ranks,
                                 int leaving) = 0;
    virtual void SendMatchEnd(int rematch) = 0;
    // A room chat entry {kind, text, own player id} on the game connection.
    virtual void SendChatMessage(const CTorvelString& text, int kind) = 0;

    virtual CTorvelString GetQueryString() = 0;
    virtual CTorvelString GetLinkCheck() = 0;
    virtual CTorvelString GetToken() = 0;
    virtual int GetOwnPlayerId() = 0;
    virtual int GetRelease() = 0;
    // The players of the current lobby, or null.
    virtual CQuorLobby* GetLobby() = 0;
    // The player's own challenge waits for an answer.
    virtual int IsChallengePending() { return 0; }
};

class CQuorHallixApplication;

// Makes the session when the platform starts and again on a reconnect. Until a maker is
// installed the application runs without a session.
class IQuorSessionMaker {
public:
    virtual ~IQuorSessionMaker() = default;
    // A new, initialised session for the application, or null with *result holding the
    // failure code.
    virtual IQuorSessionLink* MakeSession(CQuorHallixApplication* application, int* result) = 0;
    // Ends a session the maker made; its Shutdown has run.
    virtual void ReleaseSession(IQuorSessionLink* link) = 0;
    // Requests the Internet connection; blocks until it is up or given up. 1 when connected.
    [[nodiscard]] virtual int Connect() = 0;
    // Drops and requests the Internet connection again before a reconnect.
    [[nodiscard]] virtual int Reconnect() = 0;
    virtual void Disconnect() = 0;
};
