/*
 * Plays a fixed list of timed steps against a private simulator and mirrors the result on a second
 * board, the one drawn. Attach builds both and the sorted script, then Restart starts the clock.
 * Update moves the clock, runs at most one due step through RunStep, advances the simulator unless
 * a box has paused it, and syncs the drawn board. Next and Previous pick a step with text and
 * leave the rest to Seek, which resets everything and reruns the script up to that time. Both
 * paths share m_lastStepTime: a step is due only if its time lies after it.
 */
#include "game/screens/KibHelpState.h"

#include "game/KibBoard.h"
#include "game/KibButton.h"
#include "game/KibButtonManager.h"
#include "game/KibCommand.h"
#include "game/KibEffectList.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibUnit.h"
#include "game/KibVec.h"
#include "game/screens/GameState.h"
#include "game/screens/KibHelpStep.h"
#include "game/screens/KibHelpTextBox.h"

#include <algorithm>
#include <vector>

namespace {
// Step types of the script.
enum : int {
    kFirstBox = 1,
    kPointerLaneEnds = 2,
    kPointerBaseBar = 3,
    kFirstUnitPointer = 9,
    kLastUnitPointer = 16,
    // The three types of each side follow the unit kinds in order, so RunStep gets the kind by
    // subtraction: 22 gives 22 - 21 + KIB_UNIT_SMALL, the kind after small.
    kSide0Small = 21,
    kSide0Big = 23,
    kSide1Small = 24,
    kSide1Big = 26,
    kPlasmaFillBox = 19,
    kBoosterBox = 20,
    kLastBox = 30,
};
// A chunk of the replay in Seek; the simulator's step.
constexpr int kReplayChunkMs = 100;

// The script in the order of creation: time, type, title, text, argument.
const struct {
    // The argument is the lane of an order step, with -1 taken as lane 0. Rows need not stand in
    // time order, but moving one changes its m_sequence and with it the meaning of the stored help
    // progress.
    int time, type, title, text, argument;
} kScript[CKibHelpState::kSteps] = {
    {100, 1, 0, 1, -1},      {600, 2, 2, 3, -1},      {1100, 3, 4, 5, -1},
    {1600, 4, 6, 7, -1},     {2100, 5, 8, 9, -1},     {2600, 6, 10, 11, -1},
    {3100, 7, 12, 13, -1},   {3600, 8, 14, 15, -1},   {4095, 21, -1, -1, -1},
    {5595, 9, 16, 17, -1},   {5631, 22, -1, -1, 1},   {5888, 26, -1, -1, -1},
    {6399, 23, -1, -1, -1},  {8399, 10, 18, 19, -1},  {10495, 25, -1, -1, 1},
    {10899, 11, 20, 21, -1}, {17151, 21, -1, -1, -1}, {20991, 21, -1, -1, 1},
    {23491, 22, -1, -1, 0},  {23991, 22, -1, -1, 1},  {24491, 22, -1, -1, 2},
    {24991, 22, -1, -1, 3},  {25491, 22, -1, -1, 4},  {13840, 12, 22, 23, -1},
    {15840, 13, 24, 25, -1}, {22840, 14, 26, 27, -1}, {26340, 17, 28, 29, -1},
    {29840, 18, 30, 31, -1}, {30340, 19, 32, 33, -1}, {30840, 20, 34, 35, -1},
    {31340, 23, -1, -1, 0},  {31590, 23, -1, -1, 1},  {31840, 23, -1, -1, 2},
    {34840, 15, 36, 37, -1}, {40840, 16, 38, 39, -1}, {54840, 30, 40, 41, -1},
};

// The selector entry each selector step frames.
int SelectorEntry(int type)
{
    switch (type) {
    case 4: return 0;
    case 5:
    case 17: return 10;
    case 7: return 12;
    case 8: return 1;
    case 19: return 9;
    case 20: return 4;
    // Of the types IsSelectorStep accepts, 6 and 18 end up here.
    default: return 11;
    }
}

bool IsSelectorStep(int type) { return (type >= 4 && type <= 8) || (type >= 17 && type <= 20); }

bool HasText(const CKibHelpStep& s)
{
    // Order steps carry -1 for both strings and so open no main box.
    return s.m_title >= 0 && s.m_title <= CKibHelpState::kLastString && s.m_text >= 0 &&
           s.m_text <= CKibHelpState::kLastString;
}
} // namespace

