/*
 * Decodes sound bytes on a worker thread into a sound that its holders already have, and signals
 * the end through an atomic flag.
 */
#include "platform/application/AsyncSoundLoader.h"

#include "TorvelSound/TorvelSoundWave.h"
#include "engine/runtime/TorvelTimer.h"
#include "engine/runtime/TorvelTypes.h"

namespace {
// A short pause lets the frame that queued the sound finish before the decode competes
// with it.
constexpr int kStartDelayMs = 5;
} // namespace

CQuorResourceManager::CAsyncSoundLoader::CAsyncSoundLoader(CTorvelSoundEngine* engine,
                                                           uint8_t* bytes, int size,
                                                           CTorvelSoundWave* sound,
                                                           const CTorvelString& path, int voices)
    : m_engine(engine), m_bytes(bytes), m_size(size), m_sound(sound), m_path(path), m_voices(voices)
{}

CQuorResourceManager::CAsyncSoundLoader::~CAsyncSoundLoader()
{
    // Run may still be reading m_bytes on its thread, so the thread is stopped before the delete.
    Stop();
    delete[] m_bytes;
}

void CQuorResourceManager::CAsyncSoundLoader::Run()
{
    TorvelSleep(kStartDelayMs);
    if (m_sound && m_sound->LoadFromMemory(m_engine, m_bytes, m_size, 0, m_voices) != TE_OK)
        m_sound->Release();
    // Stored last, whether the decode succeeded, failed or had no sound.
    m_done.store(1);
}
