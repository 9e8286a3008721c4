#pragma once
// The platform's menu state: the pages of "menu_root.xml" laid over the game, and the
// login controller behind the login pages. From its Init on it owns the game: it updates
// the game every frame, draws it under the pages, passes it the input the pages leave, and
// releases and deletes it at the end.
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "platform/application/QuorMenu.h"
#include "platform/frontend/LoginController.h"
#include "platform/frontend/QuorDataFile.h"
#include "platform/frontend/QuorChatLine.h"

#include "platform/frontend/QuorItemMaps.h"
#include "platform/frontend/QuorPurchaseOption.h"

#include <memory>

class CBubble;
class CButton;
class CExpandable;
class CImageWidget;
class CInfiniteList;
class CPageView;
class CQuorHallixApplication;
class CQuorSessionBridge;
class CTextWidget;
class CWidget;
class IQuorGameState;
class UIActionList;

class CQuorMenuState : public IQuorMenu, public CLoginController {
public:
    // Makes the menu state for the application's start, over the maker's sessions.
    class Maker : public IQuorMenuMaker {
    public:
        explicit Maker(CQuorSessionBridge* sessions = nullptr) : m_sessions(sessions) {}
        IQuorMenu* MakeMenu(CQuorApplication* application) override;

    private:
        CQuorSessionBridge* m_sessions;
    };

    static constexpr int kActionCount = 131;
    static constexpr float kLoadingTimeout = 30.0f;
    static constexpr int kPlayerStateOnline = 513;
    static constexpr int kBackKeyCode = 77;

    explicit CQuorMenuState(CQuorSessionBridge* sessions = nullptr);
    ~CQuorMenuState() override;

    int Init(CQuorApplication* application) override;
    void Release() override;
    int Enter() override;
    void Leave() override;
    int Update(float seconds) override;
    void Render() override;
    int OnResize(int width, int height) override;
    int OnFocusChanged(int) override { return 1; }
    int ReloadResources() override { return 1; }
    int UnloadResources() override { return 1; }
    int OnPointerDown(int button, int x, int y) override;
    int OnPointerMove(int button, int x, int y) override;
    int OnPointerUp(int button, int x, int y) override;
    int OnWheel(int delta, int x, int y) override;
    int OnKeyDown(int key) override;
    int OnChar(int character) override;
    int OnLanguageChanged(const CTorvelString& code) override;
    virtual void ShowLoadingDialog(const CTorvelString& title, const CTorvelString& description);
    virtual void HideLoadingDialog();
    void ReloadLayout() override;

    // The login controller's page operations.
    void OnLoginSucceeded(const CTorvelString& playerName, const CTorvelString& token,
                          int justRegistered) override;
    void ShowLoginError(const CTorvelString& title, const CTorvelString& text, int flags,
                        const CTorvelString& link) override;
    void ShowLoginRoot() override;
    void ShowDefaultLoginError(const CTorvelString& serverText) override;
    void ShowLoginForm() override;
    void OnNameCheckResult(int accepted, const CTorvelString& text) override;
    void OnReloginStarted() override;
    virtual void ShowPlayerNamePage();
    void ShowGoogleLogin() override;

    // Platform events.
    void OnSessionObserved(CQuorNetworkSession* session) override;
    void OnPlayerListStatus(int value1, int gameId, int code) override;
    void OnConnectionState(int state) override;

    // What the application asks.
    CTorvelString GetDisplayName() override { return CLoginController::GetDisplayName(); }
    int IsGuest() override { return CLoginController::IsGuest(); }
    int IsLoggedIn() override { return GetLoginState() == kLoggedIn; }
    void GetQuorButtonRect(CRect& rect) override;
    void ShowPage(const CTorvelString& name, int open) override;
    void ShowStatusMessage(const CTorvelString& text);
    void RequestKeyValue(const CTorvelString& key);
    void Relogin() override { CLoginController::Relogin(); }
    void Logout() override { CLoginController::Logout(); }
    int IsInRoom() override { return m_inRoom; }

