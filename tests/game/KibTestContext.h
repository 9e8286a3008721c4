#pragma once
// A game object as the match core sees it, with a clock the test sets.
#include "game/KibCamera.h"
#include "game/KibGameContext.h"

class CKibTestContext : public IKibGameContext {
public:
    CKibCamera* GetCamera() override { return &m_Camera; }
    int GetScreenWidth() override { return m_Width; }
    int GetScreenHeight() override { return m_Height; }
    int HasPlayScreen() override { return m_PlayScreen; }
    uint32_t UpdatePlayClock() override { return m_Clock; }
    int IsSinglePlayer() override { return m_SinglePlayer; }

    CKibCamera m_Camera;
    int m_Width = 800;
    int m_Height = 480;
    uint32_t m_Clock = 0;
    int m_PlayScreen = 0;
    int m_SinglePlayer = 0;
};
