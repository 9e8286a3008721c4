/*
 * Runs one match from Attach until the screen finishes. Each Update advances the simulator, brings
 * the display board up to date from it, turns touches into orders and then looks after the peer,
 * the effects and leaving. Orders are queued on the simulator and, online, sent to the peer with
 * the same match time. The two boards have separate jobs: orders and forced endings go to the
 * simulator's board, while drawing, touch tests and the handling of the end read the display
 * board. Attach creates the objects that the other methods use, and Detach removes them.
 */
#include "game/screens/KibPlayState.h"

#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelArrays.h"
#include "game/GameTables.h"
#include "game/KibBoard.h"
#include "game/KibButton.h"
#include "game/KibButtonManager.h"
#include "game/KibCamera.h"
#include "game/KibClock.h"
#include "game/KibCommand.h"
#include "game/KibEffectList.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibPacket.h"
#include "game/KibPeerLink.h"
#include "game/KibStepLog.h"
#include "game/KibTouchTable.h"
#include "game/KibTower.h"
#include "game/KibUnitSelector.h"
#include "game/KibVec.h"
#include "game/screens/GameState.h"
#include "game/screens/KibComputerPlayer.h"
#include "game/screens/KibCountdown.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// The display copies the simulated board every this much frame time, at most this often a
// frame.
constexpr float kCopyPeriod = 0.025f;
// Bounds the work after a slow frame: 0.2 s of frame time asks for about eight copies, five are
// made, and about 0.075 s stays in the accumulator.
constexpr int kCopiesPerFrame = 5;
constexpr float kSyncPeriod = 2.0f;
constexpr float kReturnAfter = 5.0f;
constexpr float kZoomStart = 1.5f;
constexpr float kZoomPlay = 1.0f;
constexpr float kZoomOver = 1.5f;
// The half sizes are multiplied by 1 to 7 as the banner grows, so it ends at 0.35 by 0.175.
constexpr float kBannerHalfX = 0.05f, kBannerHalfY = 0.025f, kBannerGrow = 6.0f;
constexpr int kExitPage = 0;
constexpr int kBannerRows = 3;
constexpr const char* kPeerQuietFont = "main-b.fnt";
// The game's language text that tells the player the opponent has gone quiet.
constexpr int kPeerQuietText = 42;
constexpr uint32_t kPeerQuietColour = 0xFFFFFFFFu;
// An open order column stands over its lane end and is no wider than the end's own circle
// with the highlight ring around it: the notice keeps this many radii clear of the lanes.
constexpr float kPeerQuietClearance = 2.0f;
constexpr int kPeerQuietMargin = 8;
constexpr int kPeerQuietLines = 4;
constexpr int kPeerQuietFlags =
    int(TE_TEXT_MULTILINE) | TE_BLT_CENTER_X | TE_BLT_CENTER_Y | TE_BLT_ALPHA;
} // namespace

CKibPlayState::CKibPlayState() : CKibState(KIB_STATE_PLAY) {}

// A virtual call made in a destructor runs this class's own Detach, which is the one that owns
// these objects.
CKibPlayState::~CKibPlayState() { Detach(); }

