#pragma once
// One time-stamped match command.
#include <cstdint>

enum : int {
    KIB_CMD_NONE = 0,
    // 1..3 create a unit of that type, 4..6 set a lane end's pending booster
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
