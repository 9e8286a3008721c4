#pragma once
// The sample format shared by the whole sound subsystem: the mixer's output, every voice and
// every decoded sound.
#include <cstdint>

struct TorvelSoundFormat {
    int32_t channels = 0;   // 1 or 2
    int32_t rate = 0;       // frames per second
    int32_t bits = 0;       // 8 (unsigned, silence 128) or 16 (signed little-endian)
    int32_t blockAlign = 0; // bytes per frame
};

// Fills out from the three values; channels and bits are taken as 16-bit quantities.
void TorvelSoundSetFormat(int rate, int bits, int channels, TorvelSoundFormat* out);
// rate x block align.
int TorvelSoundBytesPerSecond(const TorvelSoundFormat* format);
// A heap copy (delete with delete); null for a null format or when memory runs out.
TorvelSoundFormat* TorvelSoundCopyFormat(const TorvelSoundFormat* format);
// True for the formats the mixer can read: 1 or 2 channels of 8 or 16 bits.
bool TorvelSoundFormatIsMixable(const TorvelSoundFormat& format);
