#pragma once
// The sound source of the system: one WAVE (PCM or IMA ADPCM) or Ogg Vorbis sound decoded
// completely into voice 0, with further voices sharing its data.
#include <cstddef>
#include <cstdint>

#include "TorvelSound/TorvelSoundSource.h"

class CTorvelSoundEngine;
class CTorvelFile;
class CTorvelMediaPack;
class CTorvelString;
struct TorvelWaveReader;

class CTorvelSoundWave : public ITorvelSoundSource {
public:
    static CTorvelSoundWave* Create();

    void Release() override;
    int GetStreamState(int) override { return 0; }

    [[nodiscard]] int LoadFromMediaPack(CTorvelSoundEngine* engine, CTorvelMediaPack* pack,
                                        const CTorvelString& name, unsigned index, int flags,
                                        int extraVoices);
    [[nodiscard]] int LoadFromMemory(CTorvelSoundEngine* engine, const void* bytes, int size,
                                     int flags, int extraVoices);
    [[nodiscard]] int LoadFromFile(CTorvelSoundEngine* engine, const CTorvelString& path, int flags,
                                   int extraVoices);
    // Reads size bytes of the stream (never more) and decodes them.
    [[nodiscard]] int Load(CTorvelSoundEngine* engine, CTorvelFile* stream, int size, int flags);
    // Decodes a sound held in memory: the kind comes from its first four bytes.
    [[nodiscard]] int LoadBytes(CTorvelSoundEngine* engine, const uint8_t* bytes, size_t size,
                                int flags);
    [[nodiscard]] int LoadWave(CTorvelSoundEngine* engine, TorvelWaveReader* reader, int flags);
    [[nodiscard]] int LoadOggVorbis(CTorvelSoundEngine* engine, const uint8_t* bytes, size_t size,
                                    int flags);
    [[nodiscard]] int AddVoices(int count);
    [[nodiscard]] int CreateSilent(CTorvelSoundEngine* engine, const TorvelSoundFormat* format,
                                   int bytes, int flags, int extraVoices);

    [[nodiscard]] static int ReadWaveHeader(TorvelWaveReader* reader);
    static int ScanChunks(TorvelWaveReader* reader);

private:
    // Makes voice 0 of the given format and size and copies the PCM into it.
    [[nodiscard]] int MakeVoice(CTorvelSoundEngine* engine, const TorvelSoundFormat& format,
                                const uint8_t* pcm, int bytes, int flags);
};