CKibHelpState::CKibHelpState() : CKibState(KIB_STATE_HELP) {}

CKibHelpState::~CKibHelpState() { Detach(); }

const CKibHelpStep* CKibHelpState::GetStep(int i) const
{
    return i >= 0 && i < m_steps.Count() ? m_steps.At(i) : nullptr;
}

int CKibHelpState::Attach(CGameState* game)
{
    // Attaching the base only keeps the game.
    (void)CKibState::Attach(game);
    // Frees what an earlier Attach built, so the pointers below can be overwritten without a leak.
    Detach();
    m_buttons = new CKibButtonManager();
    m_buttons->Attach(game);
    m_buttons->SetListener(this);
    m_simulator = new CKibMatchSimulator();
    m_simulator->Init(game);
    m_simulator->SetClock(0);
    m_board = new CKibBoard();
    m_board->Init(game);
    // A base at zero never ends the demonstration.
    m_simulator->GetBoard()->m_noResult = 1;
    m_board->m_noResult = 1;
    m_simulator->GetBoard()->m_peerBoard = m_board;
    game->ResetMatch();
    m_effects = new CKibEffectList();
    m_effects->Init(game, m_board);
    m_board->m_effectList = m_effects;
    BuildScript();
    // On a fresh state m_timeMs is 0, so this seeks to -10, which replays nothing and leaves the
    // clock at 1 ms, before the first step at 100.
    Restart();
    return TE_OK;
}

void CKibHelpState::DeleteSteps()
{
    for (int i = 0; i < m_steps.Count(); i++) delete m_steps.At(i);
    m_steps.Clear();
}

void CKibHelpState::Detach()
{
    // The boxes go before the button manager, because the main box removes its buttons from it
    // when deleted. The effects and the simulator go before the board, since both were given a
    // pointer to it. Pointers are nulled so that a second call, from Attach or the destructor,
    // finds nothing to free.
    DeleteBoxes();
    delete m_buttons;
    m_buttons = nullptr;
    delete m_effects;
    m_effects = nullptr;
    delete m_simulator;
    m_simulator = nullptr;
    delete m_board;
    m_board = nullptr;
    DeleteSteps();
}

void CKibHelpState::BuildScript()
{
    DeleteSteps();
    for (int i = 0; i < kSteps; i++) {
        CKibHelpStep* s = new CKibHelpStep();
        s->m_time = kScript[i].time;
        s->m_type = kScript[i].type;
        s->m_title = kScript[i].title;
        s->m_text = kScript[i].text;
        s->m_argument = kScript[i].argument;
        // Kept apart from the list index because the sort below moves steps: the one at 13840 has
        // sequence 23 but ends up at index 16.
        s->m_sequence = i;
        m_steps.Add(s);
    }
    // By time; of equal times the earlier created first.
    std::vector<CKibHelpStep*> sorted;
    for (int i = 0; i < m_steps.Count(); i++) sorted.push_back(m_steps.At(i));
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const CKibHelpStep* a, const CKibHelpStep* b) { return a->m_time < b->m_time; });
    // The sorted list holds the same pointers in another order, so m_steps still owns each step
    // exactly once.
    for (int i = 0; i < m_steps.Count(); i++) m_steps.SetAt(i, sorted[static_cast<size_t>(i)]);
}

void CKibHelpState::DeleteBoxes()
{
    delete m_mainBox;
    m_mainBox = nullptr;
    delete m_pointerBox;
    m_pointerBox = nullptr;
}

void CKibHelpState::RemoveBoxButtons()
{
    if (!m_buttons) return;
    for (int id :
         {KIB_HELP_BUTTON_OK, KIB_HELP_BUTTON_NEXT, KIB_HELP_BUTTON_PREVIOUS, KIB_HELP_BUTTON_EXIT})
        m_buttons->RemoveButton(id);
}

void CKibHelpState::SetTime(int ms)
{
    m_timeMs = ms;
    m_time = float(ms) / 1000.0f;
}

void CKibHelpState::Confirm(uint32_t t)
{
    // Every command of the script up to t is queued: nothing before it can change, so the
    // simulator may keep its snapshot there instead of re-simulating from 0.
    if (!m_raiseConfirmed || !m_simulator) return;
    m_simulator->SetLocalConfirmedTime(t);
    m_simulator->SetPeerConfirmedTime(t);
}

