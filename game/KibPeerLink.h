#pragma once
// The game object's side of an online match: choosing the sides, numbering units, the clock
// requests and answers, turning received order packets into simulator commands, keeping what
// arrives before the play screen exists, and keeping the match clock up with the peer's.
#include "game/KibPacket.h"

#include <array>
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
    // Orders a peer may date within one KIB_PEER_ORDER_WINDOW_MS of its match clock: many
    // times what a player's taps, the lane ends' build timers and the plasma allow.
    KIB_PEER_ORDER_BURST = 32,
    KIB_PEER_ORDER_WINDOW_MS = 1000,
    // A working peer is heard at least every sync period (2 s) plus its link's delay; a
    // partition of 5 s that recovers, with the few seconds its connection takes to carry
    // again, stays within KIB_PEER_QUIET_MS. Past it the player is told that the opponent is
    // not answering; past KIB_PEER_GONE_MS the match ends as if the opponent left (well
    // within 30 s of a cut, and after the server's own bound for a silent player). A peer
    // not heard at all since the match began is given kKibClockCatchUpLimitMs.
    KIB_PEER_QUIET_MS = 10000,
    KIB_PEER_GONE_MS = 20000,
};

// How far the match clock may run ahead of the real time since its play screen began, over
// the whole match: well beyond the seconds by which one device's play screen comes after
// the other's. A peer time past it is not followed, and an order dated past it is refused:
// no working peer reaches it, and a damaged one must not make an advance simulate hours.
constexpr uint32_t kKibClockCatchUpLimitMs = 30000;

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
    // TE_ERR_MEMORY when it would be kept but KIB_KEPT_PACKET_LIMIT packets already are or
    // when the order would pass KIB_PEER_ORDER_BURST. An order dated past PeerTimeLimit and
    // the two TE_ERR_MEMORY refusals break the peer (IKibPeerHost::OnPeerBroken); a broken
    // peer's packets are ignored until GameStart or DropKeptPackets.
    // Orders and clock requests that arrive before the play screen exists are kept for it.
    [[nodiscard]] int GameDataReceived(const uint8_t* bytes, size_t size);
    // Hands the kept packets, in arrival order, to the play screen once its simulator exists;
    // the number handed over. The next received packet or clock request does it too.
    int DeliverKeptPackets();
    // Forgets the kept packets and the peer's record: they belong to a room that was left.
    void DropKeptPackets();
    int GetKeptCount() const { return int(m_kept.size()); }
    int IsPeerBroken() const { return m_broken; }
    // The latest time the peer's match clock can read now: the real time this play screen
    // has run plus kKibClockCatchUpLimitMs.
    uint32_t PeerTimeLimit();
    // Sends one order to the opponent.
    void SendOrder(const CKibOrderPacket& order);
    // Milliseconds since the peer was last heard, or since the match began.
    uint32_t SilenceMs();
    // Whether anything came from the peer since the match began.
    int IsPeerHeard() const { return m_peerHeard; }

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
    uint32_t m_heardAt = 0; // timer reading of the peer's last packet or the match's begin
    int m_peerHeard = 0;

private:
    struct KeptPacket {
        uint8_t bytes[KIB_ORDER_PACKET_SIZE];
        size_t size;
    };

    [[nodiscard]] int Keep(const uint8_t* bytes, size_t size);
    [[nodiscard]] int Handle(const uint8_t* bytes, size_t size);
    [[nodiscard]] int OrderReceived(const uint8_t* bytes, size_t size);
    [[nodiscard]] int ClockReceived(const uint8_t* bytes, size_t size);
    // TE_OK when the peer may date one more order at orderTime, else the refusal's status
    // (the peer then broken).
    [[nodiscard]] int CheckOrderBound(uint32_t orderTime);
    // Breaks the peer (once per match) and answers status.
    int Break(int status);
    void CatchUp(uint32_t peerTime);
    void ForgetPeer();

    IKibPeerHost* m_host;
    std::vector<KeptPacket> m_kept;
    int m_broken = 0;
    // Order times of the peer's last KIB_PEER_ORDER_BURST orders, a ring (they only rise).
    std::array<uint32_t, KIB_PEER_ORDER_BURST> m_recentOrders{};
    int m_recentCount = 0;
    int m_recentNext = 0;
};