int CKibPlayState::Attach(CGameState* game)
{
    // Attaching the base only keeps the game.
    (void)CKibState::Attach(game);
    // Frees the objects of an earlier match before new ones replace the pointers, so attaching
    // twice doesn't leak.
    Detach();
    ResetClock();
    game->GetPeerLink().ResetGameClock();
    game->GetPeerLink().StartGameClock();
    game->GetPeerLink().ResetObjectIds();
    m_buttons = new CKibButtonManager();
    m_buttons->Attach(game);
    m_buttons->SetListener(this);
    m_simulator = new CKibMatchSimulator();
    m_simulator->Init(game);
    m_displayBoard = new CKibBoard();
    m_displayBoard->Init(game);
    // The simulator's board keeps a plain pointer to the display board, which is why Detach
    // deletes the simulator first.
    m_simulator->GetBoard()->m_peerBoard = m_displayBoard;
    // Both boards must be mirrored alike: PickTower finds a tower on one and checks the tower of
    // the same lane and side on the other.
    if (game->GetLocalSide() == 1) {
        m_simulator->GetBoard()->MirrorForSecondSide();
        m_displayBoard->MirrorForSecondSide();
    }
    m_stepLog = CKibStepLog::FromEnvironment(m_simulator, game->GetLocalSide());
    if (m_stepLog) m_simulator->SetStepObserver(m_stepLog);
    m_effects = new CKibEffectList();
    m_effects->Init(game, m_displayBoard);
    m_displayBoard->m_effectList = m_effects;
    m_computer = new CKibComputerPlayer();
    m_computer->Init(game, m_simulator);
    m_countdown = new CKibCountdown(game);
    if (CKibCamera* camera = game->GetCamera()) {
        camera->m_zoom = kZoomStart;
        camera->m_zoomTarget = kZoomPlay;
    }
    ReadPlasmaFillItems();
    return TE_OK;
}

void CKibPlayState::Detach()
{
    // Every pointer goes back to null: Attach and the game object's removal both call this.
    delete m_buttons;
    m_buttons = nullptr;
    delete m_simulator;
    m_simulator = nullptr;
    delete m_stepLog;
    m_stepLog = nullptr;
    delete m_selector;
    m_selector = nullptr;
    delete m_displayBoard;
    m_displayBoard = nullptr;
    delete m_effects;
    m_effects = nullptr;
    delete m_computer;
    m_computer = nullptr;
    delete m_countdown;
    m_countdown = nullptr;
    // Update and Render test this flag, not the pointer, before they use the buttons, so it has to
    // fall together with them.
    m_buttonsLaidOut = 0;
}

// Call this after Attach, which creates the computer player; before that the difficulty and side
// have nowhere to go and no buttons are laid out. The computer takes the peer link's other side,
// or side 1 when there is no game.
void CKibPlayState::SetSinglePlayer(int flag, int difficulty)
{
    m_singlePlayer = flag;
    if (m_computer) {
        m_computer->m_difficulty = difficulty;
        m_computer->m_side = m_game ? m_game->GetPeerLink().m_otherSide : 1;
    }
    LayoutButtons();
}

// Puts the exit button in a top corner, its half size a twentieth of the height. At 800 by 480
// that is 24, centred at (776, 24) on the right; at 480 by 800 it is 40, centred at (40, 40) on
// the left. The old buttons are cleared first, so laying out again after a resize doesn't add a
// second one.
void CKibPlayState::LayoutButtons()
{
    if (!m_buttons || !m_game) return;
    m_buttons->Clear();
    ITorvelGraphicsContext* gc = m_game->GetGraphicsContext();
    const int w = gc ? gc->GetWidth() : 0;
    const int h = gc ? gc->GetHeight() : 0;
    const float s = float(h / 20);
    const CTorvelVector2 centre = w > h ? KibVec(float(w) - s, s) : KibVec(s, s);
    m_buttons->AddButton(centre, KibVec(s, s), KIB_IMAGE_EXIT, kExitButton, kExitPage);
    m_buttonsLaidOut = 1;
    m_buttons->SwitchPage(kExitPage);
}

void CKibPlayState::OnResize(int, int)
{
    if (m_buttonsLaidOut) LayoutButtons();
}

void CKibPlayState::ReloadResources()
{
    if (m_buttons) m_buttons->ReloadResources();
}

void CKibPlayState::UnloadResources()
{
    if (m_buttons) m_buttons->UnloadResources();
}

void CKibPlayState::OnButtonClicked(CKibButton* button)
{
    if (button && button->m_id == kExitButton) Leave();
}

