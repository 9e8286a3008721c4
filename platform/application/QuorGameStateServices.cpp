// The application's operations as the game reaches them through its interface.
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorGameState.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorOwnedItem.h"
#include "platform/application/QuorStats.h"
#include "platform/application/lobby/QuorLobby.h"

void IQuorGameState::SeedRandom(int seed)
{
    if (m_application) m_application->SeedRandom(seed);
}

int IQuorGameState::RandomInt(int low, int high)
{
    return m_application ? m_application->RandomInt(low, high) : low;
}

float IQuorGameState::RandomFloat(float low, float high)
{
    return m_application ? m_application->RandomFloat(low, high) : low;
}

ITorvelGraphicsContext* IQuorGameState::GetGraphicsContext()
{
    return m_application ? m_application->GetGraphicsContext() : nullptr;
}

void IQuorGameState::ResetIdleTimer()
{
    if (m_application) m_application->ResetIdleTimer();
}

int IQuorGameState::GetMusicVolume() { return m_application ? m_application->GetMusicVolume() : 0; }

int IQuorGameState::GetMusicMute() { return m_application ? m_application->GetMusicMute() : 1; }

int IQuorGameState::PlayMusic(const CTorvelString& path, int loop)
{
    return m_application ? m_application->PlayMusic(path, loop) : TE_ERR_NOTHING;
}

void IQuorGameState::StopMusic()
{
    if (m_application) m_application->StopMusic();
}

void IQuorGameState::ReturnToMenu(int logOut)
{
    if (m_application) m_application->ReturnToMenu(logOut);
}

void IQuorGameState::ShowRoomChat(int leaveIfEmpty)
{
    if (m_application) m_application->ShowRoomChat(leaveIfEmpty);
}

int IQuorGameState::RequestDataFile(int itemId, int count)
{
    return m_application ? m_application->RequestDataFile(itemId, count) : 0;
}

CTorvelSurface* IQuorGameState::GetSurface(const CTorvelString& name)
{
    return m_application ? m_application->GetSurface(name) : nullptr;
}

int IQuorGameState::ReleaseSurface(CTorvelSurface** surface)
{
    // Without an application the caller's pointer is left as it was, so TE_ERR_NOTHING means
    // nothing was handed back. ReleaseSound and ReleaseFont answer the same way.
    return m_application ? m_application->ReleaseSurface(surface) : TE_ERR_NOTHING;
}

ITorvelSoundSource* IQuorGameState::GetSound(const CTorvelString& name, int flags, int voices)
{
    return m_application ? m_application->GetSound(name, flags, voices) : nullptr;
}

int IQuorGameState::ReleaseSound(ITorvelSoundSource** sound)
{
    return m_application ? m_application->ReleaseSound(sound) : TE_ERR_NOTHING;
}

CTorvelBitmapFont* IQuorGameState::GetFont(const CTorvelString& name)
{
    return m_application ? m_application->GetFont(name) : nullptr;
}

int IQuorGameState::ReleaseFont(CTorvelBitmapFont** font)
{
    return m_application ? m_application->ReleaseFont(font) : TE_ERR_NOTHING;
}

int IQuorGameState::ReadFile(const CTorvelString& name, uint8_t** bytes)
{
    // Without an application *bytes is not written, so the caller must look at the returned size
    // before it reads or deletes the buffer.
    return m_application ? m_application->ReadFile(name, bytes) : 0;
}

int IQuorGameState::OpenPackForScreen(const CTorvelString& baseName)
{
    return m_application ? m_application->OpenPackForScreen(baseName, nullptr, nullptr)
                         : TE_ERR_NOTHING;
}

int IQuorGameState::OpenPack(const CTorvelString& name)
{
    return m_application ? m_application->OpenPack(name, 0, CQuorResourceManager::kGroupInstalled)
                         : TE_ERR_NOTHING;
}

