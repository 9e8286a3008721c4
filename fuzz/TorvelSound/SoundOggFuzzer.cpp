// Any bytes through the Ogg Vorbis path, whatever they begin with.
#include <cstddef>
#include <cstdint>

#include "SoundFuzzEngine.h"
#include "TorvelSound/TorvelSoundWave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTorvelSoundWave wave;
    if (data && size > 0 && wave.LoadOggVorbis(FuzzEngine(), data, size, 0) == 1) {
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)wave.Play(0, 0, 0);
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)FuzzEngine()->Mix(0);
    }
    wave.Release();
    return 0;
}
