/*
 * Answers calls made through IQuorGameImport with fixed results, so a caller holds a working
 * interface pointer and needs no test for an absent platform. The class has no data members, so no
 * call affects a later one and calls may come in any order. Lookups answer with null, zero or an
 * empty string, while the calls marked nodiscard answer with an error code that the caller has to
 * handle.
 */
#pragma once
// Private to the folder.
// The services the game object has before the platform hands it its own: each does
// nothing and finds nothing, a random number is the range's low end, music is muted.
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/gameinterface/QuorGameImport.h"

class CKibNoPlatform final : public IQuorGameImport {
public:
    void RequestMatch() override {}
    void LeaveRoom(int) override {}
    int CancelMatchRequest() override { return 0; }
    void SendGameData(const uint8_t*, int) override {}
    void ReportMatchResult(const CTorvelIntArray&, const CTorvelIntArray&, int) override {}
    CTorvelString GetLinkQueryString() override { return CTorvelString(); }
    int GetOwnPlayerId() override { return -1; }
    int GetPlayerCount() override { return 0; }
    CQuorPlayer* GetPlayer(int) override { return nullptr; }
    // Fails without writing through the pointer, so the caller's variable keeps what it held
    // before.
    [[nodiscard]] int GetPlayerId(int, int*) override { return TE_ERR_ARGUMENT; }
    int UnlockAchievement(int) override { return 0; }
    int IsAchievementUnlocked(int) override { return 0; }
    void ReturnToMenu(int) override {}
    void ShowRoomChat(int) override {}
    int RequestDataFile(int, int) override { return 0; }

    void SeedRandom(int) override {}
    // The high end is ignored: RandomInt(3, 9) gives 3 on each call, and SeedRandom changes
    // nothing about it.
    int RandomInt(int low, int) override { return low; }
    float RandomFloat(float low, float) override { return low; }
    ITorvelGraphicsContext* GetGraphicsContext() override { return nullptr; }
    void ResetIdleTimer() override {}
    int GetMusicVolume() override { return 0; }
    int GetMusicMute() override { return 1; }
    [[nodiscard]] int PlayMusic(const CTorvelString&, int) override { return TE_ERR_NOTHING; }
    void StopMusic() override {}

    CTorvelSurface* GetSurface(const CTorvelString&) override { return nullptr; }
    [[nodiscard]] int ReleaseSurface(CTorvelSurface**) override { return TE_ERR_NOTHING; }
    ITorvelSoundSource* GetSound(const CTorvelString&, int, int) override { return nullptr; }
    [[nodiscard]] int ReleaseSound(ITorvelSoundSource**) override { return TE_ERR_NOTHING; }
    CTorvelBitmapFont* GetFont(const CTorvelString&) override { return nullptr; }
    [[nodiscard]] int ReleaseFont(CTorvelBitmapFont**) override { return TE_ERR_NOTHING; }
    int ReadFile(const CTorvelString&, uint8_t** bytes) override
    {
        // Unlike the other out parameters here, this one is cleared, so a caller that looks at the
        // pointer instead of the returned size doesn't read a stale address. A null argument is
        // accepted.
        if (bytes) *bytes = nullptr;
        return 0;
    }
    [[nodiscard]] int OpenPackForScreen(const CTorvelString&) override { return TE_ERR_NOTHING; }
    [[nodiscard]] int OpenPack(const CTorvelString&) override { return TE_ERR_NOTHING; }
    int OpenDataPack(int) override { return 0; }

    [[nodiscard]] int ReadStoredInt(const CTorvelString&, int*) override { return TE_ERR_NOTHING; }
    [[nodiscard]] int StoreInt(const CTorvelString&, int) override { return TE_ERR_NOTHING; }
    // Neither output is written. CKibPlayState relies on its own starting values here: its item id
    // stays -1 and its fill count stays 0.
    int FindOwnedItem(int, int*, int*) override { return 0; }

    [[nodiscard]] int OpenGameLanguage(const CTorvelString&) override { return TE_ERR_NOTHING; }
    void CloseGameLanguage() override {}
    int HasGameLanguage() override { return 0; }
    [[nodiscard]] int LoadGameStrings(const CTorvelString&) override { return TE_ERR_NOTHING; }
    CTorvelString GetPlatformText(int) override { return CTorvelString(); }
    CTorvelString GetGameText(int) override { return CTorvelString(); }
};
