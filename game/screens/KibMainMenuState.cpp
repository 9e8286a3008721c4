/*
 * Builds the main menu as pages of one button manager and turns clicks into page changes or a move
 * to another game state. BuildPages places the buttons from the screen size and resets the flags
 * that hold back the first page. Render sets m_rendered, and only then does Update count the delay
 * and switch to the start page. Leaving takes two steps: LeaveTo stores the next state and begins
 * the departure, and Update calls Finish once HasLeft reports it done.
 */
#include "game/screens/KibMainMenuState.h"

#include "game/GameTables.h"
#include "game/KibButton.h"
#include "game/KibButtonManager.h"
#include "game/screens/GameState.h"
#include "game/screens/KibMenuLayout.h"

#include <iterator>

namespace {
struct MenuButton {
    int page;
    int id;
    int image;
    CTorvelVector2 centre;
    float half;
};

// The counts say how many of the five places are used, as pages with four buttons leave the last
// one zero.
struct PageOrder {
    int page;
    int touch[5];
    int touchCount;
    int draw[5];
    int drawCount;
};

// Touch and draw orders of each page; the last drawn is on top.
const PageOrder kOrders[] = {
    {KIB_MENU_PAGE_START,
     {KIB_MENU_PLAY, KIB_MENU_HELP, KIB_MENU_EXIT, KIB_MENU_TITLE},
     4,
     {KIB_MENU_EXIT, KIB_MENU_HELP, KIB_MENU_TITLE, KIB_MENU_PLAY},
     4},
    {KIB_MENU_PAGE_MODES,
     {KIB_MENU_MULTI_PLAY, KIB_MENU_SINGLE_PLAY, KIB_MENU_BACK_TO_START, KIB_MENU_TITLE},
     4,
     {KIB_MENU_BACK_TO_START, KIB_MENU_MULTI_PLAY, KIB_MENU_TITLE, KIB_MENU_SINGLE_PLAY},
     4},
    {KIB_MENU_PAGE_LEVELS,
     {KIB_MENU_EASY, KIB_MENU_MEDIUM, KIB_MENU_HARD, KIB_MENU_BACK_TO_MODES, KIB_MENU_TITLE},
     5,
     {KIB_MENU_BACK_TO_MODES, KIB_MENU_EASY, KIB_MENU_TITLE, KIB_MENU_MEDIUM, KIB_MENU_HARD},
     5},
};
} // namespace

void CKibMainMenuState::BuildPages()
{
    if (!m_buttons || !m_game) return;
    // Makes a rebuild start empty, so no button is added twice.
    m_buttons->Clear();
    const CKibMenuLayout l(static_cast<float>(m_game->GetScreenWidth()),
                           static_cast<float>(m_game->GetScreenHeight()));
    const float h = l.h;
    const CTorvelVector2 c = l.anchor;
    // Offsets along the diagonal, as a share of the two neighbours' half sizes added up. With h at
    // 720, help is 0.65 * (80 + 120) = 130 each way, about 184 from play's centre, so the two
    // overlap a little. The factor 0.75 sets easy 99 each way, about 140 from medium against half
    // sizes of 132, which leaves a gap.
    const float help = 0.65f * (h / 9 + h / 6);
    const float easy = 0.75f * (h / 10 + h / 12);
    const float hard = 0.75f * (h / 8 + h / 10);
    const MenuButton buttons[] = {
        {KIB_MENU_PAGE_TITLE, KIB_MENU_TITLE, KIB_IMAGE_TITLE, {0.5f * l.w, 0.45f * h}, 0.3f * h},
        {KIB_MENU_PAGE_START, KIB_MENU_PLAY, KIB_IMAGE_PLAY, c, h / 6},
        {KIB_MENU_PAGE_START, KIB_MENU_HELP, KIB_IMAGE_HELP, {c.x + help, c.y - help}, h / 9},
        {KIB_MENU_PAGE_START, KIB_MENU_EXIT, KIB_IMAGE_EXIT, l.corner, l.cornerHalf},
        {KIB_MENU_PAGE_MODES,
         KIB_MENU_SINGLE_PLAY,
         KIB_IMAGE_SINGLE_PLAY,
         {c.x - 0.1f * h, c.y + 0.1f * h},
         h / 8},
        {KIB_MENU_PAGE_MODES,
         KIB_MENU_MULTI_PLAY,
         KIB_IMAGE_MULTI_PLAY,
         {c.x + 0.1f * h, c.y - 0.1f * h},
         h / 8},
        {KIB_MENU_PAGE_MODES, KIB_MENU_BACK_TO_START, KIB_IMAGE_EXIT, l.corner, l.cornerHalf},
        {KIB_MENU_PAGE_LEVELS,
         KIB_MENU_EASY,
         KIB_IMAGE_LEVEL_EASY,
         {c.x - easy, c.y + easy},
         h / 12},
        {KIB_MENU_PAGE_LEVELS, KIB_MENU_MEDIUM, KIB_IMAGE_LEVEL_MEDIUM, c, h / 10},
        {KIB_MENU_PAGE_LEVELS,
         KIB_MENU_HARD,
         KIB_IMAGE_LEVEL_HARD,
         {c.x + hard, c.y - hard},
         h / 8},
        {KIB_MENU_PAGE_LEVELS, KIB_MENU_BACK_TO_MODES, KIB_IMAGE_EXIT, l.corner, l.cornerHalf},
    };
    for (const MenuButton& b : buttons) {
        CKibButton* button =
            m_buttons->AddButton(b.centre, {b.half, b.half}, b.image, b.id, b.page);
        if (b.id != KIB_MENU_TITLE) continue;
        // The title stays on the screen while the pages change.
        button->m_inTransitions = 0;
        // One and the same title button joins the three pages, so there is no second copy to keep
        // in step.
        for (int page : {KIB_MENU_PAGE_START, KIB_MENU_PAGE_MODES, KIB_MENU_PAGE_LEVELS})
            m_buttons->AddToPage(button, page);
    }
    // Comes after the loop because the orders name buttons by id.
    for (const PageOrder& o : kOrders)
        m_buttons->SetPageOrders(o.page, o.touch, o.touchCount, o.draw, o.drawCount);
    // A rebuilt menu again waits for a picture and the delay before its first page comes up.
    m_rendered = 0;
    m_firstPageShown = 0;
}

