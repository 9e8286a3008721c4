#pragma once
// Challenges: to the players chosen on the players page or to any opponent, their time-outs
// and withdrawal, a received challenge's toast and page, and the answers to own challenges.
#include "engine/runtime/TorvelString.h"
#include "platform/frontend/QuorItemMaps.h"
#include "platform/application/QuorLobbyEvents.h"
#include "platform/frontend/QuorMenuRoom.h"
#include "platform/frontend/QuorRoomLinks.h"

class UIActionRegistry;

class CQuorChallengeRoom final : public CQuorMenuRoom,
                                 public IQuorLobbyEvents,
                                 public IQuorChallengeTargets {
public:
    static constexpr float kChallengeTimeout = 20.0f;
    static constexpr float kOpenChallengeTimeout = 30.0f;

    // A received challenge's avatar shows through the players page (`players`).
    CQuorChallengeRoom(IQuorRoomHost& host, IQuorPlayerCards& players)
        : CQuorMenuRoom(host), m_players(players)
    {}
    // Registers the room's actions with the room as their context.
    void RegisterActions(UIActionRegistry& registry);

    // The lobby's challenge events, from the lobby router.
    void OnChallengeReceived(int challengerId, const CTorvelString& name, const CTorvelString& text,
                             int rank, int score) override;
    void OnChallengeAnswer(int playerId, const CTorvelString& name, const CTorvelString& text,
                           int code) override;
    void OnChallengerAvatar(int challengerId, const char* bytes, int size) override;

    // Adds the player of the sender's list item; false when the item holds no player.
    bool AddChallengeTarget(CWidget* sender);
    void SendChallenge();
    void LeaveChallengeReceived();
    void LeaveChallengeWaiting();
    void LeaveChallengePages() override;
    void WithdrawChallenge();
    // The received challenge's page is opened; over a closed menu, leaving it closes the menu
    // again, so whoever answers stays where they were.
    void OnReceivedPageOpened(int overMenu) { m_receivedOverClosedMenu = !overMenu; }
    // The own challenge's time-out, counted down by the menu's frame.
    void UpdateChallengeTimer(float seconds);
    // Each new player search chooses again.
    void ClearTargets() override { m_challengeTargets.Free(); }

    const CQuorIdValueMap& GetChallengeTargets() const override { return m_challengeTargets; }
    int GetChallengeId() const { return m_challengeId; }
    float GetChallengeTimer() const { return m_challengeTimer; }

    static Handler OnSendChallenge, OnAcceptChallenge, OnRejectChallenge, OnDialogButton,
        OnDialogClose;

private:
    static CQuorChallengeRoom* Room(TorvelContext context);

    IQuorPlayerCards& m_players;

    // The chosen players, and the own challenge or the received one.
    CQuorIdValueMap m_challengeTargets;
    int m_challengeId = 0;
    float m_challengeTimer = 0.0f;
    int m_receivedOverClosedMenu = 0;

    // Back to where the player was before the toast opened the received challenge.
    void RestoreAfterReceived();
};
