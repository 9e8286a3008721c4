#pragma once
// A game object over the fake application, with its resources loaded or about to be.
#include "game/KibButton.h"
#include "game/KibButtonManager.h"
#include "game/KibTouchTable.h"
#include "game/screens/GameState.h"
#include "game/screens/KibState.h"
#include "platform/application/QuorLanguage.h"
#include "tests/game/screens/KibFakeApplication.h"

#include <gtest/gtest.h>

// The game's language packs are the platform's to find; here the test says whether they are.
class CKibTestGameState : public CGameState {
public:
    int OpenLanguage() override
    {
        ++languageOpens;
        if (services) services->SetGameLanguage(new CQuorLanguage);
        return languageResult;
    }
    int languageResult = TE_OK;
    int languageOpens = 0;
    // The platform's services, which keep the game's language object.
    CQuorGameServices* services = nullptr;
};

// The number of updates a full preload takes: every sound, every image, then one that
// marks the game loaded.
constexpr int kPreloadUpdates = KIB_SOUND_COUNT + KIB_IMAGE_COUNT + 1;
constexpr float kFrame = 1.0f / 60.0f;

struct GameFixture : ::testing::Test {
    void SetUp() override
    {
        g_TouchPoints.Clear();
        app.ProvideAll();
        app.session = std::make_unique<CKibFakeSession>();
        app.session->AddPlayer(100);
        app.session->AddPlayer(200);
        game.services = &app.GetGameServices();
        app.InitGame(game);
    }
    void TearDown() override
    {
        game.Release();
        g_TouchPoints.Clear();
    }
    // LoadResources, then updates until the game is loaded and its screens run.
    void Start()
    {
        game.LoadResources();
        for (int i = 0; i < kPreloadUpdates + 1; ++i) game.Update(kFrame);
    }
    // One frame as the platform runs it: update, then draw.
    void Frame(float seconds = kFrame)
    {
        game.Update(seconds);
        app.gc.calls.clear();
        game.Render();
    }
    void Run(float seconds)
    {
        for (float t = 0; t < seconds; t += kFrame) Frame();
    }
    void Tap(float x, float y)
    {
        game.OnPointerDown(0, int(x), int(y));
        Frame();
        game.OnPointerUp(0, int(x), int(y));
        Frame();
    }
    CKibState* Top() { return game.GetTopState(); }
    CKibButtonManager* MenuButtons();

    CKibFakeApplication app;
    CKibTestGameState game;
};
