// The menu's named actions and the loading of "menu_root.xml" with them.
#include "engine/graphics/TorvelGraphicsContext.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorGameState.h"
#include "platform/application/QuorHallixApplication.h"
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
#include "platform/ui/widgets/TextWidget.h"

#include <cstring>

namespace {
constexpr const char* kLayout = "menu_root.xml";
constexpr int kApplicationLevel = 1;
using H = CQuorMenuState::Handlers;
} // namespace

// Registration order is the layout's contract.
const H::Entry H::kTable[] = {
    {"login_quorhallix", H::LoginQuorHallix},
    {"validate_user", H::ValidateUser},
    {"validate_email", H::ValidateEmail},
    {"username_changed", H::UserNameChanged},
    {"login_show", H::LoginShow},
    {"playername_show", H::PlayerNameShow},
    {"confirm_show", H::ConfirmShow},
    {"autologin_toggled", H::AutoLoginToggled},
    {"about_gameinfoonshow", H::About},
    {"cancel_autorelogin", H::CancelAutoRelogin},
    {"google_show", H::GoogleShow},
    {"google_cookie", H::GoogleCookie},
    {"google_loaded", H::GoogleLoaded},
    {"check_tos", H::CheckTos},
    {"tos_show", H::TosShow},
    {"init_registername", H::InitRegisterName},
    {"init_loginname", H::InitLoginName},
    {"thank_you_close", H::ThankYouClose},
    {"start_change_page_chat", H::StartChangePageChat},
    {"load_playerlist_item", H::LoadPlayerlistItem},
    {"load_playerlist_item_batch", H::LoadPlayerlistItemBatch},
    {"unload_playerlist_item", H::UnloadPlayerlistItem},
    {"load_playerlist_group", H::LoadPlayerlistGroup},
    {"load_follow_item", H::LoadFollowItem},
    {"load_follow_item_batch", H::LoadFollowItemBatch},
    {"unload_follow_item", H::UnloadFollowItem},
    {"load_follow_group", H::LoadFollowGroup},
    {"load_self", CQuorMenuState::OnLoadSelf},
    {"unload_self", CQuorMenuState::OnUnloadSelf},
    {"refresh_self", CQuorMenuState::OnRefreshSelf},
    {"filter_players", H::FilterPlayers},
    {"show_players_root", H::ShowPlayersRoot},
    {"show_playerlist_items", H::ShowPlayerlistItems},
    {"show_follow_items", H::ShowFollowItems},
    {"expand_list_item", H::ExpandListItem},
    {"end_expand_list_item", H::EndExpandListItem},
    {"expand_nastybuttons", H::ExpandNastybuttons},
    {"expand_chat_nastybuttons", H::ExpandChatNastybuttons},
    {"player_details", H::PlayerDetails},
    {"send_challenge", H::SendChallengeTo},
    {"action_player_buddy", H::PlayerRelation},
    {"action_player_rival", H::PlayerRelation},
    {"follow", H::Follow},
    {"unfollow", H::Unfollow},
    {"block", H::Block},
    {"block_chat", H::BlockChat},
    {"action_accept_buddy", H::PlayerRelation},
    {"action_reject_buddy", H::PlayerRelation},
    {"toggle_quor_menu", H::ToggleQuorMenu},
    {"accept_challenge", H::AcceptChallenge},
    {"reject_challenge", H::RejectChallenge},
    {"toggle_sounds", H::ToggleSounds},
    {"toggle_vibration", H::ToggleVibration},
    {"init_sounds", H::InitSounds},
    {"init_vibration", H::InitVibration},
    {"dialog_button", H::WithdrawChallenge},
    {"dialog_close", H::WithdrawChallenge},
    {"init_sounds_slider", H::InitSoundsSlider},
    {"sounds_slider_changed", H::SoundsSliderChanged},
    {"init_music_slider", H::InitMusicSlider},
    {"music_slider_changed", H::MusicSliderChanged},
    {"init_sound_effects", H::InitSounds},
    {"toggle_sound_effects", H::ToggleSoundEffects},
    {"init_music", H::InitMusic},
    {"toggle_music", H::ToggleMusic},
    {"toggle_notifications_ingame", H::ToggleNotifications<CQuorHallixApplication::kFilterInGame>},
    {"init_notification_filter_ingame",
     H::InitNotificationFilter<CQuorHallixApplication::kFilterInGame>},
    {"toggle_notifications_usertriggered",
     H::ToggleNotifications<CQuorHallixApplication::kFilterUserTriggered>},
    {"init_notification_filter_usertriggered",
     H::InitNotificationFilter<CQuorHallixApplication::kFilterUserTriggered>},
    {"toggle_notifications_challenges",
     H::ToggleNotifications<CQuorHallixApplication::kFilterChallenges>},
    {"init_notification_filter_challenges",
     H::InitNotificationFilter<CQuorHallixApplication::kFilterChallenges>},
    {"chat_textfield_changed", H::ChatTextfieldChanged},
    {"chat_send", H::ChatSend},
    {"chat_exit", H::ChatExit},
    {"chat_rematch", H::ChatRematch},
    {"expand_chat_item", H::ExpandChatItem},
    {"chat_end_expand", H::ChatEndExpand},
    {"load_chat_item", H::LoadChatItem},
    {"unload_chat_item", H::UnloadChatItem},
    {"show_chat_avatars", H::ShowChatAvatars},
    {"show_shop", CQuorMenuState::OnShowShop},
    {"show_shop_items", CQuorMenuState::OnShowShopItems},
    {"show_my_items", CQuorMenuState::OnShowMyItems},
    {"load_shop_item", CQuorMenuState::OnLoadShopItem},
    {"load_shop_item_batch", CQuorMenuState::OnLoadShopItemBatch},
    {"unload_shop_item", CQuorMenuState::OnUnloadShopItem},
    {"load_my_item", CQuorMenuState::OnLoadMyItem},
    {"load_my_item_batch", CQuorMenuState::OnLoadMyItemBatch},
    {"unload_my_item", CQuorMenuState::OnUnloadMyItem},
    {"load_shop_group", CQuorMenuState::OnLoadShopGroup},
    {"buy_item", CQuorMenuState::OnBuyItem},
    {"refill_item", CQuorMenuState::OnRefillItem},
    {"buy_gift", CQuorMenuState::OnBuyGift},
    {"show_confirm_buy_dialog", CQuorMenuState::OnShowConfirmBuyDialog},
    {"show_confirm_buy_gift_dialog", CQuorMenuState::OnShowConfirmBuyDialog},
    {"ok_buy_confirm", CQuorMenuState::OnOkBuyConfirm},
    {"cancel_buy_confirm", CQuorMenuState::OnCancelBuyConfirm},
    {"ok_buy_gift_confirm", CQuorMenuState::OnOkBuyConfirm},
    {"cancel_buy_gift_confirm", CQuorMenuState::OnCancelBuyConfirm},
    {"enable_item", CQuorMenuState::OnEnableItem},
    {"expand_shop_item", H::ExpandListItem},
    {"shop_item_end_expand", CQuorMenuState::OnShopItemEndExpand},
    {"shop_item_hide_large_icon", CQuorMenuState::OnShopItemHideLargeIcon},
    {"shop_item_show_large_icon", CQuorMenuState::OnShopItemShowLargeIcon},
    {"buy_coins", H::BuyCoins},
    {"buy_player_gift", CQuorMenuState::OnBuyPlayerGift},
    {"show_selection_list", CQuorMenuState::OnShowSelectionList},
    {"load_selection_list_item", CQuorMenuState::OnLoadSelectionListItem},
    {"unload_selection_list_item", CQuorMenuState::OnUnloadSelectionListItem},
    {"ok_list_selection", CQuorMenuState::OnOkListSelection},
    {"cancel_list_selection", CQuorMenuState::OnCancelListSelection},
    {"select_list_item", CQuorMenuState::OnSelectListItem},
    {"show_selection_gift_list", CQuorMenuState::OnShowSelectionGiftList},
    {"load_selection_gift_list_item", CQuorMenuState::OnLoadSelectionGiftListItem},
    {"unload_selection_gift_list_item", CQuorMenuState::OnUnloadSelectionGiftListItem},
    {"ok_gift_list_selection", CQuorMenuState::OnOkGiftListSelection},
    {"cancel_gift_list_selection", CQuorMenuState::OnCancelGiftListSelection},
    {"select_gift_list_item", CQuorMenuState::OnSelectGiftListItem},
    {"show_confirm_buy_player_gift_dialog", CQuorMenuState::OnShowConfirmBuyPlayerGiftDialog},
    {"ok_buy_player_gift_confirm", CQuorMenuState::OnOkBuyPlayerGiftConfirm},
    {"cancel_buy_player_gift_confirm", CQuorMenuState::OnCancelBuyPlayerGiftConfirm},
    {"update_settings_language_label", H::UpdateSettingsLanguageLabel},
    {"show_language_chooser", H::ShowLanguageChooser},
    {"select_language_item", H::SelectLanguageItem},
    {"choose_language", H::ChooseLanguage},
    {"load_language_item", H::LoadLanguageItem},
    {"unload_language_item", H::UnloadLanguageItem},
    {"get_languages", H::GetLanguages},
    {"guest_login", H::GuestLogin},
    {"show_me", CQuorMenuState::OnShowMe},
    {"exit_app", H::Exit},
};
static_assert(sizeof(H::kTable) / sizeof(H::kTable[0]) == CQuorMenuState::kActionCount);

int CQuorMenuState::GetActionCount() { return kActionCount; }

const char* CQuorMenuState::GetActionName(int index)
{
    return index >= 0 && index < kActionCount ? H::kTable[index].name : nullptr;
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
        m_playerSearch.Clear();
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
    loader.Setup(m_application, &registry, nullptr);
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
    m_dialogBox = find("dialog_box");
    m_confirmBox = find("confirm_box");
    if (!m_pages || !m_quorRoot || !m_shopList || !m_myItemsList || !m_quorButton) {
        ClearPage();
        return TE_ERR_NOT_FOUND;
    }
    if (CWidget* backlog = m_pages->FindByPath(CTorvelString("//chat_root//chat_backlog")))
        if (CRunningList::Cast(backlog)) backlog->Update(0.0f);
    m_playerSearch.Clear();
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
