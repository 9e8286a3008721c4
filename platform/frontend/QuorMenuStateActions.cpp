// The menu's named actions and the loading of "menu_root.xml" with them.
#include "engine/graphics/TorvelGraphicsContext.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorMenuHost.h"
#include "platform/application/QuorLanguage.h"
#include "platform/frontend/QuorMenuHandlers.h"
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
constexpr const char* kLayout = "menu_root.xml";
constexpr int kApplicationLevel = 1;
using H = CQuorMenuState::Handlers;
} // namespace

// Registration order is the layout's contract.
const H::Entry H::kTable[] = {
    {"login_quorhallix", CQuorLoginRoom::OnLoginQuorHallix},
    {"validate_user", CQuorLoginRoom::OnValidateUser},
    {"validate_email", CQuorLoginRoom::OnValidateEmail},
    {"username_changed", CQuorLoginRoom::OnUserNameChanged},
    {"login_show", CQuorLoginRoom::OnLoginShow},
    {"playername_show", CQuorLoginRoom::OnPlayerNameShow},
    {"confirm_show", CQuorLoginRoom::OnConfirmShow},
    {"autologin_toggled", CQuorLoginRoom::OnAutoLoginToggled},
    {"about_gameinfoonshow", H::About},
    {"cancel_autorelogin", CQuorLoginRoom::OnCancelAutoRelogin},
    {"google_show", CQuorLoginRoom::OnGoogleShow},
    {"google_cookie", CQuorLoginRoom::OnGoogleCookie},
    {"google_loaded", CQuorLoginRoom::OnGoogleLoaded},
    {"check_tos", CQuorLoginRoom::OnCheckTos},
    {"tos_show", CQuorLoginRoom::OnTosShow},
    {"init_registername", CQuorLoginRoom::OnInitRegisterName},
    {"init_loginname", CQuorLoginRoom::OnInitLoginName},
    {"thank_you_close", CQuorLoginRoom::OnThankYouClose},
    {"start_change_page_chat", CQuorChatRoom::OnStartChangePageChat},
    {"load_playerlist_item", CQuorPlayersRoom::OnLoadPlayerlistItem},
    {"load_playerlist_item_batch", CQuorPlayersRoom::OnLoadPlayerlistItemBatch},
    {"unload_playerlist_item", CQuorPlayersRoom::OnUnloadPlayerlistItem},
    {"load_playerlist_group", CQuorPlayersRoom::OnLoadPlayerlistGroup},
    {"load_follow_item", CQuorPlayersRoom::OnLoadFollowItem},
    {"load_follow_item_batch", CQuorPlayersRoom::OnLoadFollowItemBatch},
    {"unload_follow_item", CQuorPlayersRoom::OnUnloadFollowItem},
    {"load_follow_group", CQuorPlayersRoom::OnLoadFollowGroup},
    {"load_self", CQuorOwnPageRoom::OnLoadSelf},
    {"unload_self", CQuorOwnPageRoom::OnUnloadSelf},
    {"refresh_self", CQuorOwnPageRoom::OnRefreshSelf},
    {"filter_players", CQuorPlayersRoom::OnFilterPlayers},
    {"show_players_root", CQuorPlayersRoom::OnShowPlayersRoot},
    {"show_playerlist_items", CQuorPlayersRoom::OnShowPlayerlistItems},
    {"show_follow_items", CQuorPlayersRoom::OnShowFollowItems},
    {"expand_list_item", CQuorPlayersRoom::OnExpandListItem},
    {"end_expand_list_item", CQuorPlayersRoom::OnEndExpandListItem},
    {"expand_nastybuttons", CQuorPlayersRoom::OnExpandNastybuttons},
    {"expand_chat_nastybuttons", CQuorChatRoom::OnExpandChatNastybuttons},
    {"player_details", CQuorPlayersRoom::OnPlayerDetails},
    {"send_challenge", CQuorChallengeRoom::OnSendChallenge},
    {"action_player_buddy", CQuorPlayersRoom::OnActionPlayerBuddy},
    {"action_player_rival", CQuorPlayersRoom::OnActionPlayerRival},
    {"follow", CQuorPlayersRoom::OnFollow},
    {"unfollow", CQuorPlayersRoom::OnUnfollow},
    {"block", CQuorPlayersRoom::OnBlock},
    {"block_chat", CQuorChatRoom::OnBlockChat},
    {"action_accept_buddy", CQuorPlayersRoom::OnActionAcceptBuddy},
    {"action_reject_buddy", CQuorPlayersRoom::OnActionRejectBuddy},
    {"toggle_quor_menu", H::ToggleQuorMenu},
    {"accept_challenge", CQuorChallengeRoom::OnAcceptChallenge},
    {"reject_challenge", CQuorChallengeRoom::OnRejectChallenge},
    {"toggle_sounds", CQuorSettingsRoom::OnToggleSounds},
    {"toggle_vibration", CQuorSettingsRoom::OnToggleVibration},
    {"init_sounds", CQuorSettingsRoom::OnInitSounds},
    {"init_vibration", CQuorSettingsRoom::OnInitVibration},
    {"dialog_button", CQuorChallengeRoom::OnDialogButton},
    {"dialog_close", CQuorChallengeRoom::OnDialogClose},
    {"init_sounds_slider", CQuorSettingsRoom::OnInitSoundsSlider},
    {"sounds_slider_changed", CQuorSettingsRoom::OnSoundsSliderChanged},
    {"init_music_slider", CQuorSettingsRoom::OnInitMusicSlider},
    {"music_slider_changed", CQuorSettingsRoom::OnMusicSliderChanged},
    {"init_sound_effects", CQuorSettingsRoom::OnInitSounds},
    {"toggle_sound_effects", CQuorSettingsRoom::OnToggleSoundEffects},
    {"init_music", CQuorSettingsRoom::OnInitMusic},
    {"toggle_music", CQuorSettingsRoom::OnToggleMusic},
    {"toggle_notifications_ingame",
     CQuorSettingsRoom::OnToggleNotifications<IQuorMenuHost::kFilterInGame>},
    {"init_notification_filter_ingame",
     CQuorSettingsRoom::OnInitNotificationFilter<IQuorMenuHost::kFilterInGame>},
    {"toggle_notifications_usertriggered",
     CQuorSettingsRoom::OnToggleNotifications<IQuorMenuHost::kFilterUserTriggered>},
    {"init_notification_filter_usertriggered",
     CQuorSettingsRoom::OnInitNotificationFilter<IQuorMenuHost::kFilterUserTriggered>},
    {"toggle_notifications_challenges",
     CQuorSettingsRoom::OnToggleNotifications<IQuorMenuHost::kFilterChallenges>},
    {"init_notification_filter_challenges",
     CQuorSettingsRoom::OnInitNotificationFilter<IQuorMenuHost::kFilterChallenges>},
    {"chat_textfield_changed", CQuorChatRoom::OnChatTextfieldChanged},
    {"chat_send", CQuorChatRoom::OnChatSend},
    {"chat_exit", CQuorChatRoom::OnChatExit},
    {"chat_rematch", CQuorChatRoom::OnChatRematch},
    {"expand_chat_item", CQuorChatRoom::OnExpandChatItem},
    {"chat_end_expand", CQuorChatRoom::OnChatEndExpand},
    {"load_chat_item", CQuorChatRoom::OnLoadChatItem},
    {"unload_chat_item", CQuorChatRoom::OnUnloadChatItem},
    {"show_chat_avatars", CQuorChatRoom::OnShowChatAvatars},
    {"show_shop", CQuorShopRoom::OnShowShop},
    {"show_shop_items", CQuorShopRoom::OnShowShopItems},
    {"show_my_items", CQuorShopRoom::OnShowMyItems},
    {"load_shop_item", CQuorShopRoom::OnLoadShopItem},
    {"load_shop_item_batch", CQuorShopRoom::OnLoadShopItemBatch},
    {"unload_shop_item", CQuorShopRoom::OnUnloadShopItem},
    {"load_my_item", CQuorShopRoom::OnLoadMyItem},
    {"load_my_item_batch", CQuorShopRoom::OnLoadMyItemBatch},
    {"unload_my_item", CQuorShopRoom::OnUnloadMyItem},
    {"load_shop_group", CQuorShopRoom::OnLoadShopGroup},
    {"buy_item", CQuorPurchaseRoom::OnBuyItem},
    {"refill_item", CQuorPurchaseRoom::OnRefillItem},
    {"buy_gift", CQuorPurchaseRoom::OnBuyGift},
    {"show_confirm_buy_dialog", CQuorPurchaseRoom::OnShowConfirmBuyDialog},
    {"show_confirm_buy_gift_dialog", CQuorPurchaseRoom::OnShowConfirmBuyDialog},
    {"ok_buy_confirm", CQuorPurchaseRoom::OnOkBuyConfirm},
    {"cancel_buy_confirm", CQuorPurchaseRoom::OnCancelBuyConfirm},
    {"ok_buy_gift_confirm", CQuorPurchaseRoom::OnOkBuyConfirm},
    {"cancel_buy_gift_confirm", CQuorPurchaseRoom::OnCancelBuyConfirm},
    {"enable_item", CQuorShopRoom::OnEnableItem},
    {"expand_shop_item", CQuorPlayersRoom::OnExpandListItem},
    {"shop_item_end_expand", CQuorShopRoom::OnShopItemEndExpand},
    {"shop_item_hide_large_icon", CQuorShopRoom::OnShopItemHideLargeIcon},
    {"shop_item_show_large_icon", CQuorShopRoom::OnShopItemShowLargeIcon},
    {"buy_coins", H::BuyCoins},
    {"buy_player_gift", CQuorPurchaseRoom::OnBuyPlayerGift},
    {"show_selection_list", CQuorPurchaseRoom::OnShowSelectionList},
    {"load_selection_list_item", CQuorPurchaseRoom::OnLoadSelectionListItem},
    {"unload_selection_list_item", CQuorPurchaseRoom::OnUnloadSelectionListItem},
    {"ok_list_selection", CQuorPurchaseRoom::OnOkListSelection},
    {"cancel_list_selection", CQuorPurchaseRoom::OnCancelListSelection},
    {"select_list_item", CQuorPurchaseRoom::OnSelectListItem},
    {"show_selection_gift_list", CQuorPurchaseRoom::OnShowSelectionGiftList},
    {"load_selection_gift_list_item", CQuorPurchaseRoom::OnLoadSelectionGiftListItem},
    {"unload_selection_gift_list_item", CQuorPurchaseRoom::OnUnloadSelectionGiftListItem},
    {"ok_gift_list_selection", CQuorPurchaseRoom::OnOkGiftListSelection},
    {"cancel_gift_list_selection", CQuorPurchaseRoom::OnCancelGiftListSelection},
    {"select_gift_list_item", CQuorPurchaseRoom::OnSelectGiftListItem},
    {"show_confirm_buy_player_gift_dialog", CQuorPurchaseRoom::OnShowConfirmBuyPlayerGiftDialog},
    {"ok_buy_player_gift_confirm", CQuorPurchaseRoom::OnOkBuyPlayerGiftConfirm},
    {"cancel_buy_player_gift_confirm", CQuorPurchaseRoom::OnCancelBuyPlayerGiftConfirm},
    {"update_settings_language_label", H::Call<&CQuorMenuState::OnUpdateSettingsLanguageLabel>},
    {"show_language_chooser", H::Call<&CQuorMenuState::OnShowLanguageChooser>},
    {"select_language_item", H::Call<&CQuorMenuState::OnSelectLanguageItem>},
    {"choose_language", H::Call<&CQuorMenuState::OnChooseLanguage>},
    {"load_language_item", H::Call<&CQuorMenuState::OnLoadLanguageItem>},
    {"unload_language_item", H::Call<&CQuorMenuState::OnUnloadLanguageItem>},
    {"get_languages", H::Call<&CQuorMenuState::OnGetLanguages>},
    {"guest_login", CQuorLoginRoom::OnGuestLogin},
    {"show_me", CQuorOwnPageRoom::OnShowMe},
    {"exit_app", H::Exit},
};
static_assert(sizeof(H::kTable) / sizeof(H::kTable[0]) == CQuorMenuState::kActionCount);