void CKibPlayState::OnOpponentLeft(int)
{
    // Nobody else is in a match against the computer.
    if (!m_singlePlayer) GiveUp();
}

void CKibPlayState::ResetClock()
{
    // The three readings start equal but part later: AdvanceClock moves the origin, UpdateClock
    // the current reading, and the start stays put for GetElapsedMs.
    m_clockStart = m_clockOrigin = m_clockNow = KibClockMs();
    m_matchTime = 0;
}

uint32_t CKibPlayState::GetElapsedMs() const { return KibClockMs() - m_clockStart; }

uint32_t CKibPlayState::UpdateClock()
{
    m_clockNow = KibClockMs();
    m_matchTime = m_clockNow - m_clockOrigin;
    return m_matchTime;
}

void CKibPlayState::AdvanceClock(uint32_t t)
{
    const uint32_t now = UpdateClock();
    // The signed difference keeps the comparison right when the 32-bit clock wraps, and makes this
    // a forward move or nothing. With the clock at 4000, t = 4250 lowers the origin by 250, while
    // t = 3900 gives -100 and returns.
    if (int32_t(t - now) <= 0) return;
    m_clockOrigin -= t - now;
    UpdateClock();
}

// Ends the match in favour of this device's side: local side 0 gets KIB_RESULT_SIDE0, which
// ResultRow counts as a win. An ending already on the board stands, so repeated calls from
// WatchPeer change nothing.
void CKibPlayState::GiveUp()
{
    CKibBoard* board = m_simulator ? m_simulator->GetBoard() : nullptr;
    if (!board || board->m_gameOver) return;
    board->m_gameOver = 1;
    board->m_result =
        (m_game ? m_game->GetLocalSide() : 0) == 0 ? KIB_RESULT_SIDE0 : KIB_RESULT_SIDE1;
}

void CKibPlayState::OnGameDisconnected(int flag)
{
    // A close after a result was reported is the room ending or this player leaving it; a
    // close while the opponent is heard is the server going away, and nobody's result
    // stands. But a connection that gives up while the opponent has long been silent is
    // this side's own link gone: the opponent, still connected, is given the match.
    CKibBoard* board = m_simulator ? m_simulator->GetBoard() : nullptr;
    if (!flag && !m_singlePlayer && !m_leaving && m_game && board && !board->m_gameOver &&
        m_game->GetPeerLink().SilenceMs() > uint32_t(KIB_PEER_QUIET_MS)) {
        LoseLink();
        return;
    }
    Leave();
}

// The reverse of GiveUp: the other side is written as the winner. m_linkLost then makes
// HandleMatchEnd leave by itself instead of asking for the room chat.
void CKibPlayState::LoseLink()
{
    CKibBoard* board = m_simulator ? m_simulator->GetBoard() : nullptr;
    if (!board || board->m_gameOver) return;
    board->m_gameOver = 1;
    board->m_result =
        (m_game ? m_game->GetLocalSide() : 0) == 0 ? KIB_RESULT_SIDE1 : KIB_RESULT_SIDE0;
    m_linkLost = 1;
}

// Starts leaving, and UpdateLeaving completes it once the button manager has reached the leave
// page. Further calls return at once, so the page isn't switched again.
void CKibPlayState::Leave()
{
    if (m_leaving) return;
    if (m_buttons) m_buttons->SwitchPage(KIB_PAGE_LEAVE);
    m_leaving = 1;
}

void CKibPlayState::UpdateLeaving()
{
    if (!m_leaving) return;
    // The next screen is set before Finish is called, and without a button manager there is no
    // page to wait for.
    m_nextType = KIB_STATE_MAIN_MENU;
    if (!m_buttons || m_buttons->GetCurrentPage() == KIB_PAGE_LEAVE) Finish();
}

void CKibPlayState::CloseSelector()
{
    delete m_selector;
    m_selector = nullptr;
}

