#include "game/KibPeerLink.h"

#include "engine/runtime/TorvelTypes.h"
#include "game/KibBoard.h"
#include "game/KibCommand.h"
#include "game/KibMatchSimulator.h"
#include "game/KibPacket.h"
#include "game/KibPeerHost.h"

void CKibPeerLink::ResetPlayers()
{
    m_localSide = 0;
    m_otherSide = 1;
    m_ownPlayerId = 0;
    m_opponentPlayerId = 0;
}

int CKibPeerLink::GameStart()
{
    ResetPlayers();
    int id0 = 0, id1 = 0;
    const int own = m_host->GetOwnPlayerId();
    // Both devices must come out on opposite sides: that needs two distinct players, one
    // of them this one.
    int status = TE_OK;
    if (m_host->GetPlayerCount() < 2 || m_host->GetPlayerId(0, &id0) != TE_OK ||
        m_host->GetPlayerId(1, &id1) != TE_OK || id0 == id1 || (own != id0 && own != id1)) {
        status = TE_ERR_ARGUMENT;
    } else if (own == id0) {
        m_ownPlayerId = id0;
        m_opponentPlayerId = id1;
    } else {
        m_localSide = 1;
        m_otherSide = 0;
        m_ownPlayerId = id1;
        m_opponentPlayerId = id0;
    }
    ForgetPeer();
    ResetObjectIds();
    ResetGameClock();
    StartGameClock();
    m_heardAt = m_host->GetTimeMs();
    m_peerHeard = 0;
    return status;
}

uint32_t CKibPeerLink::SilenceMs() { return m_host->GetTimeMs() - m_heardAt; }

void CKibPeerLink::ForgetPeer()
{
    m_broken = 0;
    m_recentCount = 0;
    m_recentNext = 0;
}

void CKibPeerLink::DropKeptPackets()
{
    m_kept.clear();
    ForgetPeer();
}

int CKibPeerLink::Break(int status)
{
    if (!m_broken) {
        m_broken = 1;
        m_host->OnPeerBroken();
    }
    return status;
}

uint32_t CKibPeerLink::PeerTimeLimit()
{
    const uint32_t elapsed = m_host->GetPlayElapsedMs();
    return elapsed > UINT32_MAX - kKibClockCatchUpLimitMs ? UINT32_MAX
                                                          : elapsed + kKibClockCatchUpLimitMs;
}

void CKibPeerLink::ResetObjectIds() { m_objectIdCounter = m_localSide == 0 ? 1 : -1; }

int CKibPeerLink::NextObjectId(int forOtherSide)
{
    if (m_objectIdCounter == 0) {
        m_objectIdCounter = m_localSide == 0 ? 1 : -1;
        return m_objectIdCounter;
    }
    m_objectIdCounter += m_objectIdCounter > 0 ? 1 : -1;
    return forOtherSide ? -m_objectIdCounter : m_objectIdCounter;
}

void CKibPeerLink::StartGameClock() { m_clockBase = m_clockNow = m_host->GetTimeMs(); }

void CKibPeerLink::ResetGameClock()
{
    m_clockNow = m_host->GetTimeMs();
    m_replyDelay = int(m_clockNow - m_clockBase);
    m_requestPending = 0;
    m_requestWaits = 0;
}

void CKibPeerLink::RequestClockSync()
{
    DeliverKeptPackets();
    // Each request confirms this device's time to the peer. One that is never answered (the
    // peer's play screen gone, or its answer lost) must not stop requests for the rest of the
    // match: this device's time would reach the peer only with its orders and answers, and
    // both snapshots would fall behind.
    if (m_requestPending && ++m_requestWaits < KIB_CLOCK_REQUEST_LAPSE) return;
    m_requestPending = 1;
    m_requestWaits = 0;
    CKibMatchSimulator* sim = m_host->GetPlaySimulator();
    if (!sim) return;
    const uint32_t now = m_host->UpdatePlayClock();
    uint8_t packet[KIB_CLOCK_PACKET_SIZE];
    CKibPacket::EncodeClock(KIB_PACKET_CLOCK_REQUEST, now, packet);
    m_host->SendGameData(packet, sizeof packet);
    sim->SetLocalConfirmedTime(now);
    StartGameClock();
}

