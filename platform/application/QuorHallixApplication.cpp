// Start-up (Start, OnCreate, InitPlatform, StartPlatform), focus changes, the graphics
// reload with its loading image, themes and the shutdown order.
#include "platform/application/QuorHallixApplication.h"

#include "TorvelSound/TorvelSoundEngine.h"
#include "TorvelSound/TorvelSoundMusicPlayer.h"
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelOwned.h"
#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/shell/TorvelServices.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorIntroState.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorLoadingImage.h"
#include "platform/application/QuorMenu.h"
#include "platform/application/QuorSessionLink.h"
#include "platform/application/QuorStats.h"
#include "platform/application/QuorToastNotification.h"
#include "platform/ui/loader/QuorTheme.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {
constexpr const char* kDefaultTheme = "quorhallix-white";
constexpr int kIdleAfterMs = 3000;
constexpr int kPowerSavingPacing = 2;
constexpr int kMasterVolume = 100;
constexpr int kDefaultVolume = 80;
constexpr int kInstallationIdDigits = 30;
// Number of a text in the platform's language, shown when the menu starts without a connection.
constexpr int kOfflineNotice = 3;

CTorvelString Text(const char* s) { return CTorvelString(s); }
} // namespace

CQuorHallixApplication::CQuorHallixApplication() = default;

CQuorHallixApplication::~CQuorHallixApplication()
{
    // OnClose normally ran; a test that never started still frees what it made.
    if (m_stats || m_language || m_device || m_states.Count() || m_toast || m_loadingImage)
        OnClose();
}

// --- start-up -------------------------------------------------------------------------------

void CQuorHallixApplication::LoadSettingsFile()
{
    // Without a readable settings file the defaults hold.
    (void)m_settings.Load(ExePath(Text("settings.txt")));
}

int CQuorHallixApplication::Start(int window, int, int, IQuorGameState* game)
{
    // The settings have to be loaded before the window is made, because its size and mode are read
    // from them.
    LoadSettingsFile();
    TorvelSeedRandom();
    m_game = game;
    if (game) SetTitle(game->GetGameName());
    TorvelDisplayMode mode;
    // The default mode is filled in first and serves as the fallback for each setting, so a file
    // that sets just resx keeps the default height.
    GetDefaultMode(mode);
    mode.width = m_settings.GetInt(Text("GRAPHICS"), Text("resx"), mode.width);
    mode.height = m_settings.GetInt(Text("GRAPHICS"), Text("resy"), mode.height);
    const int full = m_settings.GetInt(Text("GRAPHICS"), Text("fullscreen"), 1);
    mode.windowed = WindowedFromSetting(full);
    return CreateWindow(window, &mode);
}

// Builds the platform in order: sound, resource manager, InitPlatform, toast, intro state. A
// failure in InitPlatform or in pushing the intro ends start-up with its code; a failing sound
// device or toast does not.
int CQuorHallixApplication::OnCreate()
{
    SetFrameLimit(kPowerSavingPacing, kIdleAfterMs);
    m_soundEngine = new CTorvelSoundEngine;
    const int rate = m_settings.GetInt(Text("AUDIO"), Text("frequency"), 44100);
    const int bits = m_settings.GetInt(Text("AUDIO"), Text("bps"), 16);
    const int channels = m_settings.GetInt(Text("AUDIO"), Text("channels"), 2);
    if (m_soundEngine->Initialize((void*)GetWindow(), rate, bits, channels, 0, 0, 0) == TE_OK) {
        // The engine takes any volume.
        (void)m_soundEngine->SetVolume(kMasterVolume);
    } else {
        // The game plays on without sound; the player learns why once.
        std::fprintf(stderr, "Thornet: no sound device could be opened, playing silent\n");
        // The engine is shut down and deleted here, and the null pointer is what the resource
        // manager receives and what later sound code tests for.
        m_soundEngine->Shutdown();
        delete m_soundEngine;
        m_soundEngine = nullptr;
    }
    (void)GetResourceManager().Init(this, m_soundEngine); // always initialises
    // On an early return m_createdPlatform stays unset, which tells OnClose to leave the game
    // object to the entry.
    const int platform = InitPlatform();
    if (platform != TE_OK) return platform;
    m_toast = new CQuorToastNotification;
    // The toast is optional: if it cannot attach, the pointer goes back to null and RefreshTheme
    // skips it.
    if (m_toast->Attach(this) != TE_OK) {
        m_toast->Release();
        delete m_toast;
        m_toast = nullptr;
    }
    const int pushed = PushState(new CQuorIntroState);
    if (pushed == TE_OK) m_createdPlatform = 1;
    return pushed;
}