int CKibPlayState::Update(float dt)
{
    if (!m_simulator || !m_displayBoard || !m_game) return TE_OK;
    m_countdown->Update(dt);
    // The simulator advances during the countdown too; it is the selection and the computer player
    // that wait for the countdown to end.
    StepSimulation(dt);
    if (m_displayBoard->m_gameOver) {
        CloseSelector();
        HandleMatchEnd(dt);
        // The branch runs on each frame after the end, so this flag keeps the sound to a single
        // playing.
        if (!m_endSoundPlayed) {
            const int row = ResultRow(m_displayBoard->m_result, m_game->GetLocalSide());
            static const int kEndSounds[kBannerRows] = {KIB_SOUND_WIN, KIB_SOUND_LOSE,
                                                        KIB_SOUND_TIE};
            m_game->PlaySound(kEndSounds[row], 0);
            m_endSoundPlayed = 1;
        }
    }
    if (m_singlePlayer && m_buttonsLaidOut) m_buttons->Update(dt);
    if (m_countdown->IsDone()) {
        UpdateSelection();
        // PerformSelection leaves m_confirmed set after a unit order, so the column is closed here
        // or the order could be carried out again next frame. A booster clears the confirmation
        // itself and its column stays open for another choice.
        if (!m_displayBoard->m_gameOver && PerformSelection(m_selector)) {
            // The selection step may have closed the selector: read it again.
            if (m_selector && m_selector->m_chosen >= KIB_ORDER_SMALL_UNIT &&
                m_selector->m_chosen <= KIB_ORDER_LARGE_UNIT)
                CloseSelector();
        }
        // Runs after the player's selection because a carried-out order clears
        // m_simulatedThisFrame, which holds the computer back for this frame.
        if (m_singlePlayer && !m_displayBoard->m_gameOver) m_computer->Update(dt);
    }
    PeriodicSync(dt);
    WatchPeer();
    m_effects->Update(dt);
    if (m_countdown->IsDone()) m_plasmaFillTimer += dt;
    UpdateLeaving();
    return TE_OK;
}

// Works out the quiet flag afresh on each frame, so the notice goes away as soon as the silence is
// short again. The longer limit then ends the match through GiveUp, with this side as the winner.
void CKibPlayState::WatchPeer()
{
    if (m_singlePlayer || m_displayBoard->m_gameOver) {
        m_peerQuiet = 0;
        return;
    }
    CKibPeerLink& link = m_game->GetPeerLink();
    const uint32_t silence = link.SilenceMs();
    m_peerQuiet = silence > uint32_t(KIB_PEER_QUIET_MS);
    // A peer not heard at all yet may still be loading its match, which can take it seconds
    // longer than this device.
    const uint32_t gone = link.IsPeerHeard() ? uint32_t(KIB_PEER_GONE_MS) : kKibClockCatchUpLimitMs;
    if (silence > gone) GiveUp();
}

void CKibPlayState::StepSimulation(float dt)
{
    const int r = m_simulator->Advance(KibClockMs());
    // The computer decides only on a frame whose advance simulated and in which no
    // selection was carried out: at most once per 100 ms step.
    m_simulatedThisFrame = r != 0;
    // Copies are timed from the latest advance that simulated. With frames of 0.016 s, the
    // advancing frame reaches 0.016 and copies nothing; the next reaches 0.032, copies once and
    // keeps 0.007.
    if (r) m_copyAccumulator = 0.0f;
    m_copyAccumulator += dt;
    for (int i = 0; i < kCopiesPerFrame && m_copyAccumulator > kCopyPeriod; i++) {
        m_displayBoard->SyncFrom(*m_simulator->GetBoard(), m_matchTime, 0);
        m_copyAccumulator -= kCopyPeriod;
    }
    // Runs on every frame with the whole frame time, whether or not a copy was made, so the
    // display keeps moving between copies.
    m_displayBoard->Interpolate(dt);
}

