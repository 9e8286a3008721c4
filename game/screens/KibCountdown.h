#pragma once
// The four seconds before a match: three alerts, then the go sound, each count zooming up
// from the board's centre and fading in and out within its second.
class CGameState;

class CKibCountdown {
public:
    // Counts 0..3; the countdown is done once the count passes the last.
    static constexpr int kLastCount = 3;
    static constexpr float kCountSeconds = 1.0f;
    static constexpr float kSoundAfter = 0.2f;

    explicit CKibCountdown(CGameState* game) : m_game(game) {}

    void Update(float dt);
    void Render();
    int IsDone() const { return m_done; }

    CGameState* m_game;
    int m_done = 0;
    float m_elapsed = 0.0f;
    int m_count = 0;
    int m_soundPlayed = 0;
};