int CQuorHallixApplication::StoredVolume(int stored)
{
    // Two scales can be in the store. Negative values from -10000 up are mapped to 0 to 99: -10000
    // gives 0, -2000 gives 80 and -1 gives 99. Values from 0 up are taken as they are.
    return stored < 0 ? (stored + 10000) / 100 : stored;
}

CTorvelString CQuorHallixApplication::MakeInstallationId()
{
    static const char kDigits[] = "0123456789abcdef";
    uint8_t random[kInstallationIdDigits];
    ssize_t got = getrandom(random, sizeof random, 0);
    // getrandom can fail or deliver fewer bytes than asked, so anything but the full count goes to
    // the fallback.
    if (got != (ssize_t)sizeof random) {
        // Without the system's source the id still differs between installations.
        const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
        got = fd >= 0 ? ::read(fd, random, sizeof random) : -1;
        if (fd >= 0) ::close(fd);
        // Keeps the bytes that were read and fills the rest: after a read of 12, the bytes 12 to
        // 29 come from rand; after a failed read, all of them do.
        for (ssize_t i = got < 0 ? 0 : got; i < (ssize_t)sizeof random; ++i)
            random[i] = (uint8_t)(std::rand() >> 7);
    }
    CTorvelString id("f0");
    // Each byte gives one digit from its low four bits, so 0xA7 becomes '7'. With the two
    // characters before and the two after, the id is 34 characters long.
    for (uint8_t r : random) id.AppendChar((char16_t)kDigits[r & 0x0F]);
    id.Append(Text("0f"));
    return id;
}

