/*
 * Runs the menu as an application state: it owns the widget tree, drives the game underneath it
 * and shares input between the two. Init takes the game from the host, Enter builds the layout and
 * starts the login, Update and Render run each frame, and Leave and Release undo this in reverse.
 * Whether an overlay is visible decides if the game is drawn, gets input and is resumed. The
 * widget pointers belong to the current tree, so a rebuild drops them all and looks them up again,
 * carrying over the page history, the button's visibility and the open state.
 */
#include "platform/frontend/QuorMenuState.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/shell/TorvelKeys.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorMenuHost.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorSessionBridge.h"
#include "platform/application/QuorStats.h"
#include "platform/frontend/QuorHintStack.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/frontend/QuorMenuWidgets.h"
#include "platform/ui/actions/UIActionList.h"
#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Bubble.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/PieWidget.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/WebButton.h"
#include "platform/ui/widgets/Widget.h"

#include <cstdio>
#include <iterator>

namespace {
// Inclusive: the join bubble is still queued at a count of 5 and no longer at 6.
constexpr int kMaxTimesLoggedInForBubble = 5;
constexpr float kFullTurn = 6.2831855f;
// One period divided by the step, 2.0 / 0.5, gives the four dot texts that Update cycles through.
constexpr float kNotifierPeriod = 2.0f;
constexpr float kNotifierStep = 0.5f;

using quor_menu::T;
} // namespace

IQuorMenu* CQuorMenuState::Maker::MakeMenu(CQuorApplication*)
{
    // The application is not needed yet; the menu receives it in Init.
    return new CQuorMenuState(m_sessions);
}

// The maker lets a caller supply its own login room; a null maker gives the standard one. Either
// is built while the menu is still under construction, so it must not rely on menu members that
// are initialised later.
CQuorMenuState::CQuorMenuState(CQuorSessionBridge* sessions, LoginMaker makeLogin)
    : m_sessions(sessions),
      m_login(makeLogin ? makeLogin(*this, *this) : new CQuorLoginRoom(*this, *this))
{}

CQuorMenuState::~CQuorMenuState()
{
    DropActions();
    delete m_runnableActions;
    if (m_tree) {
        m_tree->Shutdown();
        delete m_tree;
    }
}

IQuorMenuHost* CQuorMenuState::Host() const
{
    return m_application ? m_application->GetMenuHost() : nullptr;
}

CQuorNetworkSession* CQuorMenuState::GetSession()
{
    return m_sessions ? m_sessions->GetSession() : nullptr;
}

CTorvelString CQuorMenuState::LanguageText(int number)
{
    CQuorLanguage* language = m_application ? m_application->GetLanguage() : nullptr;
    return language ? language->GetString(number) : CTorvelString();
}

// Can be called repeatedly: the pointer is nulled after the delete, so Init, Release and the
// destructor may each call it.
void CQuorMenuState::DropActions()
{
    if (!m_actions) return;
    m_actions->FreeAll();
    delete m_actions;
    m_actions = nullptr;
}

int CQuorMenuState::Init(CQuorApplication* application)
{
    m_application = application;
    m_login->ClearExternal();
    const int login = m_login->Init(application);
    if (login != TE_OK) {
        std::fprintf(stderr, "ERROR: %d\n", login);
        return login;
    }
    // Init may follow an earlier Init, so the previous action list is freed before a new one is
    // made.
    DropActions();
    m_actions = new UIActionList;
    m_tree = nullptr;
    m_pages = nullptr;
    m_dialogBox = m_confirmBox = nullptr;
    IQuorMenuHost* host = Host();
    m_game = host ? host->GetGame() : nullptr;
    m_dataPacks.StopCheck();
    if (m_game) {
        // The game reaches the platform through the services it is handed here.
        const int result = m_game->Init(application ? &application->GetGameServices() : nullptr);
        if (result != TE_OK) {
            // Forgetting the game here keeps Release and the frame calls away from one whose Init
            // failed.
            m_game = nullptr;
            return result;
        }
    }
    return TE_OK;
}

