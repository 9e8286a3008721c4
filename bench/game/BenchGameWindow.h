#pragma once
// The game in the real platform application's OpenGL ES window, from the packs the build
// made, on a stepped clock: each frame moves the match by a frame's time however long it
// takes here. Benchmarks of the game's frames and memory share it.
#include "game/KibClock.h"

#include <string>

class CGameState;
class CKibPlayState;
class CQuorHallixApplication;
class ITorvelGraphicsExt;

class CBenchGameWindow {
public:
    static constexpr uint32_t kFrameMs = 16;
    static constexpr float kFrameSeconds = 0.016f;

    CBenchGameWindow() = default;
    ~CBenchGameWindow();
    CBenchGameWindow(const CBenchGameWindow&) = delete;
    CBenchGameWindow& operator=(const CBenchGameWindow&) = delete;

    // Starts the application with a scratch home folder and the game loaded, its main menu
    // on top; false with Failure() saying which step did not come.
    bool Open(const char* scratchPrefix);
    // From the main menu a match against the computer, through its countdown; null when none.
    CKibPlayState* StartMatch(int difficulty);
    // One frame: the clock, the game's update and, when asked, its drawing up to the last GL
    // call of the frame (the present is the caller's).
    void Frame(bool draw = true);
    // The window as last drawn, saved beside the benchmark program for people to look at.
    void SaveScreenshot(const char* name);
    const char* Failure() const { return m_failure; }

    CKibSteppedClock m_clock{1000};
    CQuorHallixApplication* m_app = nullptr;
    CGameState* m_game = nullptr;
    ITorvelGraphicsExt* m_gl = nullptr;

private:
    const char* m_failure = "no OpenGL ES window (run under Xvfb)";
};