// Loads the store, the language and the packs, then applies the player's preferences. A missing
// language or pack prints an error, sets m_failureReported and ends the start; what was made until
// then stays in the members for OnClose to free. The device may fail without stopping anything.
int CQuorHallixApplication::InitPlatform()
{
    m_stats = new CQuorStats;
    (void)m_stats->Attach(this); // a missing or unreadable store starts empty
    m_language = new CQuorLanguage;
    const int language = m_language->Init(this, Text("quorlanguage"));
    if (language != TE_OK) {
        std::fprintf(stderr, "ERROR: %d no language pack quorlanguage_en.tvp\n", language);
        m_failureReported = 1;
        return language;
    }
    // OpenPack reports failure with 0, unlike OpenPackForScreen below, which returns TE_OK on
    // success. The two checks must not be exchanged.
    for (const char* pack : {"quorsounds.tvp", "quorlayouts.tvp"})
        if (GetResourceManager().OpenPack(Text(pack), 0, CQuorResourceManager::kGroupInstalled) ==
            0) {
            std::fprintf(stderr, "ERROR: %d missing %s\n", TE_ERR_NOT_FOUND, pack);
            m_failureReported = 1;
            return TE_ERR_NOT_FOUND;
        }
    for (const char* base : {"quorfonts", "quorlobby"}) {
        const int opened = GetResourceManager().OpenPackForScreen(Text(base), nullptr, nullptr);
        if (opened != TE_OK) {
            std::fprintf(stderr, "ERROR: %d missing %s_<size>.tvp\n", opened, base);
            m_failureReported = 1;
            return opened;
        }
    }
    m_device = new CQuorDevice;
    // A device that does not start leaves its services off.
    (void)m_device->Init(this);

    // All these lookups come before the first Add, so a null pointer means that the loaded store
    // had no such key. Some of the pointers are used after later Adds, so an entry has to keep its
    // address while the store grows.
    CQuorStats::Value* soundMute = m_stats->Find(Text("__Quor_Sounds_Mute"));
    CQuorStats::Value* soundVolume = m_stats->Find(Text("__Quor_Sounds_Volume"));
    CQuorStats::Value* musicMute = m_stats->Find(Text("__Quor_Music_Mute"));
    CQuorStats::Value* musicVolume = m_stats->Find(Text("__Quor_Music_Volume"));
    CQuorStats::Value* vibration = m_stats->Find(Text("__Quor_Vibrations"));
    CQuorStats::Value* launches = m_stats->Find(Text("__Quor_TimesLaunched"));
    CQuorStats::Value* themeName = m_stats->Find(Text("__Quor_ThemeName"));
    CQuorStats::Value* filter = m_stats->Find(Text("__Quor_NotificationFilter"));
    // Here and in the next blocks a stored preference is applied, while a missing one is added
    // with its default and that default applied: sound and music on at volume 80, vibration on.
    if (soundMute) {
        SetSoundMute(soundMute->boolValue);
    } else {
        m_stats->Add(Text("__Quor_Sounds_Mute"))->SetBool(0);
        SetSoundMute(0);
    }
    if (soundVolume) {
        SetSoundVolume(StoredVolume(soundVolume->intValue));
    } else {
        m_stats->Add(Text("__Quor_Sounds_Volume"))->SetInt(kDefaultVolume);
        SetSoundVolume(kDefaultVolume);
    }
    if (musicMute) {
        SetMusicMute(musicMute->boolValue);
    } else {
        m_stats->Add(Text("__Quor_Music_Mute"))->SetBool(0);
        SetMusicMute(0);
    }
    if (musicVolume) {
        SetMusicVolume(StoredVolume(musicVolume->intValue));
    } else {
        m_stats->Add(Text("__Quor_Music_Volume"))->SetInt(kDefaultVolume);
        SetMusicVolume(kDefaultVolume);
    }
    if (vibration) {
        SetVibration(vibration->boolValue);
    } else {
        m_stats->Add(Text("__Quor_Vibrations"))->SetBool(1);
        SetVibration(1);
    }
    if (launches)
        launches->SetInt(launches->intValue + 1);
    else
        m_stats->Add(Text("__Quor_TimesLaunched"))->SetInt(1);
    // Adding the name here is what lets the SetTheme call below use its lookup without a null
    // test.
    if (!themeName) m_stats->Add(Text("__Quor_ThemeName"))->SetString(Text(kDefaultTheme));
    // Without a stored filter the member's present value is written to the store, and the setter
    // need not run.
    if (filter)
        SetNotificationFilter(filter->intValue);
    else
        m_stats->Add(Text("__Quor_NotificationFilter"))->SetInt(m_notificationFilter);

    // The toast and the menu do not exist yet during start-up, so the refresh inside SetTheme has
    // nothing to update.
    SetTheme(m_stats->Find(Text("__Quor_ThemeName"))->stringValue);

    CQuorDevice::Info& info = m_device->GetInfo();
    // A device that reports no identifier gets a generated one. It is made once and kept in the
    // store, so later starts find the same id again.
    if (info.imei.IsEmpty()) {
        CQuorStats::Value* uid = m_stats->Find(Text("__Quor_UID"));
        if (!uid) {
            uid = m_stats->Add(Text("__Quor_UID"));
            uid->SetString(MakeInstallationId());
        }
        info.imei = uid->stringValue;
    }
    // One save covers the added defaults, the launch count, the theme name and a new id.
    m_stats->Save();
    return TE_OK;
}