void CKibHelpState::ShowPointer(CKibHelpTextBox* box)
{
    // A pointer box has no buttons in the manager, so the old one can be deleted after its
    // successor was built.
    delete m_pointerBox;
    m_pointerBox = box;
    box->Show();
    m_paused = 1;
}

void CKibHelpState::ShowMain(CKibHelpTextBox* box)
{
    m_mainBox = box;
    box->Show();
    m_paused = 1;
}

void CKibHelpState::RunStep(const CKibHelpStep& step)
{
    const int type = step.m_type;
    const int lane = step.m_argument < 0 ? 0 : step.m_argument;
    CKibPeerLink& peer = m_game->GetPeerLink();
    const uint32_t t = uint32_t(step.m_time);
    if (type == kPointerLaneEnds || type == kPointerBaseBar) {
        CKibHelpTextBox* box = new CKibHelpTextBox();
        if (type == kPointerLaneEnds)
            box->InitPointer(m_game, m_buttons, KibVec(0.0f, -0.85f), KibVec(0.55f, 0.15f));
        else
            box->InitPointer(m_game, m_buttons, KibVec(0.0f, -0.77f), KibVec(0.55f, 0.1f));
        ShowPointer(box);
    } else if (IsSelectorStep(type)) {
        CKibHelpTextBox* box = new CKibHelpTextBox();
        box->InitSelector(m_game, m_buttons, m_board, SelectorEntry(type));
        ShowPointer(box);
    } else if (type >= kFirstUnitPointer && type <= kLastUnitPointer) {
        // Types 9, 12 and 14 keep the small kind; 15 and 16 look for a small unit on lane 1 alone.
        int kind = KIB_UNIT_SMALL, onLane = -1;
        if (type == 10) kind = KIB_UNIT_MEDIUM;
        if (type == 11) kind = KIB_UNIT_LARGE;
        if (type == 13) kind = KIB_UNIT_DROP;
        if (type == 15 || type == 16) onLane = 1;
        const CKibUnit* found = nullptr;
        for (int l = 0; l < KIB_LANES && !found; l++) {
            if (onLane >= 0 && l != onLane) continue;
            const CKibLane* ln = m_board->GetLane(l);
            for (int k = 0; k < ln->GetUnitCount() && !found; k++) {
                const CKibUnit* u = ln->GetUnit(k);
                if (u->m_side == 0 && u->m_type == kind) found = u;
            }
        }
        // Without a matching unit on side 0 the step still shows its text, only with no pointer.
        // The box copies the position and does not follow the unit, which is enough while it
        // pauses the match.
        if (found) {
            CKibHelpTextBox* box = new CKibHelpTextBox();
            box->InitPointer(m_game, m_buttons, found->m_position,
                             KibVec(found->m_radius, found->m_radius));
            ShowPointer(box);
        }
    } else if (type >= kSide0Small && type <= kSide1Big) {
        const int side = type >= kSide1Small ? 1 : 0;
        // For example type 26 is side 1 and 26 - 24 + KIB_UNIT_SMALL, two kinds past small.
        const int kind = (type - (side ? kSide1Small : kSide0Small)) + KIB_UNIT_SMALL;
        m_simulator->QueueCommand(KIB_CMD_PAY_UNIT, side, lane, t, kind);
        m_simulator->QueueCommand(kind, side, lane, t, peer.NextObjectId(side));
    }
    // Not part of the chain above: types 19 and 20 have already framed a selector entry there and
    // give orders as well.
    if (type == kPlasmaFillBox)
        m_simulator->QueueCommand(KIB_CMD_PLASMA_FILL, 0, 0, t, peer.NextObjectId(0));
    if (type == kBoosterBox) {
        for (int l = 0; l < 3; l++) {
            m_simulator->QueueCommand(KIB_CMD_PAY_BOOSTER, 0, l, t, KIB_ORDER_SPEED_BOOSTER);
            m_simulator->QueueCommand(KIB_CMD_SPEED_BOOSTER, 0, l, t, peer.NextObjectId(0));
        }
    }
    if (HasText(step)) {
        // The old box goes first: it removes its buttons by id, and the new one's have the
        // same ids.
        delete m_mainBox;
        m_mainBox = nullptr;
        CKibHelpTextBox* box = new CKibHelpTextBox();
        box->InitMain(m_game, m_buttons, m_game->Platform().GetGameText(step.m_title),
                      m_game->Platform().GetGameText(step.m_text));
        ShowMain(box);
        // Read before it is overwritten, so the box is compared with the progress from before it.
        // Next is disabled unless the box was passed earlier: sequence 5 with 9 stored counts as
        // seen, 9 with 9 stored does not.
        const int stored = m_game->GetHelpProgress();
        m_game->SetHelpProgress(step.m_sequence);
        const int seen = step.m_sequence < stored;
        auto disable = [this](int id) {
            if (CKibButton* b = m_buttons->FindButton(id)) b->SetEnabled(0);
        };
        if (type == kFirstBox) disable(KIB_HELP_BUTTON_PREVIOUS);
        if (type == kLastBox) {
            disable(KIB_HELP_BUTTON_NEXT);
            disable(KIB_HELP_BUTTON_OK);
        }
        if (!seen) disable(KIB_HELP_BUTTON_NEXT);
    }
    m_currentType = type;
}