int CKibMainMenuState::Update(float seconds)
{
    if (!m_buttons) return TE_OK;
    m_buttons->Update(seconds);
    if (HasLeft()) Finish();
    // Time before the first Render does not count, so a slow start cannot use up the delay unseen.
    if (m_firstPageShown || !m_rendered) return TE_OK;
    m_pageDelay += seconds;
    if (m_pageDelay > kFirstPageDelay) {
        m_buttons->SwitchPage(KIB_MENU_PAGE_START);
        m_firstPageShown = 1;
        m_pageDelay = 0.0f;
    }
    return TE_OK;
}

void CKibMainMenuState::Render()
{
    if (m_game) {
        // Drawn in this order, the unit picture lies over the back slime and under the front one.
        for (int layer :
             {KIB_LAYER_BACK_SLIME, KIB_LAYER_EMPTY, KIB_LAYER_UNIT_PICTURE, KIB_LAYER_FRONT_SLIME})
            m_game->DrawBackgroundLayer(layer);
    }
    if (m_buttons) m_buttons->Render();
    m_rendered = 1;
}

void CKibMainMenuState::LeaveTo(int nextType)
{
    // Set before leaving begins, so the target is known by the time Update calls Finish.
    m_nextType = nextType;
    Leave();
}

void CKibMainMenuState::Back()
{
    // Goes up one page from the levels or the modes; from the start page it leaves the game. The
    // page is read through a null check, and the switches run only for a page the manager itself
    // reported.
    const int page = m_buttons ? m_buttons->GetCurrentPage() : KIB_PAGE_NO_CURRENT;
    if (page == KIB_MENU_PAGE_LEVELS)
        m_buttons->SwitchPage(KIB_MENU_PAGE_MODES);
    else if (page == KIB_MENU_PAGE_MODES)
        m_buttons->SwitchPage(KIB_MENU_PAGE_START);
    else
        LeaveTo(KIB_STATE_LEAVE_GAME);
}

void CKibMainMenuState::OnButtonClicked(CKibButton* button)
{
    if (!button || !m_buttons) return;
    switch (button->m_id) {
    case KIB_MENU_PLAY: m_buttons->SwitchPage(KIB_MENU_PAGE_MODES); break;
    case KIB_MENU_SINGLE_PLAY: m_buttons->SwitchPage(KIB_MENU_PAGE_LEVELS); break;
    case KIB_MENU_BACK_TO_START: m_buttons->SwitchPage(KIB_MENU_PAGE_START); break;
    case KIB_MENU_BACK_TO_MODES: m_buttons->SwitchPage(KIB_MENU_PAGE_MODES); break;
    case KIB_MENU_MULTI_PLAY: LeaveTo(KIB_STATE_CONNECTING); break;
    case KIB_MENU_HELP: LeaveTo(KIB_STATE_HELP); break;
    case KIB_MENU_EXIT: LeaveTo(KIB_STATE_LEAVE_GAME); break;
    case KIB_MENU_EASY:
    case KIB_MENU_MEDIUM:
    case KIB_MENU_HARD:
        // Needs the three level ids to be consecutive and in the order of the difficulties: an id
        // one past easy gives the difficulty one past easy.
        m_parameter = button->m_id - KIB_MENU_EASY + KIB_DIFFICULTY_EASY;
        // Clears the last match before the play state is entered.
        if (m_game) m_game->ResetMatch();
        LeaveTo(KIB_STATE_PLAY);
        break;
    default: break;
    }
}