// Replaces the current theme and falls back to the default one when the named theme does not load.
// The fallback calls this method again, but at most once, because a failure of the default itself
// ends here without a refresh.
void CQuorHallixApplication::SetTheme(const CTorvelString& name)
{
    if (m_theme) {
        // The pack of the previous theme goes first, so that a newer copy of it (or another
        // theme's pack) is read rather than shadowed by the one opened before.
        CTorvelString pack, user;
        // The file name comes from the old theme, so it must be built before Clear. The pack may
        // have been opened from the settings path or from beside the executable, so both are
        // closed.
        pack.Format(L"quortheme_%s.tvp", m_theme->GetName());
        GetSettingsPath(user, pack);
        // A pack that is not open has nothing to close.
        (void)GetResourceManager().ClosePack(user, 0);
        (void)GetResourceManager().ClosePack(ExePath(pack), 0);
        m_theme->Clear();
        delete m_theme;
    }
    m_theme = new CQuorTheme;
    if (m_theme->Load(GetUIApplication(), name) == TE_OK) {
        // The name is stored after a successful load, so one that fails is not recorded, and the
        // fallback replaces it with the default. The caller may pass the stored string itself, as
        // InitPlatform does; the comparison then avoids assigning it to itself.
        CQuorStats::Value* stored = m_stats ? m_stats->Find(Text("__Quor_ThemeName")) : nullptr;
        if (m_stats && !stored) stored = m_stats->Add(Text("__Quor_ThemeName"));
        if (stored && stored->stringValue.Compare(name) != 0) stored->SetString(name);
        RefreshTheme();
        return;
    }
    if (name.Compare(Text(kDefaultTheme)) != 0) SetTheme(Text(kDefaultTheme));
}

void CQuorHallixApplication::RefreshTheme()
{
    if (m_toast) m_toast->RefreshTheme();
    if (m_menu) m_menu->ReloadLayout();
}

// Connects, makes the session and then puts the menu on the state stack. A failed connection is
// just remembered in m_netConnected, but a missing session ends the start. Without a menu maker
// the call succeeds and m_gameTaken stays unset.
int CQuorHallixApplication::StartPlatform()
{
    m_netConnected = 0;
    if (m_sessionMaker) {
        m_netConnected = m_sessionMaker->Connect();
        int result = TE_OK;
        m_session = m_sessionMaker->MakeSession(this, &result);
        // The maker can return null and leave result at TE_OK; the substitute code keeps the
        // caller from taking that for success.
        if (!m_session) return result != TE_OK ? result : TE_ERR_NOT_FOUND;
    }
    if (!m_menuMaker) return TE_OK;
    m_menu = m_menuMaker->MakeMenu(this);
    if (!m_menu) return TE_ERR_MEMORY;
    const int pushed = PushState(m_menu);
    if (pushed != TE_OK) {
        // The stack deleted it.
        m_menu = nullptr;
        return pushed;
    }
    // From here on the menu state answers for the game object, and OnClose no longer deletes it
    // itself.
    m_gameTaken = 1;
    // Any value but 1 counts as offline, including the 0 that stands when there is no session
    // maker.
    if (m_netConnected != 1 && m_language)
        OnNotification(-1, 0, m_language->GetString(kOfflineNotice));
    return pushed;
}

int CQuorHallixApplication::Reconnect()
{
    if (!m_sessionMaker) return TE_ERR_NOTHING;
    // The connection reports its own outcome.
    (void)m_sessionMaker->Reconnect();
    // The old session is shut down and given back to its maker before a new one is made, and the
    // pointer is null in between.
    if (m_session) {
        m_session->Shutdown();
        m_sessionMaker->ReleaseSession(m_session);
        m_session = nullptr;
    }
    int result = TE_OK;
    m_session = m_sessionMaker->MakeSession(this, &result);
    // The application does not run on without a session: it asks to quit and also returns the
    // error.
    if (!m_session) {
        RequestQuit();
        return result != TE_OK ? result : TE_ERR_NOT_FOUND;
    }
    return TE_OK;
}

void CQuorHallixApplication::ShowMenu()
{
    // m_busy is set while the login runs, so a call back into ShowMenu or ReturnToMenu from there
    // returns at once instead of starting a second login.
    if (m_busy || !m_menu) return;
    m_busy = 1;
    if (IQuorMenuLogin* login = m_menu->GetLogin()) login->Relogin();
    m_busy = 0;
    // Queueing always succeeds.
    (void)QueueBringToFront(m_menu);
}