int CKibHelpState::DueStep(int until)
{
    for (int i = 0; i < m_steps.Count(); i++) {
        const int t = GetStep(i)->m_time;
        // The start of the window is excluded and the end included. The list is sorted, so the
        // first hit is the earliest step, and others in the window are left to later calls.
        if (t > m_lastStepTime && t <= until) return i;
    }
    return -1;
}

int CKibHelpState::Update(float seconds)
{
    if (!m_simulator || !m_board) return TE_OK;
    m_buttons->Update(seconds);
    if (!m_paused) m_time += seconds;
    // Effects keep moving while a box holds the clock.
    m_effects->Update(seconds);
    m_timeMs = int(m_time * 1000.0f);
    const int due = DueStep(m_timeMs);
    if (due >= 0) {
        const CKibHelpStep& step = *GetStep(due);
        RunStep(step);
        m_currentStep = due;
        // Puts the clock back to just past the step, so a long frame cannot skip the next one: a
        // jump from 5500 to 5700 runs 5595, continues from 5596 and meets 5631 in a later frame.
        // If converting the float seconds loses a millisecond, 5595 still lies outside the window.
        SetTime(step.m_time + 1);
        m_lastStepTime = m_timeMs;
    } else {
        m_lastStepTime = m_timeMs;
    }
    // Clamped because -1 would turn into a huge unsigned time.
    Confirm(uint32_t(std::max(m_lastStepTime - 1, 0)));
    if (!m_paused) m_simulator->Advance(uint32_t(m_timeMs));
    // A box dismissed with OK keeps shrinking here while the match already runs on, and is deleted
    // once Update reports it gone.
    if (m_mainBox && m_mainBox->Update(seconds)) {
        delete m_mainBox;
        m_mainBox = nullptr;
    }
    if (m_pointerBox && m_pointerBox->Update(seconds)) {
        delete m_pointerBox;
        m_pointerBox = nullptr;
    }
    m_board->SyncFrom(*m_simulator->GetBoard(), uint32_t(m_timeMs), 0);
    m_board->Interpolate(seconds);
    if (m_leaving && m_buttons->GetCurrentPage() == KIB_PAGE_LEAVE) Finish();
    if (m_nextRequested) {
        m_nextRequested = 0;
        Next();
    }
    if (m_previousRequested) {
        // While the demonstration runs the current step is the box just dismissed.
        if (!m_paused) Previous();
        m_previousRequested = 0;
        Previous();
    }
    return TE_OK;
}

void CKibHelpState::Next()
{
    const int last = std::max(m_steps.Count() - 1, 0);
    // Order steps are passed over: from the box at 3600 this skips 4095 and seeks to 5595. Past
    // the end the current box simply stays.
    int i = m_currentStep + 1;
    while (i <= last && GetStep(i)->m_text < 0) i++;
    if (i > last) {
        m_currentStep = last;
        return;
    }
    m_currentStep = i;
    const int t = GetStep(i)->m_time;
    m_lastStepTime = t - 1;
    SetTime(t - 1);
    m_paused = 1;
    Seek(t);
}

void CKibHelpState::Previous()
{
    if (m_currentStep <= 0) return;
    // Walks back over order steps in the same way, from 5595 past 4095 to 3600.
    int i = m_currentStep - 1;
    RemoveBoxButtons();
    DeleteBoxes();
    while (i > 0 && GetStep(i)->m_text < 0) i--;
    m_currentStep = i;
    const int t = GetStep(i)->m_time;
    m_lastStepTime = t;
    SetTime(t);
    m_paused = 0;
    Seek(t);
}