// A press on an own tower opens its order column, a press on the same lane's tower closes it, and
// a press on another lane's tower moves it there. PickTower hands over a new selector, so each
// path must either store it in m_selector or delete it.
void CKibPlayState::UpdateSelection()
{
    if (m_displayBoard->m_gameOver) return;
    const CKibTouchPoint& touch = g_TouchPoints.m_points[0];
    if (!touch.pressed) return;
    CKibUnitSelector* s = PickTower(int(touch.position.x), int(touch.position.y));
    if (!s) return;
    if (!m_selector) {
        m_selector = s;
    } else if (m_selector->m_lane == s->m_lane) {
        CloseSelector();
        delete s;
    } else {
        CloseSelector();
        m_selector = s;
    }
}

// The touch is matched against the display board, since that is what the player sees, but whether
// the tower can take orders is decided on the simulator's board. Returns null for a miss, the
// other side's tower, a tower whose spot is occupied in the lane test or one whose build timer
// still runs. The caller owns the result.
CKibUnitSelector* CKibPlayState::PickTower(int x, int y)
{
    if (!m_displayBoard || !m_simulator || !m_game) return nullptr;
    const CKibTower* shown = m_displayBoard->FindTowerAt(x, y);
    const int local = m_game->GetLocalSide();
    if (!shown || shown->m_side != local) return nullptr;
    CKibLane* lane = m_simulator->GetBoard()->GetLane(shown->m_lane);
    if (!lane) return nullptr;
    const CKibTower* simulated = lane->GetTower(local);
    if (lane->TestPoint(simulated->m_position, simulated->m_radius)) return nullptr;
    if (simulated->m_buildTimer > 0) return nullptr;
    CKibUnitSelector* s = new CKibUnitSelector();
    s->Build(m_simulator->GetBoard(), shown->m_position, shown->m_lane, local, m_singlePlayer);
    m_game->PlaySound(KIB_SOUND_UI_CREATE_SELECTOR, 1);
    return s;
}

// The time is the match time at which the command takes effect, with the delay already added; the
// delay is also sent by itself. Against the computer nothing is sent.
void CKibPlayState::SendOrder(int kind, int lane, int side, uint32_t time, uint32_t delay,
                              int argument)
{
    if (m_singlePlayer || !m_game) return;
    CKibOrderPacket order;
    order.kind = kind;
    order.lane = lane;
    order.side = side;
    order.time = time;
    order.delay = delay;
    order.argument = argument;
    m_game->GetPeerLink().SendOrder(order);
}

