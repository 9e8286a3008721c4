#pragma once
// The game object's side of an online match: choosing the sides, numbering units, the clock
// requests and answers, turning received order packets into simulator commands, keeping what
// arrives before the play screen exists, and keeping the match clock up with the peer's.
#include "game/KibPacket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class IKibPeerHost;

enum : int {
    // Packets kept while this device has no play screen yet: many times what a peer sends in
    // the seconds by which one device may start its match before the other.
    KIB_KEPT_PACKET_LIMIT = 512,
    // Sync periods a clock request waits for its answer before another one goes.
    KIB_CLOCK_REQUEST_LAPSE = 3,
};

// The farthest one received time moves the match clock forward; a damaged time must not
// make the next advance simulate hours.
constexpr uint32_t kKibClockCatchUpLimitMs = 120000;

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
    // Sends a clock request unless one is waiting for its answer; a request unanswered for
    // KIB_CLOCK_REQUEST_LAPSE calls lapses and the next call sends a new one.
    void RequestClockSync();
    // TE_OK when handled or kept, TE_ERR_NOTHING when ignored, TE_ERR_MALFORMED when dropped,
    // TE_ERR_MEMORY when it would be kept but KIB_KEPT_PACKET_LIMIT packets already are.
    // Orders and clock requests that arrive before the play screen exists are kept for it.
    int GameDataReceived(const uint8_t* bytes, size_t size);
    // Hands the kept packets, in arrival order, to the play screen once its simulator exists;
    // the number handed over. The next received packet or clock request does it too.
    int DeliverKeptPackets();
    // Forgets the kept packets: they belong to a room that was left.
    void DropKeptPackets() { m_kept.clear(); }
    int GetKeptCount() const { return int(m_kept.size()); }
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
    int m_requestWaits = 0; // calls refused while the pending request waits

private:
    struct KeptPacket {
        uint8_t bytes[KIB_ORDER_PACKET_SIZE];
        size_t size;
    };

    int Keep(const uint8_t* bytes, size_t size);
    int Handle(const uint8_t* bytes, size_t size);
    int OrderReceived(const uint8_t* bytes, size_t size);
    int ClockReceived(const uint8_t* bytes, size_t size);
    void CatchUp(uint32_t peerTime);

    IKibPeerHost* m_host;
    std::vector<KeptPacket> m_kept;
};
