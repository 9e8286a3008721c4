/*
 * Carries the game's requests to the application and to the services reached through it: the
 * session, the resource manager, the stats and the achievement station. They are looked up again
 * on each call instead of being stored, and where one that may be null is absent the call does
 * nothing or gives 0, -1, null, an empty text or an error code. The one thing kept here besides
 * the application is the game's language object, which SetGameLanguage alone replaces and deletes.
 */
#include "platform/application/QuorGameServices.h"

#include "platform/application/QuorAchievementStation.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorOwnedItem.h"
#include "platform/application/QuorSessionLink.h"
#include "platform/application/QuorStats.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/lobby/QuorLobby.h"

namespace {
constexpr int kLobbyConnectedBit = 1;
constexpr int kMatchChallenge = 1;
} // namespace

// Passing null deletes the language object still held; the destructor sits here because the header
// only forward-declares its class.
CQuorGameServices::~CQuorGameServices() { SetGameLanguage(nullptr); }

IQuorSessionLink* CQuorGameServices::Session() { return m_application.GetSessionLink(); }

IQuorGameState* CQuorGameServices::Game() { return m_application.GetGame(); }

// --- matches and the room --------------------------------------------------------------------

void CQuorGameServices::RequestMatch()
{
    m_application.MenuCall(0);
    IQuorSessionLink* session = Session();
    // The game socket is closed before the status is read, so this happens on the failing path as
    // well.
    if (session) session->CloseGameSocket();
    IQuorGameState* game = Game();
    // The status is a set of bits and only the lowest counts here: 3 lets the challenge go out, 2
    // does not. No session is treated like a session without the bit.
    if (session && (session->GetStatus() & kLobbyConnectedBit)) {
        // The challenge's answer or its failure arrives as an event.
        (void)session->SendChallenge(kMatchChallenge, game ? game->GetMatchPlayers() : 0);
        return;
    }
    // The game hears of the failure first, while it is still the running one, and only then is the
    // menu asked for.
    if (game) game->MatchRequestFailed();
    m_application.ReturnToMenu(1);
}

void CQuorGameServices::LeaveRoom(int value) { m_application.CloseRoom(value); }

int CQuorGameServices::CancelMatchRequest()
{
    IQuorSessionLink* session = Session();
    return session ? session->CancelChallenge() : 0;
}

void CQuorGameServices::SendGameData(const uint8_t* bytes, int length)
{
    if (IQuorSessionLink* session = Session()) session->SendRelayData(bytes, length);
}

void CQuorGameServices::ReportMatchResult(const CTorvelIntArray& playerIds,
                                          const CTorvelIntArray& ranks, int leaving)
{
    m_application.ReportMatchResult(playerIds, ranks, leaving);
}

CTorvelString CQuorGameServices::GetLinkQueryString()
{
    IQuorSessionLink* session = Session();
    return session ? session->GetQueryString() : CTorvelString();
}

int CQuorGameServices::GetOwnPlayerId()
{
    // No session gives -1, not the 0 that GetPlayerCount returns in the same case.
    IQuorSessionLink* session = Session();
    return session ? session->GetOwnPlayerId() : -1;
}

int CQuorGameServices::GetPlayerCount()
{
    IQuorSessionLink* session = Session();
    CQuorLobby* lobby = session ? session->GetLobby() : nullptr;
    return lobby ? lobby->Count() : 0;
}

CQuorPlayer* CQuorGameServices::GetPlayer(int index)
{
    IQuorSessionLink* session = Session();
    CQuorLobby* lobby = session ? session->GetLobby() : nullptr;
    return lobby ? lobby->At(index) : nullptr;
}

int CQuorGameServices::GetPlayerId(int index, int* id)
{
    // With two players 0 and 1 are accepted and 2 is an argument error. Without a session or lobby
    // the count is 0, so no index passes. On any failure the caller's id keeps its value.
    if (!id || index < 0 || index >= GetPlayerCount()) return TE_ERR_ARGUMENT;
    CQuorPlayer* player = GetPlayer(index);
    if (!player) return TE_ERR_NOTHING;
    *id = player->id;
    return TE_OK;
}

