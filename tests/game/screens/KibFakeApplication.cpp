/*
 * Answers the game's requests for packs, images and sounds in one of two ways, chosen by whether
 * packFolder is empty. While it is empty, requests are recorded, and each available name gets one
 * fake object, made on first use and shared by later requests, with a count of the references
 * handed out. Once it is set, the same requests go to the real resource manager. The game reaches
 * both through the manager object, whose overrides call the application, and the application calls
 * back into the base class.
 */
#include "tests/game/screens/KibFakeApplication.h"

#include "game/GameTables.h"
#include "tests/support/TestText.h"

#include <cstdlib>
#include <filesystem>

CKibFakeSession::CKibFakeSession() { (void)lobby.Init(2, 2); } // two of two always fit

CKibFakeSession::~CKibFakeSession() { lobby.DeleteAll(); }

void CKibFakeSession::AddPlayer(int id)
{
    CQuorPlayer* p = new CQuorPlayer;
    p->id = id;
    // An accepted player is left to the lobby; a refused one still belongs to this method.
    if (!lobby.AddPlayer(p)) delete p;
}

// This and the overrides below pass the request on unchanged; the application decides between the
// fakes and the real manager.
int CKibFakeResources::OpenPack(const CTorvelString& name, int fullPath, int group)
{
    return m_fake.OpenPack(name, fullPath, group);
}

int CKibFakeResources::OpenPackForScreen(const CTorvelString& baseName, CTorvelString* name,
                                         int* size)
{
    return m_fake.OpenPackForScreen(baseName, name, size);
}

CTorvelSurface* CKibFakeResources::GetSurface(const CTorvelString& name)
{
    return m_fake.GetSurface(name);
}

int CKibFakeResources::ReleaseSurface(CTorvelSurface** surface)
{
    return m_fake.ReleaseSurface(surface);
}

ITorvelSoundSource* CKibFakeResources::GetSound(const CTorvelString& name, int flags, int voices)
{
    return m_fake.GetSound(name, flags, voices);
}

int CKibFakeResources::ReleaseSound(ITorvelSoundSource** sound)
{
    return m_fake.ReleaseSound(sound);
}

CKibFakeApplication::CKibFakeApplication(int width, int height) : gc(width, height)
{
    // m_resources can be handed over here because members are built before the constructor's body
    // runs.
    UseResourceManager(m_resources);
    // Without a scratch folder (a benchmark run by hand) nothing is saved, so no run leaves a
    // stats.dat in whatever folder it was started from.
    const char* scratch = getenv("THORNET_SCRATCH");
    // An empty variable counts as unset; it would otherwise give the path "/stats.dat" in the root
    // folder.
    if (scratch && *scratch)
        stats.SetPath(CTorvelString((std::string(scratch) + "/stats.dat").c_str()));
}

CKibFakeApplication::~CKibFakeApplication() = default;

void CKibFakeApplication::ProvideAll()
{
    for (const CKibImageRecord& r : g_GameImageTable) Provide(Narrow(r.file));
    for (const wchar_t* name : g_GameUnitPictures) Provide(Narrow(name));
    for (const CKibSoundRecord& r : g_GameSoundTable) Provide(Narrow(r.file));
}

void CKibFakeApplication::UseRealPacks(const std::string& folder, ITorvelGraphicsContext* to)
{
    // From here on every request takes the real path, releases too. So call this before the game
    // fetches anything: a fake surface released later would go to the real manager and stay
    // counted here. An empty folder name leaves the fakes in use.
    packFolder = folder;
    target = to;
    (void)m_resources.Init(this, nullptr); // a manager always initialises
}

void CKibFakeApplication::UseRealPacksAndTexts(const std::string& folder,
                                               ITorvelGraphicsContext* to)
{
    UseRealPacks(folder, to);
    SetTitle(CTorvelString("Thornet"));
    CTorvelString settings;
    GetSettingsPath(settings, CTorvelString("thornetlanguage_en.tvp"));
    // copy_file throws when the target exists unless it may overwrite, and a copy from an earlier
    // run can still be there.
    std::filesystem::copy_file(folder + "/thornetlanguage_en.tvp", Narrow(settings),
                               std::filesystem::copy_options::overwrite_existing);
}

int CKibFakeApplication::OpenPack(const CTorvelString& name, int fullPath, int group)
{
    if (packFolder.empty()) {
        packs.push_back(Narrow(name));
        return TE_OK;
    }
    if (fullPath) return m_resources.CQuorResourceManager::OpenPack(name, fullPath, group);
    const std::string path = packFolder + "/" + Narrow(name);
    // The folder is put in front, so "a.tvp" in "/packs" becomes the full path "/packs/a.tvp",
    // passed on with fullPath 1. Naming the base class is essential: a plain virtual call would
    // land in the override, which calls this method again without end.
    return m_resources.CQuorResourceManager::OpenPack(CTorvelString(path.c_str()), 1, group);
}

