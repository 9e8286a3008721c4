// The game object's images and sounds: process-wide caches of counted references, filled
// one item per update by the preloader or on first use.
#include "TorvelSound/TorvelSoundSource.h"
#include "engine/graphics/TorvelSurface.h"
#include "game/KibTouchTable.h"
#include "game/screens/GameState.h"
#include "game/screens/KibState.h"

#include <string>

CTorvelSurface* g_GameImageCache[KIB_IMAGE_COUNT];
ITorvelSoundSource* g_GameSoundCache[KIB_SOUND_COUNT];

namespace {
bool IsImage(int id) { return id >= 0 && id < KIB_IMAGE_COUNT; }
bool IsSound(int index) { return index >= 0 && index < KIB_SOUND_COUNT; }
} // namespace

CTorvelSurface* CGameState::GetImage(int id)
{
    if (!m_platform || !IsImage(id)) return nullptr;
    if (g_GameImageCache[id]) return g_GameImageCache[id];
    const wchar_t* file = id == KIB_IMAGE_UNIT_PICTURE
                              ? g_GameUnitPictures[m_unitPicture % KIB_UNIT_PICTURES]
                              : g_GameImageTable[id].file;
    // A failed load is not cached: the next use tries again.
    g_GameImageCache[id] = Platform().GetSurface(CTorvelString(file));
    return g_GameImageCache[id];
}

ITorvelSoundSource* CGameState::FetchSound(int index)
{
    const CKibSoundRecord& r = g_GameSoundTable[index];
    return Platform().GetSound(CTorvelString(r.file), 0,
                               r.multiVoice ? KIB_MULTI_VOICES : kDefaultVoices);
}

ITorvelSoundSource* CGameState::GetSound(int index)
{
    if (!m_platform || !IsSound(index)) return nullptr;
    if (!g_GameSoundCache[index]) g_GameSoundCache[index] = FetchSound(index);
    return g_GameSoundCache[index];
}

void CGameState::PlaySound(int index, int always)
{
    ITorvelSoundSource* sound = GetSound(index);
    if (!sound) return;
    if (always) {
        if (g_GameSoundTable[index].multiVoice)
            // Sound is optional: a voice that does not follow stays as it was.
            (void)sound->Play(0, sound->GetFreeVoice(), 0);
        else
            // Sound is optional: a voice that does not follow stays as it was.
            (void)sound->Restart(0, 0, 0);
    } else if (!sound->IsPlaying(0)) {
        // Sound is optional: a voice that does not follow stays as it was.
        (void)sound->Play(0, 0, 0);
    }
}

void CGameState::StopAllSounds()
{
    for (int i = 0; i < KIB_SOUND_COUNT; ++i) {
        ITorvelSoundSource* sound = g_GameSoundCache[i];
        if (!sound) continue;
        const int last = g_GameSoundTable[i].multiVoice ? sound->GetLastVoiceIndex() : 0;
        // Sound is optional: a voice that does not follow stays as it was.
        for (int v = 0; v <= last; ++v) (void)sound->StopAndRewind(v);
    }
}

void CGameState::PreloadStep()
{
    if (!m_preloadEnabled) return;
    if (m_soundsPreloaded < KIB_SOUND_COUNT) {
        // A sound still cached from an earlier round is not fetched again: that would
        // take a second reference, or lose the first when the fetch fails.
        if (!g_GameSoundCache[m_soundsPreloaded])
            g_GameSoundCache[m_soundsPreloaded] = FetchSound(m_soundsPreloaded);
        ++m_soundsPreloaded;
    } else if (m_imagesPreloaded < KIB_IMAGE_COUNT) {
        GetImage(g_GameImageTable[m_imagesPreloaded].id);
        ++m_imagesPreloaded;
    } else {
        g_TouchPoints.Clear();
        m_soundsPreloaded = m_imagesPreloaded = 0;
        m_loaded = 1;
    }
}

const CKibImageCut& CGameState::FrontSlimeCut(CTorvelSurface* image)
{
    if (m_frontSlimeCutRead || !m_platform || !image) return m_frontSlimeCut;
    m_frontSlimeCutRead = 1;
    std::wstring name = g_GameImageTable[KIB_IMAGE_SLIME_FRONT].file;
    name = name.substr(0, name.rfind(L'.')) + L".cut";
    uint8_t* bytes = nullptr;
    const int size = Platform().ReadFile(CTorvelString(name.c_str()), &bytes);
    // Without a cut for this drawing of the image the whole layer is blended, as before.
    (void)m_frontSlimeCut.Read(bytes, size, image->GetWidth(), image->GetHeight());
    delete[] bytes;
    return m_frontSlimeCut;
}

void CGameState::ReleaseImages()
{
    m_frontSlimeCut.Clear();
    m_frontSlimeCutRead = 0;
    for (CTorvelSurface*& image : g_GameImageCache) {
        if (image) Platform().ReleaseSurface(&image);
        image = nullptr;
    }
}

void CGameState::ReleaseSounds()
{
    for (ITorvelSoundSource*& sound : g_GameSoundCache) {
        if (sound) Platform().ReleaseSound(&sound);
        sound = nullptr;
    }
}

void CGameState::LoadResources()
{
    if (!m_platform) return;
    // Missing packs leave images and sounds missing, which draw and play as nothing.
    Platform().OpenPackForScreen(CTorvelString(kGraphicsPack));
    Platform().OpenPack(CTorvelString(kSoundPack));
    int newData = 0;
    for (int id : kDataPacks) newData |= Platform().OpenDataPack(id);
    // The platform asks again after every login and every change of the player's items: a
    // match or the help under way keeps its screens and its texts, and the main menu
    // follows it as usual.
    const int inGame = IsInGame();
    // Without its texts the game shows no screen; a later call may find them.
    if ((!inGame || !Platform().HasGameLanguage()) && OpenLanguage() != TE_OK) return;
    if (!inGame) {
        m_screensStarted = 0;
        DeleteAllStates();
        // Images a new data pack holds come from it: the cached ones of the installed packs
        // go, and the preloader fetches them again.
        if (newData) ReleaseImages();
        CreateState(KIB_STATE_MAIN_MENU);
    }
    m_preloadEnabled = 1;
}

int CGameState::GetHelpProgress()
{
    int stored = 0;
    return Platform().ReadStoredInt(CTorvelString(kHelpProgressKey), &stored) == TE_OK ? stored : 0;
}

void CGameState::SetHelpProgress(int value)
{
    int stored = 0;
    if (Platform().ReadStoredInt(CTorvelString(kHelpProgressKey), &stored) == TE_OK &&
        stored >= value)
        return;
    // A store that cannot be written keeps the progress for this run only.
    (void)Platform().StoreInt(CTorvelString(kHelpProgressKey), value);
}
