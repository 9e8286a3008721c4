#pragma once
// A short board animation the rules do not see: the burst a dying unit leaves, or plasma
// flying to the base of the side that collected it, where it flashes that side's bar.
#include "engine/runtime/TorvelVector.h"

#include <cstdint>

class CKibBoard;
class IKibGameContext;

enum KibEffectType : int {
    KIB_EFFECT_DEATH = 1,
    KIB_EFFECT_PLASMA_FLIGHT = 2,
};

class CKibEffect {
public:
    // Nine cells at this rate: a death lasts 0.6 s.
    static constexpr float kDeathCellsPerSecond = 15.0f;
    static constexpr int kLastCell = 8;
    static constexpr int kCells = 9;
    // A flight covers its path at this rate: it lasts 0.5 s.
    static constexpr float kFlightRate = 2.0f;
    // A death burst is drawn larger than the unit.
    static constexpr float kDeathScale = 1.5f;
    // The colour a landing flight flashes its side's base bar with.
    static constexpr uint32_t kFlashColour = 0xFFFF54B9;

    virtual ~CKibEffect() = default;

    void Init(IKibGameContext* game, CKibBoard* board, int type, const CTorvelVector2& position,
              const CTorvelVector2& halfSize, int side);
    int Update(float seconds);
    void Render();

    CKibBoard* m_board = nullptr;
    IKibGameContext* m_game = nullptr;
    CTorvelVector2 m_position{0, 0};
    CTorvelVector2 m_halfSize{0, 0};
    CTorvelVector2 m_start{0, 0};
    CTorvelVector2 m_end{0, 0};
    int m_side = 0;
    int m_finished = 0;
    int m_type = 0;
    float m_elapsed = 0.0f;
    float m_frameTime = 0.0f;
    int m_frame = 0;

private:
    int UpdateDeath(float seconds);
    int UpdateFlight();
    void Draw(int image, const CTorvelVector2& halfSize);
};
