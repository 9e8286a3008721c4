/*
 * Stands in for the fonts, sounds and shared resources of the user interface, and counts
 * references so that tests can check who still holds what. One table, keyed by address, holds the
 * counts of surfaces, fonts, sounds and programs alike, and an object counts as alive while it has
 * an entry there. Separate tables by name serve the lookups. The release that brings a count to
 * zero removes the entry and deletes the object; what is still counted at the end goes with the
 * manager.
 */
#include "tests/support/FakeUIServices.h"

#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelSurface.h"
#include "tests/support/TestText.h"

namespace {
int g_fontsDeleted = 0;
int g_soundsDeleted = 0;

} // namespace

// The classes reach their deletion counters through these pointers, which are set before any test
// runs.
int* CFakeFont::s_deleted = &g_fontsDeleted;
int* CFakeSound::s_deleted = &g_soundsDeleted;

int CFakeFont::DrawText(ITorvelGraphicsContext*, const CTorvelString& text, const CRect& rect,
                        uint32_t argb, int flags)
{
    // An empty text may have no data, and building a string from a null pointer is not allowed, so
    // an empty literal takes its place.
    std::u16string t(text.Data() ? text.Data() : u"", static_cast<size_t>(text.Length()));
    draws.push_back({t, rect, argb, flags});
    return 1;
}

CFakeResourceManager::~CFakeResourceManager()
{
    for (auto& [name, surface] : m_surfaceNames) {
        // Without an entry in the counts the object was deleted by its last release, and must not
        // be deleted again.
        if (!m_counts.count(surface)) continue;
        surface->Destroy();
        delete surface;
    }
    for (auto& [name, sound] : m_sounds)
        if (m_counts.count(sound)) delete sound;
    // Released fonts stay in this list as stale pointers, so the count decides which ones are
    // still there to delete.
    for (IUIFont* font : m_fonts)
        if (m_counts.count(font)) delete font;
    for (auto& [name, program] : m_programs) {
        program->Release();
        delete program;
    }
}

const std::vector<uint8_t>* CFakeResourceManager::GetFile(const std::string& name) const
{
    auto it = m_files.find(name);
    return it == m_files.end() ? nullptr : &it->second;
}

// The manager takes the surface over with one reference, which belongs to the caller. GetSurface
// relies on this for a surface it has just loaded, which starts at 1 and not 0.
void CFakeResourceManager::AddSurface(const std::string& name, CTorvelSurface* surface)
{
    m_surfaceNames[name] = surface;
    m_counts[surface] = 1;
}

CTorvelSurface* CFakeResourceManager::GetSurface(const std::string& name)
{
    auto it = m_surfaceNames.find(name);
    // A second request for a name shares the surface already there, so each request needs its own
    // release.
    if (it != m_surfaceNames.end() && m_counts.count(it->second)) {
        ++m_counts[it->second];
        return it->second;
    }
    const std::vector<uint8_t>* file = GetFile(name);
    if (!file) return nullptr;
    CTorvelSurface* surface = new CTorvelSurface;
    // Only 1 means success. A surface that failed to load has not been registered yet, so it is
    // freed here and leaves no count behind.
    if (CTorvelSurface::LoadFromMemory(surface, &m_host, file->data(), file->size(), nullptr) !=
        1) {
        surface->Destroy();
        delete surface;
        return nullptr;
    }
    AddSurface(name, surface);
    return surface;
}

int CFakeResourceManager::References(const CTorvelSurface* surface) const
{
    auto it = m_counts.find(surface);
    return it == m_counts.end() ? 0 : it->second;
}
int CFakeResourceManager::References(const IUIFont* font) const
{
    auto it = m_counts.find(font);
    return it == m_counts.end() ? 0 : it->second;
}
int CFakeResourceManager::References(const IUISound* sound) const
{
    auto it = m_counts.find(sound);
    return it == m_counts.end() ? 0 : it->second;
}

void CFakeResourceManager::AddFont(IUIFont* font)
{
    m_fonts.push_back(font);
    m_counts[font] = 1;
}

int CFakeResourceManager::AddRefSurface(CTorvelSurface* surface)
{
    // Null counts as success with nothing to do, while a surface that is not counted gives 0.
    if (!surface) return 1;
    auto it = m_counts.find(surface);
    if (it == m_counts.end()) return 0;
    ++it->second;
    return 1;
}

// The caller's pointer is cleared only by the last release. From a count of 2 the first call
// leaves 1 and the pointer as it was; the second deletes the surface and sets it to null.
int CFakeResourceManager::ReleaseSurface(CTorvelSurface** surface)
{
    if (!surface || !*surface) return 1;
    auto it = m_counts.find(*surface);
    if (it == m_counts.end()) return 0;
    if (--it->second == 0) {
        m_counts.erase(it);
        // One surface may stand under several names, so every entry is searched, and this happens
        // before the address becomes invalid.
        for (auto n = m_surfaceNames.begin(); n != m_surfaceNames.end();)
            n = n->second == *surface ? m_surfaceNames.erase(n) : std::next(n);
        (*surface)->Destroy();
        delete *surface;
        ++surfacesDestroyed;
        *surface = nullptr;
    }
    return 1;
}

