// The menu's named actions and the loading of "menu_root.xml" with them.
#include "engine/graphics/TorvelGraphicsContext.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorMenuHost.h"
#include "platform/application/QuorLanguage.h"
#include "platform/frontend/QuorActionTable.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/ui/actions/UIActionList.h"
#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/layouts/RunningList.h"
#include "platform/ui/loader/GameXMLLoader.h"
#include "platform/ui/widgets/Bubble.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/PieWidget.h"
#include "platform/ui/widgets/TextWidget.h"

#include <cstring>

namespace {
// Names the actions the layout may ask for, binds them to handlers and builds the widget tree from
// the layout. LoadMenuLayout fills a registry that lives for one build, hands it to the loader,
// then keeps pointers to the widgets it finds in the new tree. RunAction reaches the same handlers
// by name through a second registry, made on first use and kept. Both go through RegisterActions,
// so a handler bound there serves the layout and direct calls alike.
constexpr const char* kLayout = "menu_root.xml";
// The order of the names is the layout's contract; each room registers the handlers of its
// own names.
constexpr const char* kActionNames[] = {
    "login_quorhallix",
    "validate_user",
    "validate_email",
    "username_changed",
    "login_show",
    "playername_show",
    "confirm_show",
    "autologin_toggled",
    "about_gameinfoonshow",
    "cancel_autorelogin",
    "google_show",
    "google_cookie",
    "google_loaded",
    "check_tos",
    "tos_show",
    "init_registername",
    "init_loginname",
    "thank_you_close",
    "start_change_page_chat",
    "load_playerlist_item",
    "load_playerlist_item_batch",
    "unload_playerlist_item",
    "load_playerlist_group",
    "load_follow_item",
    "load_follow_item_batch",
    "unload_follow_item",
    "load_follow_group",
    "load_self",
    "unload_self",
    "refresh_self",
    "filter_players",
    "show_players_root",
    "show_playerlist_items",
    "show_follow_items",
    "expand_list_item",
    "end_expand_list_item",
    "expand_nastybuttons",
    "expand_chat_nastybuttons",
    "player_details",
    "send_challenge",
    "action_player_buddy",
    "action_player_rival",
    "follow",
    "unfollow",
    "block",
    "block_chat",
    "action_accept_buddy",
    "action_reject_buddy",
    "toggle_quor_menu",
    "accept_challenge",
    "reject_challenge",
    "toggle_sounds",
    "toggle_vibration",
    "init_sounds",
    "init_vibration",
    "dialog_button",
    "dialog_close",
    "init_sounds_slider",
    "sounds_slider_changed",
    "init_music_slider",
    "music_slider_changed",
    "init_sound_effects",
    "toggle_sound_effects",
    "init_music",
    "toggle_music",
    "toggle_notifications_ingame",
    "init_notification_filter_ingame",
    "toggle_notifications_usertriggered",
    "init_notification_filter_usertriggered",
    "toggle_notifications_challenges",
    "init_notification_filter_challenges",
    "chat_textfield_changed",
    "chat_send",
    "chat_exit",
    "chat_rematch",
    "expand_chat_item",
    "chat_end_expand",
    "load_chat_item",
    "unload_chat_item",
    "show_chat_avatars",
    "show_shop",
    "show_shop_items",
    "show_my_items",
    "load_shop_item",
    "load_shop_item_batch",
    "unload_shop_item",
    "load_my_item",
    "load_my_item_batch",
    "unload_my_item",
    "load_shop_group",
    "buy_item",
    "refill_item",
    "buy_gift",
    "show_confirm_buy_dialog",
    "show_confirm_buy_gift_dialog",
    "ok_buy_confirm",
    "cancel_buy_confirm",
    "ok_buy_gift_confirm",
    "cancel_buy_gift_confirm",
    "enable_item",
    "expand_shop_item",
    "shop_item_end_expand",
    "shop_item_hide_large_icon",
    "shop_item_show_large_icon",
    "buy_coins",
    "buy_player_gift",
    "show_selection_list",
    "load_selection_list_item",
    "unload_selection_list_item",
    "ok_list_selection",
    "cancel_list_selection",
    "select_list_item",
    "show_selection_gift_list",
    "load_selection_gift_list_item",
    "unload_selection_gift_list_item",
    "ok_gift_list_selection",
    "cancel_gift_list_selection",
    "select_gift_list_item",
    "show_confirm_buy_player_gift_dialog",
    "ok_buy_player_gift_confirm",
    "cancel_buy_player_gift_confirm",
    "update_settings_language_label",
    "show_language_chooser",
    "select_language_item",
    "choose_language",
    "load_language_item",
    "unload_language_item",
    "get_languages",
    "guest_login",
    "show_me",
    "exit_app",
};
// Ties the table to the count in the header: a name added or removed without changing kActionCount
// stops the build, so the range check in GetActionName holds for the array.
static_assert(sizeof(kActionNames) / sizeof(kActionNames[0]) == CQuorMenuState::kActionCount);
} // namespace