void CQuorMenuState::Release()
{
    CQuorNetworkSession* session = GetSession();
    // The observer is removed only from the session it was added to. If another session has taken
    // its place, the serials differ and that one is left alone.
    if (session && session->GetSerial() == m_lobbySerial)
        session->RemoveLobbyObserver(&m_lobbyEvents);
    m_lobbySerial = 0;
    m_login->Release();
    if (m_game) {
        // The menu deletes the game, so the pointer is nulled at once; every later use tests it.
        m_game->Release();
        delete m_game;
        m_game = nullptr;
    }
    DropActions();
    ClearPage();
    m_shop.ReleaseShop();
}

int CQuorMenuState::Enter()
{
    const int result = LoadMenuLayout(nullptr);
    if (result != TE_OK) {
        std::fprintf(stderr, "ERROR: %d menu_root.xml\n", result);
        // Without a layout there is nothing to show, so a failed load ends the application instead
        // of leaving an empty state running.
        if (m_application) m_application->RequestQuit();
        return result;
    }
    if (m_game) {
        m_game->Enter();
        // Loaded here as well as after the data-pack check, which runs only once a server
        // announced the packs: a game without a server would otherwise never load.
        m_game->LoadResources();
    }
    ShowLoadingDialog(LanguageText(kTextLoadingTitle), LanguageText(kTextLoadingConnecting));
    if (m_pages) m_pages->StopAll();
    // Overrides what ShowLoadingDialog has just saved, so the menu stays open when the dialog
    // goes.
    m_savedOpen = 1;
    m_login->FillLoginForm();
    m_entered = 1;
    CQuorStats* stats = m_application ? m_application->GetStats() : nullptr;
    CQuorStats::Value* launched = stats ? stats->Find(T("__Quor_TimesLaunched")) : nullptr;
    if (!launched) return TE_OK;
    // The first launch asks for the language and does not connect here. Later launches log in
    // again when the login room allows it and otherwise just connect.
    if (launched->intValue == 1)
        m_language.ShowStartupLanguageChooser();
    else if (m_login->CanAutoLogin())
        m_login->CLoginController::Relogin();
    else
        m_login->Connect();
    return TE_OK;
}

void CQuorMenuState::Leave()
{
    // The game only leaves here and stays allocated until Release, so Enter can follow again.
    if (m_game) m_game->Leave();
    ClearPage();
    m_entered = 0;
}

// Deletes the tree and nulls the widget pointers kept from it, since they would dangle afterwards.
// A caller that still needs the old tree must null m_tree first, as Rebuild does.
void CQuorMenuState::ClearPage()
{
    if (m_tree) {
        m_tree->Shutdown();
        delete m_tree;
    }
    m_tree = nullptr;
    m_pages = nullptr;
    m_quorRoot = nullptr;
    m_chatNotifier = nullptr;
    m_quorButton = nullptr;
    m_quorImage = m_quorTimer = nullptr;
    m_quorTurnClock = nullptr;
    m_shopList = nullptr;
    m_myItemsList = nullptr;
    m_bubbleJoin = m_bubbleReturn = m_bubbleChat = nullptr;
    m_dialogBox = m_confirmBox = nullptr;
    m_shop.ResetShopTables();
    m_ownPage.ForgetSelfItem();
}

