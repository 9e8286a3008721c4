#pragma once
// The screen that asks the platform for an online match and waits for it, with rings
// growing from the middle, until the match begins, the player leaves, the request fails or
// the platform lists nobody to play with.
#include "engine/runtime/TorvelPtrArray.h"
#include "game/screens/KibButtonScreen.h"

class ITorvelGraphicsContext;

enum KibConnectingButton : int {
    KIB_CONNECTING_EXIT = 0,
    KIB_CONNECTING_PICTURE = 1,
};

class CKibConnectingState : public CKibButtonScreen {
public:
    // How often the screen looks whether anyone else is listed.
    static constexpr float kCheckSeconds = 20.0f;
    // A new ring starts this often and its phase grows this much per second.
    static constexpr float kRingSeconds = 1.5f;
    static constexpr float kRingGrowth = 0.25f;
    static constexpr float kRingStartPhase = 0.1f;

    CKibConnectingState() : CKibButtonScreen(KIB_STATE_CONNECTING) {}
    ~CKibConnectingState() override;

    void Detach() override;
    int Update(float seconds) override;
    void Render() override;
    void Back() override { Leave(); }
    void OnMatchRequestFailed() override { Leave(); }
    void OnButtonClicked(CKibButton* button) override;

    // The exit button and the connecting picture, shown at once.
    void BuildButtons();
    int GetRingCount() const { return m_rings.Count(); }
    float GetRingPhase(int i) const { return *m_rings.At(i); }

protected:
    void Build() override { BuildButtons(); }

private:
    void AddRing();
    // The platform's own line for a player waiting to be matched, under the picture.
    void DrawWaitingText(ITorvelGraphicsContext* gc);
    void GrowRings(float seconds);
    void DeleteRings();

    float m_checkTimer = 0.0f;
    // Above the ring period, so that the first update starts a ring.
    float m_ringTimer = 100.0f;
    CTorvelPtrArrayOf<float> m_rings; // of float phases, owned
    // The match is asked for once the screen is in the game's list, so that a request
    // failing at once reaches it.
    int m_matchRequested = 0;
};