    // The session, through the application's session maker.
    CQuorNetworkSession* GetSession() override;
    int ReplaceSession() override;
    CTorvelString GetWebHost() override;

    // Layout, pages and form.
    int LoadMenuLayout(CWidget* oldTree);
    int IsOverlayVisible();
    int IsLoadingDialogCurrent();
    void SetMenuOpen(int open);
    void ShowRootPage();
    void UpdateStartScreen();
    void ShowConfirmBox(const CTorvelString& head, const CTorvelString& text);
    void FillLoginForm();
    int ValidatePlayerName(const CTorvelString& text);
    int ValidateEmailInput(const CTorvelString& text);
    void OnGuestLoginKeyValue(const CTorvelString& value);
    void OnBackKey();

    // The names registered for the layout, in order.
    static int GetActionCount();
    static const char* GetActionName(int index);

    CWidget* GetTree() const { return m_tree; }
    CPageView* GetPageView() const { return m_pages; }
    CWidget* GetQuorButtonRoot() const { return m_quorRoot; }
    IQuorGameState* GetGame() const { return m_game; }
    int IsLoading() const { return m_loading; }
    float GetLoadingTimeout() const { return m_loadingTimeout; }
    int GetSavedOpen() const { return m_savedOpen; }
    int IsEntered() const { return m_entered; }
    int GetLoginChoice() const { return m_loginChoice; }
    const CTorvelString& GetExternalStatus() const { return m_cookieStatus; }
    // Login pages: the flag the shop sets when owned items changed, so that closing the
    // overlay reloads them behind the loading dialog.
    void SetItemsChanged(int changed) { m_itemsChanged = changed; }
    CTorvelString LanguageText(int number) { return Text(number); }
    // Finds a widget by a path from the root ("//name" searches at any depth).
    CWidget* Find(const char* path);
    CWidget* FindInPages(const char* path);

    // Quor button, web links and language chooser.
    enum ShakeState { kShakeWaiting = 0, kShakeRunning = 1 };
    static constexpr float kShakeWait = 5.0f;
    static constexpr float kShakeSpeed = 1.8f;
    static constexpr float kShakeLength = 2.0f;
    static constexpr int kShakeDivisor = 32;
    static constexpr int kReturnGameHints = 4;
    void RunQuorButtonAction();
    void OpenGameLink();
    void OpenAddCoinsLink();
    void ShakeQuorButton(float seconds);
    int GetShakeState() const { return m_shakeState; }
    const CRect& GetShakeRect() const { return m_shakeRect; }
    void SetRematchAsked(int asked) { m_rematchAsked = asked; }
    void SetInRoom(int inRoom) { m_inRoom = inRoom; }
    void ShowStartupLanguageChooser();
    int OnShowLanguageChooser(CWidget* widget);
    int OnLoadLanguageItem(CWidget* item);
    int OnUnloadLanguageItem(CWidget* item);
    int OnSelectLanguageItem(CWidget* widget);
    int OnChooseLanguage(CWidget* widget);
    int OnGetLanguages(CWidget* widget);
    int OnUpdateSettingsLanguageLabel(CWidget* widget);
    int GetSelectedLanguage() const { return m_selectedLanguage; }
    int IsStartupChooserShown() const { return m_startupChooserShown; }

    // Handlers; each takes a null sender.
    struct Handlers;

