#pragma once
// The room chat on the menu's side: the chat lines and their queue into the backlog, the
// notifier, the avatar strip with its player card, and the room view's entry and exit,
// which reset the chat.
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"
#include "platform/frontend/QuorChatLine.h"
#include "platform/frontend/QuorItemMaps.h"
#include "platform/application/QuorLobbyEvents.h"
#include "platform/application/QuorMenu.h"
#include "platform/frontend/QuorMenuRoom.h"
#include "platform/frontend/QuorRoomLinks.h"
#include "platform/frontend/QuorChatAvatars.h"

#include <cstdint>

struct CQuorChatEntry;
struct CQuorPlayerListItem;

class UIActionRegistry;

class CQuorChatRoom final : public CQuorMenuBoundRoom,
                            public IQuorLobbyEvents,
                            public IQuorRoomView,
                            public IQuorChatAvatars {
public:
    // Theme names and defaults of the chat's colours.
    static constexpr uint32_t kChatDefaultColour = 0xFFFFFFFFu;
    static constexpr uint32_t kChatOwnColour = 0xFFFFC000u;
    static constexpr uint32_t kChatInfoColour = 0xFF2F9BCEu;
    static constexpr uint32_t kChatHighlightColour = 0xFFFF6600u;

    // A guest's chat shows less (`login`); entering and leaving a room clears the challenge's
    // pages, the gift candidates and the owned items of the other rooms.
    CQuorChatRoom(IQuorRoomHost& host, CQuorMenuState& menu, IQuorMenuLogin& login,
                  IQuorChallengeTargets& challenges, IQuorPurchases& purchases,
                  IQuorShopItems& shop)
        : CQuorMenuBoundRoom(host, menu), m_login(login), m_challenges(challenges),
          m_purchases(purchases), m_shop(shop)
    {}
    // Registers the room's actions with the room as their context.
    void RegisterActions(UIActionRegistry& registry);

    // The chat and room-view events: the room's close from the lobby router, the rest from
    // the application, which the menu hands this room as its room view.
    void OnChatMessage(CQuorChatEntry* entry, int incoming) override;
    int OnChatEntry(CQuorChatEntry* entry, int incoming) override;
    void UpdateChatButtons(int show) override;
    void ShowRoomChat(int leaveIfEmpty) override;
    // The room view's close; the application's value says nothing to the menu.
    void ExitRoom(int value) override;
    void OnRoomEntered() override;
    void OnRoomLeft() override;
    void OnRoomClosed(int value) override;
    void OnGameSocketState(int state) override;

    void ResetChatBacklog();
    void ResetChatExpand();
    int HasId(int playerId);
    // One answer of the room's player list: a player with its record, or an avatar image.
    void OnChatAvatarsReply(int kind, int index, int count, const CQuorPlayerListItem* player,
                            const char* image, int imageSize);
    // Moves the oldest queued line into the backlog widget; the frame runs it once.
    void StepChatBacklog();
    void RefillChatQueue();

    const CQuorChatLineArray& GetChatLines() const { return m_chatLines; }
    int GetChatQueueCount() const { return m_chatQueue.Count(); }
    CQuorItemWidgetMap& GetAvatarItems() override { return m_chatAvatarItems; }
    int IsRematchPossible() const { return m_rematchPossible; }
    int IsChatOpened() const { return m_chatOpened; }
    int IsLeavingRoom() const { return m_leavingRoom; }

    static Handler OnChatSend, OnChatTextfieldChanged, OnStartChangePageChat, OnChatExit,
        OnChatRematch, OnShowChatAvatars, OnLoadChatItem, OnUnloadChatItem, OnExpandChatItem,
        OnChatEndExpand, OnExpandChatNastybuttons, OnBlockChat;

private:
    static CQuorChatRoom* Room(TorvelContext context);
    uint32_t ChatColour(const char* name, uint32_t fallback);
    void FillChatCard(CWidget* card, CQuorPlayerListItem* record);
    // Appends a line and queues it for the backlog, keeping only as many as it shows.
    void AppendChatLine(const CQuorChatLine& line);

    IQuorMenuLogin& m_login;
    IQuorChallengeTargets& m_challenges;
    IQuorPurchases& m_purchases;
    IQuorShopItems& m_shop;
    CQuorChatLineArray m_chatLines;
    CTorvelIntArray m_chatQueue;
    CTorvelIntArray m_announcedPlayers;
    CQuorItemWidgetMap m_chatAvatarItems;
    // The card's report address as the layout has it, with the placeholder in it.
    CTorvelString m_chatReportUrl;
    int m_leavingRoom = 0;
    int m_rematchPossible = 0;
    int m_chatOpened = 0;
    int m_welcomeShown = 0;
};
