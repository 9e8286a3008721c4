/*
 * Plays a whole match through the game's own screens, from a difficulty on the main menu to the
 * result and back. Time passes only through the caller's frame callback, so each wait is a loop of
 * frames with a limit.
 */
#include "tests/game/screens/KibMatchSeries.h"

#include "game/KibBoard.h"
#include "game/KibButtonManager.h"
#include "game/screens/GameState.h"
#include "game/screens/KibComputerPlayer.h"
#include "game/screens/KibCountdown.h"
#include "game/screens/KibMainMenuState.h"
#include "game/screens/KibPlayState.h"

namespace {
// Frames a screen change may take at most.
constexpr int kChangeFrames = 600;
// The result shows this many frames before the exit button is pressed.
constexpr int kResultFrames = 90;
} // namespace

void CKibMatchSeries::Frame()
{
    // Counted across matches and before the test: with m_drawEvery at 3, frames 3, 6 and 9 are
    // drawn. The check for 0 also keeps the modulo from dividing by zero.
    ++m_frames;
    m_frame(m_drawEvery > 0 && m_frames % m_drawEvery == 0);
}

// Needs the main menu on top. An early return leaves backAtTheMenu at 0.
KibSeriesMatch CKibMatchSeries::PlayOne(int difficulty)
{
    KibSeriesMatch match;
    match.difficulty = difficulty;
    CKibState* top = m_game->GetTopState();
    if (!top || top->GetType() != KIB_STATE_MAIN_MENU) return match;
    auto* menu = static_cast<CKibMainMenuState*>(top);
    CKibButton* level = menu->GetButtons()->FindButton(KIB_MENU_EASY + difficulty);
    if (!level) return match;
    menu->OnButtonClicked(level);
    CKibPlayState* play = nullptr;
    for (int i = 0; i < kChangeFrames && !(play = m_game->GetPlayScreen()); ++i) Frame();
    if (!play) return match;
    CKibComputerPlayer side0;
    // The second computer works on the play screen's simulator, so it can be set up only once that
    // screen exists.
    side0.Init(m_game, play->GetSimulator());
    side0.m_side = 0;
    side0.m_difficulty = difficulty;
    side0.DrawDelay();
    CKibBoard* shown = play->GetDisplayBoard();
    while (!shown->m_gameOver && play->m_matchTime < kCapMs) {
        Frame();
        // The frame just run may have ended the match, so the board is checked again before side 0
        // acts.
        if (play->GetCountdown()->IsDone() && !shown->m_gameOver) side0.Update(kFrameSeconds);
    }
    // Result and clock are read before the exit is pressed, while the play screen still exists.
    match.result = shown->m_gameOver ? shown->m_result : KIB_RESULT_NONE;
    match.matchMs = play->m_matchTime;
    for (int i = 0; i < kResultFrames; ++i) Frame();
    play->OnButtonClicked(play->GetButtons()->FindButton(CKibPlayState::kExitButton));
    for (int i = 0; i < kChangeFrames && m_game->GetPlayScreen(); ++i) Frame();
    for (int i = 0; i < kChangeFrames; ++i) {
        // The top state is fetched anew each time, since it changes while the screens switch.
        top = m_game->GetTopState();
        if (top && top->GetType() == KIB_STATE_MAIN_MENU &&
            static_cast<CKibMainMenuState*>(top)->GetButtons()->FindButton(KIB_MENU_EASY))
            break;
        Frame();
    }
    // The menu's pages settle before the next choice.
    for (int i = 0; i < kResultFrames; ++i) Frame();
    top = m_game->GetTopState();
    match.backAtTheMenu = !m_game->GetPlayScreen() && top && top->GetType() == KIB_STATE_MAIN_MENU;
    return match;
}