    // Data packs: the announced table, its check each frame, the downloads in chunks.
    static constexpr int kDataChunkSize = 16384;
    static constexpr float kDataChunkTimeout = 30.0f;
    void OnDataFileList(const CQuorItemDataArray& packs) override;
    void OnDataFileChunk(int packId, int offset, const char* bytes, int length,
                         int remaining) override;
    void CheckDataFiles(float seconds);
    int GetDataFileName(int packId, CTorvelString& path) override;
    int RequestDataFile(int first, int second) override;
    const CQuorDataFileArray& GetDataFiles() const { return m_dataFiles; }
    int IsDataPackCheckPending() const { return m_dataPackCheck; }
    // Set once the player's own items have all arrived: the next finished check has the
    // game load its resources.
    void SetOwnedItemsComplete(int complete) { m_ownedItemsComplete = complete; }
    int GetOwnedItemsComplete() const { return m_ownedItemsComplete; }
    // Shop and own items: the shop and my-items lists, purchases, gifts, and the
    // owned-items table the game and the data-pack check read.
    struct PendingBuy {
        int itemId = 0;
        int kind = 0;
        CTorvelIntArray selection;
    };
    struct PendingGift {
        int playerId = 0;
        CTorvelIntArray items;
        int total = 0;
    };
    // The group types that decide how an own item shows.
    enum ShopGroupType { kGroupPlain = 1, kGroupSwitch, kGroupTimed, kGroupPieces, kGroupRefill };
    static constexpr float kLargeIconDelay = 5.0f;
    static constexpr float kIconFadeTime = 1.0f;
    static constexpr int kOwnedItemsBatch = 100;
    void OnCoinsChanged(int coins) override;
    void OnShopGroups(int kind, const CQuorShopGroupArray& groups) override;
    void OnItemList(int kind, int first, const CQuorShopItemDataArray& items) override;
    void OnShopItemIcon(int itemId, int sizeKind, const char* bytes, int size) override;
    void OnBuyItemOptions(int itemId, int kind, const CTorvelString& error,
                          const CQuorBuyItemPlayerInfoArray& options) override;
    void OnConfirmBuyItemResponse(int itemId, int kind, const CTorvelString& error) override;
    void OnUpdateItemStateResponse(int itemId, int state, const CTorvelString& error,
                                   int otherId) override;
    void OnPlayerGiftItems(int value, const CTorvelString& error,
                           const CQuorShopItemDataArray& items) override;
    void OnConfirmBuyPlayerItemsResponse(int code, int value, const CTorvelString& error) override;
    CTorvelPtrArray* GetOwnedItems() override;
    void FillShopItems(int first, const CQuorShopItemDataArray& items);
    void FillMyItems(int first, const CQuorShopItemDataArray& items);
    void FormatDuration(int seconds, CTorvelString& out);
    void ShowErrorDialog(int code, const CTorvelString& text);
    int GetShopGroupType(int groupId) const;
    int GetCoins() const { return m_coins; }
    int GetItemsChanged() const { return m_itemsChanged; }
    int GetOwnedItemTotal() const { return m_ownedItemTotal; }
    const CQuorShopItemMap& GetShopItemRecords() const { return m_shopItemRecords; }
    const CQuorItemWidgetMap& GetShopItemWidgets() const { return m_shopItems; }
    const CQuorItemWidgetMap& GetMyItemWidgets() const { return m_myItems; }
    const CQuorBuyOptionArray& GetBuyOptions() const { return m_buyOptions; }
    const CQuorGiftOptionArray& GetGiftOptions() const { return m_giftOptions; }
    const PendingBuy* GetPendingBuy() const { return m_pendingBuy.get(); }
    const PendingGift* GetPendingGift() const { return m_pendingGift.get(); }
    CInfiniteList* GetShopList() const { return m_shopList; }
    CInfiniteList* GetMyItemsList() const { return m_myItemsList; }
    CWidget* GetLargeIconItem() const { return m_largeIconItem; }
    float GetLargeIconDelay() const { return m_largeIconDelay; }
    float GetIconFadeTime() const { return m_iconFade; }
    static int OnShowShop(CWidget* sender, TorvelContext menu);
    static int OnShowShopItems(CWidget* sender, TorvelContext menu);
    static int OnShowMyItems(CWidget* sender, TorvelContext menu);
    static int OnLoadShopGroup(CWidget* sender, TorvelContext menu);
    static int OnLoadShopItem(CWidget* sender, TorvelContext menu);
    static int OnLoadMyItem(CWidget* sender, TorvelContext menu);
    static int OnLoadShopItemBatch(CWidget* sender, TorvelContext menu);
    static int OnLoadMyItemBatch(CWidget* sender, TorvelContext menu);
    static int OnUnloadShopItem(CWidget* sender, TorvelContext menu);
    static int OnUnloadMyItem(CWidget* sender, TorvelContext menu);
    static int OnShopItemEndExpand(CWidget* sender, TorvelContext menu);
    static int OnShopItemShowLargeIcon(CWidget* sender, TorvelContext menu);
    static int OnShopItemHideLargeIcon(CWidget* sender, TorvelContext menu);
    static int OnBuyItem(CWidget* sender, TorvelContext menu);
    static int OnRefillItem(CWidget* sender, TorvelContext menu);
    static int OnBuyGift(CWidget* sender, TorvelContext menu);
    static int OnShowSelectionList(CWidget* sender, TorvelContext menu);
    static int OnLoadSelectionListItem(CWidget* sender, TorvelContext menu);
    static int OnUnloadSelectionListItem(CWidget* sender, TorvelContext menu);
    static int OnUnloadSelectionGiftListItem(CWidget* sender, TorvelContext menu);
    static int OnSelectListItem(CWidget* sender, TorvelContext menu);
    static int OnOkListSelection(CWidget* sender, TorvelContext menu);
    static int OnCancelListSelection(CWidget* sender, TorvelContext menu);
    static int OnShowConfirmBuyDialog(CWidget* sender, TorvelContext menu);
    static int OnOkBuyConfirm(CWidget* sender, TorvelContext menu);
    static int OnCancelBuyConfirm(CWidget* sender, TorvelContext menu);
    static int OnEnableItem(CWidget* sender, TorvelContext menu);
    static int OnBuyPlayerGift(CWidget* sender, TorvelContext menu);
    static int OnShowSelectionGiftList(CWidget* sender, TorvelContext menu);
    static int OnLoadSelectionGiftListItem(CWidget* sender, TorvelContext menu);
    static int OnSelectGiftListItem(CWidget* sender, TorvelContext menu);
    static int OnOkGiftListSelection(CWidget* sender, TorvelContext menu);
    static int OnCancelGiftListSelection(CWidget* sender, TorvelContext menu);
    static int OnShowConfirmBuyPlayerGiftDialog(CWidget* sender, TorvelContext menu);
    static int OnOkBuyPlayerGiftConfirm(CWidget* sender, TorvelContext menu);
    static int OnCancelBuyPlayerGiftConfirm(CWidget* sender, TorvelContext menu);
    // Own page, results and tournaments: the own item of "list_me", the match results,
    // the achievement rows, the tournament scores of every view, the image-and-link buttons.
    static constexpr int kAchievementRows = 5;
    static constexpr int kScoresOwnPage = 0x1;
    static constexpr int kScoresGlobal = 0x2;
    static constexpr int kScoresFollow = 0x4;
    static constexpr int kScoresChallenge = 0x8;
    static constexpr int kScoresChatAvatars = 0x20;
    static int OnLoadSelf(CWidget* sender, TorvelContext menu);
    static int OnUnloadSelf(CWidget* sender, TorvelContext menu);
    static int OnRefreshSelf(CWidget* sender, TorvelContext menu);
    static int OnShowMe(CWidget* sender, TorvelContext menu);
    static void OnSelfAvatarReply(void* menu, int kind, int index, int total,
                                  const CQuorGroupListItemArray* groups,
                                  const CQuorPlayerListItem* player, const char* image,
                                  int imageSize);
    void SetResult(int index, const CQuorMatchResult& result) override;
    void OnAchievementList(int first, int count, int value, const CQuorAchievementInfoArray& list,
                           int last) override;
    void OnTournamentScores(const CTorvelStringArray& names,
                            const CQuorTournamentScoresArray& users, int flags) override;
    void OnImageAndLink(const CTorvelString& name, int size, const char* bytes,
                        const CTorvelString& link, const CTorvelString& label,
                        const CTorvelString& text) override;
    CWidget* GetSelfItem() const { return m_selfItem; }
    // The first score of a player in every item of the global (0) or follow (1) list, and
    // in the record of the player's chat avatar.
    void SetListScores(int follow, int playerId, int score);
    void SetChatAvatarScore(int playerId, int score);
    // The shop's per-frame step: the large icon's delay and fade.
    void UpdateShop(float seconds);
    void ResetShopTables();
    void ReleaseShop();
    // A closed room empties the owned-items table.
    void ClearOwnedItems();

