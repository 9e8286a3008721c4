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
    ResetObjectIds();
    ResetGameClock();
    StartGameClock();
    return status;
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
}

void CKibPeerLink::RequestClockSync()
{
    if (m_requestPending) return;
    m_requestPending = 1;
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
    if (!bytes || size == 0) return TE_ERR_NOTHING;
    switch (bytes[0]) {
    case KIB_PACKET_ORDER: return OrderReceived(bytes, size);
    case KIB_PACKET_CLOCK_REQUEST:
    case KIB_PACKET_CLOCK_ANSWER: return ClockReceived(bytes, size);
    default: return TE_ERR_NOTHING;
    }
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
    const int marker = unit ? KIB_CMD_PAY_UNIT : (booster ? KIB_CMD_PAY_BOOSTER : KIB_CMD_NONE);
    sim->QueueCommand(marker, o.side, o.lane, orderTime, o.kind);
    sim->QueueCommand(o.kind, o.side, o.lane, o.time, o.argument);
    sim->SetPeerConfirmedTime(orderTime);
    return TE_OK;
}

int CKibPeerLink::ClockReceived(const uint8_t* bytes, size_t size)
{
    int kind = 0;
    uint32_t time = 0;
    if (CKibPacket::DecodeClock(bytes, size, &kind, &time) != TE_OK) return TE_ERR_MALFORMED;
    CKibMatchSimulator* sim = m_host->GetPlaySimulator();
    if (kind == KIB_PACKET_CLOCK_ANSWER) {
        if (sim) sim->SetPeerConfirmedTime(time);
        ResetGameClock();
        return TE_OK;
    }
    if (!sim) return TE_ERR_NOTHING;
    sim->SetPeerConfirmedTime(time);
    const uint32_t now = m_host->UpdatePlayClock();
    if (!m_host->IsDisplayOver()) {
        uint8_t packet[KIB_CLOCK_PACKET_SIZE];
        CKibPacket::EncodeClock(KIB_PACKET_CLOCK_ANSWER, now, packet);
        m_host->SendGameData(packet, sizeof packet);
    }
    sim->SetLocalConfirmedTime(now);
    return TE_OK;
}