int CFakeResourceManager::AddRefFont(IUIFont* font)
{
    if (!font) return 1;
    auto it = m_counts.find(font);
    if (it == m_counts.end()) return 0;
    ++it->second;
    return 1;
}

int CFakeResourceManager::ReleaseFont(IUIFont** font)
{
    if (!font || !*font) return 1;
    auto it = m_counts.find(*font);
    if (it == m_counts.end()) return 0;
    if (--it->second == 0) {
        // The font stays in the list of fonts; the missing count is what keeps the destructor away
        // from it.
        m_counts.erase(it);
        (*font)->Unload();
        delete *font;
        *font = nullptr;
    }
    return 1;
}

IUISound* CFakeResourceManager::GetSound(const CTorvelString& name, int, int)
{
    const std::string n = Narrow(name);
    // The sound file only has to exist under the name with .wav added; its content is not read.
    if (n.empty() || !m_files.count(n + ".wav")) return nullptr;
    // A reference to the table's slot, so a new sound is stored by assigning to it. After the last
    // release the slot still holds the old address, which the count check below recognises.
    CFakeSound*& sound = m_sounds[n];
    if (!sound || !m_counts.count(sound)) {
        sound = new CFakeSound;
        // Starts at 0 because the shared line below adds the caller's reference.
        m_counts[sound] = 0;
    }
    ++m_counts[sound];
    return sound;
}

// Differs from the other releases in two ways: null gives 0, and the caller's pointer is cleared
// on every successful release, not just the last.
int CFakeResourceManager::ReleaseSound(IUISound** sound)
{
    if (!sound || !*sound) return 0;
    auto it = m_counts.find(*sound);
    if (it == m_counts.end()) return 0;
    if (--it->second == 0) {
        m_counts.erase(it);
        delete *sound;
    }
    *sound = nullptr;
    return 1;
}

CTorvelString CFakeUIApplication::GetLanguageString(int number)
{
    // Negative numbers and those past the end get the fallback text.
    const std::u16string& s =
        number >= 0 && number < static_cast<int>(language.size()) ? language[number] : fallback;
    return CTorvelString(s.c_str());
}

CTorvelSurface* CFakeResourceManager::GetSurfaceByName(const CTorvelString& name)
{
    // With sharing off, lookups by name find nothing, so callers have to make their own surface.
    // Even with it on, no file is loaded here, unlike in GetSurface.
    if (!sharesByName) return nullptr;
    auto it = m_surfaceNames.find(Narrow(name));
    if (it == m_surfaceNames.end() || !m_counts.count(it->second)) return nullptr;
    ++m_counts[it->second];
    return it->second;
}

int CFakeResourceManager::AddNamedSurface(const CTorvelString& name, CTorvelSurface* surface)
{
    // On 0 the manager has not taken the surface, which stays with the caller.
    if (!sharesByName || !surface) return 0;
    AddSurface(Narrow(name), surface);
    return 1;
}

CTorvel3DProgram* CFakeResourceManager::GetProgram(const CTorvelString& name)
{
    auto it = m_programs.find(Narrow(name));
    if (!sharesByName || it == m_programs.end()) return nullptr;
    ++m_counts[it->second];
    return it->second;
}

int CFakeResourceManager::AddProgram(const CTorvelString& name, CTorvel3DProgram* program)
{
    if (!sharesByName || !program) return 0;
    auto it = m_programs.find(Narrow(name));
    if (it != m_programs.end()) {
        // A program already under this name is freed whatever its count, so pointers handed out
        // for it earlier must not be used after this.
        m_counts.erase(it->second);
        it->second->Release();
        delete it->second;
        ++programsDeleted;
    }
    m_programs[Narrow(name)] = program;
    m_counts[program] = 1;
    return 1;
}

int CFakeResourceManager::ReleaseProgram(CTorvel3DProgram** program)
{
    if (!program || !*program) return 1;
    auto it = m_counts.find(*program);
    if (it == m_counts.end()) return 0;
    if (--it->second == 0) {
        m_counts.erase(it);
        // Removing the names along with the count is what lets the destructor free each program
        // left in the table without checking.
        for (auto n = m_programs.begin(); n != m_programs.end();)
            n = n->second == *program ? m_programs.erase(n) : std::next(n);
        (*program)->Release();
        delete *program;
        ++programsDeleted;
        *program = nullptr;
    }
    return 1;
}

int CFakeResourceManager::References(const CTorvel3DProgram* program) const
{
    auto it = m_counts.find(program);
    return it == m_counts.end() ? 0 : it->second;
}