void CKibHelpState::ResetDemonstration()
{
    m_board->Reset();
    m_simulator->Reset();
    m_simulator->SetClock(0);
    m_game->ResetMatch();
    // Makes the whole script due again for the replay.
    m_lastStepTime = 0;
    DeleteBoxes();
    RemoveBoxButtons();
}

void CKibHelpState::Seek(int target)
{
    if (!m_simulator || !m_board) return;
    // The clock on entry, which Next sets to one millisecond before the target and Previous to the
    // target itself. Each replayed step syncs the board to this time, so a unit pointer in the
    // following step finds its unit near where it stands at the target.
    const int began = m_timeMs;
    ResetDemonstration();
    int time = 1;
    if (target >= 0) {
        int t = 0;
        while (t < target) {
            t = std::min(t + kReplayChunkMs, target);
            const int due = DueStep(t);
            if (due < 0) continue;
            DeleteBoxes();
            RemoveBoxButtons();
            const CKibHelpStep& step = *GetStep(due);
            RunStep(step);
            // Goes back from the end of the chunk to the step itself: after 5595 the next chunk
            // ends at 5695, finds 5631 and continues from there, so no step inside a chunk is
            // lost.
            t = m_lastStepTime = step.m_time;
            m_time = float(step.m_time) / 1000.0f;
            m_currentStep = due;
            Confirm(uint32_t(std::max(t - 1, 0)));
            m_simulator->Advance(uint32_t(began));
            m_board->SyncFrom(*m_simulator->GetBoard(), uint32_t(began), 0);
        }
        // One past the target, so that the step just run there is not due again.
        time = target + 1;
    }
    m_lastStepTime = time;
    SetTime(time);
    m_paused = 1;
    m_effects->Clear();
    m_simulator->Advance(uint32_t(time));
    m_simulator->UpdateTowerStates();
    m_board->SyncFrom(*m_simulator->GetBoard(), uint32_t(time), 0);
}

void CKibHelpState::Restart()
{
    if (!m_buttons) return;
    m_buttons->Clear();
    // Lands shortly before an open box so that it is opened anew: one from 5595 holds the clock at
    // about 5596, the seek to 5586 leaves it at 5587, and the run reaches the box again 8 ms
    // later.
    Seek(m_timeMs - 10);
    // Seek ends paused, which suits a jump to a box but not a restart.
    m_paused = 0;
    m_buttons->SwitchPage(0);
}

void CKibHelpState::Leave()
{
    if (m_buttons) m_buttons->SwitchPage(KIB_PAGE_LEAVE);
    // Update calls Finish once the leave page has become the current one.
    m_leaving = 1;
}

void CKibHelpState::Back()
{
    m_nextType = KIB_STATE_MAIN_MENU;
    Leave();
}

void CKibHelpState::OnResize(int, int)
{
    Restart();
    if (m_mainBox) m_mainBox->Layout();
    if (m_pointerBox) m_pointerBox->Layout();
}

void CKibHelpState::ReloadResources()
{
    if (m_buttons) m_buttons->ReloadResources();
}

void CKibHelpState::UnloadResources()
{
    if (m_buttons) m_buttons->UnloadResources();
}

void CKibHelpState::Press(int id)
{
    switch (id) {
    case KIB_HELP_BUTTON_EXIT:
        m_nextType = KIB_STATE_MAIN_MENU;
        Leave();
        break;
    case KIB_HELP_BUTTON_OK:
        m_paused = 0;
        if (m_mainBox) m_mainBox->Hide();
        if (m_pointerBox) m_pointerBox->Hide();
        break;
    // Only noted here and carried out at the end of Update, since a seek removes the very buttons
    // that report the click.
    case KIB_HELP_BUTTON_PREVIOUS: m_previousRequested = 1; break;
    case KIB_HELP_BUTTON_NEXT: m_nextRequested = 1; break;
    default: break;
    }
}

void CKibHelpState::OnButtonClicked(CKibButton* button)
{
    if (button) Press(button->m_id);
}

void CKibHelpState::Render()
{
    if (!m_game) return;
    m_game->DrawMenuBackground();
    if (m_board) m_board->Render();
    if (m_effects) m_effects->Render();
    if (m_mainBox) m_mainBox->Draw();
    if (m_pointerBox) m_pointerBox->Draw();
    // Drawn last so that the main box's buttons lie over its frame.
    if (m_buttons) m_buttons->Render();
}
