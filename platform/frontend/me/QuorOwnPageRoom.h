#pragma once
// The own page, results and tournaments: the own item of "list_me", the match results, the
// achievement rows, the tournament scores of every view, and the image-and-link buttons.
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorLobbyEvents.h"
#include "platform/frontend/QuorMenuRoom.h"
#include "platform/frontend/QuorChatAvatars.h"
#include "platform/network/QuorListItems.h"

class UIActionRegistry;

class CQuorOwnPageRoom final : public CQuorMenuRoom, public IQuorLobbyEvents {
public:
    static constexpr int kAchievementRows = 5;
    static constexpr int kScoresOwnPage = 0x1;
    static constexpr int kScoresGlobal = 0x2;
    static constexpr int kScoresFollow = 0x4;
    static constexpr int kScoresChallenge = 0x8;
    static constexpr int kScoresChatAvatars = 0x20;

    // The chat's player cards show the scores the page learns.
    CQuorOwnPageRoom(IQuorRoomHost& host, IQuorChatAvatars& chatAvatars)
        : CQuorMenuRoom(host), m_chatAvatars(chatAvatars)
    {}
    // Registers the room's actions with the room as their context.
    void RegisterActions(UIActionRegistry& registry);

    // The lobby's events of the own page, from the lobby router.
    void SetResult(int index, const CQuorMatchResult& result) override;
    void OnAchievementList(int first, int count, int value, const CQuorAchievementInfoArray& list,
                           int last) override;
    void OnTournamentScores(const CTorvelStringArray& names,
                            const CQuorTournamentScoresArray& users, int flags) override;
    void OnImageAndLink(const CTorvelString& name, int size, const char* bytes,
                        const CTorvelString& link, const CTorvelString& label,
                        const CTorvelString& text) override;
    // The picture links carry the lobby's words in the language it was told: after a
    // language change they are asked for again, and their answers replace the pictures.
    void OnLanguageChanged();
    // The first score of a player in every item of the global (0) or follow (1) list, and
    // in the record of the player's chat avatar.
    void SetListScores(int follow, int playerId, int score);
    void SetChatAvatarScore(int playerId, int score);
    CWidget* GetSelfItem() const { return m_selfItem; }
    // The own item goes with the tree; the list's drop of it frees its record.
    void ForgetSelfItem() { m_selfItem = nullptr; }

    static Handler OnLoadSelf, OnUnloadSelf, OnRefreshSelf, OnShowMe;
    // The reply handler of the own record's requests; the context is the room.
    static void OnSelfAvatarReply(void* room, int kind, int index, int total,
                                  const CQuorGroupListItemArray* groups,
                                  const CQuorPlayerListItem* player, const char* image,
                                  int imageSize);

private:
    static CQuorOwnPageRoom* Room(TorvelContext context);

    // The picture links, as bits of the links whose next answer replaces their picture.
    static constexpr int kMoreGamesLink = 0x1;
    static constexpr int kTournamentsLink = 0x2;
    static int LinkBit(const CTorvelString& name);

    IQuorChatAvatars& m_chatAvatars;
    CWidget* m_selfItem = nullptr;
    int m_linksToRenew = 0;
};
