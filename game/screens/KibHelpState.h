#pragma once
// The help: a scripted demonstration on a real board and simulator, explained by text
// boxes that pause it until the player presses OK; previous and next replay it from the
// start to the box asked for.
#include "engine/runtime/TorvelPtrArray.h"
#include "game/screens/KibState.h"

#include <cstdint>

class CKibBoard;
class CKibButtonManager;
class CKibEffectList;
class CKibHelpStep;
class CKibHelpTextBox;
class CKibMatchSimulator;

class CKibHelpState : public CKibState {
public:
    // The highest language string a box may show.
    static constexpr int kLastString = 41;
    static constexpr int kSteps = 36;

    CKibHelpState();
    ~CKibHelpState() override;

    [[nodiscard]] int Attach(CGameState* game) override;
    void Detach() override;
    int Update(float seconds) override;
    void Render() override;
    void Back() override;
    void OnResize(int, int) override;
    void ReloadResources() override;
    void UnloadResources() override;
    int OnPointerDown(int, int, int) override { return kHandled; }
    int OnPointerMove(int, int, int) override { return kHandled; }
    int OnPointerUp(int, int, int) override { return kHandled; }
    int OnKeyDown(int) override { return kHandled; }
    void OnButtonPressed(CKibButton*) override {}
    void OnButtonClicked(CKibButton* button) override;
    void OnButtonHeld(CKibButton*) override {}

    void BuildScript();
    void RunStep(const CKibHelpStep& step);
    void Next();
    void Previous();
    void Seek(int target);
    void Restart();
    void Leave();
    // Presses a box button as a click on it would.
    void Press(int id);

    int GetStepCount() const { return m_steps.Count(); }
    const CKibHelpStep* GetStep(int i) const;
    CKibHelpTextBox* GetMainBox() const { return m_mainBox; }
    CKibHelpTextBox* GetPointerBox() const { return m_pointerBox; }
    CKibButtonManager* GetButtons() const { return m_buttons; }
    CKibBoard* GetBoard() const { return m_board; }
    CKibMatchSimulator* GetSimulator() const { return m_simulator; }

    float m_time = 0.0f;
    int m_timeMs = 0;
    int m_paused = 0;
    int m_lastStepTime = 0;
    int m_nextRequested = 0;
    int m_previousRequested = 0;
    int m_currentStep = 0;
    CKibEffectList* m_effects = nullptr;
    CKibHelpTextBox* m_mainBox = nullptr;
    CKibHelpTextBox* m_pointerBox = nullptr;
    CKibBoard* m_board = nullptr;
    CKibMatchSimulator* m_simulator = nullptr;
    CKibButtonManager* m_buttons = nullptr;
    int m_leaving = 0;
    CTorvelPtrArrayOf<CKibHelpStep> m_steps;
    int m_currentType = 0;
    // Whether the script raises the simulator's confirmed times as it queues its commands, so
    // that an advance re-simulates only from there; off, every advance starts from 0 (the
    // tests' reference).
    int m_raiseConfirmed = 1;

private:
    void DeleteBoxes();
    void RemoveBoxButtons();
    void SetTime(int ms);
    void Confirm(uint32_t t);
    void ResetDemonstration();
    int DueStep(int until);
    void ShowPointer(CKibHelpTextBox* box);
    void ShowMain(CKibHelpTextBox* box);
    void DeleteSteps();
};
