#pragma once
// What the network session needs of the layers above it: the frame that runs its socket
// engines, the game's identity, the device texts of the handshake, the languages and the
// theme that downloaded packs update, the per-user folder and the application's relogin
// and chat hooks. The application implements it; tests fake it.
#include "engine/runtime/TorvelRunnableHost.h"
#include "engine/runtime/TorvelString.h"

class CTorvelSurface;
struct CQuorChatEntry;

// The device's texts that the Connect message carries.
struct CQuorSessionDeviceTexts {
    CTorvelString model;
    CTorvelString osVersion;
    CTorvelString osName;
    CTorvelString userAgent;
    CTorvelString deviceId;
};

class IQuorSessionHost {
public:
    // The per-frame list the socket engines register with.
    virtual ITorvelRunnableHost* GetRunnableHost() = 0;

    // The game.
    virtual int GetGameId() = 0;
    virtual CTorvelString GetGameVersion() = 0;
    virtual CTorvelString GetApplicationKey() = 0;
    virtual int GetLobbyPlayers() = 0;
    virtual int GetMatchPlayers() = 0;

    // The application and its device: screen size (0 without a graphics context), the
    // device texts, the store name.
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    virtual CQuorSessionDeviceTexts GetDeviceTexts() = 0;
    virtual CTorvelString GetStoreName() = 0;

    // Languages: the platform's own (game 0) or the game's (game 1). The platform's
    // language text n and current code.
    virtual CTorvelString GetLanguageText(int number) = 0;
    virtual CTorvelString GetLanguageCode() = 0;
    virtual bool HasGameLanguage() = 0;
    // The base name of that language object's pack files ("<base>_<code>.tvp").
    virtual CTorvelString GetLanguageBaseName(int game) = 0;
    virtual int NeedsLanguagePack(int game, const CTorvelString& code,
                                  const CTorvelString& digest) = 0;
    virtual bool HasLanguagePack(int game, const CTorvelString& code) = 0;
    virtual void ReloadLanguagePackHeader(int game, const CTorvelString& code) = 0;
    virtual void AddLanguagePack(int game, const CTorvelString& code) = 0;
    virtual void ChangeLanguage(const CTorvelString& code) = 0;

    // The theme: the digest of the current theme's pack file (empty without a theme or
    // when it cannot be read), and applying a downloaded one.
    virtual CTorvelString GetThemePackDigest() = 0;
    virtual void SetTheme(const CTorvelString& name) = 0;

    // The per-user folder downloaded packs are written to.
    virtual CTorvelString GetSettingsPath() = 0;

    // The application's hooks.
    virtual void ScheduleRelogin(const CTorvelString& host, int port) = 0;
    virtual void OnChatMessage(const CQuorChatEntry& entry, int incoming) = 0;
    // An image decoded from received bytes, owned by the caller; null when it does not
    // decode.
    virtual CTorvelSurface* LoadImageFromMemory(const char* bytes, int size) = 0;

protected:
    virtual ~IQuorSessionHost() = default;
};
