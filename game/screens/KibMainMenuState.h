#pragma once
// The main menu: play against the computer at one of three difficulties, ask the platform
// for an online match, open the help or leave the game. Three pages of buttons under a title
// that stays while the pages change.
#include "game/screens/KibState.h"

class CKibButtonManager;

// Button ids of the menu.
enum KibMainMenuButton : int {
    KIB_MENU_PLAY = 0,
    KIB_MENU_HELP = 1,
    KIB_MENU_EXIT = 2,
    KIB_MENU_SINGLE_PLAY = 3,
    KIB_MENU_MULTI_PLAY = 4,
    KIB_MENU_BACK_TO_START = 5,
    KIB_MENU_EASY = 6,
    KIB_MENU_MEDIUM = 7,
    KIB_MENU_HARD = 8,
    KIB_MENU_BACK_TO_MODES = 9,
    KIB_MENU_TITLE = 10,
};

// The menu's pages; the title lives on a page of its own and joins the other three.
enum KibMainMenuPage : int {
    KIB_MENU_PAGE_TITLE = -1,
    KIB_MENU_PAGE_START = 0,
    KIB_MENU_PAGE_MODES = 1,
    KIB_MENU_PAGE_LEVELS = 2,
};

// The computer's difficulty the menu hands to the play screen as its parameter.
enum KibDifficulty : int {
    KIB_DIFFICULTY_EASY = 0,
    KIB_DIFFICULTY_MEDIUM = 1,
    KIB_DIFFICULTY_HARD = 2,
};

class CKibMainMenuState : public CKibState {
public:
    // Page 0 grows in this long after the menu was first drawn.
    static constexpr float kFirstPageDelay = 0.1f;

    CKibMainMenuState() : CKibState(KIB_STATE_MAIN_MENU) {}
    ~CKibMainMenuState() override;

    int Attach(CGameState* game) override;
    void Detach() override;
    int Update(float seconds) override;
    void Render() override;
    void Back() override;
    void OnResize(int width, int height) override;
    void ReloadResources() override;
    void UnloadResources() override;
    int OnPointerDown(int, int, int) override { return 1; }
    int OnPointerMove(int, int, int) override { return 1; }
    int OnPointerUp(int, int, int) override { return 1; }
    int OnKeyDown(int) override { return 1; }

    void OnButtonPressed(CKibButton*) override {}
    void OnButtonClicked(CKibButton* button) override;
    void OnButtonHeld(CKibButton*) override {}

    void Leave();
    void BuildPages();
    CKibButtonManager* GetButtons() const { return m_buttons; }

private:
    void LeaveTo(int nextType);

    CKibButtonManager* m_buttons = nullptr;
    float m_pageDelay = 0.0f;
    int m_leaving = 0;
    int m_rendered = 0;
    int m_firstPageShown = 0;
};