int CQuorGameServices::UnlockAchievement(int id)
{
    CQuorAchievementStation* station = m_application.GetAchievementStation();
    IQuorGameState* game = Game();
    // The achievement is filed under the id the running game reports itself, so without a game
    // there is nothing to unlock and the result is 0.
    return station && game ? station->Unlock(game->GetGameId(), id) : 0;
}

int CQuorGameServices::IsAchievementUnlocked(int id)
{
    CQuorAchievementStation* station = m_application.GetAchievementStation();
    IQuorGameState* game = Game();
    return station && game ? station->IsUnlocked(game->GetGameId(), id) : 0;
}

void CQuorGameServices::ReturnToMenu(int logOut) { m_application.ReturnToMenu(logOut); }

void CQuorGameServices::ShowRoomChat(int leaveIfEmpty) { m_application.ShowRoomChat(leaveIfEmpty); }

int CQuorGameServices::RequestDataFile(int itemId, int count)
{
    return m_application.RequestDataFile(itemId, count);
}

// --- the device ------------------------------------------------------------------------------

void CQuorGameServices::SeedRandom(int seed) { m_application.SeedRandom(seed); }

int CQuorGameServices::RandomInt(int low, int high) { return m_application.RandomInt(low, high); }

float CQuorGameServices::RandomFloat(float low, float high)
{
    return m_application.RandomFloat(low, high);
}

ITorvelGraphicsContext* CQuorGameServices::GetGraphicsContext()
{
    return m_application.GetGraphicsContext();
}

void CQuorGameServices::ResetIdleTimer() { m_application.ResetIdleTimer(); }

int CQuorGameServices::GetMusicVolume() { return m_application.GetMusicVolume(); }

int CQuorGameServices::GetMusicMute() { return m_application.GetMusicMute(); }

int CQuorGameServices::PlayMusic(const CTorvelString& path, int loop)
{
    return m_application.PlayMusic(path, loop);
}

void CQuorGameServices::StopMusic() { m_application.StopMusic(); }

// --- resources -------------------------------------------------------------------------------

CTorvelSurface* CQuorGameServices::GetSurface(const CTorvelString& name)
{
    // The manager is asked for anew on each call, so one set by UseResourceManager serves the game
    // too.
    return m_application.GetResourceManager().GetSurface(name);
}

int CQuorGameServices::ReleaseSurface(CTorvelSurface** surface)
{
    return m_application.GetResourceManager().ReleaseSurface(surface);
}

ITorvelSoundSource* CQuorGameServices::GetSound(const CTorvelString& name, int flags, int voices)
{
    return m_application.GetResourceManager().GetSound(name, flags, voices);
}

int CQuorGameServices::ReleaseSound(ITorvelSoundSource** sound)
{
    return m_application.GetResourceManager().ReleaseSound(sound);
}

CTorvelBitmapFont* CQuorGameServices::GetFont(const CTorvelString& name)
{
    return m_application.GetResourceManager().GetFont(name);
}

int CQuorGameServices::ReleaseFont(CTorvelBitmapFont** font)
{
    return m_application.GetResourceManager().ReleaseFont(font);
}

int CQuorGameServices::ReadFile(const CTorvelString& name, uint8_t** bytes)
{
    return m_application.GetResourceManager().ReadFile(name, bytes);
}

int CQuorGameServices::OpenPackForScreen(const CTorvelString& baseName)
{
    return m_application.GetResourceManager().OpenPackForScreen(baseName, nullptr, nullptr);
}

int CQuorGameServices::OpenPack(const CTorvelString& name)
{
    return m_application.GetResourceManager().OpenPack(name, 0,
                                                       CQuorResourceManager::kGroupInstalled);
}

