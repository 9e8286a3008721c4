#pragma once
// The game object's side of an online match: choosing the sides, numbering units, the clock
// requests and answers, and turning received order packets into simulator commands.
#include <cstddef>
#include <cstdint>

class IKibPeerHost;
struct CKibOrderPacket;

class CKibPeerLink {
public:
    explicit CKibPeerLink(IKibPeerHost* host) : m_host(host) {}

    void ResetPlayers();
    // Chooses the sides from the room's two players; TE_ERR_ARGUMENT, with the players
    // reset, when the room does not name this player exactly once among two.
    int GameStart();
    void ResetObjectIds();
    int NextObjectId(int forOtherSide);
    void StartGameClock();
    void ResetGameClock();
    int GetClockOffset() const { return m_replyDelay; }
    void RequestClockSync();
    // TE_OK when handled, TE_ERR_NOTHING when ignored, TE_ERR_MALFORMED when dropped.
    int GameDataReceived(const uint8_t* bytes, size_t size);
    // Sends one order to the opponent.
    void SendOrder(const CKibOrderPacket& order);

    int m_localSide = 0;
    int m_otherSide = 1;
    int m_ownPlayerId = 0;
    int m_opponentPlayerId = 0;
    int m_objectIdCounter = 0;
    uint32_t m_clockBase = 0;
    uint32_t m_clockNow = 0;
    int m_replyDelay = 0;
    int m_requestPending = 0;

private:
    int OrderReceived(const uint8_t* bytes, size_t size);
    int ClockReceived(const uint8_t* bytes, size_t size);

    IKibPeerHost* m_host;
};
