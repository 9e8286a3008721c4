#pragma once
// A box drawn over the help's demonstration board: a main box with a title, a text and the
// OK, previous, next and exit buttons; a pointer box framing a part of the board; or a
// selector box framing entries of a unit selector. It fades in and out in a quarter second.
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelString.h"

class CGameState;
class CKibBoard;
class CKibButton;
class CKibButtonManager;
class CKibUnitSelector;

enum : int {
    KIB_HELP_BOX_MAIN = 0,
    KIB_HELP_BOX_POINTER = 1,
    KIB_HELP_BOX_SELECTOR = 2,
};

// The ids of the help screen's buttons; the box buttons live in the help's manager.
enum : int {
    KIB_HELP_BUTTON_EXIT = 1,
    KIB_HELP_BUTTON_OK = 2,
    KIB_HELP_BUTTON_PREVIOUS = 3,
    KIB_HELP_BUTTON_NEXT = 4,
};

class CKibHelpTextBox {
public:
    static constexpr float kFadeSeconds = 0.25f;
    static constexpr const char* kFont = "main-b.fnt";

    CKibHelpTextBox() = default;
    ~CKibHelpTextBox();
    CKibHelpTextBox(const CKibHelpTextBox&) = delete;
    CKibHelpTextBox& operator=(const CKibHelpTextBox&) = delete;

    void InitMain(CGameState* game, CKibButtonManager* buttons, const CTorvelString& title,
                  const CTorvelString& text);
    void InitPointer(CGameState* game, CKibButtonManager* buttons, const CTorvelVector2& centre,
                     const CTorvelVector2& half);
    void InitSelector(CGameState* game, CKibButtonManager* buttons, CKibBoard* board, int entry);
    void Show();
    void Hide();
    // 1 once the box has faded out.
    int Update(float seconds);
    void Layout();
    void Draw();

    CGameState* m_game = nullptr;
    CKibButtonManager* m_buttons = nullptr;
    CKibBoard* m_board = nullptr;
    CKibUnitSelector* m_selector = nullptr;
    CRect m_frame[9]{};
    CRect m_titleRect{0, 0, 0, 0};
    CRect m_textRect{0, 0, 0, 0};
    CRect m_measureRect{0, 0, 0, 0};
    int m_scroll = 0;
    int m_overflow = 0;
    int m_entry = 0;
    int m_kind = KIB_HELP_BOX_MAIN;
    CTorvelVector2 m_centre{0, 0};
    CTorvelVector2 m_half{0, 0};
    CTorvelVector2 m_baseCentre{0, 0};
    CTorvelVector2 m_baseHalf{0, 0};
    CTorvelString m_title;
    CTorvelString m_text;
    float m_showTimer = 0.0f;
    float m_hideTimer = 0.0f;
    float m_visibility = 0.0f;
    int m_showing = 0;
    int m_hiding = 0;
    int m_shown = 0;
    int m_hidden = 0;

private:
    void ShowButtons(int show);
    int LineHeight();
};

// The box buttons in the order they are shown, hidden and removed.
extern const int g_HelpBoxButtons[4];