int CQuorGameServices::OpenDataPack(int packId)
{
    CTorvelString path;
    // The order matters: GetDataFileName has to fill the path before the file and the open packs
    // can be checked against it. A pack that is already open also gives 0, so 1 means that this
    // call opened it.
    if (m_application.GetDataFileName(packId, path) != TE_OK || !path.FileExists() ||
        m_application.GetResourceManager().IsPackOpen(path))
        return 0;
    // Comparing with 1 turns every other result of the manager, error codes included, into 0.
    return m_application.GetResourceManager().OpenPack(path, 1,
                                                       CQuorResourceManager::kGroupDownloaded) == 1;
}

// --- the preference store and the shop -------------------------------------------------------

int CQuorGameServices::ReadStoredInt(const CTorvelString& key, int* value)
{
    CQuorStats* stats = m_application.GetStats();
    CQuorStats::Value* v = stats ? stats->Find(key) : nullptr;
    // An unknown key leaves the caller's value alone, so a default put there beforehand survives.
    // A null value pointer is allowed and only asks whether the key exists.
    if (!v) return TE_ERR_NOTHING;
    if (value) *value = v->intValue;
    return TE_OK;
}

int CQuorGameServices::StoreInt(const CTorvelString& key, int value)
{
    CQuorStats* stats = m_application.GetStats();
    if (!stats) return TE_ERR_NOTHING;
    CQuorStats::Value* v = stats->Find(key);
    // An existing entry is reused; a new one is added only for a key not yet there.
    if (!v) v = stats->Add(key);
    if (!v) return TE_ERR_MEMORY;
    v->SetInt(value);
    // Each call saves the store, and its result is the result of that save. The entry already
    // holds the new number by then, even if saving fails.
    return stats->Save();
}

int CQuorGameServices::FindOwnedItem(int groupType, int* itemId, int* count)
{
    CTorvelPtrArray* items = m_application.GetOwnedItems();
    if (!items) return 0;
    int found = 0;
    // The search does not stop at the first match, so the last one wins and counts are not added
    // up: items 10 (count 1) and 12 (count 4) of one group give item 12 and count 4. Disabled
    // items and those with no count left are passed over. Without a match both outputs stay as
    // they were.
    for (int i = 0; i < items->count; i++) {
        const CQuorOwnedItem* item = static_cast<const CQuorOwnedItem*>(items->items[i]);
        if (!item || !item->enabled || item->count <= 0 || item->groupType != groupType) continue;
        found = 1;
        if (itemId) *itemId = item->itemId;
        if (count) *count = item->count;
    }
    return found;
}

// --- texts -----------------------------------------------------------------------------------

void CQuorGameServices::SetGameLanguage(CQuorLanguage* language)
{
    // The former object is cleared and then deleted, so a pointer taken earlier from
    // GetGameLanguage is dead after this. The new one must come from new, since it will be deleted
    // here in turn; null just drops the old one.
    if (m_language) {
        m_language->Clear();
        delete m_language;
    }
    m_language = language;
}

int CQuorGameServices::OpenGameLanguage(const CTorvelString& baseName)
{
    // The new object takes its place before Init runs, so the former language is gone even if Init
    // fails, and HasGameLanguage then still answers 1.
    SetGameLanguage(new CQuorLanguage);
    return m_language->Init(&m_application, baseName);
}

void CQuorGameServices::CloseGameLanguage() { SetGameLanguage(nullptr); }

int CQuorGameServices::LoadGameStrings(const CTorvelString& code)
{
    // Strings can be loaded only between OpenGameLanguage, or a SetGameLanguage with an object,
    // and the closing.
    return m_language ? m_language->LoadStrings(code) : TE_ERR_NOTHING;
}

CTorvelString CQuorGameServices::GetPlatformText(int number)
{
    CQuorLanguage* language = m_application.GetLanguage();
    // The range is checked against the platform's own table: with 210 strings, 209 is the last
    // valid number and 210 gives an empty text.
    if (!language || number < 0 || number >= language->GetStringCount()) return CTorvelString();
    return language->GetString(number);
}

CTorvelString CQuorGameServices::GetGameText(int number)
{
    // Reads the game's own object, not the application's language, so the same number may name a
    // different text than in GetPlatformText.
    return m_language ? m_language->GetString(number) : CTorvelString();
}
