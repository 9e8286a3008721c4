#pragma once
// A game object as the match core sees it, with a clock the test sets.
#include "game/KibCamera.h"
#include "game/KibGameContext.h"

class CKibTestContext : public IKibGameContext {
public:
    CKibCamera* GetCamera() override { return &m_camera; }
    int GetScreenWidth() override { return m_width; }
    int GetScreenHeight() override { return m_height; }
    int HasPlayScreen() override { return m_playScreen; }
    uint32_t UpdatePlayClock() override { return m_clock; }
    int IsSinglePlayer() override { return m_singlePlayer; }

    CKibCamera m_camera;
    int m_width = 800;
    int m_height = 480;
    uint32_t m_clock = 0;
    int m_playScreen = 0;
    int m_singlePlayer = 0;
};
