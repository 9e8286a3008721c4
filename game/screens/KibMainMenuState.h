#pragma once
// The main menu: play against the computer at one of three difficulties, ask the platform
// for an online match, open the help or leave the game. Three pages of buttons under a title
// that stays while the pages change.
#include "game/screens/KibButtonScreen.h"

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

class CKibMainMenuState : public CKibButtonScreen {
public:
    // Page 0 grows in this long after the menu was first drawn.
    static constexpr float kFirstPageDelay = 0.1f;

    CKibMainMenuState() : CKibButtonScreen(KIB_STATE_MAIN_MENU) {}

    int Update(float seconds) override;
    void Render() override;
    void Back() override;
    void OnButtonClicked(CKibButton* button) override;

    // The three pages and the title; no page is shown until the first drawing.
    void BuildPages();

protected:
    void Build() override { BuildPages(); }

private:
    void LeaveTo(int nextType);

    float m_pageDelay = 0.0f;
    int m_rendered = 0;
    int m_firstPageShown = 0;
};
