#pragma once
// Private to the folder.
// The menu state's action handlers and the steps its frame leaves to the pages.
#include "engine/runtime/TorvelTypes.h"
#include "platform/frontend/QuorMenuState.h"

struct CQuorMenuState::Handlers {
    using Function = int (*)(CWidget* sender, TorvelContext menu);
    struct Entry {
        const char* name;
        Function function;
    };
    static const Entry kTable[];

    static CQuorMenuState* Menu(TorvelContext context)
    {
        return reinterpret_cast<CQuorMenuState*>(context);
    }
    // Runs the named handler with the sender; 0 when no such name.
    static int Run(CQuorMenuState* menu, const char* name, CWidget* sender);

    // Steps of the frame that belong to pages still to come.
    static void UpdateDataPacks(CQuorMenuState* menu, float seconds);
    static void UpdateShopAndChallenge(CQuorMenuState* menu, float seconds)
    {
        menu->UpdateShop(seconds);
    }
    static void UpdateChatLine(CQuorMenuState* menu);
    static void UpdateShake(CQuorMenuState* menu, float seconds) { menu->ShakeQuorButton(seconds); }
    static void ResetItemTables(CQuorMenuState*) {}
    static void RefillChat(CQuorMenuState* menu, int overlay, int resize,
                           const CTorvelString& page);

    static int NotYet(CWidget*, TorvelContext) { return 1; }
    static int About(CWidget* sender, TorvelContext menu);
    static int Exit(CWidget* sender, TorvelContext menu);
    static int ToggleQuorMenu(CWidget* sender, TorvelContext menu);
    static int LoginQuorHallix(CWidget* sender, TorvelContext menu);
    static int ValidateUser(CWidget* sender, TorvelContext menu);
    static int ValidateEmail(CWidget* sender, TorvelContext menu);
    static int UserNameChanged(CWidget* sender, TorvelContext menu);
    static int LoginShow(CWidget* sender, TorvelContext menu);
    static int PlayerNameShow(CWidget* sender, TorvelContext menu);
    static int ConfirmShow(CWidget* sender, TorvelContext menu);
    static int AutoLoginToggled(CWidget* sender, TorvelContext menu);
    static int CancelAutoRelogin(CWidget* sender, TorvelContext menu);
    static int GoogleShow(CWidget* sender, TorvelContext menu);
    static int GoogleCookie(CWidget* sender, TorvelContext menu);
    static int GoogleLoaded(CWidget* sender, TorvelContext menu);
    static int CheckTos(CWidget* sender, TorvelContext menu);
    static int TosShow(CWidget*, TorvelContext) { return 1; }
    static int InitRegisterName(CWidget* sender, TorvelContext menu);
    static int InitLoginName(CWidget* sender, TorvelContext menu);
    static int ThankYouClose(CWidget* sender, TorvelContext menu);
    static int GuestLogin(CWidget* sender, TorvelContext menu);

    // Chat and the room view.
    static int ChatSend(CWidget* sender, TorvelContext menu);
    static int ChatTextfieldChanged(CWidget* sender, TorvelContext menu);
    static int StartChangePageChat(CWidget* sender, TorvelContext menu);
    static int ChatExit(CWidget* sender, TorvelContext menu);
    static int ChatRematch(CWidget* sender, TorvelContext menu);
    static int ShowChatAvatars(CWidget* sender, TorvelContext menu);
    static int LoadChatItem(CWidget* sender, TorvelContext menu);
    static int UnloadChatItem(CWidget* sender, TorvelContext menu);
    static int ExpandChatItem(CWidget* sender, TorvelContext menu);
    static int ChatEndExpand(CWidget* sender, TorvelContext menu);
    static int ExpandChatNastybuttons(CWidget* sender, TorvelContext menu);
    static int BlockChat(CWidget* sender, TorvelContext menu);

    // Settings page: each "init" action shows the current value, each change applies it.
    static int InitSounds(CWidget* sender, TorvelContext menu);
    static int ToggleSounds(CWidget* sender, TorvelContext menu);
    static int ToggleSoundEffects(CWidget* sender, TorvelContext menu);
    static int InitMusic(CWidget* sender, TorvelContext menu);
    static int ToggleMusic(CWidget* sender, TorvelContext menu);
    static int InitVibration(CWidget* sender, TorvelContext menu);
    static int ToggleVibration(CWidget* sender, TorvelContext menu);
    static int InitSoundsSlider(CWidget* sender, TorvelContext menu);
    static int SoundsSliderChanged(CWidget* sender, TorvelContext menu);
    static int InitMusicSlider(CWidget* sender, TorvelContext menu);
    static int MusicSliderChanged(CWidget* sender, TorvelContext menu);
    template <int Bit>
    static int InitNotificationFilter(CWidget* sender, TorvelContext menu);
    template <int Bit>
    static int ToggleNotifications(CWidget* sender, TorvelContext menu);

    // Quor button, web links and language chooser.
    static int BuyCoins(CWidget* sender, TorvelContext menu);
    static int ShowLanguageChooser(CWidget* sender, TorvelContext menu);
    static int LoadLanguageItem(CWidget* sender, TorvelContext menu);
    static int UnloadLanguageItem(CWidget* sender, TorvelContext menu);
    static int SelectLanguageItem(CWidget* sender, TorvelContext menu);
    static int ChooseLanguage(CWidget* sender, TorvelContext menu);
    static int GetLanguages(CWidget* sender, TorvelContext menu);
    static int UpdateSettingsLanguageLabel(CWidget* sender, TorvelContext menu);

    // Player lists and challenges.
    static void UpdateChallenge(CQuorMenuState* menu, float seconds);
    static void ResetPlayerTables(CQuorMenuState* menu);
    static int ShowPlayersRoot(CWidget* sender, TorvelContext menu);
    static int ShowPlayerlistItems(CWidget* sender, TorvelContext menu);
    static int ShowFollowItems(CWidget* sender, TorvelContext menu);
    static int FilterPlayers(CWidget* sender, TorvelContext menu);
    static int LoadPlayerlistGroup(CWidget* sender, TorvelContext menu);
    static int LoadFollowGroup(CWidget* sender, TorvelContext menu);
    static int LoadPlayerlistItem(CWidget* sender, TorvelContext menu);
    static int LoadFollowItem(CWidget* sender, TorvelContext menu);
    static int LoadPlayerlistItemBatch(CWidget* sender, TorvelContext menu);
    static int LoadFollowItemBatch(CWidget* sender, TorvelContext menu);
    static int UnloadPlayerlistItem(CWidget* sender, TorvelContext menu);
    static int UnloadFollowItem(CWidget* sender, TorvelContext menu);
    static int ExpandListItem(CWidget* sender, TorvelContext menu);
    static int EndExpandListItem(CWidget* sender, TorvelContext menu);
    static int PlayerDetails(CWidget* sender, TorvelContext menu);
    static int ExpandNastybuttons(CWidget* sender, TorvelContext menu);
    static int Follow(CWidget* sender, TorvelContext menu);
    static int Unfollow(CWidget* sender, TorvelContext menu);
    static int Block(CWidget* sender, TorvelContext menu);
    static int PlayerRelation(CWidget*, TorvelContext) { return 1; }
    static int SendChallengeTo(CWidget* sender, TorvelContext menu);
    static int AcceptChallenge(CWidget* sender, TorvelContext menu);
    static int RejectChallenge(CWidget* sender, TorvelContext menu);
    static int WithdrawChallenge(CWidget* sender, TorvelContext menu);
};
