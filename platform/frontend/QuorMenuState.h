#pragma once
// The platform's menu state: the pages of "menu_root.xml" laid over the game. Each page's
// state and handlers live in a room of their own (chat/, datapacks/, language/, login/, me/,
// players/, settings/, shop/); the application calls the login, the room view, the data packs
// and the owned items on their rooms, which the menu hands out through narrow interfaces.
// From its Init on it owns the game: it updates the game every frame, draws it under the
// pages, passes it the input the pages leave, and releases and deletes it at the end.
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "platform/application/QuorMenu.h"
#include "platform/frontend/QuorItemMaps.h"
#include "platform/frontend/QuorRoomHost.h"
#include "platform/frontend/chat/QuorChatRoom.h"
#include "platform/frontend/datapacks/QuorDataPackRoom.h"
#include "platform/frontend/language/QuorLanguageRoom.h"
#include "platform/frontend/login/QuorLoginRoom.h"
#include "platform/frontend/me/QuorOwnPageRoom.h"
#include "platform/frontend/players/QuorChallengeRoom.h"
#include "platform/frontend/players/QuorPlayersRoom.h"
#include "platform/frontend/settings/QuorSettingsRoom.h"
#include "platform/frontend/shop/QuorPurchaseRoom.h"
#include "platform/frontend/shop/QuorShopRoom.h"

#include <functional>
#include <memory>

class CBubble;
class CButton;
class CExpandable;
class CImageWidget;
class CInfiniteList;
class CPageView;
class CPieWidget;
class CQuorSessionBridge;
class CTextWidget;
class CWidget;
class IQuorGameState;
class IQuorMenuHost;
class UIActionList;
class UIActionRegistry;

class CQuorMenuState : public IQuorMenu, public IQuorRoomHost, public IQuorLoginFrame {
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
    static constexpr int kPlayerStateOnline = CQuorLoginRoom::kPlayerStateOnline;

    // Makes the menu's login room over the menu as its host and frame; a test makes one that
    // records its steps.
    using LoginMaker = std::function<CQuorLoginRoom*(IQuorRoomHost&, IQuorLoginFrame&)>;
    explicit CQuorMenuState(CQuorSessionBridge* sessions = nullptr, LoginMaker makeLogin = {});
    ~CQuorMenuState() override;

    [[nodiscard]] int Init(CQuorApplication* application) override;
    void Release() override;
    int Enter() override;
    void Leave() override;
    int Update(float seconds) override;
    void Render() override;
    int OnResize(int width, int height) override;
    int OnFocusChanged(int) override { return QUOR_STATE_CONSUMED; }
    int ReloadResources() override { return TE_OK; }
    int UnloadResources() override { return TE_OK; }
    int OnPointerDown(int button, int x, int y) override;
    int OnPointerMove(int button, int x, int y) override;
    int OnPointerUp(int button, int x, int y) override;
    int OnWheel(int delta, int x, int y) override;
    int OnKeyDown(int key) override;
    int OnChar(int character) override;
    int OnLanguageChanged(const CTorvelString& code) override;
    void ShowLoadingDialog(const CTorvelString& title, const CTorvelString& description) override;
    void HideLoadingDialog() override;
    void ReloadLayout() override;

    // The rooms the application's lobby router hands the lobby's events to.
    static constexpr int kLobbyListenerCount = 7;
    int GetLobbyListenerCount() override;
    IQuorLobbyEvents* GetLobbyListener(int index) override;

    // The rooms the application calls straight.
    IQuorMenuLogin* GetLogin() override { return m_login.get(); }
    IQuorRoomView* GetRoomView() override { return &m_chat; }
    IQuorDataFiles* GetDataFiles() override { return &m_dataPacks; }
    IQuorOwnedItems* GetOwnedItemTable() override { return &m_shop; }

    // Platform events.
    void OnConnectionState(int state) override;

    // What the application asks.
    void GetQuorButtonRect(CRect& rect) override;
    void ShowPage(const CTorvelString& name, int open) override;
    void ShowStatusMessage(const CTorvelString& text) override;
    void RequestKeyValue(const CTorvelString& key);
    int IsInRoom() override { return m_inRoom; }

    // The session, through the application's session maker.
    CQuorNetworkSession* GetSession() override;
    CQuorApplication* GetApplication() const override { return m_application; }
    // The application's services for the menu; none for an application without them.
    IQuorMenuHost* Host() const override;

    // Layout, pages and form.
    [[nodiscard]] int LoadMenuLayout(CWidget* oldTree);
    bool IsOverlayVisible();
    int IsLoadingDialogCurrent() override;
    void SetMenuOpen(int open) override;
    void ShowRootPage() override;
    void UpdateStartScreen();
    void ShowConfirmBox(const CTorvelString& head, const CTorvelString& text);
    void OnBackKey();

    // The names registered for the layout, in order.
    static int GetActionCount();
    static const char* GetActionName(int index);
    // Registers every action of the layout: the menu's own and each room's, each with its
    // owner as the context.
    void RegisterActions(UIActionRegistry& registry);

    CWidget* GetTree() const override { return m_tree; }
    CPageView* GetPageView() const override { return m_pages; }
    CWidget* GetQuorButtonRoot() const { return m_quorRoot; }
    IQuorGameState* GetGame() const override { return m_game; }
    int IsLoading() const { return m_loading; }
    float GetLoadingTimeout() const { return m_loadingTimeout; }
    int GetSavedOpen() const { return m_savedOpen; }
    int IsEntered() const { return m_entered; }
    CQuorLoginRoom& Login() { return *m_login; }
    // Login pages: the flag the shop sets when owned items changed, so that closing the
    // overlay reloads them behind the loading dialog.
    void SetItemsChanged(int changed) { m_itemsChanged = changed; }
    // Asks for the player's items and packs again behind the loading dialog once they changed,
    // unless a game room is open.
    void ReloadChangedItems();
    CTorvelString LanguageText(int number) override;
    // Finds a widget by a path from the root ("//name" searches at any depth).
    CWidget* Find(const char* path) override;
    CWidget* FindInPages(const char* path) override;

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
    CQuorLanguageRoom& Language() { return m_language; }
    CQuorSettingsRoom& Settings() { return m_settings; }

