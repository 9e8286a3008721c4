#pragma once
// One match, online or against the computer: the lockstep simulator and its board, the
// display board that follows it, the order selector, the computer opponent, the effects,
// the countdown and, against the computer, the exit button.
#include "game/screens/KibState.h"

#include <cstdint>

class CKibBoard;
class CKibButtonManager;
class CKibComputerPlayer;
class CKibCountdown;
class CKibEffectList;
class CKibMatchSimulator;
class CKibStepLog;
class CKibUnitSelector;

class CKibPlayState : public CKibState {
public:
    static constexpr float kPlasmaFillPeriod = 15.0f;
    // The platform item group whose records hold plasma fills.
    static constexpr int kPlasmaFillGroup = 99;
    static constexpr int kExitButton = 1;

    CKibPlayState();
    ~CKibPlayState() override;

    [[nodiscard]] int Attach(CGameState* game) override;
    void Detach() override;
    int Update(float seconds) override;
    void Render() override;
    void OnResize(int, int) override;
    void ReloadResources() override;
    void UnloadResources() override;
    int OnPointerDown(int, int, int) override { return kHandled; }
    int OnPointerMove(int, int, int) override { return kHandled; }
    int OnPointerUp(int, int, int) override { return kHandled; }
    int OnKeyDown(int) override { return kHandled; }
    // The game connection closed: leave, unless it is this side's own link that went (see
    // LoseLink).
    void OnGameDisconnected(int flag) override;
    void OnOpponentLeft(int) override;
    void OnButtonPressed(CKibButton*) override {}
    void OnButtonClicked(CKibButton* button) override;
    void OnButtonHeld(CKibButton*) override {}

    void SetSinglePlayer(int flag, int difficulty);
    void LayoutButtons();
    void ResetClock();
    uint32_t UpdateClock();
    // Moves the match clock forward so that it reads t now.
    void AdvanceClock(uint32_t t);
    // Real milliseconds since ResetClock, whatever AdvanceClock moved.
    uint32_t GetElapsedMs() const;
    int IsSinglePlayer() const { return m_singlePlayer; }
    void GiveUp();
    // This side's connection went while its opponent was not answering: the match is over
    // with the opponent the winner, the outcome the server keeps for a player it takes as
    // gone; the result shows as at any end, and then the screen leaves.
    void LoseLink();
    int IsLinkLost() const { return m_linkLost; }
    void Leave();
    void UpdateLeaving();

    void StepSimulation(float dt);
    void UpdateSelection();
    CKibUnitSelector* PickTower(int x, int y);
    int PerformSelection(CKibUnitSelector* selector);
    void ReadPlasmaFillItems();
    void ConsumePlasmaFill();
    void PeriodicSync(float dt);
    void HandleMatchEnd(float dt);
    // An online match whose opponent sends nothing: told after KIB_PEER_QUIET_MS, ended as
    // if the opponent left after KIB_PEER_GONE_MS.
    void WatchPeer();
    int IsPeerQuiet() const { return m_peerQuiet; }
    void DrawResultBanner();
    void DrawPeerQuiet();
    // The result banner's row: 0 win, 1 lose, 2 tie for this device's side.
    static int ResultRow(int result, int localSide);

    CKibMatchSimulator* GetSimulator() const { return m_simulator; }
    CKibBoard* GetDisplayBoard() const { return m_displayBoard; }
    CKibUnitSelector* GetSelector() const { return m_selector; }
    CKibComputerPlayer* GetComputerPlayer() const { return m_computer; }
    CKibCountdown* GetCountdown() const { return m_countdown; }
    CKibButtonManager* GetButtons() const { return m_buttons; }

    CKibMatchSimulator* m_simulator = nullptr;
    CKibUnitSelector* m_selector = nullptr;
    CKibEffectList* m_effects = nullptr;
    CKibCountdown* m_countdown = nullptr;
    CKibButtonManager* m_buttons = nullptr;
    CKibBoard* m_displayBoard = nullptr;
    CKibComputerPlayer* m_computer = nullptr;
    CKibStepLog* m_stepLog = nullptr; // only when THORNET_STEP_LOG names a file
    int m_buttonsLaidOut = 0;
    int m_leaving = 0;
    int m_resultReported = 0;
    int m_returnRequested = 0;
    int m_singlePlayer = 0;
    int m_simulatedThisFrame = 0;
    int m_endSoundPlayed = 0;
    int m_peerQuiet = 0; // the opponent is shown as not answering
    int m_linkLost = 0;  // ended by LoseLink
    float m_endTime = 0.0f;
    float m_copyAccumulator = 0.0f;
    float m_plasmaFillTimer = 0.0f;
    float m_plasmaFillPeriod = kPlasmaFillPeriod;
    int m_plasmaFillCount = 0;
    int m_plasmaFillItemId = -1;
    float m_syncAccumulator = 0.0f;
    uint32_t m_clockOrigin = 0;
    uint32_t m_clockStart = 0; // the reading at ResetClock
    uint32_t m_clockNow = 0;
    uint32_t m_matchTime = 0;

private:
    void CloseSelector();
    void SendOrder(int kind, int lane, int side, uint32_t time, uint32_t delay, int argument);
};