int CKibFakeApplication::OpenPackForScreen(const CTorvelString& baseName, CTorvelString* name,
                                           int* size)
{
    if (!packFolder.empty())
        return m_resources.CQuorResourceManager::OpenPackForScreen(baseName, name, size);
    // The suffix tells these requests from plain OpenPack ones in the same list. name and size are
    // left as the caller set them.
    packs.push_back(Narrow(baseName) + " for the screen");
    return TE_OK;
}

CTorvelSurface* CKibFakeApplication::GetSurface(const CTorvelString& name)
{
    if (!packFolder.empty()) return m_resources.CQuorResourceManager::GetSurface(name);
    const std::string n = Narrow(name);
    fetches.push_back("image:" + n);
    if (!available.count(n)) return nullptr;
    auto it = m_surfaces.find(n);
    if (it == m_surfaces.end()) {
        // No test assertion here: benchmarks take this application too. A surface that cannot
        // be made is missing, as the real manager answers it.
        CKibFakeGame::Surface made(new CTorvelSurface);
        // Each fake image gets this same description, whatever picture its name stands for, so
        // layouts that depend on the size of an image see these values.
        TorvelSurfaceDesc desc{64, 64, 0, 6, 0, 4};
        if (made->Create(&m_host, &desc) != TE_OK) return nullptr;
        // Stored only once Create has succeeded, so a failure is not remembered and the next
        // request tries again.
        it = m_surfaces.emplace(n, std::move(made)).first;
    }
    CTorvelSurface* s = it->second.get();
    ++m_references[s];
    return s;
}

int CKibFakeApplication::ReleaseSurface(CTorvelSurface** surface)
{
    if (!packFolder.empty()) return m_resources.CQuorResourceManager::ReleaseSurface(surface);
    if (!surface || !*surface) return TE_ERR_ARGUMENT;
    // Only the count drops; the surface stays in the map and is handed out again on the next
    // request. Clearing the caller's pointer makes a second release through it return an error and
    // not count twice.
    --m_references[*surface];
    *surface = nullptr;
    return TE_OK;
}

ITorvelSoundSource* CKibFakeApplication::GetSound(const CTorvelString& name, int flags, int voices)
{
    if (!packFolder.empty()) return m_resources.CQuorResourceManager::GetSound(name, flags, voices);
    const std::string n = Narrow(name);
    fetches.push_back("sound:" + n + ":" + std::to_string(voices));
    if (!available.count(n)) return nullptr;
    std::unique_ptr<CKibFakeSound>& s = m_sounds[n];
    // The number of voices is fixed by the first request. If a name is asked for with 1 voice and
    // later with 4, both are in fetches but the sound keeps 1.
    if (!s) s = std::make_unique<CKibFakeSound>(voices);
    ++m_references[s.get()];
    return s.get();
}

int CKibFakeApplication::ReleaseSound(ITorvelSoundSource** sound)
{
    if (!packFolder.empty()) return m_resources.CQuorResourceManager::ReleaseSound(sound);
    if (!sound || !*sound) return TE_ERR_ARGUMENT;
    --m_references[*sound];
    *sound = nullptr;
    return TE_OK;
}

int CKibFakeApplication::SurfaceReferences() const
{
    int n = 0;
    // The counts of images and sounds share one map keyed by address, so the walk over m_surfaces
    // picks out the images. The lookup is guarded because at() throws for a surface without an
    // entry.
    for (const auto& [name, s] : m_surfaces)
        n += m_references.count(s.get()) ? m_references.at(s.get()) : 0;
    return n;
}

int CKibFakeApplication::SoundReferences() const
{
    int n = 0;
    for (const auto& [name, s] : m_sounds)
        n += m_references.count(s.get()) ? m_references.at(s.get()) : 0;
    return n;
}

CKibFakeSound* CKibFakeApplication::Sound(const std::string& name)
{
    // A look from the test's side: it adds no reference and no fetch, and gives null until the
    // game has fetched the sound.
    auto it = m_sounds.find(name);
    return it == m_sounds.end() ? nullptr : it->second.get();
}

CTorvelSurface* CKibFakeApplication::Surface(const std::string& name)
{
    auto it = m_surfaces.find(name);
    return it == m_surfaces.end() ? nullptr : it->second.get();
}
