/*
 * Turns a board into text or into one number for comparison. Walk visits the fields in a fixed
 * order and passes them to a sink, which is either the Writer, building a string, or the Hasher,
 * mixing bytes into a running value. The two public functions differ in the sink alone, so a field
 * added to Walk enters both forms, and reordering Walk changes both.
 */
#include "tests/game/KibBoardDump.h"

#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"

#include <cstdio>
#include <cstring>

namespace {
// Floats are written as the hex of their bits, so two values that differ in the last place stay
// different in the text, where a rounded decimal could hide it.
struct Writer {
    std::string text;
    bool reflect;

    void Mark(const char* what) { text += what; }
    void Int(const char* name, long long v)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s=%lld ", name, v);
        text += buf;
    }
    void Float(const char* name, float v)
    {
        v += 0.0f; // -0 and +0 compare equal; let them print alike
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s=%08x ", name, bits);
        text += buf;
    }
    // Reflecting turns 0.44 into -0.44 and 0 into -0; Float then makes that zero positive, so a
    // coordinate of 0 still matches.
    void Point(const char* name, const CTorvelVector2& p)
    {
        const float s = reflect ? -1.0f : 1.0f;
        std::string n(name);
        Float((n + ".x").c_str(), p.x * s);
        Float((n + ".y").c_str(), p.y * s);
    }
};

// The same fields mixed into one number (FNV-1a), for boards compared very often.
struct Hasher {
    uint64_t hash;
    bool reflect;

    // The value goes in as eight bytes, lowest first; the product wraps at 64 bits, which is well
    // defined for unsigned numbers.
    void Mix(uint64_t v)
    {
        for (int i = 0; i < 8; i++, v >>= 8) hash = (hash ^ (v & 0xFF)) * 0x100000001B3ull;
    }
    // Only the character after the newline is mixed in: 's' for a side, 'l' for a lane. For the
    // closing "\n" that is the terminating zero, so a mark must never be empty.
    void Mark(const char* what) { Mix(uint64_t(uint8_t(what[1]))); }
    // Names are ignored, so the hash rests on order alone.
    void Int(const char*, long long v) { Mix(uint64_t(v)); }
    void Float(const char*, float v)
    {
        v += 0.0f;
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Mix(bits);
    }
    void Point(const char* name, const CTorvelVector2& p)
    {
        const float s = reflect ? -1.0f : 1.0f;
        Float(name, p.x * s);
        Float(name, p.y * s);
    }
};

template <class W>
void Walk(const CKibBoard& b, W& w)
{
    w.Int("over", b.m_gameOver);
    w.Int("result", b.m_result);
    for (int s = 0; s < 2; s++) {
        w.Mark("\nside ");
        w.Int("energy", b.m_energy[s]);
        w.Int("maxEnergy", b.m_maxEnergy[s]);
        w.Int("plasma", b.m_plasma[s]);
        w.Int("maxPlasma", b.m_maxPlasma[s]);
        w.Int("base", b.m_baseHealth[s]);
        w.Int("baseMax", b.m_baseMaximum[s]);
        w.Int("down", b.m_baseDownTime[s]);
    }
    for (int l = 0; l < KIB_LANES; l++) {
        const CKibLane* lane = b.GetLane(l);
        w.Mark("\nlane ");
        for (int s = 0; s < 2; s++) {
            const CKibTower* t = lane->GetTower(s);
            w.Point("end", lane->GetTowerPosition(s));
            w.Point("tower", t->m_position);
            w.Float("radius", t->m_radius);
            w.Int("shield", t->m_shield);
            w.Int("maxShield", t->m_maxShield);
            w.Int("build", t->m_buildTimer);
            w.Int("bits", t->m_state);
            w.Int("building", t->m_buildingType);
            w.Int("booster", t->m_pendingBooster);
            w.Float("front", lane->GetFront(s));
        }
        // Units are taken in lane order, so the same units stored in another order make a
        // different dump.
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            const CKibUnit* u = lane->GetUnit(k);
            w.Mark("\n  unit ");
            w.Int("type", u->m_type);
            w.Int("booster", u->m_booster);
            w.Int("id", u->m_objectId);
            w.Int("side", u->m_side);
            w.Int("lane", u->m_lane);
            w.Float("speed", u->m_speed);
            w.Int("health", u->m_health);
            w.Int("max", u->m_maxHealth);
            w.Int("attack", u->m_attack);
            w.Int("charge", u->m_charge);
            w.Int("value", u->m_value);
            w.Int("birth", u->m_birthTime);
            w.Int("state", u->m_state);
            w.Point("pos", u->m_position);
            w.Point("dir", u->m_direction);
            w.Point("look", u->m_lookAhead);
            w.Float("radius", u->m_radius);
            w.Float("contactRadius", u->m_contactRadius);
            w.Float("progress", u->m_progress);
            w.Int("interval", u->m_attackInterval);
            w.Int("timer", u->m_actionTimer);
            w.Int("inField", u->m_inField);
            w.Int("removed", u->m_removed);
            w.Int("contact", u->m_contactId);
        }
    }
    // Fighters are named by id because addresses differ between boards. Both pointers are
    // followed, so a pair must not outlive its units; RemoveDeadUnits drops such pairs.
    for (int p = 0; p < b.GetFightCount(); p++) {
        const CKibUnitPair* pair = b.GetFight(p);
        w.Mark("\npair ");
        w.Int("a", pair->m_a->m_objectId);
        w.Int("b", pair->m_b->m_objectId);
        w.Int("phase", pair->m_phase);
    }
    w.Mark("\n");
}
} // namespace

std::string KibDumpBoard(const CKibBoard& b, bool reflect)
{
    Writer w{std::string(), reflect};
    Walk(b, w);
    return w.text;
}

uint64_t KibHashBoard(const CKibBoard& b, bool reflect)
{
    Hasher h{0xCBF29CE484222325ull, reflect};
    Walk(b, h);
    return h.hash;
}