// Advances the menu, its rooms, the game and the tree by the given seconds. SetMenuOpen also calls
// it with 0 seconds to bring the widgets up to date without moving time, so steps added here must
// cope with a zero step and with being re-entered.
int CQuorMenuState::Update(float seconds)
{
    if (!m_entered) return QUOR_STATE_CONSUMED;
    // The bubble waits until the data packs are checked and no match is running. During a match
    // the request stays pending and is tried again each frame.
    if (m_joinPending && !m_dataPacks.IsDataPackCheckPending() && m_game && !m_game->IsInGame()) {
        if (m_bubbleJoin) m_bubbleJoin->SetVisible(1);
        m_joinPending = 0;
    }
    // Frames stay at full rate while the loading dialog shows; a page opened over it (the
    // first start's language chooser) idles like any other page.
    if (m_loading && m_application && IsLoadingDialogCurrent()) m_application->ResetIdleTimer();
    // Zero means that no time-out is running, so HideLoadingDialog is called once when the time
    // runs out.
    if (m_loadingTimeout > 0.0f) {
        m_loadingTimeout -= seconds;
        if (m_loadingTimeout <= 0.0f) HideLoadingDialog();
    }
    m_dataPacks.CheckDataFiles(seconds);
    if (m_quorButton && m_game) {
        const float fraction = m_game->GetTimerValue();
        // The button shows either its picture or the turn timer. The timer appears only while time
        // is running and the pages are open.
        const int idle = fraction <= 0.0f || !m_pages || !m_pages->IsVisible();
        if (m_quorImage) m_quorImage->SetVisible(idle);
        if (m_quorTimer) {
            m_quorTimer->SetVisible(!idle);
            // The fraction of a full turn becomes radians: 0.25 gives about 1.57, a quarter turn.
            if (m_quorTurnClock && !idle) m_quorTurnClock->SetAngle(fraction * kFullTurn);
        }
    }
    if (m_chatNotifier && m_chatNotifier->IsVisible()) {
        CTextWidget* dots = CTextWidget::Cast(m_chatNotifier->GetChildren().Count() > 0
                                                  ? m_chatNotifier->GetChildren().At(0)
                                                  : nullptr);
        static const char* const kDots[] = {"", ".", "..", "..."};
        // At a clock of 1.3, 1.3 / 0.5 is 2.6, cut to 2, which shows two dots. The clock restarts
        // at 2.0, and the limit of 3 below keeps the index inside the table.
        const int step = (int)(m_notifierClock / kNotifierStep);
        if (dots) dots->SetText(T(kDots[step < 3 ? step : 3]));
        m_notifierClock += seconds;
        if (m_notifierClock >= kNotifierPeriod) m_notifierClock = 0.0f;
    }
    m_shop.UpdateShop(seconds);
    m_challenges.UpdateChallengeTimer(seconds);
    if (m_actions) m_actions->AdvanceAll(seconds);
    if (m_game) m_game->Update(seconds);
    // A page that fails its step reports it and keeps its last state.
    if (m_tree) (void)m_tree->Update(seconds);
    m_chat.StepChatBacklog();
    ShakeQuorButton(seconds);
    // Last, after this frame's changes to the pages and boxes, since the frame is drawn next.
    StackHints();
    return QUOR_STATE_CONSUMED;
}

void CQuorMenuState::StackHints()
{
    // Either box counts as a dialog, whatever page is current. Only the join and return bubbles
    // are held back; the chat bubble is not in the list.
    CWidget* const boxes[] = {m_dialogBox, m_confirmBox};
    CBubble* const hints[] = {m_bubbleJoin, m_bubbleReturn};
    CQuorHintStack::Stack(CQuorHintStack::IsDialogUp(m_pages, boxes, std::size(boxes)), hints,
                          std::size(hints));
}

// True while the page view or one of the two boxes is shown. The game is then neither drawn nor
// given input, so any new layer over the game has to be added here.
bool CQuorMenuState::IsOverlayVisible()
{
    if (m_pages && m_pages->IsVisible()) return true;
    // The two boxes are found once per built tree: this runs several times a frame.
    if (m_dialogBox && m_dialogBox->IsVisible()) return true;
    return m_confirmBox && m_confirmBox->IsVisible();
}

int CQuorMenuState::IsLoadingDialogCurrent()
{
    CWidget* current = m_pages ? m_pages->GetCurrentPage() : nullptr;
    return current && current->GetName().Compare(T("loading_dialog")) == 0;
}

void CQuorMenuState::Render()
{
    if (!m_entered) return;
    // The game is drawn first so that the tree lies over it. The tree is drawn in both cases,
    // because it also holds widgets shown during play.
    if (!IsOverlayVisible() && m_game) m_game->Render();
    ITorvelGraphicsContext* context = m_application ? m_application->GetGraphicsContext() : nullptr;
    if (!context || !m_tree) return;
    context->SetClipRect(nullptr);
    m_tree->Render(context);
}

int CQuorMenuState::OnPointerDown(int button, int x, int y)
{
    if (!m_tree) return QUOR_STATE_CONSUMED;
    // The tree gets the event first. The game gets it only if no widget took it and no overlay is
    // up, so a press beside a dialog's buttons does not reach the game. The other pointer
    // operations and the wheel follow the same rule.
    if (!m_tree->DispatchPointerDown(button, x, y) && m_game && !IsOverlayVisible())
        m_game->OnPointerDown(button, x, y);
    return QUOR_STATE_CONSUMED;
}