    CQuorDataPackRoom& DataPacks() { return m_dataPacks; }
    // The loading dialog's closing leaves the overlay closed.
    void ForgetSavedOpen() override { m_savedOpen = 0; }
    CQuorShopRoom& Shop() { return m_shop; }
    // What the rooms share of the menu's frame: the Quor button, the notifier, the bubbles.
    CButton* GetQuorButton() const { return m_quorButton; }
    CWidget* GetChatNotifier() const { return m_chatNotifier; }
    CBubble* GetJoinBubble() const { return m_bubbleJoin; }
    CBubble* GetReturnBubble() const { return m_bubbleReturn; }
    CBubble* GetChatBubble() const { return m_bubbleChat; }
    void ResetNotifierClock() { m_notifierClock = 0.0f; }
    // Entering a room keeps the join bubble from being offered again.
    void AllowJoinBubble() override { m_joinSuppressed = 0; }
    void SuppressJoinBubble()
    {
        m_joinSuppressed = 1;
        m_joinPending = 0;
    }
    void SetPlayerIdPlaceholder(const CTorvelString& id) { m_playerIdPlaceholder = id; }
    CQuorPurchaseRoom& Purchases() { return m_purchases; }
    CInfiniteList* GetShopList() const { return m_shopList; }
    CInfiniteList* GetMyItemsList() const { return m_myItemsList; }
    int GetItemsChanged() const { return m_itemsChanged; }
    CQuorOwnPageRoom& OwnPage() { return m_ownPage; }
    CQuorChatRoom& Chat() { return m_chat; }
    const CTorvelString& GetPlayerIdPlaceholder() const { return m_playerIdPlaceholder; }
    int IsRematchAsked() const { return m_rematchAsked; }
    // Runs a named action as its widget would; 0 for a name not in the table.
    int RunAction(const char* name, CWidget* sender);

    // Player lists and challenges.
    CQuorPlayersRoom& Players() { return m_players; }
    CQuorChallengeRoom& Challenges() { return m_challenges; }

    // The login frame.
    void OnLoggedIn(int open) override;
    void OnLoginFormShown() override;
    void OnReloginStarted() override;
    void HideJoinBubble() override;
    void OnSessionObserved(CQuorNetworkSession* session) override;

private:
    // The menu's own actions: the about text, the exit, the Quor button and the add-coins link.
    int OnAbout(CWidget* sender);
    int OnExit(CWidget* sender);
    int OnToggleQuorMenu(CWidget* sender);
    int OnBuyCoins(CWidget* sender);

    // The lobby events reach the rooms through the application's lobby router; this observer
    // only marks the session the menu has already seen.
    class LobbyEvents : public CQuorNetworkSession::LobbyObserver {};

    void ClearPage();
    void DropActions();
    // Holds the hint bubbles back while a dialog is up (CQuorHintStack).
    void StackHints();
    int Rebuild(int resize, int width, int height);
    // A resized tree takes the cached more-games picture, or asks for the pictures again.
    void RestoreMoreGames();

    int m_savedOpen = 0;
    CQuorApplication* m_application = nullptr;
    CQuorSessionBridge* m_sessions = nullptr;
    IQuorGameState* m_game = nullptr;
    int m_inRoom = 0;
    CWidget* m_tree = nullptr;
    CPageView* m_pages = nullptr;
    CWidget* m_quorRoot = nullptr;
    CWidget* m_chatNotifier = nullptr;
    UIActionList* m_actions = nullptr;
    // The actions RunAction looks up, registered on its first call.
    UIActionRegistry* m_runnableActions = nullptr;
    CButton* m_quorButton = nullptr;
    // The Quor button's picture and turn clock, of the current tree; cleared with it. The
    // menu shows one or the other every frame.
    CWidget* m_quorImage = nullptr;
    CWidget* m_quorTimer = nullptr;
    CPieWidget* m_quorTurnClock = nullptr;
    CRect m_quorButtonRect{0, 0, 0, 0};
    CInfiniteList* m_shopList = nullptr;
    CInfiniteList* m_myItemsList = nullptr;
    CTorvelString m_playerIdPlaceholder;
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
    // Quor button shake.
    int m_shakeState = kShakeWaiting;
    float m_shakeWaitClock = 0.0f;
    float m_shakeClock = 0.0f;
    CRect m_shakeRect{0, 0, 0, 0};

    LobbyEvents m_lobbyEvents;
    // The serial of the session the lobby events are added to, 0 for none.
    unsigned m_lobbySerial = 0;

    // Made first: the other rooms are handed the login.
    std::unique_ptr<CQuorLoginRoom> m_login;
    CQuorShopRoom m_shop{*this, *this, m_players, m_purchases, m_dataPacks};
    CQuorChatRoom m_chat{*this, *this, *m_login, m_challenges, m_purchases, m_shop};
    CQuorLanguageRoom m_language{*this, *m_login};
    CQuorSettingsRoom m_settings{*this};
    CQuorDataPackRoom m_dataPacks{*this, m_shop};
    CQuorOwnPageRoom m_ownPage{*this, m_chat};
    CQuorPlayersRoom m_players{*this, *this, m_challenges, *m_login};
    CQuorChallengeRoom m_challenges{*this, m_players};
    CQuorPurchaseRoom m_purchases{*this, *this, m_shop};
};
