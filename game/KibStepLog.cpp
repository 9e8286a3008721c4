#include "game/KibStepLog.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "game/KibBoard.h"
#include "game/KibCommand.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"

namespace {
// FNV-1a over the fields that decide a match.
struct Mixer {
    uint64_t hash = 0xCBF29CE484222325ull;
    float reflect = 1.0f;

    void Int(long long v)
    {
        uint64_t u = uint64_t(v);
        for (int i = 0; i < 8; i++, u >>= 8) hash = (hash ^ (u & 0xFF)) * 0x100000001B3ull;
    }
    void Float(float v)
    {
        v += 0.0f; // -0 and 0 alike
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Int(bits);
    }
    void Point(const CTorvelVector2& p)
    {
        Float(p.x * reflect);
        Float(p.y * reflect);
    }
};
// The machine's monotonic clock in milliseconds: the same for every process on it, so that
// two devices' logs can be set against each other.
double MonotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// One command of each order: the payment of a unit or booster, or the fill.
bool IsOrder(const CKibCommand& c)
{
    return c.m_type == KIB_CMD_PAY_UNIT || c.m_type == KIB_CMD_PAY_BOOSTER ||
           c.m_type == KIB_CMD_PLASMA_FILL;
}
} // namespace

CKibStepLog* CKibStepLog::FromEnvironment(const CKibMatchSimulator* simulator, int localSide)
{
    const char* path = std::getenv(kVariable);
    if (!path || !*path || !simulator) return nullptr;
    std::FILE* file = std::fopen(path, "a");
    if (!file) return nullptr;
    // Whole lines reach the file as they are written: a device cut off or killed mid-match
    // still leaves every step it confirmed.
    std::setvbuf(file, nullptr, _IOLBF, 0);
    std::fprintf(file, "match side %d\n", localSide);
    return new CKibStepLog(file, simulator, localSide);
}

CKibStepLog::~CKibStepLog()
{
    if (m_file) std::fclose(m_file);
}

void CKibStepLog::OnStep(const CKibBoard& board, uint32_t begin, int length, int)
{
    // The first step after a peer's order arrived is the advance that runs it: from here the
    // display copies it.
    if (!m_heard.empty()) {
        const double now = MonotonicMs();
        for (const Heard& h : m_heard)
            std::fprintf(m_file, "shown %d %d %d %" PRIu32 " %.3f\n", h.side, h.lane, h.type,
                         h.time, now);
        m_heard.clear();
    }
    // A full step run towards the pending snapshot depends only on what both sides have
    // confirmed; each is written once, the first time it is run.
    if (!m_simulator->m_snapshotPending || length != int(kKibStepMs)) return;
    const uint32_t end = begin + uint32_t(length);
    if (end <= m_lastEnd) return;
    m_lastEnd = end;
    std::fprintf(m_file, "%" PRIu32 " %016" PRIx64 " %.3f\n", end, Hash(board, m_localSide),
                 MonotonicMs());
}

void CKibStepLog::OnQueued(const CKibCommand& c)
{
    if (!IsOrder(c)) return;
    const bool own = c.m_side == m_localSide;
    std::fprintf(m_file, "%s %d %d %d %" PRIu32 " %.3f\n", own ? "order" : "heard", c.m_side,
                 c.m_lane, c.m_type, c.m_time, MonotonicMs());
    if (!own) m_heard.push_back({c.m_type, c.m_side, c.m_lane, c.m_time});
}

void CKibStepLog::OnMatchOver(int result)
{
    std::fprintf(m_file, "over %d %.3f\n", result, MonotonicMs());
}

uint64_t CKibStepLog::Hash(const CKibBoard& b, int localSide)
{
    Mixer m;
    m.reflect = localSide == 1 ? -1.0f : 1.0f;
    m.Int(b.m_gameOver);
    m.Int(b.m_result);
    for (int s = 0; s < 2; s++) {
        m.Int(b.m_energy[s]);
        m.Int(b.m_maxEnergy[s]);
        m.Int(b.m_plasma[s]);
        m.Int(b.m_maxPlasma[s]);
        m.Int(b.m_baseHealth[s]);
        m.Int(b.m_baseDownTime[s]);
    }
    for (int l = 0; l < KIB_LANES; l++) {
        const CKibLane* lane = b.GetLane(l);
        for (int s = 0; s < 2; s++) {
            const CKibTower* t = lane->GetTower(s);
            m.Int(t->m_shield);
            m.Int(t->m_buildTimer);
            m.Int(t->m_state);
            m.Int(t->m_buildingType);
            m.Int(t->m_pendingBooster);
            m.Float(lane->GetFront(s));
        }
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            const CKibUnit* u = lane->GetUnit(k);
            m.Int(u->m_type);
            m.Int(u->m_objectId);
            m.Int(u->m_side);
            m.Int(u->m_health);
            m.Int(u->m_state);
            m.Float(u->m_progress);
            m.Point(u->m_position);
            m.Int(u->m_contactId);
        }
    }
    for (int p = 0; p < b.GetFightCount(); p++) {
        const CKibUnitPair* pair = b.GetFight(p);
        m.Int(pair->m_a->m_objectId);
        m.Int(pair->m_b->m_objectId);
        m.Int(pair->m_phase);
    }
    return m.hash;
}
