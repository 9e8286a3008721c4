/*
 * A cursor over borrowed sound bytes: Read, ReadU32, ReadId and Skip advance position and stop at
 * the end, while ReadFrames copies from the data chunk by offset and leaves position alone.
 */
#include "TorvelSound/TorvelWaveReader.h"

#include <cstring>

void TorvelWaveReader::Clear()
{
    // The reader owns these three; nulling them afterwards lets Attach and later the destructor
    // call Clear again without a double delete.
    delete storedFormat;
    delete outputFormat;
    delete codec;
    storedFormat = nullptr;
    outputFormat = nullptr;
    codec = nullptr;
    fmt.clear();
    dataOffset = 0;
    dataSize = 0;
    formatTag = 0;
}

void TorvelWaveReader::Attach(const uint8_t* data, size_t length)
{
    Clear();
    bytes = data;
    size = data ? length : 0;
    position = 0;
}

int TorvelWaveReader::GetFrameCount() const
{
    // Guards the division; a trailing partial frame is dropped, so 10 bytes at blockAlign 4 give 2
    // frames.
    if (!storedFormat || storedFormat->blockAlign <= 0) return 0;
    return static_cast<int>(dataSize / static_cast<size_t>(storedFormat->blockAlign));
}

int TorvelWaveReader::ReadFrames(int first, int count, uint8_t* out) const
{
    const int frames = GetFrameCount();
    // Without a stored format frames is 0, so this returns before storedFormat is dereferenced
    // below.
    if (!out || first < 0 || count <= 0 || first >= frames) return 0;
    // Subtracting avoids overflow in first + count: of 10 frames, first 8 and count 5 leave 2.
    if (count > frames - first) count = frames - first;
    const size_t align = static_cast<size_t>(storedFormat->blockAlign);
    const size_t n = static_cast<size_t>(count) * align;
    std::memcpy(out, bytes + dataOffset + static_cast<size_t>(first) * align, n);
    return static_cast<int>(n);
}

size_t TorvelWaveReader::Read(void* out, size_t n)
{
    const size_t take = n < Remaining() ? n : Remaining();
    if (take) std::memcpy(out, bytes + position, take);
    position += take;
    return take;
}

bool TorvelWaveReader::ReadU32(uint32_t* out)
{
    uint8_t b[4];
    // A short read still uses up the remaining bytes but leaves *out untouched.
    if (Read(b, 4) != 4) return false;
    *out = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool TorvelWaveReader::ReadId(char id[4]) { return Read(id, 4) == 4; }

void TorvelWaveReader::Skip(uint64_t n)
{
    // Compared before narrowing, so a huge n goes to the end instead of wrapping.
    position += n < Remaining() ? static_cast<size_t>(n) : Remaining();
}