void CQuorHallixApplication::ReturnToMenu(int logOut)
{
    if (m_busy) return;
    // The stored flag is read before muting and written back after it, so silencing the game for
    // the menu does not change the player's saved choice: a stored 0 is still 0 while the music is
    // muted.
    CQuorStats::Value* mute = m_stats ? m_stats->Find(Text("__Quor_Music_Mute")) : nullptr;
    if (mute) {
        const int stored = mute->boolValue;
        SetMusicMute(1);
        mute->SetBool(stored);
    } else {
        SetMusicMute(1);
    }
    // The music is muted by now even if there is no menu to return to.
    if (!m_menu) return;
    m_busy = 1;
    if (IQuorMenuLogin* login = m_menu->GetLogin()) {
        if (logOut)
            login->Logout();
        else
            login->Relogin();
    }
    m_busy = 0;
    // Queueing always succeeds.
    (void)QueueBringToFront(m_menu);
}

// --- focus and graphics reload --------------------------------------------------------------

void CQuorHallixApplication::SetActive(int active)
{
    ITorvelApplication::SetActive(active);
    // The game is told directly because it is not on the state stack. The states are then asked
    // from index 0 until one returns non-zero.
    if (m_game) m_game->OnFocusChanged(active);
    for (int i = 0; i < m_states.Count(); ++i)
        if (GetStateAt(i)->OnFocusChanged(active)) break;
    if (active) {
        if (m_soundEngine) m_soundEngine->SetPaused(0);
        IQuorMenuLogin* login = m_menu ? m_menu->GetLogin() : nullptr;
        // Music comes back just for a logged-in player and when a file is remembered. It is
        // started again and then moved to the position noted when the focus was lost.
        if (login && login->IsLoggedIn() && !m_musicFile.IsEmpty()) {
            // Without the music the game is silent, nothing more.
            (void)PlayMusic(m_musicFile, m_musicLoop);
            if (m_musicPlayer) m_musicPlayer->Seek(m_musicPosition);
        }
    } else {
        if (m_soundEngine) m_soundEngine->SetPaused(1);
        // The position has to be read before the player is stopped. If nothing was playing it
        // stays 0, and a later resume begins at the start of the piece.
        m_musicPosition = 0.0f;
        if (m_musicPlayer && m_musicPlayer->GetState() == CTorvelSoundMusicPlayer::STATE_PLAYING)
            m_musicPosition = m_musicPlayer->GetPosition();
        StopMusicPlayer();
    }
    DropAdvertisement();
}

int CQuorHallixApplication::RecreateGraphics()
{
    const int result = ITorvelApplication::RecreateGraphics();
    // The reload phase starts only when the base class has recreated the graphics; after a failure
    // it keeps its value.
    if (result == TE_OK) m_reloadPhase = 1;
    return result;
}

// The surface stays in a local until both decoding and texture creation have succeeded, so
// m_loadingImage is either null or ready to draw. A failure of the second step needs Destroy
// before the delete.
int CQuorHallixApplication::LoadLoadingImage()
{
    DestroyOwned(m_loadingImage, &CTorvelSurface::Destroy);
    if (g_quorLoadingImageSize == 0) return TE_ERR_NOT_FOUND;
    CTorvelSurface* image = new CTorvelSurface;
    int result = CTorvelSurface::LoadFromMemory(image, this, g_quorLoadingImage,
                                                g_quorLoadingImageSize, nullptr);
    if (result != TE_OK) {
        delete image;
        return result;
    }
    result = image->CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0);
    if (result != TE_OK) {
        image->Destroy();
        delete image;
        return result;
    }
    m_loadingImage = image;
    return TE_OK;
}

