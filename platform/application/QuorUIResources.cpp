/*
 * Passes surfaces and programs through to the resource manager and wraps fonts and sounds in
 * adapters. A font has one shared adapter that counts its holders, while each GetSound call makes
 * an adapter of its own. The two maps own the adapters, and a font or sound adapter found in
 * neither is refused with 0.
 */
#include "platform/application/QuorUIResources.h"

#include "TorvelSound/TorvelSoundSource.h"
#include "engine/graphics/Torvel3DProgram.h"
#include "platform/application/QuorResourceManager.h"
#include "platform/application/QuorUIFont.h"
#include "platform/application/QuorUISound.h"

CQuorUIResources::~CQuorUIResources()
{
    // Only the adapters are deleted here; no reference is handed back to the manager, and adapter
    // pointers still held elsewhere become invalid.
    for (auto& entry : m_fonts) delete entry.second;
    for (auto& entry : m_sounds) delete entry.first;
}

int CQuorUIResources::AddRefSurface(CTorvelSurface* surface)
{
    return m_manager->AddRefSurface(surface);
}

int CQuorUIResources::ReleaseSurface(CTorvelSurface** surface)
{
    return m_manager->ReleaseSurface(surface);
}

IUIFont* CQuorUIResources::GetFont(const CTorvelString& name)
{
    CTorvelBitmapFont* font = m_manager->GetFont(name);
    if (!font) return nullptr;
    // For a new font the map inserts a null pointer, and the reference lets the next line fill it
    // in place.
    CQuorUIFont*& adapter = m_fonts[font];
    if (!adapter) adapter = new CQuorUIFont(font);
    ++adapter->m_count;
    return adapter;
}

int CQuorUIResources::AddRefFont(IUIFont* font)
{
    if (!font) return TE_OK;
    for (auto& entry : m_fonts)
        if (entry.second == font) {
            // The manager's count and the adapter's rise together, as they fall together in
            // ReleaseFont.
            m_manager->AddRefFont(entry.first);
            ++entry.second->m_count;
            return TE_OK;
        }
    return 0;
}

int CQuorUIResources::ReleaseFont(IUIFont** font)
{
    if (!font || !*font) return TE_OK;
    for (auto it = m_fonts.begin(); it != m_fonts.end(); ++it) {
        if (it->second != *font) continue;
        CTorvelBitmapFont* bitmap = it->first;
        m_manager->ReleaseFont(&bitmap);
        // After two GetFont calls the count is 2: the first release leaves the adapter and the
        // caller's pointer as they are, the second deletes the adapter and clears the pointer.
        if (--it->second->m_count <= 0) {
            delete it->second;
            m_fonts.erase(it);
            *font = nullptr;
        }
        return TE_OK;
    }
    return 0;
}

IUISound* CQuorUIResources::GetSound(const CTorvelString& name, int flags, int voices)
{
    ITorvelSoundSource* sound = m_manager->GetSound(name, flags, voices);
    if (!sound) return nullptr;
    IUISound* adapter = new CQuorUISound(sound);
    // The key alone matters; the value 1 is never read.
    m_sounds[adapter] = 1;
    return adapter;
}

int CQuorUIResources::ReleaseSound(IUISound** sound)
{
    if (!sound || !*sound) return 0;
    // The lookup comes before the cast, so only an adapter made by GetSound is treated as a
    // CQuorUISound. Unlike ReleaseFont, a null argument gives 0.
    auto it = m_sounds.find(*sound);
    if (it == m_sounds.end()) return 0;
    ITorvelSoundSource* source = static_cast<CQuorUISound*>(*sound)->GetSound();
    m_manager->ReleaseSound(&source);
    delete *sound;
    m_sounds.erase(it);
    *sound = nullptr;
    return TE_OK;
}

CTorvelSurface* CQuorUIResources::GetSurfaceByName(const CTorvelString& name)
{
    return m_manager->FindSurface(name);
}

int CQuorUIResources::AddNamedSurface(const CTorvelString& name, CTorvelSurface* surface)
{
    return m_manager->AddSurface(name, surface);
}

CTorvel3DProgram* CQuorUIResources::GetProgram(const CTorvelString& name)
{
    return m_manager->GetProgram(name);
}

int CQuorUIResources::AddProgram(const CTorvelString& name, CTorvel3DProgram* program)
{
    if (!program) return 0;
    m_manager->AddProgram(name, program);
    return TE_OK;
}

int CQuorUIResources::ReleaseProgram(CTorvel3DProgram** program)
{
    return m_manager->ReleaseProgram(program);
}
