#pragma once
// The base of the game's screens. The game object creates a screen by type, updates and
// draws the top one, forwards input and platform events to it, and replaces it by the type
// it names as its successor once it has finished.
#include "engine/runtime/TorvelTypes.h"
#include "game/KibButtonListener.h"

class CGameState;

enum KibStateType : int {
    KIB_STATE_LEAVE_GAME = 0, // as a next type: the game quits to the platform
    KIB_STATE_MAIN_MENU = 1,
    KIB_STATE_CONNECTING = 2,
    KIB_STATE_HELP = 3,
    KIB_STATE_PLAY = 4,
};

class CKibState : public CKibButtonListener {
public:
    explicit CKibState(int type) : m_type(type) {}
    ~CKibState() override = default;
    CKibState(const CKibState&) = delete;
    CKibState& operator=(const CKibState&) = delete;

    [[nodiscard]] virtual int Attach(CGameState* game)
    {
        m_game = game;
        return TE_OK;
    }
    virtual void Detach() {}
    virtual int Update(float seconds) = 0;
    virtual void Render() = 0;
    virtual void Finish() { m_finished = 1; }
    virtual int IsFinished() { return m_finished; }
    virtual int GetNextType() { return m_nextType; }
    virtual int GetType() { return m_type; }
    virtual void SetParameter(int value) { m_parameter = value; }
    virtual int GetParameter() { return m_parameter; }
    virtual void Back() {}
    virtual void OnResize(int, int) {}
    virtual void ReloadResources() {}
    virtual void UnloadResources() {}
    // What the input operations answer: whether the screen took the event.
    static constexpr int kNotHandled = 0;
    static constexpr int kHandled = 1;
    virtual int OnPointerDown(int, int, int) { return kNotHandled; }
    virtual int OnPointerMove(int, int, int) { return kNotHandled; }
    virtual int OnPointerUp(int, int, int) { return kNotHandled; }
    virtual int OnKeyDown(int) { return kNotHandled; }
    virtual void OnGameDisconnected(int) {}
    virtual void OnMatchRequestFailed() {}
    virtual void OnOpponentLeft(int) {}
    virtual void OnSessionEnd() {}

protected:
    CGameState* m_game = nullptr;
    int m_nextType = KIB_STATE_LEAVE_GAME;
    int m_type;
    int m_finished = 0;
    int m_parameter = 0;
};
