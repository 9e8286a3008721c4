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
        if (m_Time != o.m_Time) return m_Time < o.m_Time;
        if (m_Side != o.m_Side) return m_Side < o.m_Side;
        if (m_Lane != o.m_Lane) return m_Lane < o.m_Lane;
        if (m_Type != o.m_Type) return m_Type < o.m_Type;
        return m_Argument < o.m_Argument;
    }

    int m_Type = 0;
    uint8_t m_Lane = 0;
    uint8_t m_Side = 0;
    int m_Argument = 0;
    uint32_t m_Time = 0;
};