int CQuorMenuState::OnPointerMove(int button, int x, int y)
{
    if (!m_tree) return QUOR_STATE_CONSUMED;
    if (!m_tree->DispatchPointerMove(button, x, y) && m_game && !IsOverlayVisible())
        m_game->OnPointerMove(button, x, y);
    return QUOR_STATE_CONSUMED;
}

int CQuorMenuState::OnPointerUp(int button, int x, int y)
{
    if (!m_tree) return QUOR_STATE_CONSUMED;
    if (!m_tree->DispatchPointerUp(button, x, y) && m_game && !IsOverlayVisible())
        m_game->OnPointerUp(button, x, y);
    return QUOR_STATE_CONSUMED;
}

int CQuorMenuState::OnWheel(int delta, int x, int y)
{
    if (!m_tree) return QUOR_STATE_CONSUMED;
    if (!m_tree->DispatchWheel(delta, x, y) && m_game && !IsOverlayVisible())
        m_game->OnWheel(delta, x, y);
    return QUOR_STATE_CONSUMED;
}

int CQuorMenuState::OnChar(int character)
{
    // Typed characters go to one side only, unlike pointer events: to the tree under an overlay,
    // otherwise to the game, even if the tree has a text field.
    if (IsOverlayVisible()) {
        if (m_tree) m_tree->DispatchChar(character);
    } else if (m_game) {
        m_game->OnChar(character);
    }
    return QUOR_STATE_CONSUMED;
}

int CQuorMenuState::OnKeyDown(int key)
{
    if (!IsOverlayVisible()) {
        if (m_game) m_game->OnKeyDown(key);
        return QUOR_STATE_CONSUMED;
    }
    if (m_tree) m_tree->DispatchKeyDown(key);
    // The widgets see the key before the menu acts on it. Without an overlay the Back key belongs
    // to the game alone.
    if (key == TE_KEY_BACK) OnBackKey();
    return QUOR_STATE_CONSUMED;
}

void CQuorMenuState::OnBackKey()
{
    CWidget* page = m_pages ? m_pages->GetCurrentPage() : nullptr;
    if (!page) return;
    const CTorvelString& name = page->GetName();
    auto is = [&](const char* n) { return name.Compare(T(n)) == 0; };
    // A visible Quor root changes what Back means: on a challenge page it rejects the challenge
    // before leaving, and on other pages it acts like a press of the Quor button.
    if (m_quorRoot && m_quorRoot->IsVisible()) {
        if (is("challenge_received") || is("challenge_waiting")) {
            RunAction("reject_challenge", nullptr);
            m_pages->Navigate(T(":back"));
        } else {
            RunQuorButtonAction();
        }
        return;
    }
    if (is("loginscreen_root") || is("startup_language_chooser")) {
        // Back leaves the application only if the page itself offers an exit button.
        if (page->FindChild(T("exit-button"), -1)) RunAction("exit_app", nullptr);
        return;
    }
    // Loading cannot be cancelled with Back; the dialog goes when HideLoadingDialog runs.
    if (is("loading_dialog")) return;
    m_pages->Navigate(T(":back"));
}

int CQuorMenuState::OnLanguageChanged(const CTorvelString& code)
{
    if (!m_tree) return TE_ERR_NOTHING;
    m_tree->ReloadLocalizedTexts();
    m_ownPage.OnLanguageChanged();
    if (!m_game) return TE_OK;
    // The game's answer is ignored, because a game without texts of its own answers TE_ERR_NOTHING
    // and that is no failure of the menu.
    m_game->OnLanguageChanged(code);
    return TE_OK;
}