int CQuorMenuState::GetActionCount() { return kActionCount; }

// An index outside the table gives nullptr instead of reading past it: 0 gives "login_quorhallix",
// 130 gives "exit_app", and -1 or 131 gives nullptr.
const char* CQuorMenuState::GetActionName(int index)
{
    return index >= 0 && index < kActionCount ? kActionNames[index] : nullptr;
}

// Dereferences m_login, so the login room must exist before the first layout load or RunAction.
// The name table is not read here: adding a name to it binds nothing until its owner registers a
// handler.
void CQuorMenuState::RegisterActions(UIActionRegistry& registry)
{
    // Static, so the table is made once and holds no menu pointer; the instance goes in with the
    // Register call below.
    static const SQuorAction kOwnActions[] = {
        {"about_gameinfoonshow", quor_actions::Call<CQuorMenuState, &CQuorMenuState::OnAbout>},
        {"toggle_quor_menu", quor_actions::Call<CQuorMenuState, &CQuorMenuState::OnToggleQuorMenu>},
        {"buy_coins", quor_actions::Call<CQuorMenuState, &CQuorMenuState::OnBuyCoins>},
        {"exit_app", quor_actions::Call<CQuorMenuState, &CQuorMenuState::OnExit>},
    };
    quor_actions::Register(registry, this, kOwnActions);
    m_login->RegisterActions(registry);
    m_chat.RegisterActions(registry);
    m_players.RegisterActions(registry);
    m_ownPage.RegisterActions(registry);
    m_challenges.RegisterActions(registry);
    m_settings.RegisterActions(registry);
    m_shop.RegisterActions(registry);
    m_purchases.RegisterActions(registry);
    m_language.RegisterActions(registry);
}

// Returns what the handler returns. A null name is turned away before any registry is made.
int CQuorMenuState::RunAction(const char* name, CWidget* sender)
{
    if (!name) return UI_NOT_HANDLED;
    // Registering once is enough because the entries refer to this menu and its rooms, not to
    // widgets of a tree. Unlike the registry in LoadMenuLayout, this one gets no sequence list.
    if (!m_runnableActions) {
        m_runnableActions = new UIActionRegistry;
        RegisterActions(*m_runnableActions);
    }
    return m_runnableActions->Lookup(CTorvelString(name)).Call(sender);
}

