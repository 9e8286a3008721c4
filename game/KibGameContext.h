#pragma once
// What the match core, the buttons and the effects need of the game object, its play screen
// and the graphics context. The game object implements it; tests fill it in.
#include <cstdint>

// The layers of the animated menu background; the board draws the back slime and the empty
// layer under itself and the front slime over itself.
enum KibBackgroundLayer : int {
    KIB_LAYER_BACK_SLIME = 0,
    KIB_LAYER_FRONT_SLIME = 1,
    KIB_LAYER_EMPTY = 2,
    KIB_LAYER_UNIT_PICTURE = 3,
};

class CKibCamera;
class CTorvelSurface;
class ITorvelGraphicsContext;
class ITorvelSoundSource;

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

    // What drawing and sound need. The defaults are a game without an application: nothing
    // to draw on, no images, no sounds, music off. The simulation never calls these.

    // Where the game draws; null before the game has an application.
    virtual ITorvelGraphicsContext* GetGraphicsContext() { return nullptr; }
    // An image of the game's image table, null when it cannot be loaded.
    virtual CTorvelSurface* GetImage(int) { return nullptr; }
    // Plays a sound of the game's sound table; always non-zero plays it even while it sounds.
    virtual void PlaySound(int, int) {}
    // The cached sound, loaded on first use and not played; null when it cannot be loaded.
    virtual ITorvelSoundSource* GetSound(int) { return nullptr; }
    // The side the player on this device plays.
    virtual int GetLocalSide() { return 0; }
    // The platform's music volume, 0..100, and whether the music is muted.
    virtual int GetMusicVolume() { return 0; }
    virtual int IsMusicMuted() { return 1; }
    // Draws one layer of the animated background (a KibBackgroundLayer).
    virtual void DrawBackgroundLayer(int) {}
    // The play screen's plasma fills: 1 with its timer (s), period (s) and fills left, 0
    // when there is no play screen.
    virtual int GetPlasmaFill(float*, float*, int*) { return 0; }
};