    // --- Chat and the room view ---
    // Theme names and defaults of the chat's colours.
    static constexpr uint32_t kChatDefaultColour = 0xFFFFFFFFu;
    static constexpr uint32_t kChatOwnColour = 0xFFFFC000u;
    static constexpr uint32_t kChatInfoColour = 0xFF2F9BCEu;
    static constexpr uint32_t kChatHighlightColour = 0xFFFF6600u;
    void OnChatMessage(CQuorChatEntry* entry, int incoming) override;
    int OnChatEntry(CQuorChatEntry* entry, int incoming) override;
    void UpdateChatButtons(int show) override;
    void ShowRoomChat(int leaveIfEmpty) override;
    void ExitRoom(int) override { ExitRoom(); }
    void ExitRoom();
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
    int IsRematchPossible() const { return m_rematchPossible; }
    int IsChatOpened() const { return m_chatOpened; }
    int IsLeavingRoom() const { return m_leavingRoom; }
    int IsRematchAsked() const { return m_rematchAsked; }
    const CTorvelString& GetPlayerIdPlaceholder() const { return m_playerIdPlaceholder; }
    // Runs a named action as its widget would; 0 for a name not in the table.
    int RunAction(const char* name, CWidget* sender);

    // Player lists and challenges.
    // The list kind of every player-list request: 0 the global list, 64 the follow list.
    static int PlayerListMode;
    static constexpr int kModeGlobal = 0;
    static constexpr int kModeFollow = 64;
    static constexpr int kModeFollowBits = 0xC0;
    static constexpr float kChallengeTimeout = 20.0f;
    static constexpr float kOpenChallengeTimeout = 30.0f;
    void OnPlayerListReply(int kind, int index, int count, const CQuorGroupListItemArray* groups,
                           const CQuorPlayerListItem* player, const char* image, int imageSize);
    void FillPlayerItem(CWidget* item);
    void SendFollow(CWidget* sender, int kind, int value);
    void UpdatePlayerItem(int playerId, int kind, int value, const CTorvelString&,
                          const CTorvelString&) override;
    void ResetPlayerLists();
    void ClearSearchText();
    // The "filter_players" search; 0 without the page view.
    int NewPlayerSearch();
    // Scrolls the item's list so that the item's new state is in view.
    void KeepItemInView(CExpandable* item, int shift, int details);
    // Closes the expanded item unless it is `except`; the height change when it lay above.
    int CloseExpandedItem(CExpandable* except);
    int AddChallengeTarget(CWidget* sender);
    void SendChallenge();
    void LeaveChallengeReceived();
    void LeaveChallengeWaiting();
    void LeaveChallengePages();
    void WithdrawChallenge();
    void UpdateChallengeTimer(float seconds);
    void OnChallengeReceived(int challengerId, const CTorvelString& name, const CTorvelString&,
                             int rank, int score) override;
    void OnChallengeAnswer(int playerId, const CTorvelString& name, const CTorvelString&,
                           int code) override;
    void OnChallengerAvatar(int challengerId, const char* bytes, int size) override;
    // Shows player id's avatar in the image: the cached surface, else one decoded from the
    // bytes and cached; 0 when there is neither.
    int ShowAvatar(CImageWidget* image, int playerId, const char* bytes, int size);
    CInfiniteList* GetPlayerList(int follow);
    CQuorItemWidgetMap& GetPlayerItems(int follow)
    {
        return follow ? m_followItems : m_globalItems;
    }
    CExpandable* GetExpandedItem() const { return m_expandedItem; }
    const CQuorIdValueMap& GetChallengeTargets() const { return m_challengeTargets; }
    int GetChallengeId() const { return m_challengeId; }
    float GetChallengeTimer() const { return m_challengeTimer; }
    const CTorvelString& GetPlayerSearch() const { return m_playerSearch; }

private:
    // The lobby events reach the menu through the application's lobby router; this observer
    // only marks the session the menu has already seen.
    class LobbyEvents : public CQuorNetworkSession::LobbyObserver {
    public:
        void OnPlayerList(CQuorNetworkSession*, int, int, int) override {}
        void Reserved1() override {}
        void OnFollowChanged(CQuorNetworkSession*, int, int, int, const CTorvelString&,
                             const CTorvelString&) override
        {}
        void OnMatchResult(CQuorNetworkSession*, int, const CQuorMatchResult&) override {}
        void OnChallengeReceived(CQuorNetworkSession*, int, const CTorvelString&,
                                 const CTorvelString&, int, int) override
        {}
        void OnChallengeAnswer(CQuorNetworkSession*, int, const CTorvelString&,
                               const CTorvelString&, int) override
        {}
        void OnChallengerImage(CQuorNetworkSession*, int, const char*, int) override {}
        void OnRoomClosed(int) override {}
        // The application's lobby router hands the menu the data-file list.
        void OnDataFileList(const CQuorItemDataArray&) override {}
        void OnDataFileChunk(int, int, const char*, int, int) override {}
        void OnCoinsChanged(int) override {}
        void OnShopGroups(int, const CQuorShopGroupArray&) override {}
        void OnShopItems(int, int, const CQuorShopItemDataArray&) override {}
        void OnShopItemIcon(int, int, const char*, int) override {}
        void OnBuyItemOptions(int, int, const CTorvelString&,
                              const CQuorBuyItemPlayerInfoArray&) override
        {}
        void OnConfirmBuyItemResponse(int, int, const CTorvelString&) override {}
        void OnUpdateItemStateResponse(int, int, const CTorvelString&, int) override {}
        void OnPlayerGiftItems(int, const CTorvelString&, const CQuorShopItemDataArray&) override {}
        void OnConfirmBuyPlayerItemsResponse(int, int, const CTorvelString&) override {}
        void OnAchievementList(int, int, int, const CQuorAchievementInfoArray&, int) override {}
        void OnTournamentScores(const CTorvelStringArray&, const CQuorTournamentScoresArray&,
                                int) override
        {}
        void OnImageAndLink(const CTorvelString&, int, const char*, const CTorvelString&,
                            const CTorvelString&, const CTorvelString&) override
        {}
    };

