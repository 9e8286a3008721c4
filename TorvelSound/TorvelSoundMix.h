#pragma once
// The mixer's arithmetic, free of devices, threads and locks, so the engine, the tests and the
// benchmarks all run the same code: 15-bit gains, voices summed into 32-bit left/right
// accumulator pairs, then scaled by the master gains into the output format.
#include <cstdint>

#include "TorvelSound/TorvelSoundFormat.h"

// Highest playing rate a voice is mixed at, and the lowest.
constexpr uint32_t TE_SOUND_RATE_MIN = 1000;
constexpr uint32_t TE_SOUND_RATE_MAX = 88200;

// Gain of a volume 0..100 as a 15-bit factor.
int TorvelSoundVolumeGain(int volume);
// Left and right factors of gain g at pan -100..100 (a voice's own gains).
void TorvelSoundPanGains(int gain, int pan, int* left, int* right);
// Master factors of the output volume and pan, as the conversion applies them.
void TorvelSoundMasterGains(int volume, int pan, int* left, int* right);
// Rate clamped to the mixable range, compared unsigned (a negative rate is the top).
int TorvelSoundClampRate(int rate);

// What one pass needs of a voice; position, fraction and playing are carried between periods.
struct TorvelSoundMixVoice {
    const uint8_t* data = nullptr;
    int32_t length = 0; // bytes
    TorvelSoundFormat format{};
    int rate = 0; // playing rate, already clamped
    int leftGain = 0;
    int rightGain = 0;
    bool loop = false;
    bool playing = false;
    int32_t position = 0;  // byte offset of the current frame
    uint32_t fraction = 0; // part of a frame already consumed, in 1/outRate frames
};

// Adds up to frames output frames of the voice to acc (two entries per frame) and advances it.
// A voice that ends stops with position 0; a looping one wraps inside the period. Returns the
// number of output frames that received samples.
int TorvelSoundMixVoiceInto(int32_t* acc, int frames, int outRate, TorvelSoundMixVoice& voice);

// Adds count frames of 16-bit samples (channels 1 or 2) times the gains to acc, one frame
// after the other: the inner loop of a voice at the output rate. The portable and the SSE2
// forms give the same sums; the plain name picks the faster.
void TorvelSoundAddRun16(int32_t* acc, const uint8_t* frames, int count, int channels, int left,
                         int right);
void TorvelSoundAddRun16Portable(int32_t* acc, const uint8_t* frames, int count, int channels,
                                 int left, int right);
#if defined(__SSE2__)
void TorvelSoundAddRun16Sse2(int32_t* acc, const uint8_t* frames, int count, int channels, int left,
                             int right);
#endif

// Writes frames output frames in format out from the accumulator, scaled by the master factors
// and clamped.
void TorvelSoundConvert(const int32_t* acc, int frames, const TorvelSoundFormat& out, int left,
                        int right, uint8_t* destination);
// Fills bytes of output in format out with silence.
void TorvelSoundFillSilence(uint8_t* destination, int bytes, int bits);
