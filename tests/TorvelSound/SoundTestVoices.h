#pragma once
// Voices with known samples for the engine's tests.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "TorvelSound/TorvelSoundBuffer.h"
#include "TorvelSound/TorvelSoundEngine.h"

// A registered 16-bit voice holding the given samples; the caller releases and deletes it.
inline CTorvelSoundBuffer* MakeVoice16(CTorvelSoundEngine* engine,
                                       const std::vector<int16_t>& samples, int channels, int rate,
                                       int flags = 0)
{
    TorvelSoundFormat format;
    TorvelSoundSetFormat(rate, 16, channels, &format);
    auto* voice = CTorvelSoundBuffer::NewVoice();
    if (voice->Create(engine, &format, static_cast<int>(samples.size() * 2), flags) != 1) {
        delete voice;
        return nullptr;
    }
    uint8_t* data = nullptr;
    int length = 0;
    EXPECT_EQ(voice->Lock(0, 0, &data, &length, 1), TE_OK);
    std::memcpy(data, samples.data(), samples.size() * 2);
    voice->Unlock();
    return voice;
}

inline void DropVoice(CTorvelSoundBuffer* voice)
{
    voice->Release();
    delete voice;
}
