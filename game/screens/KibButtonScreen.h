#pragma once
// A game screen made of one page set of buttons: it owns the button manager, builds its
// buttons when attached and again when the screen size changes, leaves by switching to the
// empty page, and takes pointer and key input only through the buttons, which read the
// touch table themselves.
#include "game/screens/KibState.h"

class CKibButtonManager;

class CKibButtonScreen : public CKibState {
public:
    explicit CKibButtonScreen(int type) : CKibState(type) {}
    ~CKibButtonScreen() override;

    [[nodiscard]] int Attach(CGameState* game) override;
    void Detach() override;
    void OnResize(int, int) override { Build(); }
    void ReloadResources() override;
    void UnloadResources() override;
    int OnPointerDown(int, int, int) override { return kHandled; }
    int OnPointerMove(int, int, int) override { return kHandled; }
    int OnPointerUp(int, int, int) override { return kHandled; }
    int OnKeyDown(int) override { return kHandled; }
    void OnButtonPressed(CKibButton*) override {}
    void OnButtonHeld(CKibButton*) override {}

    // Hides the buttons on the way to the empty page; the screen finishes once they are.
    void Leave();
    int IsLeaving() const { return m_leaving; }
    CKibButtonManager* GetButtons() const { return m_buttons; }

protected:
    // Clears the manager and adds every button again.
    virtual void Build() = 0;
    // Whether the screen is leaving and its buttons have gone.
    int HasLeft() const;

    CKibButtonManager* m_buttons = nullptr;
    int m_leaving = 0;
};