// Carries out the confirmed choice of a selector, which may be the player's open one or another.
// Returns 0 while nothing is confirmed and 1 once a choice was handled, even if the simulator
// refused the command.
int CKibPlayState::PerformSelection(CKibUnitSelector* selector)
{
    if (!selector || !m_simulator || !m_game) return 0;
    selector->HandleTouch();
    if (!selector->m_confirmed) return 0;
    const int kind = selector->m_chosen;
    // Taken before anything is closed; it decides whether the column is closed and whether a sound
    // is played, so a choice from another selector stays silent.
    const int open = selector == m_selector;
    if (kind == KIB_ORDER_NONE) {
        if (open) CloseSelector();
        m_simulatedThisFrame = 0;
        return 1;
    }
    const int lane = selector->m_lane;
    const int side = selector->m_side;
    // Read once, so that the payment, the order and the packet all count from the same moment.
    const uint32_t now = UpdateClock();
    int sound = KIB_SOUND_NONE;
    if (kind >= KIB_ORDER_SMALL_UNIT && kind <= KIB_ORDER_LARGE_UNIT) {
        if (side <= 1 && lane <= 4 && side >= 0 && lane >= 0) {
            // The same id goes into the local command and into the packet, so both devices are
            // given one id for the unit. The argument is 1 when the order is for the side that
            // isn't local.
            int id = m_game->GetPeerLink().NextObjectId(side != m_game->GetLocalSide());
            // Payment is timed at the order itself and the unit KIB_UNIT_ORDER_DELAY later: an
            // order at 4000 is paid at 4000 and its unit is due at 4000 plus the delay.
            m_simulator->QueueCommand(KIB_CMD_PAY_UNIT, side, lane, now, kind);
            if (m_simulator->QueueCommand(kind, side, lane, now + KIB_UNIT_ORDER_DELAY, id)) {
                SendOrder(kind, lane, side, now + KIB_UNIT_ORDER_DELAY, KIB_UNIT_ORDER_DELAY, id);
                m_simulator->SetLocalConfirmedTime(now);
            }
        }
        sound = KIB_SOUND_UI_SELECT_UNIT;
    } else if (kind >= KIB_ORDER_SPEED_BOOSTER && kind <= KIB_ORDER_ATTACK_BOOSTER) {
        CKibCommand* c = m_simulator->QueueCommand(kind, side, lane, now, 0);
        // The selector that was passed in, which may be the computer's, not the open one.
        selector->m_confirmed = 0;
        // A booster is paid for and sent once the simulator has accepted it; a refused one costs
        // nothing and isn't reported to the peer.
        if (c) {
            m_simulator->QueueCommand(KIB_CMD_PAY_BOOSTER, side, lane, now, kind);
            SendOrder(kind, lane, side, now, 0, kind);
            m_simulator->SetLocalConfirmedTime(now);
        }
        sound = KIB_SOUND_UI_SELECT_BOOSTER;
    } else if (kind == KIB_ORDER_PLASMA_FILL) {
        // A fill refused after the end is neither used up nor reported.
        if (m_simulator->QueueCommand(KIB_CMD_PLASMA_FILL, side, lane, now,
                                      KIB_ORDER_PLASMA_FILL)) {
            SendOrder(KIB_ORDER_PLASMA_FILL, lane, side, now, 0, KIB_ORDER_PLASMA_FILL);
            m_simulator->SetLocalConfirmedTime(now);
            ConsumePlasmaFill();
        }
        selector->m_chosen = 0;
        // Without this the next frame would find the fill still confirmed.
        selector->m_confirmed = 0;
        sound = KIB_SOUND_UI_SELECT_PLASMAFILL;
    }
    if (open && sound != KIB_SOUND_NONE) m_game->PlaySound(sound, 1);
    m_simulatedThisFrame = 0;
    return 1;
}

void CKibPlayState::ReadPlasmaFillItems()
{
    if (m_game)
        m_game->Platform().FindOwnedItem(kPlasmaFillGroup, &m_plasmaFillItemId, &m_plasmaFillCount);
}

void CKibPlayState::ConsumePlasmaFill()
{
    // The timer restarts even when no owned fill is left to use up, since the count is checked
    // afterwards.
    m_plasmaFillTimer = 0.0f;
    if (m_plasmaFillCount <= 0) return;
    // An online match passes the used item on to the platform. Against the computer just this
    // match's count falls, and the next Attach reads the owned amount again.
    if (!m_singlePlayer && m_game) {
        m_game->Platform().RequestDataFile(m_plasmaFillItemId, 1);
    }
    m_plasmaFillCount -= 1;
}

// Once more than two seconds have gathered, a match against the computer confirms its own time,
// having no peer to agree with, and an online match asks the peer link for a clock sync until the
// match is over. The accumulator goes to zero, so any excess over two seconds is dropped.
void CKibPlayState::PeriodicSync(float dt)
{
    m_syncAccumulator += dt;
    if (m_syncAccumulator <= kSyncPeriod) return;
    if (m_singlePlayer)
        m_simulator->SetLocalConfirmedTime(m_matchTime);
    else if (!m_displayBoard->m_gameOver)
        m_game->GetPeerLink().RequestClockSync();
    m_syncAccumulator = 0.0f;
}

