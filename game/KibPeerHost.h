#pragma once
// What the peer link needs of the platform and of the play screen. The game object
// implements it; tests fill it in.
#include <cstddef>
#include <cstdint>

class CKibMatchSimulator;

class IKibPeerHost {
public:
    virtual ~IKibPeerHost() = default;

    // The platform's view of the match's room.
    virtual int GetOwnPlayerId() = 0;
    virtual int GetPlayerCount() = 0;
    // TE_OK with the id of player record index, else an error code.
    virtual int GetPlayerId(int index, int* id) = 0;
    // Hands bytes to the platform for the opponent.
    virtual void SendGameData(const uint8_t* bytes, size_t size) = 0;
    // Millisecond reading of the game's timer.
    virtual uint32_t GetTimeMs() = 0;

    // The play screen's simulator; null while there is no play screen.
    virtual CKibMatchSimulator* GetPlaySimulator() = 0;
    // The play screen's match clock, read anew.
    virtual uint32_t UpdatePlayClock() = 0;
    // Moves the play screen's match clock forward so that it reads t now (t is later than
    // its reading); it runs on from there.
    virtual void AdvancePlayClock(uint32_t t) = 0;
    // Real milliseconds since the play screen's match clock started, without the moves
    // forward.
    virtual uint32_t GetPlayElapsedMs() = 0;
    // The peer sent more, or later, than any working peer does; its packets are refused
    // until the next match begins. Called once per match.
    virtual void OnPeerBroken() = 0;
    // Whether the board the player sees shows the match as over.
    virtual int IsDisplayOver() = 0;
};
