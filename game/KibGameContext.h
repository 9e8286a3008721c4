#pragma once
// What the match core needs of the game object, its play screen and the graphics context.
// The game object implements it; tests fill it in.
#include <cstdint>

class CKibCamera;

class IKibGameContext {
public:
    virtual ~IKibGameContext() = default;

    // The game's camera, sized to the screen by every board that binds to it.
    virtual CKibCamera* GetCamera() = 0;
    // The graphics context's size in pixels.
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    // Whether a play screen exists; only then do the next two mean anything.
    virtual int HasPlayScreen() = 0;
    // The play screen's match clock: reads it anew and returns the match time.
    virtual uint32_t UpdatePlayClock() = 0;
    virtual int IsSinglePlayer() = 0;
};