// Gives TE_OK once the tree stands with its required widgets, and TE_ERR_NOT_FOUND for no graphics
// context, a layout that does not load or build, or a required widget that is not there. To build
// anew, the caller must have cleared m_tree and passes the former tree as oldTree.
int CQuorMenuState::LoadMenuLayout(CWidget* oldTree)
{
    // With a tree in place nothing is loaded; only the player search and the id placeholder start
    // over, as they do after a full build.
    if (m_tree) {
        m_players.ForgetPlayerSearch();
        m_playerIdPlaceholder = CTorvelString("PLAYER_ID");
        return TE_OK;
    }
    // The builder takes the old tree's widgets over and frees the rest of it; where no build
    // is made the old tree is freed here, so the caller never frees it.
    auto dropOld = [&] {
        // The first load has no old tree. The pointer is captured by reference and set to null
        // after the delete, so a second call does nothing.
        if (!oldTree) return;
        oldTree->Shutdown();
        delete oldTree;
        oldTree = nullptr;
    };
    // Build needs the width and height of the context, so without one there is no point in reading
    // the layout.
    ITorvelGraphicsContext* context = m_application ? m_application->GetGraphicsContext() : nullptr;
    if (!context) {
        dropOld();
        return TE_ERR_NOT_FOUND;
    }
    // The sequence list is a member because it must outlive the local registry; a later build uses
    // the same list if it is still there.
    if (!m_actions) m_actions = new UIActionList;
    UIActionRegistry registry;
    registry.SetSequenceList(m_actions);
    RegisterActions(registry);
    CGameXMLLoader loader;
    loader.Setup(m_application ? m_application->GetUIApplication() : nullptr, &registry, nullptr);
    // Stays null when either the load or the build fails, so one check after the cleanup covers
    // both.
    CWidget* tree = nullptr;
    // Only a failed load frees the old tree here. Once Build is called the tree belongs to the
    // builder, and dropping it afterwards would free it twice.
    if (loader.Load(CTorvelString(kLayout)) == TE_OK)
        tree = loader.Build(context->GetWidth(), context->GetHeight(), oldTree);
    else
        dropOld();
    // Comes before the null check so that a failed build releases the loader and clears the
    // registry too.
    loader.Release();
    registry.Clear();
    if (!tree) return TE_ERR_NOT_FOUND;
    // Set before the lookups because the find helper searches through m_tree.
    m_tree = tree;
    auto find = [&](const char* name) { return m_tree->FindChild(CTorvelString(name), -1); };
    m_pages = CPageView::Cast(find("menu_root"));
    m_quorRoot = find("quor_button_root");
    m_chatNotifier = find("chat-notifier");
    m_quorButton = CButton::Cast(find("quor_button"));
    m_shopList = CInfiniteList::Cast(find("shop_page_list"));
    m_myItemsList = CInfiniteList::Cast(find("my_items_page_list"));
    // Each bubble is sought below a named ancestor, so a widget of the same name elsewhere in the
    // tree is not taken for it.
    m_bubbleJoin = CBubble::Cast(Find("//quor_button_root//bubble_join"));
    m_bubbleReturn = CBubble::Cast(Find("//quor_button_root//bubble_return_game"));
    m_bubbleChat = CBubble::Cast(Find("//chat_root//bubble_chat_submit"));
    // The clock sits inside the timer widget, so it is looked for only when the timer was found.
    if (m_quorButton) {
        m_quorImage = m_quorButton->FindChild(CTorvelString("quor-image"), -1);
        m_quorTimer = m_quorButton->FindChild(CTorvelString("quor-timer"), -1);
        if (m_quorTimer)
            m_quorTurnClock =
                CPieWidget::Cast(m_quorTimer->FindChild(CTorvelString("quor-turn-clock"), -1));
    }
    m_dialogBox = find("dialog_box");
    m_confirmBox = find("confirm_box");
    // The menu cannot work without these five. The notifier, the bubbles, the button's picture and
    // clock and the two boxes may be absent, so code using them must check for null.
    if (!m_pages || !m_quorRoot || !m_shopList || !m_myItemsList || !m_quorButton) {
        ClearPage();
        return TE_ERR_NOT_FOUND;
    }
    // The backlog is optional: a layout without it, or with another kind of widget under that
    // name, still loads.
    if (CWidget* backlog = m_pages->FindByPath(CTorvelString("//chat_root//chat_backlog")))
        // A step of no time lays the lines out again; a widget reports its own failure.
        if (CRunningList::Cast(backlog)) (void)backlog->Update(0.0f);
    m_players.ForgetPlayerSearch();
    m_playerIdPlaceholder = CTorvelString("PLAYER_ID");
    return TE_OK;
}

// The sender is the text widget to fill. The action counts as handled even when there is no text
// widget or language and nothing is written.
int CQuorMenuState::OnAbout(CWidget* sender)
{
    CTextWidget* text = CTextWidget::Cast(sender);
    CQuorLanguage* language = m_application ? m_application->GetLanguage() : nullptr;
    if (!text || !language) return UI_HANDLED;
    // Without a game the pattern is still filled, with an empty name and version.
    IQuorGameState* game = m_game;
    // The pack's text is a pattern checked against the two names it is given.
    text->SetText(language->Format(kTextAbout, {game ? game->GetGameName() : CTorvelString(),
                                                game ? game->GetVersion() : CTorvelString()}));
    return UI_HANDLED;
}

// Only asks the application to quit and tears nothing down itself, so the handler returns to its
// widget normally.
int CQuorMenuState::OnExit(CWidget*)
{
    if (m_application) m_application->RequestQuit();
    return UI_HANDLED;
}
