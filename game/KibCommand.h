#pragma once
// One time-stamped match command.
#include <cstdint>

// What a player orders at a lane end: the selector's entries, the peer packets' kind and the
// argument of the paying commands.
enum : int {
    KIB_ORDER_NONE = 0,
    KIB_ORDER_SMALL_UNIT = 1,
    KIB_ORDER_MEDIUM_UNIT = 2,
    KIB_ORDER_LARGE_UNIT = 3,
    KIB_ORDER_SPEED_BOOSTER = 4,
    KIB_ORDER_HEALTH_BOOSTER = 5,
    KIB_ORDER_ATTACK_BOOSTER = 6,
    KIB_ORDER_PLASMA_FILL = 9,
};

// The kinds of match command. A unit order is a paying command at the order time and the
// unit's creation KIB_UNIT_ORDER_DELAY later; a booster order sets the pending booster and
// pays for it at the order time.
enum : int {
    KIB_CMD_NONE = 0,
    // Create a unit of that type (KIB_UNIT_SMALL..KIB_UNIT_LARGE).
    KIB_CMD_CREATE_SMALL = 1,
    KIB_CMD_CREATE_MEDIUM = 2,
    KIB_CMD_CREATE_LARGE = 3,
    // Set the lane end's pending booster, which the next unit made there takes.
    KIB_CMD_SPEED_BOOSTER = 4,
    KIB_CMD_HEALTH_BOOSTER = 5,
    KIB_CMD_ATTACK_BOOSTER = 6,
    KIB_CMD_PAY_UNIT = 7,
    KIB_CMD_PAY_BOOSTER = 8,
    KIB_CMD_PLASMA_FILL = 9,
};

class CKibCommand {
public:
    // The order both devices run commands in: by time, then by every other field, so that
    // commands of one millisecond run alike whichever device merged them first.
    bool Precedes(const CKibCommand& o) const
    {
        if (m_time != o.m_time) return m_time < o.m_time;
        if (m_side != o.m_side) return m_side < o.m_side;
        if (m_lane != o.m_lane) return m_lane < o.m_lane;
        if (m_type != o.m_type) return m_type < o.m_type;
        return m_argument < o.m_argument;
    }

    int m_type = 0;
    uint8_t m_lane = 0;
    uint8_t m_side = 0;
    int m_argument = 0;
    uint32_t m_time = 0;
};