    void ClearPage();
    void DropActions();
    int Rebuild(int resize, int width, int height);
    // A resized tree takes the cached more-games picture, or asks for the pictures again.
    void RestoreMoreGames();
    CQuorHallixApplication* Hallix() const;

    int m_savedOpen = 0;
    CQuorSessionBridge* m_sessions = nullptr;
    IQuorGameState* m_game = nullptr;
    int m_inRoom = 0;
    CWidget* m_tree = nullptr;
    CPageView* m_pages = nullptr;
    CWidget* m_quorRoot = nullptr;
    CWidget* m_chatNotifier = nullptr;
    UIActionList* m_actions = nullptr;
    CTorvelString m_playerSearch;
    CButton* m_quorButton = nullptr;
    CRect m_quorButtonRect{0, 0, 0, 0};
    int m_dataPackCheck = 0;
    CInfiniteList* m_shopList = nullptr;
    CInfiniteList* m_myItemsList = nullptr;
    CTorvelString m_playerIdPlaceholder;
    CTorvelString m_cookieStatus;
    CTorvelString m_cookieId;
    CTorvelString m_cookieToken;
    int m_loginChoice = 0;
    float m_loadingTimeout = 0.0f;
    int m_joinSuppressed = 1;
    int m_loading = 0;
    CBubble* m_bubbleJoin = nullptr;
    CBubble* m_bubbleReturn = nullptr;
    CBubble* m_bubbleChat = nullptr;
    // The boxes that cover the game, of the current tree; cleared with it.
    CWidget* m_dialogBox = nullptr;
    CWidget* m_confirmBox = nullptr;
    int m_joinPending = 0;
    int m_firstConnect = 1;
    int m_entered = 0;
    int m_itemsChanged = 0;
    int m_rematchAsked = 0;
    float m_notifierClock = 0.0f;
    // Quor button shake and language chooser.
    int m_shakeState = kShakeWaiting;
    float m_shakeWaitClock = 0.0f;
    float m_shakeClock = 0.0f;
    CRect m_shakeRect{0, 0, 0, 0};
    int m_selectedLanguage = 0;
    int m_startupChooserShown = 0;

