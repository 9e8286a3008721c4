#include "tests/game/KibBoardDump.h"

#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"

#include <cstdio>
#include <cstring>

namespace {
struct Writer {
    std::string text;
    bool reflect;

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
    void Point(const char* name, const CTorvelVector2& p)
    {
        const float s = reflect ? -1.0f : 1.0f;
        std::string n(name);
        Float((n + ".x").c_str(), p.x * s);
        Float((n + ".y").c_str(), p.y * s);
    }
};
} // namespace

std::string KibDumpBoard(const CKibBoard& b, bool reflect)
{
    Writer w{std::string(), reflect};
    w.Int("over", b.m_GameOver);
    w.Int("result", b.m_Result);
    for (int s = 0; s < 2; s++) {
        w.text += "\nside ";
        w.Int("energy", b.m_Energy[s]);
        w.Int("maxEnergy", b.m_MaxEnergy[s]);
        w.Int("plasma", b.m_Plasma[s]);
        w.Int("maxPlasma", b.m_MaxPlasma[s]);
        w.Int("base", b.m_BaseHealth[s]);
        w.Int("baseMax", b.m_BaseMaximum[s]);
        w.Int("down", b.m_BaseDownTime[s]);
    }
    for (int l = 0; l < KIB_LANES; l++) {
        const CKibLane* lane = b.GetLane(l);
        w.text += "\nlane ";
        for (int s = 0; s < 2; s++) {
            const CKibTower* t = lane->GetTower(s);
            w.Point("end", lane->GetTowerPosition(s));
            w.Point("tower", t->m_Position);
            w.Float("radius", t->m_Radius);
            w.Int("shield", t->m_Shield);
            w.Int("maxShield", t->m_MaxShield);
            w.Int("build", t->m_BuildTimer);
            w.Int("bits", t->m_State);
            w.Int("building", t->m_BuildingType);
            w.Int("booster", t->m_PendingBooster);
            w.Float("front", lane->GetFront(s));
        }
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            const CKibUnit* u = lane->GetUnit(k);
            w.text += "\n  unit ";
            w.Int("type", u->m_Type);
            w.Int("booster", u->m_Booster);
            w.Int("id", u->m_ObjectId);
            w.Int("side", u->m_Side);
            w.Int("lane", u->m_Lane);
            w.Float("speed", u->m_Speed);
            w.Int("health", u->m_Health);
            w.Int("max", u->m_MaxHealth);
            w.Int("attack", u->m_Attack);
            w.Int("charge", u->m_Charge);
            w.Int("value", u->m_Value);
            w.Int("birth", u->m_BirthTime);
            w.Int("state", u->m_State);
            w.Point("pos", u->m_Position);
            w.Point("dir", u->m_Direction);
            w.Point("look", u->m_LookAhead);
            w.Float("radius", u->m_Radius);
            w.Float("contactRadius", u->m_ContactRadius);
            w.Float("progress", u->m_Progress);
            w.Int("interval", u->m_AttackInterval);
            w.Int("timer", u->m_ActionTimer);
            w.Int("inField", u->m_InField);
            w.Int("removed", u->m_Removed);
            w.Int("contact", u->m_ContactId);
        }
    }
    for (int p = 0; p < b.GetFightCount(); p++) {
        const CKibUnitPair* pair = b.GetFight(p);
        w.text += "\npair ";
        w.Int("a", pair->m_A->m_ObjectId);
        w.Int("b", pair->m_B->m_ObjectId);
        w.Int("phase", pair->m_Phase);
    }
    w.text += "\n";
    return w.text;
}
