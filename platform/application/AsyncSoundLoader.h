#pragma once
// Decodes one packed sound on a worker thread into the empty sound the resource manager
// already handed out. The manager starts its loaders one at a time, in request order, and
// removes each once it is done; the loader thread touches only its sound and its done flag.
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelThread.h"
#include "platform/application/QuorResourceManager.h"

#include <atomic>
#include <cstdint>

class CTorvelSoundEngine;
class CTorvelSoundWave;

class CQuorResourceManager::CAsyncSoundLoader : public ITorvelThread {
public:
    // Takes the bytes (allocated with new[]); the sound stays the cache's.
    CAsyncSoundLoader(CTorvelSoundEngine* engine, uint8_t* bytes, int size, CTorvelSoundWave* sound,
                      const CTorvelString& path, int voices);
    ~CAsyncSoundLoader() override;

    void Run() override;

    int IsDone() const { return m_done.load(); }
    const CTorvelString& GetPath() const { return m_path; }
    CTorvelSoundWave* GetSound() const { return m_sound; }

private:
    CTorvelSoundEngine* m_engine;
    uint8_t* m_bytes;
    int m_size;
    CTorvelSoundWave* m_sound;
    CTorvelString m_path;
    std::atomic<int> m_done{0};
    int m_voices;
};