int CQuorMenuState::GetActionCount() { return kActionCount; }

const char* CQuorMenuState::GetActionName(int index)
{
    return index >= 0 && index < kActionCount ? H::kTable[index].name : nullptr;
}

int CQuorMenuState::RunAction(const char* name, CWidget* sender)
{
    return name ? H::Run(this, name, sender) : 0;
}

int H::Run(CQuorMenuState* menu, const char* name, CWidget* sender)
{
    for (const Entry& entry : kTable)
        if (std::strcmp(entry.name, name) == 0)
            return entry.function(sender, reinterpret_cast<TorvelContext>(menu));
    return 0;
}

int CQuorMenuState::LoadMenuLayout(CWidget* oldTree)
{
    if (m_tree) {
        m_players.ForgetPlayerSearch();
        m_playerIdPlaceholder = CTorvelString("PLAYER_ID");
        return 1;
    }
    // The builder takes the old tree's widgets over and frees the rest of it; where no build
    // is made the old tree is freed here, so the caller never frees it.
    auto dropOld = [&] {
        if (!oldTree) return;
        oldTree->Shutdown();
        delete oldTree;
        oldTree = nullptr;
    };
    ITorvelGraphicsContext* context = m_application ? m_application->GetGraphicsContext() : nullptr;
    if (!context) {
        dropOld();
        return TE_ERR_NOT_FOUND;
    }
    if (!m_actions) m_actions = new UIActionList;
    UIActionRegistry registry;
    registry.SetSequenceList(m_actions);
    for (const H::Entry& entry : H::kTable) {
        UICallback callback;
        callback.function = entry.function;
        callback.context = reinterpret_cast<TorvelContext>(this);
        registry.Register(CTorvelString(entry.name), callback, kApplicationLevel);
    }
    CGameXMLLoader loader;
    loader.Setup(m_application ? m_application->GetUIApplication() : nullptr, &registry, nullptr);
    CWidget* tree = nullptr;
    if (loader.Load(CTorvelString(kLayout)) == 1)
        tree = loader.Build(context->GetWidth(), context->GetHeight(), oldTree);
    else
        dropOld();
    loader.Release();
    registry.Clear();
    if (!tree) return TE_ERR_NOT_FOUND;
    m_tree = tree;
    auto find = [&](const char* name) { return m_tree->FindChild(CTorvelString(name), -1); };
    m_pages = CPageView::Cast(find("menu_root"));
    m_quorRoot = find("quor_button_root");
    m_chatNotifier = find("chat-notifier");
    m_quorButton = CButton::Cast(find("quor_button"));
    m_shopList = CInfiniteList::Cast(find("shop_page_list"));
    m_myItemsList = CInfiniteList::Cast(find("my_items_page_list"));
    m_bubbleJoin = CBubble::Cast(Find("//quor_button_root//bubble_join"));
    m_bubbleReturn = CBubble::Cast(Find("//quor_button_root//bubble_return_game"));
    m_bubbleChat = CBubble::Cast(Find("//chat_root//bubble_chat_submit"));
    if (m_quorButton) {
        m_quorImage = m_quorButton->FindChild(CTorvelString("quor-image"), -1);
        m_quorTimer = m_quorButton->FindChild(CTorvelString("quor-timer"), -1);
        if (m_quorTimer)
            m_quorTurnClock =
                CPieWidget::Cast(m_quorTimer->FindChild(CTorvelString("quor-turn-clock"), -1));
    }
    m_dialogBox = find("dialog_box");
    m_confirmBox = find("confirm_box");
    if (!m_pages || !m_quorRoot || !m_shopList || !m_myItemsList || !m_quorButton) {
        ClearPage();
        return TE_ERR_NOT_FOUND;
    }
    if (CWidget* backlog = m_pages->FindByPath(CTorvelString("//chat_root//chat_backlog")))
        if (CRunningList::Cast(backlog)) backlog->Update(0.0f);
    m_players.ForgetPlayerSearch();
    m_playerIdPlaceholder = CTorvelString("PLAYER_ID");
    return 1;
}

int H::About(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    CTextWidget* text = CTextWidget::Cast(sender);
    CQuorLanguage* language = menu->m_application ? menu->m_application->GetLanguage() : nullptr;
    if (!text || !language) return 1;
    IQuorGameState* game = menu->m_game;
    // The pack's text is a pattern checked against the two names it is given.
    text->SetText(language->Format(kTextAbout, {game ? game->GetGameName() : CTorvelString(),
                                                game ? game->GetVersion() : CTorvelString()}));
    return 1;
}

int H::Exit(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    if (menu && menu->m_application) menu->m_application->RequestQuit();
    return 1;
}
