#pragma once
// Matches against the computer one after another, as a player goes through them: a
// difficulty on the main menu, the match played to its result by a second computer on
// side 0, a moment on the result, then the play screen's exit button back to the menu.
#include <cstdint>
#include <functional>

class CGameState;

struct KibSeriesMatch {
    int difficulty = 0;
    int result = 0;        // KIB_RESULT_*, none when the match reached the cap
    uint32_t matchMs = 0;  // the match clock at the result
    int backAtTheMenu = 0; // the main menu was on top again afterwards
};

class CKibMatchSeries {
public:
    // A match that long ends the run without a result.
    static constexpr uint32_t kCapMs = 20u * 60u * 1000u;
    static constexpr float kFrameSeconds = 0.016f;

    // frame(draw) runs one frame of the game, stepping the caller's clock by a frame.
    CKibMatchSeries(CGameState* game, std::function<void(bool draw)> frame)
        : m_game(game), m_frame(std::move(frame))
    {}
    // One match from the main menu back to it.
    KibSeriesMatch PlayOne(int difficulty);

    // Every n-th frame is drawn (0: none).
    int m_drawEvery = 0;

private:
    void Frame();

    CGameState* m_game;
    std::function<void(bool)> m_frame;
    long m_frames = 0;
};
