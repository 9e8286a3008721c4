#pragma once
// The state of one WAVE read over the sound's bytes. Every read is bounded by the bytes the
// sound was given, whatever its chunk sizes claim.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TorvelSound/TorvelSoundCodec.h"
#include "TorvelSound/TorvelSoundFormat.h"

struct TorvelWaveReader {
    TorvelWaveReader() = default;
    TorvelWaveReader(const TorvelWaveReader&) = delete;
    TorvelWaveReader& operator=(const TorvelWaveReader&) = delete;
    ~TorvelWaveReader() { Clear(); }

    // The bytes of the sound, not owned.
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t position = 0;

    TorvelSoundFormat* storedFormat = nullptr;
    std::vector<uint8_t> fmt;
    TorvelSoundFormat* outputFormat = nullptr;
    size_t dataOffset = 0;
    size_t dataSize = 0;
    ITorvelSoundCodec* codec = nullptr;
    int formatTag = 0;

    // Frees what the read made; the bytes stay attached.
    void Clear();
    void Attach(const uint8_t* data, size_t length);
    // Whole frames of the data chunk.
    int GetFrameCount() const;
    // Copies count whole frames from frame first into out; the bytes copied.
    int ReadFrames(int first, int count, uint8_t* out) const;

    size_t Remaining() const { return position < size ? size - position : 0; }
    // Copies up to n bytes; the number copied.
    size_t Read(void* out, size_t n);
    bool ReadU32(uint32_t* out);
    bool ReadId(char id[4]);
    // Moves forward by n bytes, at most to the end.
    void Skip(uint64_t n);
};