void CKibPeerLink::SendOrder(const CKibOrderPacket& order)
{
    uint8_t packet[KIB_ORDER_PACKET_SIZE];
    CKibPacket::EncodeOrder(order, packet);
    m_host->SendGameData(packet, sizeof packet);
}

int CKibPeerLink::GameDataReceived(const uint8_t* bytes, size_t size)
{
    if (!bytes || size == 0 || m_broken) return TE_ERR_NOTHING;
    m_heardAt = m_host->GetTimeMs();
    m_peerHeard = 1;
    // A device that gets the room later or loads longer creates its play screen seconds
    // after the peer, whose first orders and requests may come first. Dropping them would
    // leave the two devices with different command lists; they wait for the play screen.
    if (!m_host->GetPlaySimulator() &&
        (bytes[0] == KIB_PACKET_ORDER || bytes[0] == KIB_PACKET_CLOCK_REQUEST))
        return Keep(bytes, size);
    DeliverKeptPackets();
    return Handle(bytes, size);
}

int CKibPeerLink::Keep(const uint8_t* bytes, size_t size)
{
    CKibOrderPacket order;
    int kind = 0;
    uint32_t time = 0;
    if (CKibPacket::DecodeOrder(bytes, size, &order) != TE_OK &&
        (CKibPacket::DecodeClock(bytes, size, &kind, &time) != TE_OK ||
         kind != KIB_PACKET_CLOCK_REQUEST))
        return TE_ERR_MALFORMED;
    if (m_kept.size() >= size_t(KIB_KEPT_PACKET_LIMIT)) return Break(TE_ERR_MEMORY);
    KeptPacket kept{};
    for (size_t i = 0; i < size; i++) kept.bytes[i] = bytes[i];
    kept.size = size;
    m_kept.push_back(kept);
    return TE_OK;
}

int CKibPeerLink::DeliverKeptPackets()
{
    if (m_kept.empty() || !m_host->GetPlaySimulator()) return 0;
    std::vector<KeptPacket> kept;
    kept.swap(m_kept);
    for (const KeptPacket& p : kept)
        // A refused packet is dropped; one that breaks the link ends the loop.
        if (!m_broken) (void)Handle(p.bytes, p.size);
    return int(kept.size());
}

int CKibPeerLink::Handle(const uint8_t* bytes, size_t size)
{
    switch (bytes[0]) {
    case KIB_PACKET_ORDER: return OrderReceived(bytes, size);
    case KIB_PACKET_CLOCK_REQUEST:
    case KIB_PACKET_CLOCK_ANSWER: return ClockReceived(bytes, size);
    default: return TE_ERR_NOTHING;
    }
}

void CKibPeerLink::CatchUp(uint32_t peerTime)
{
    // Both devices stamp their commands with their own match clocks, and a device must keep
    // its snapshot behind every time the peer may still stamp. A clock that runs behind the
    // peer's by the seconds one play screen came later holds the peer's snapshot that far
    // back, and the peer sees this device's orders only long after their time. Never reading
    // less than a time the peer has already reached keeps the two clocks within one delay.
    // Forward only: every time this device has confirmed stays confirmed. Never past
    // PeerTimeLimit, which bounds every move together, not each one: a peer that keeps
    // sending later times must not fast-forward the match.
    const uint32_t now = m_host->UpdatePlayClock();
    if (peerTime > now && peerTime <= PeerTimeLimit()) m_host->AdvancePlayClock(peerTime);
}