// Builds the layout anew, for a new size or for a plain reload, and puts back what the user had
// open. What is to be kept must be read before ClearPage, which nulls the pointers it is read
// through. The result is 1 only if the layout loaded and, on a resize, the game accepted the size.
int CQuorMenuState::Rebuild(int resize, int width, int height)
{
    m_players.ResetPlayerTables();
    const int listMode = m_players.GetListMode();
    CWidget* old = m_tree;
    const int overlay = IsOverlayVisible();
    CWidget* current = m_pages ? m_pages->GetCurrentPage() : nullptr;
    const CTorvelString currentName = current ? current->GetName() : CTorvelString();
    // The same layout gives the same pages, so the new view takes the old one's history by
    // name and Back still leads where it led before the rebuild.
    CTorvelArray<CTorvelString> history;
    if (m_pages) m_pages->SavePages(&history);
    // The new tree's Quor button starts hidden, as it does before a login.
    const int quorShown = m_quorRoot && m_quorRoot->IsVisible();
    // With m_tree already null, ClearPage resets the other pointers and leaves the old tree alive
    // for the load below.
    m_tree = nullptr;
    m_pages = nullptr;
    ClearPage();
    // The layout load takes the old tree and frees it.
    const int loaded = LoadMenuLayout(old);
    if (m_quorRoot) m_quorRoot->SetVisible(quorShown);
    if (resize) RestoreMoreGames();
    if (m_pages) {
        CTextWidget* bubble =
            CTextWidget::Cast(m_pages->FindByPath(T("//bubble_join//bubble-text")));
        if (bubble) {
            bubble->SetText(CTorvelString());
            bubble->ReloadLocalizedTexts();
        }
    }
    m_players.ForgetPlayerSearch();
    UpdateStartScreen();
    // The saved history is preferred; the page name alone is the fallback and brings back the page
    // without the way to it.
    if (m_pages && history.Count() > 0)
        m_pages->RestorePages(&history);
    else if (m_pages && !currentName.IsEmpty())
        m_pages->Navigate(currentName);
    SetMenuOpen(overlay);
    int result = loaded == TE_OK;
    if (resize) {
        int resized = 1;
        if (loaded == TE_OK && m_game) resized = m_game->OnResize(width, height);
        result = loaded == TE_OK && resized == TE_OK;
    }
    m_chat.RefillChatQueue();
    // The players page asks again for the list it showed.
    if (overlay && (!resize || currentName.CompareNoCase(T("players_root")) == 0)) {
        m_players.ClearSearchText();
        m_players.SetListMode(listMode);
        m_players.NewPlayerSearch();
    }
    if (m_quorButton) m_quorButtonRect = m_quorButton->GetRect();
    // A resize has already reached the game through OnResize, so only a plain reload is reported
    // this way.
    if (!resize && m_game) m_game->OnMenuLayout(loaded == TE_OK);
    return result;
}

void CQuorMenuState::RestoreMoreGames()
{
    CTorvelSurface* cached =
        m_application ? m_application->GetResourceManager().FindSurface(T("imageandlink_moregames"))
                      : nullptr;
    if (cached) {
        if (CWebButton* button = CWebButton::Cast(FindInPages("//button_moregames")))
            button->SetImage(cached);
        // A found surface implies an application, so the pointer needs no test here. The release
        // happens whether or not the page has the button.
        m_application->GetResourceManager().ReleaseSurface(&cached);
        return;
    }
    if (CQuorNetworkSession* session = GetSession()) {
        session->RequestImageAndLink(T("moregames"), CTorvelString());
        session->RequestImageAndLink(T("tournaments"), CTorvelString());
    }
}

int CQuorMenuState::OnResize(int width, int height) { return Rebuild(1, width, height); }

void CQuorMenuState::ReloadLayout() { Rebuild(0, 0, 0); }

void CQuorMenuState::SetMenuOpen(int open)
{
    // Both sides are reduced to 0 or 1, so any non-zero value counts as open. An unchanged state
    // returns early, which avoids pausing or resuming the game twice.
    if (!m_pages || (m_pages->IsVisible() ? 1 : 0) == (open ? 1 : 0)) return;
    m_pages->StopAll();
    m_pages->SetVisible(open);
    if (open) {
        if (m_game) m_game->Pause();
    } else {
        // This may put up the loading dialog and open the pages again, so the overlay is tested
        // afterwards and the game resumes only if nothing covers it.
        ReloadChangedItems();
        if (m_game && !IsOverlayVisible()) m_game->Resume();
    }
    // Applies and draws the change at once instead of waiting for the next frame.
    Update(0.0f);
    Render();
}

