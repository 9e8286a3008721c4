#pragma once
// The screen that asks the platform for an online match and waits for it, with rings
// growing from the middle, until the match begins, the player leaves, the request fails or
// the platform lists nobody to play with.
#include "engine/runtime/TorvelPtrArray.h"
#include "game/screens/KibState.h"

class CKibButtonManager;

enum KibConnectingButton : int {
    KIB_CONNECTING_EXIT = 0,
    KIB_CONNECTING_PICTURE = 1,
};

class CKibConnectingState : public CKibState {
public:
    // How often the screen looks whether anyone else is listed.
    static constexpr float kCheckSeconds = 20.0f;
    // A new ring starts this often and its phase grows this much per second.
    static constexpr float kRingSeconds = 1.5f;
    static constexpr float kRingGrowth = 0.25f;
    static constexpr float kRingStartPhase = 0.1f;

    CKibConnectingState() : CKibState(KIB_STATE_CONNECTING) {}
    ~CKibConnectingState() override;

    int Attach(CGameState* game) override;
    void Detach() override;
    int Update(float seconds) override;
    void Render() override;
    void Back() override { Leave(); }
    void OnMatchRequestFailed() override { Leave(); }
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
    void BuildButtons();
    int IsLeaving() const { return m_leaving; }
    int GetRingCount() const { return m_rings.count; }
    float GetRingPhase(int i) const { return *static_cast<float*>(m_rings.items[i]); }
    CKibButtonManager* GetButtons() const { return m_buttons; }

private:
    void AddRing();
    void GrowRings(float seconds);
    void DeleteRings();

    CKibButtonManager* m_buttons = nullptr;
    float m_checkTimer = 0.0f;
    int m_leaving = 0;
    // Above the ring period, so that the first update starts a ring.
    float m_ringTimer = 100.0f;
    CTorvelPtrArray m_rings; // of float phases, owned
    // The match is asked for once the screen is in the game's list, so that a request
    // failing at once reaches it.
    int m_matchRequested = 0;
};