int CKibPeerLink::CheckOrderBound(uint32_t orderTime)
{
    // A working peer's clock cannot be further ahead, and an order dated there would sit in
    // the command list, and hold its snapshot, for as long as the peer liked.
    if (orderTime > PeerTimeLimit()) return Break(TE_ERR_MALFORMED);
    // The peer's order times only rise, so the oldest of the last few tells its rate.
    if (m_recentCount == KIB_PEER_ORDER_BURST &&
        orderTime - m_recentOrders[size_t(m_recentNext)] < uint32_t(KIB_PEER_ORDER_WINDOW_MS))
        return Break(TE_ERR_MEMORY);
    m_recentOrders[size_t(m_recentNext)] = orderTime;
    m_recentNext = (m_recentNext + 1) % KIB_PEER_ORDER_BURST;
    if (m_recentCount < KIB_PEER_ORDER_BURST) m_recentCount++;
    return TE_OK;
}

int CKibPeerLink::OrderReceived(const uint8_t* bytes, size_t size)
{
    CKibMatchSimulator* sim = m_host->GetPlaySimulator();
    if (!sim) return TE_ERR_NOTHING;
    CKibOrderPacket o;
    if (CKibPacket::DecodeOrder(bytes, size, &o) != TE_OK) return TE_ERR_MALFORMED;
    const bool unit = o.kind >= KIB_ORDER_SMALL_UNIT && o.kind <= KIB_ORDER_LARGE_UNIT;
    const bool booster = o.kind >= KIB_ORDER_SPEED_BOOSTER && o.kind <= KIB_ORDER_ATTACK_BOOSTER;
    if (!unit && !booster && o.kind != KIB_ORDER_PLASMA_FILL) return TE_ERR_MALFORMED;
    // Only the opponent's own lane ends and currencies, on a lane that exists.
    if (o.side != m_otherSide || o.lane < 0 || o.lane > 4) return TE_ERR_MALFORMED;
    // The sender ran its commands at the order time and, for units, KIB_UNIT_ORDER_DELAY
    // later; any other delay would run them at other times here.
    const uint32_t delay = unit ? uint32_t(KIB_UNIT_ORDER_DELAY) : 0u;
    if (o.delay != delay || o.time < o.delay) return TE_ERR_MALFORMED;
    // Id 0 means "no contact" on the board.
    if (unit && o.argument == 0) return TE_ERR_MALFORMED;
    const uint32_t orderTime = o.time - o.delay;
    // The peer's clock only runs forward; an order dated before what it already confirmed
    // would land behind the snapshot.
    if (orderTime < sim->m_peerConfirmedTime) return TE_ERR_MALFORMED;
    if (const int bound = CheckOrderBound(orderTime); bound != TE_OK) return bound;
    const int marker = unit ? KIB_CMD_PAY_UNIT : (booster ? KIB_CMD_PAY_BOOSTER : KIB_CMD_NONE);
    sim->QueueCommand(marker, o.side, o.lane, orderTime, o.kind);
    sim->QueueCommand(o.kind, o.side, o.lane, o.time, o.argument);
    sim->SetPeerConfirmedTime(orderTime);
    CatchUp(orderTime);
    return TE_OK;
}

int CKibPeerLink::ClockReceived(const uint8_t* bytes, size_t size)
{
    int kind = 0;
    uint32_t time = 0;
    if (CKibPacket::DecodeClock(bytes, size, &kind, &time) != TE_OK) return TE_ERR_MALFORMED;
    CKibMatchSimulator* sim = m_host->GetPlaySimulator();
    if (kind == KIB_PACKET_CLOCK_ANSWER) {
        if (sim) {
            sim->SetPeerConfirmedTime(time);
            CatchUp(time);
        }
        ResetGameClock();
        return TE_OK;
    }
    if (!sim) return TE_ERR_NOTHING;
    sim->SetPeerConfirmedTime(time);
    CatchUp(time);
    const uint32_t now = m_host->UpdatePlayClock();
    if (!m_host->IsDisplayOver()) {
        uint8_t packet[KIB_CLOCK_PACKET_SIZE];
        CKibPacket::EncodeClock(KIB_PACKET_CLOCK_ANSWER, now, packet);
        m_host->SendGameData(packet, sizeof packet);
    }
    sim->SetLocalConfirmedTime(now);
    return TE_OK;
}
