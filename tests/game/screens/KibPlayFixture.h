#pragma once
// A game object on a stepped clock: every frame moves the clock by the frame's time, so a
// match runs headless as fast as the machine allows.
#include "game/KibClock.h"
#include "game/screens/KibMainMenuState.h"
#include "game/screens/KibPlayState.h"
#include "tests/game/screens/KibGameFixture.h"

struct PlayFixture : GameFixture {
    static constexpr uint32_t kFrameMs = 16;
    static constexpr float kFrameSeconds = 0.016f;

    PlayFixture() { KibSetClockSource(&clock); }
    ~PlayFixture() override { KibSetClockSource(nullptr); }

    // One frame: the clock moves, the game updates and, when asked, draws.
    void StepFrame(bool render = false)
    {
        clock.Step(kFrameMs);
        game.Update(kFrameSeconds);
        if (render) {
            app.gc.calls.clear();
            game.Render();
        }
    }
    void StepFor(float seconds)
    {
        for (float t = 0; t < seconds; t += kFrameSeconds) StepFrame();
    }
    // A match against the computer as the main menu starts one.
    CKibPlayState* StartSingle(int difficulty, int seed = 1)
    {
        Start();
        app.SeedRandom(seed);
        game.DeleteAllStates();
        auto* menu = static_cast<CKibMainMenuState*>(game.CreateState(KIB_STATE_MAIN_MENU));
        menu->OnButtonClicked(menu->GetButtons()->FindButton(KIB_MENU_EASY + difficulty));
        StepFrame();
        StepFrame();
        return game.GetPlayScreen();
    }
    // Touch 0 down and up at a screen point, a frame each.
    // With oneFrameTaps both come before a single frame, as a touchpad's tap delivers them.
    void TapAt(float x, float y)
    {
        game.OnPointerDown(0, int(x), int(y));
        if (!oneFrameTaps) StepFrame();
        game.OnPointerUp(0, int(x), int(y));
        StepFrame();
        if (oneFrameTaps) StepFrame();
    }
    bool oneFrameTaps = false;

    CKibSteppedClock clock{1000};
};