// The row serves both the banner image and the end sounds. A result of KIB_RESULT_SIDE1 gives row
// 1 on side 0 and row 0 on side 1; a value that is neither a tie nor the local side's win counts
// as lost.
int CKibPlayState::ResultRow(int result, int localSide)
{
    if (result == KIB_RESULT_TIE) return 2;
    const int won = (result == KIB_RESULT_SIDE0 && localSide == 0) ||
                    (result == KIB_RESULT_SIDE1 && localSide == 1);
    return won ? 0 : 1;
}

// Called on each frame after the end; the two flags make the report and the return happen once
// each.
void CKibPlayState::HandleMatchEnd(float dt)
{
    if (CKibCamera* camera = m_game->GetCamera()) camera->m_zoomTarget = kZoomOver;
    m_endTime += dt;
    if (!m_resultReported) {
        m_resultReported = 1;
        CKibPeerLink& peer = m_game->GetPeerLink();
        CTorvelIntArray ids, ranks;
        const int result = m_displayBoard->m_result;
        // The winner first; a tie keeps this player first, both ranked 1.
        const int lost = ResultRow(result, m_game->GetLocalSide()) == 1;
        const int first = lost ? peer.m_opponentPlayerId : peer.m_ownPlayerId;
        const int second = lost ? peer.m_ownPlayerId : peer.m_opponentPlayerId;
        ids.SetAt(0, first);
        ids.SetAt(1, second);
        ranks.SetAt(0, 1);
        ranks.SetAt(1, result == KIB_RESULT_TIE ? 1 : 2);
        if (!m_singlePlayer) m_game->Platform().ReportMatchResult(ids, ranks, 0);
        if (m_stepLog) m_stepLog->OnMatchOver(result);
    }
    if (m_endTime >= kReturnAfter && !m_returnRequested) {
        // Without a connection there is no room to return to: back to the game's menu.
        if (m_linkLost)
            Leave();
        else if (!m_singlePlayer)
            m_game->Platform().ShowRoomChat(0);
        // Set against the computer as well, where nothing else happens and the player leaves with
        // the exit button. Online it also takes the result banner off the screen.
        m_returnRequested = 1;
    }
}

void CKibPlayState::Render()
{
    if (!m_game) return;
    ITorvelGraphicsContext* gc = m_game->GetGraphicsContext();
    if (gc) gc->SetClipRect(nullptr);
    if (m_leaving || !m_displayBoard) {
        m_game->DrawMenuBackground();
        return;
    }
    // Later calls draw over earlier ones: the order column covers the board, and the quiet notice
    // comes on top of everything else.
    m_displayBoard->Render();
    if (m_selector) m_selector->Render();
    m_effects->Render();
    if (m_singlePlayer && m_buttonsLaidOut) m_buttons->Render();
    if (!m_countdown->IsDone()) m_countdown->Render();
    if (m_displayBoard->m_gameOver) DrawResultBanner();
    if (m_peerQuiet) DrawPeerQuiet();
}

