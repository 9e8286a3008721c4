// Any bytes as a sound: a status code, and a loaded sound plays one period without reading
// outside its voice.
#include <cstddef>
#include <cstdint>

#include "SoundFuzzEngine.h"
#include "TorvelSound/TorvelSoundWave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTorvelSoundEngine* engine = FuzzEngine();
    CTorvelSoundWave wave;
    if (wave.LoadFromMemory(engine, data, static_cast<int>(size), 0, 1) == 1) {
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)wave.Play(1, 0, 0);
        wave.SetFrequency(static_cast<int>(size) * 977, 1);
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)wave.Play(0, 1, 0);
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)engine->Mix(0);
    }
    wave.Release();
    return 0;
}