void CQuorMenuState::ReloadChangedItems()
{
    // Inside a game room the data packs are not checked, so the dialog would wait for its
    // time-out; the change waits for the room to be left.
    if (!m_itemsChanged || m_inRoom) return;
    // Cleared before the dialog is shown, since that path runs through SetMenuOpen again.
    m_itemsChanged = 0;
    if (CQuorNetworkSession* session = GetSession()) session->SendPlayerState(kPlayerStateOnline);
    // The dialog reopens the overlay; the game stays paused under it.
    ShowLoadingDialog(LanguageText(kTextLoadingTitle), LanguageText(kTextLoadingConnecting));
    // Set after the call, which may have saved another state: once the dialog goes, the menu
    // closes and play continues.
    m_savedOpen = 0;
}

void CQuorMenuState::ShowLoadingDialog(const CTorvelString& title, const CTorvelString& description)
{
    m_loading = 1;
    m_loadingTimeout = kLoadingTimeout;
    CWidget* current = m_pages ? m_pages->GetCurrentPage() : nullptr;
    // If the dialog is already current, the state saved the first time is kept; saving again would
    // record the dialog's own open overlay. The texts also stay as they were.
    if (current && current->GetName().Compare(T("loading_dialog")) != 0) {
        m_savedOpen = IsOverlayVisible();
        if (CTextWidget* t = CTextWidget::Cast(Find("//loading_dialog//text_title")))
            t->SetText(title);
        if (CTextWidget* t = CTextWidget::Cast(Find("//loading_dialog//text_description")))
            t->SetText(description);
    }
    SetMenuOpen(1);
    if (m_quorRoot) m_quorRoot->SetVisible(0);
    if (m_pages) m_pages->Navigate(T("loading_dialog"));
}

void CQuorMenuState::HideLoadingDialog()
{
    m_loading = 0;
    // Cleared first, because SetMenuOpen below runs Update again, which must not find the time-out
    // still set.
    m_loadingTimeout = 0.0f;
    CWidget* current = m_pages ? m_pages->GetCurrentPage() : nullptr;
    if (current && current->GetName().Compare(T("loading_dialog")) == 0) {
        m_pages->Navigate(T(":back"));
        if (m_quorRoot && m_login->IsLoggedIn()) m_quorRoot->SetVisible(1);
        // Only a dialog that is still current restores the saved state; a page opened over it
        // stays open.
        SetMenuOpen(m_savedOpen);
    }
    if (m_joinSuppressed || m_joinPending) return;
    CQuorStats* stats = m_application ? m_application->GetStats() : nullptr;
    CQuorStats::Value* times = stats ? stats->Find(T("__Quor_TimesLoggedIn")) : nullptr;
    if (!times || times->intValue > kMaxTimesLoggedInForBubble || !m_bubbleJoin) return;
    if (CTextWidget* text = CTextWidget::Cast(m_bubbleJoin->FindChild(T("bubble-text"), -1)))
        text->SetText(LanguageText(m_login->IsGuest() ? kTextJoinGuest : kTextJoinPlayer));
    // Only queued here; Update shows the bubble once the data packs are checked.
    m_joinPending = 1;
}

CWidget* CQuorMenuState::Find(const char* path)
{
    return m_tree ? m_tree->FindByPath(T(path)) : nullptr;
}

CWidget* CQuorMenuState::FindInPages(const char* path)
{
    return m_pages ? m_pages->FindByPath(T(path)) : nullptr;
}

void CQuorMenuState::ShowRootPage()
{
    if (!m_pages) return;
    // A guest counts as not logged in here and gets the login page as root.
    const char* root =
        m_login->IsGuest() || !m_login->IsLoggedIn() ? "loginscreen_root" : "startscreen_root";
    CWidget* current = m_pages->GetCurrentPage();
    if (current && current->GetName().Compare(T(root)) == 0) {
        // Navigating to the page shown adds nothing to the emptied history, and Back would
        // then lead to the view's first page, the login: the history starts at this page.
        CTorvelArray<CTorvelString> history;
        history.SetAt(0, T(root));
        m_pages->RestorePages(&history);
        return;
    }
    // The history is emptied first, so Back cannot return to pages from before the root.
    m_pages->ClearHistory();
    m_pages->Navigate(T(root));
}

void CQuorMenuState::UpdateStartScreen()
{
    CWidget* outside = Find("//startscreen_root//startscreen");
    CWidget* inside = Find("//startscreen_root//startscreen_ingame");
    // The two panels exclude each other, so neither is touched unless both exist.
    if (!outside || !inside) return;
    outside->SetVisible(!m_inRoom);
    inside->SetVisible(m_inRoom);
}