// Picks a band for the notice in pixels, first beside the lanes and otherwise above the order
// column. The font is obtained anew for each drawing, so every path after the null test must reach
// ReleaseFont.
void CKibPlayState::DrawPeerQuiet()
{
    ITorvelGraphicsContext* gc = m_game->GetGraphicsContext();
    CKibCamera* camera = m_game->GetCamera();
    CTorvelBitmapFont* font =
        gc && camera ? m_game->Platform().GetFont(CTorvelString(kPeerQuietFont)) : nullptr;
    if (!font) return;
    // An order column can open over any own lane end and reaches up most of the screen, so
    // the notice keeps to the free side left of the lanes, whichever lane is open.
    int lanesLeft = gc->GetWidth();
    const int side = m_game->GetLocalSide() == 1 ? 1 : 0;
    for (int i = 0; i < KIB_LANES; i++) {
        const CKibTower* end = m_displayBoard->GetLane(i)->GetTower(side);
        // Takes the leftmost projected point over all own lane ends: an end at x 100 with radius
        // 10 counts from x 80.
        CTorvelVector2 left = end->m_position;
        left.x -= kPeerQuietClearance * end->m_radius;
        lanesLeft = std::min(lanesLeft, camera->Project(left, 0.0f).left);
    }
    const CTorvelString text = m_game->Platform().GetGameText(kPeerQuietText);
    const int w = gc->GetWidth(), h = gc->GetHeight();
    const int lines = kPeerQuietLines * font->GetScaledLineHeight();
    // Four lines centred on the height: on a screen 480 high with lines of 20, the band runs from
    // 200 to 280.
    CRect band{kPeerQuietMargin, (h - lines) / 2, lanesLeft - kPeerQuietMargin, (h + lines) / 2};
    if (band.right - band.left < int(font->MeasureWidth(text, 0))) {
        // A screen too narrow beside the lanes (upright): across the top, above the column.
        int columnTop = h / 2;
        for (int i = 0; m_selector && i < m_selector->GetEntryCount(); i++) {
            const CKibSelectorEntry* e = m_selector->GetEntry(i);
            const CRect button = camera->Project(KibAdd(m_selector->m_anchor, e->m_offset),
                                                 kPeerQuietClearance * e->m_radius);
            // Starts from half the height and moves up to the highest button. With no column open
            // on a screen 800 high, the band's bottom is 392.
            columnTop = std::min(columnTop, int(button.top));
        }
        const int bottom = columnTop - kPeerQuietMargin;
        band = CRect{kPeerQuietMargin, std::max(kPeerQuietMargin, bottom - lines),
                     w - kPeerQuietMargin, bottom};
    }
    // A column that reaches close to the top leaves an empty or inverted band, and then no text is
    // drawn.
    if (band.right > band.left && band.bottom > band.top)
        font->DrawText(&band, gc, text, kPeerQuietColour, kPeerQuietFlags, nullptr);
    m_game->Platform().ReleaseFont(&font);
}

void CKibPlayState::DrawResultBanner()
{
    if (m_returnRequested && !m_singlePlayer) return;
    ITorvelGraphicsContext* gc = m_game->GetGraphicsContext();
    CKibCamera* camera = m_game->GetCamera();
    CTorvelSurface* image = m_game->GetImage(KIB_IMAGE_WIN_LOSE_TIE);
    if (!gc || !camera || !image) return;
    const float t = std::clamp(m_endTime, 0.0f, 1.0f);
    // Growth follows a quarter sine, quick at first and slow at the end: half a second in, a is
    // about 0.71 and the banner about 5.2 times its starting size. After one second it stays at
    // full size.
    const float a = std::clamp(std::sin(t * std::numbers::pi_v<float> / 2.0f), 0.0f, 1.0f);
    const int row = ResultRow(m_displayBoard->m_result, m_game->GetLocalSide());
    const float ch = float(image->GetHeight()) / float(kBannerRows);
    // Each edge is rounded from the exact row height, so one row ends where the next begins even
    // if the height isn't divisible by three: at 100 high, row 1 spans 33 to 66.
    const CRect source{0, int(ch * float(row)), image->GetWidth(), int(ch * float(row + 1))};
    const float grow = 1.0f + kBannerGrow * a;
    const CRect dest =
        camera->ProjectToRect(KibVec(0, 0), KibVec(kBannerHalfX * grow, kBannerHalfY * grow));
    // Opacity rises evenly over the first second, 127 at half a second, and goes into the top byte
    // above a white tint that leaves the image's colours alone.
    const uint32_t alpha = uint32_t(std::clamp(t * 255.0f, 0.0f, 255.0f));
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)gc->StretchBlitTinted(&dest, image, &source, (alpha << 24) | 0x00FFFFFFu, TE_BLT_ALPHA);
}