    // Player lists and challenges: the list items by index, the group names, the one
    // expanded item (shared with the shop lists), the chosen players and the own challenge.
    CQuorItemWidgetMap m_globalItems;
    CQuorItemWidgetMap m_followItems;
    CTorvelStringArray m_globalGroups;
    CTorvelStringArray m_followGroups;
    CExpandable* m_expandedItem = nullptr;
    CQuorIdValueMap m_challengeTargets;
    int m_challengeId = 0;
    float m_challengeTimer = 0.0f;

    LobbyEvents m_lobbyEvents;
    // The serial of the session the lobby events are added to, 0 for none.
    unsigned m_lobbySerial = 0;

    // Data packs.
    CQuorDataFile* FindDataFile(int packId);
    int OwnsItem(int itemId);
    int DigestMatches(const CQuorDataFile& record, const CTorvelString& path);
    void ReplaceDataFile(CQuorDataFile& record, const CTorvelString& path);
    void FinishDataFile(CQuorDataFile& record, const CTorvelString& path);
    void GiveUpDataFile(CQuorDataFile& record, const CTorvelString& path);
    void RequestChunk(const CQuorDataFile& record, int offset, int remaining);
    CQuorDataFileArray m_dataFiles;
    int m_ownedItemsComplete = 0;
    CTorvelStringArray m_reopenPacks;
    char m_readBuffer[kDataChunkSize] = {};

    // --- Chat and the room view ---
    uint32_t ChatColour(const char* name, uint32_t fallback);
    void FillChatCard(CWidget* card, CQuorPlayerListItem* record);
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
    // Own page.
    CWidget* m_selfItem = nullptr;
    // Shop and own items.
    int m_coins = 0;
    CQuorShopGroupArray m_shopGroups;
    CQuorItemGroupMap m_ownedGroups;
    CQuorShopItemMap m_shopItemRecords;
    CQuorItemWidgetMap m_shopItems;
    CQuorItemWidgetMap m_myItems;
    CQuorBuyOptionArray m_buyOptions;
    CQuorGiftOptionArray m_giftOptions;
    std::unique_ptr<PendingBuy> m_pendingBuy;
    std::unique_ptr<PendingGift> m_pendingGift;
    CTorvelString m_giftPlayerName;
    CTorvelPtrArray m_ownedItems; // of CQuorOwnedItem, owned
    int m_ownedItemTotal = 0;
    CWidget* m_expandedShopItem = nullptr;
    CWidget* m_largeIconItem = nullptr;
    float m_largeIconDelay = -1.0f;
    float m_iconFade = 0.0f;
};