void CQuorMenuState::ShowConfirmBox(const CTorvelString& head, const CTorvelString& text)
{
    CWidget* box = m_confirmBox;
    if (!box) return;
    if (CTextWidget* h = CTextWidget::Cast(box->FindChild(T("dialog_head"), -1))) h->SetText(head);
    if (CTextWidget* t = CTextWidget::Cast(box->FindChild(T("dialog_text"), -1))) t->SetText(text);
    box->SetVisible(1);
}

void CQuorMenuState::GetQuorButtonRect(CRect& rect)
{
    // Callers get an empty rectangle while the button does not exist.
    rect.Set(0, 0, 0, 0);
    if (m_quorRoot && m_quorButton) rect = m_quorButton->GetRect();
}

void CQuorMenuState::ShowPage(const CTorvelString& name, int open)
{
    if (name.IsEmpty() || !m_pages) return;
    if (name.Compare(T("challenge_received")) == 0)
        m_challenges.OnReceivedPageOpened(IsOverlayVisible());
    m_pages->Navigate(name);
    SetMenuOpen(open);
}

void CQuorMenuState::ShowStatusMessage(const CTorvelString& text)
{
    if (IQuorMenuHost* host = Host()) host->OnNotification(-1, 0, text);
}

namespace {
void GuestLoginReply(const CTorvelString&, const CTorvelString& value, void* loginPages)
{
    // The pointer is the login room that RequestKeyValue passed, so that room must still exist
    // when the reply arrives. The key is ignored: whatever was asked, the value goes to the guest
    // login.
    static_cast<CQuorLoginRoom*>(loginPages)->OnGuestLoginKeyValue(value);
}
} // namespace

void CQuorMenuState::RequestKeyValue(const CTorvelString& key)
{
    if (CQuorNetworkSession* session = GetSession())
        session->GetKeyValue(key, GuestLoginReply, m_login.get());
}

void CQuorMenuState::OnConnectionState(int state)
{
    if (state != CLoginController::kLobbyAccepted || !m_firstConnect || !m_entered || !m_game)
        return;
    // Asks once per menu. An acceptance that comes before Enter or without a game leaves the flag
    // set for a later one.
    m_firstConnect = 0;
    RequestKeyValue(T("guestLogin"));
}

int CQuorMenuState::GetLobbyListenerCount() { return kLobbyListenerCount; }

IQuorLobbyEvents* CQuorMenuState::GetLobbyListener(int index)
{
    // The list must match kLobbyListenerCount: a smaller count does not compile, a larger one
    // leaves null entries at the end.
    IQuorLobbyEvents* const listeners[kLobbyListenerCount] = {
        &m_players, &m_challenges, &m_ownPage, &m_chat, &m_dataPacks, &m_shop, &m_purchases};
    return index >= 0 && index < kLobbyListenerCount ? listeners[index] : nullptr;
}

void CQuorMenuState::OnSessionObserved(CQuorNetworkSession* session)
{
    // Repeated calls with the same session add the observer once; the serial kept here also tells
    // Release where to remove it.
    if (!session || session->GetSerial() == m_lobbySerial) return;
    session->AddLobbyObserver(&m_lobbyEvents);
    m_lobbySerial = session->GetSerial();
}

void CQuorMenuState::OnLoggedIn(int open)
{
    // HideLoadingDialog applies this value when the dialog goes, so the login decides whether the
    // menu stays open.
    m_savedOpen = open;
    m_rematchAsked = 0;
    m_itemsChanged = 0;
}

void CQuorMenuState::OnLoginFormShown()
{
    quor_menu::SetShown(m_quorRoot, 0);
    SetMenuOpen(1);
    m_inRoom = 0;
    if (m_bubbleJoin) {
        m_bubbleJoin->SetVisible(0);
        // Stops HideLoadingDialog from queueing the bubble again.
        m_joinSuppressed = 1;
    }
}

void CQuorMenuState::OnReloginStarted()
{
    m_inRoom = 0;
    m_dataPacks.StopCheck();
    // Comes after m_inRoom is reset, since the choice of panel reads it.
    UpdateStartScreen();
}

void CQuorMenuState::HideJoinBubble() { quor_menu::SetShown(m_bubbleJoin, 0); }
