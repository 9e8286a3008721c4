#pragma once
// The computer opponent: after a random delay that depends on the difficulty it looks for a
// free lane end of its own and orders a unit there through the play screen's selection
// step. Its choice reads no touches.
class CGameState;
class CKibMatchSimulator;

class CKibComputerPlayer {
public:
    CKibComputerPlayer() = default;

    void Init(CGameState* game, CKibMatchSimulator* simulator);
    void DrawDelay();
    void DrawKind();
    void Update(float dt);
    void Act();
    // The delay bounds of a difficulty (any other value: those before it is set).
    static void DelayBounds(int difficulty, float* lower, float* upper);

    int m_side = 1;
    float m_elapsed = 0.0f;
    float m_delay = 0.0f;
    int m_nextKind = 0; // 0 small, 1 medium, 2 large
    int m_difficulty = -1;
    CGameState* m_game = nullptr;
    CKibMatchSimulator* m_simulator = nullptr;
    // Decisions that ordered a unit, for tests.
    int m_orders = 0;
};