// Clears the screen and draws the image into the bottom right corner: 200 by 100 pixels on an 800
// by 480 screen start at 600, 380. The image is freed again after the draw, so the next call loads
// it anew.
void CQuorHallixApplication::DrawLoadingScreen()
{
    ITorvelGraphicsContext* context = GetGraphicsContext();
    if (!context) return;
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)context->Fill(0xFF000000u, nullptr);
    if (!m_loadingImage) (void)LoadLoadingImage(); // looked at just below
    if (!m_loadingImage) return;
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)context->Blit(context->GetWidth() - m_loadingImage->GetWidth(),
                        context->GetHeight() - m_loadingImage->GetHeight(), m_loadingImage, nullptr,
                        TE_BLT_ALPHA);
    m_loadingImage->Destroy();
    delete m_loadingImage;
    m_loadingImage = nullptr;
}

// --- shutdown -------------------------------------------------------------------------------

void CQuorHallixApplication::OnClose()
{
    // Takes things down so that users go before what they use: states before the resource
    // manager's contents, sessions before the maker disconnects. The store goes last, so values
    // written to it by earlier steps are still saved.
    m_settings.FreeBuffer();
    DestroyOwned(m_loadingImage, &CTorvelSurface::Destroy);
    DestroyOwned(m_theme, &CQuorTheme::Clear);
    // m_sessionMaker needs no test here, because a session exists only if that maker made it.
    if (m_session) {
        m_session->Shutdown();
        m_sessionMaker->ReleaseSession(m_session);
        m_session = nullptr;
    }
    if (m_sessionMaker) m_sessionMaker->Disconnect();
    DropAdvertisement();
    for (int i = 0; i < m_overlays.Count(); ++i) {
        CQuorNotification* overlay = m_overlays.At(i);
        overlay->Release();
        delete overlay;
    }
    m_overlays.Clear();
    DestroyOwned(m_toast, &CQuorToastNotification::Release);
    // Just the state at index 0 is told to leave; after that each state is released and deleted.
    if (m_states.Count() > 0) GetStateAt(0)->Leave();
    for (int i = 0; i < m_states.Count(); ++i) {
        IQuorState* state = GetStateAt(i);
        state->Release();
        delete state;
    }
    m_states.Clear();
    m_bringToFront.Free();
    // The menu was one of the states deleted above, so the pointer is dropped and not deleted a
    // second time.
    m_menu = nullptr;
    // A game that no menu state took over is released here; one that the start-up never
    // reached stays with the entry, which deletes it.
    if (m_game && m_createdPlatform && !m_gameTaken) {
        m_game->Release();
        delete m_game;
    }
    // In these cases the game is already gone, either with the menu state or by the delete above.
    // Otherwise the entry still owns it.
    if (m_createdPlatform || m_gameTaken) m_game = nullptr;
    delete m_device;
    m_device = nullptr;
    GetResourceManager().UnloadAll();
    if (m_language) {
        // The language is saved while its data is still loaded, before Clear, and while m_stats
        // still exists.
        m_language->SaveCurrent();
        m_language->Clear();
        delete m_language;
        m_language = nullptr;
    }
    DestroyOwned(m_soundEngine, &CTorvelSoundEngine::Shutdown);
    DestroyOwned(m_musicPlayer, &CTorvelSoundMusicPlayer::Close);
    m_musicFile.Clear();
    m_musicPosition = 0.0f;
    if (m_stats) {
        // Saving has to come before Clear, or the values would be gone before they were written.
        m_stats->Save();
        m_stats->Clear();
        delete m_stats;
        m_stats = nullptr;
    }
}

CTorvelString GetSessionLinkCheck(CQuorApplication* application)
{
    IQuorSessionLink* session = application ? application->GetSessionLink() : nullptr;
    // An empty string also stands for a missing application or session, so callers cannot tell
    // these cases apart by the result.
    return session ? session->GetLinkCheck() : CTorvelString();
}

CTorvelString GetSessionToken(CQuorApplication* application)
{
    IQuorSessionLink* session = application ? application->GetSessionLink() : nullptr;
    return session ? session->GetToken() : CTorvelString();
}