CTorvelString IQuorGameState::GetPlatformText(int number)
{
    CQuorLanguage* language = m_application ? m_application->GetLanguage() : nullptr;
    // The count is one past the last number: with 10 strings, 0 to 9 are looked up, while -1 and
    // 10 give an empty text.
    if (!language || number < 0 || number >= language->GetStringCount()) return CTorvelString();
    return language->GetString(number);
}

int IQuorGameState::OpenDataPack(int packId)
{
    // GetDataFileName fills the path that the two tests after it use, so the order of the
    // conditions matters; the first one that fails ends the check.
    CTorvelString path;
    if (!m_application || m_application->GetDataFileName(packId, path) != TE_OK ||
        !path.FileExists() || m_application->IsPackOpen(path))
        return 0;
    // Just a result of 1 counts as opened now; whatever else OpenPack returns becomes 0.
    return m_application->OpenPack(path, 1, CQuorResourceManager::kGroupDownloaded) == 1;
}

int IQuorGameState::ReadStoredInt(const CTorvelString& key, int* value)
{
    CQuorStats* stats = m_application ? m_application->GetStats() : nullptr;
    CQuorStats::Value* v = stats ? stats->Find(key) : nullptr;
    // A missing store and a missing key give the same answer, and *value keeps what it held, so a
    // caller can put its default there first. With a null value pointer the call merely tells
    // whether the key exists.
    if (!v) return TE_ERR_NOTHING;
    if (value) *value = v->intValue;
    return TE_OK;
}

int IQuorGameState::StoreInt(const CTorvelString& key, int value)
{
    CQuorStats* stats = m_application ? m_application->GetStats() : nullptr;
    if (!stats) return TE_ERR_NOTHING;
    CQuorStats::Value* v = stats->Find(key);
    // The key is looked up before it is added, so storing it again changes the entry it already
    // has.
    if (!v) v = stats->Add(key);
    if (!v) return TE_ERR_MEMORY;
    v->SetInt(value);
    // The new value is already set in memory when the save runs, so an error from Save concerns
    // the stored copy. Each call saves the store once, also when several ints are set in a row.
    return stats->Save();
}

int IQuorGameState::FindOwnedItem(int groupType, int* itemId, int* count)
{
    CTorvelPtrArray* items = m_application ? m_application->GetOwnedItems() : nullptr;
    if (!items) return 0;
    int found = 0;
    // The loop runs on after a match, and later matches overwrite earlier ones: if the items 4 and
    // 9 both fit, in that order, the caller gets 9. Without a match neither output is written.
    for (int i = 0; i < items->count; i++) {
        const CQuorOwnedItem* item = static_cast<const CQuorOwnedItem*>(items->items[i]);
        if (!item || !item->enabled || item->count <= 0 || item->groupType != groupType) continue;
        found = 1;
        if (itemId) *itemId = item->itemId;
        if (count) *count = item->count;
    }
    return found;
}

int IQuorGameState::GetPlayerId(int index, int* id)
{
    // GetPlayer does not check its index, so the range is tested here. Without an application,
    // session or lobby the count is 0, and every index gives TE_ERR_ARGUMENT.
    if (!id || index < 0 || index >= GetPlayerCount()) return TE_ERR_ARGUMENT;
    CQuorPlayer* player = GetPlayer(index);
    if (!player) return TE_ERR_NOTHING;
    *id = player->id;
    return TE_OK;
}

int IQuorGameState::OpenGameLanguage(const CTorvelString& baseName)
{
    // The old object goes before the new one is loaded, so its texts are gone whatever Init
    // returns. The new object stays in m_language until CloseGameLanguage, also after an Init that
    // failed.
    CloseGameLanguage();
    m_language = new CQuorLanguage;
    return m_language->Init(m_application, baseName);
}

void IQuorGameState::CloseGameLanguage()
{
    // A second close finds null and does nothing, which lets OpenGameLanguage call this every
    // time. The interface's destructor does not free the object, so the game has to close it
    // itself.
    if (!m_language) return;
    m_language->Clear();
    delete m_language;
    m_language = nullptr;
}

CTorvelString IQuorGameState::GetGameText(int number)
{
    return m_language ? m_language->GetString(number) : CTorvelString();
}
