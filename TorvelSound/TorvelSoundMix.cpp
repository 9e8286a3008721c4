#include "TorvelSound/TorvelSoundMix.h"

#include <algorithm>
#include <cstring>

int TorvelSoundVolumeGain(int volume)
{
    if (volume >= 100) return 32767;
    if (volume <= 0) return 0;
    return static_cast<int>(volume / 100.0 * 32767.0);
}

namespace {

// The side away from the pan keeps full, the other falls with the pan to nothing at 100.
void Pan(int gain, int full, int pan, int* left, int* right)
{
    *left = full;
    *right = full;
    if (pan > 0)
        *left = pan >= 100 ? 0 : (gain * static_cast<int>((100 - pan) / 100.0 * 32767.0)) >> 15;
    else if (pan < 0)
        *right = pan <= -100 ? 0 : (gain * static_cast<int>((pan + 100) / 100.0 * 32767.0)) >> 15;
}

} // namespace

void TorvelSoundPanGains(int gain, int pan, int* left, int* right)
{
    Pan(gain, (gain * 32767) >> 15, pan, left, right);
}

void TorvelSoundMasterGains(int volume, int pan, int* left, int* right)
{
    int g;
    int base;
    if (volume >= 100) {
        g = 32767;
        base = 32766;
    } else if (volume <= 0) {
        g = 0;
        base = 0;
    } else {
        g = static_cast<int>(volume / 100.0 * 32767.0);
        base = (g * 32767) >> 15;
    }
    Pan(g, base, pan, left, right);
}

int TorvelSoundClampRate(int rate)
{
    const uint32_t u = static_cast<uint32_t>(rate);
    if (u < TE_SOUND_RATE_MIN) return static_cast<int>(TE_SOUND_RATE_MIN);
    if (u > TE_SOUND_RATE_MAX) return static_cast<int>(TE_SOUND_RATE_MAX);
    return rate;
}

namespace {

inline int Sample16(const uint8_t* p)
{
    int16_t s;
    std::memcpy(&s, p, 2);
    return s;
}

inline int Sample8(const uint8_t* p) { return (static_cast<int>(*p) - 128) * 256; }

// Mixes count output frames starting at source frame first; the source index follows the exact
// rational step rate/outRate, so no rounding accumulates between frames or periods.
template <int Bits, int Channels>
void MixRun(int32_t* acc, int count, const uint8_t* data, int32_t first, uint32_t fraction,
            int rate, int outRate, int left, int right)
{
    constexpr int frameBytes = Bits / 8 * Channels;
    const int32_t whole = rate / outRate;
    const uint32_t rest = static_cast<uint32_t>(rate % outRate);
    int32_t index = first;
    uint32_t part = fraction;
    for (int j = 0; j < count; ++j) {
        const uint8_t* frame = data + static_cast<size_t>(index) * frameBytes;
        if constexpr (Channels == 1) {
            const int s = Bits == 16 ? Sample16(frame) : Sample8(frame);
            acc[2 * j] += (left * s) >> 15;
            acc[2 * j + 1] += (right * s) >> 15;
        } else {
            const int a = Bits == 16 ? Sample16(frame) : Sample8(frame);
            const int b = Bits == 16 ? Sample16(frame + 2) : Sample8(frame + 1);
            acc[2 * j] += (left * a) >> 15;
            acc[2 * j + 1] += (right * b) >> 15;
        }
        index += whole;
        part += rest;
        if (part >= static_cast<uint32_t>(outRate)) {
            part -= static_cast<uint32_t>(outRate);
            ++index;
        }
    }
}

void MixRunAny(int32_t* acc, int count, const TorvelSoundMixVoice& v, int32_t first, int outRate)
{
    const int bits = v.format.bits;
    const int channels = v.format.channels;
    if (bits == 16 && channels == 2)
        MixRun<16, 2>(acc, count, v.data, first, v.fraction, v.rate, outRate, v.leftGain,
                      v.rightGain);
    else if (bits == 16)
        MixRun<16, 1>(acc, count, v.data, first, v.fraction, v.rate, outRate, v.leftGain,
                      v.rightGain);
    else if (channels == 2)
        MixRun<8, 2>(acc, count, v.data, first, v.fraction, v.rate, outRate, v.leftGain,
                     v.rightGain);
    else
        MixRun<8, 1>(acc, count, v.data, first, v.fraction, v.rate, outRate, v.leftGain,
                     v.rightGain);
}

} // namespace

int TorvelSoundMixVoiceInto(int32_t* acc, int frames, int outRate, TorvelSoundMixVoice& v)
{
    if (!v.playing || frames <= 0 || outRate <= 0) return 0;
    const int frameBytes = v.format.channels * (v.format.bits / 8);
    const int32_t total =
        TorvelSoundFormatIsMixable(v.format) && v.data && v.length > 0 ? v.length / frameBytes : 0;
    if (total <= 0) {
        // Nothing to play: a looping voice would never fill the period, so it ends as a one-shot.
        v.playing = false;
        v.position = 0;
        v.fraction = 0;
        return 0;
    }
    const int rate = TorvelSoundClampRate(v.rate);
    v.rate = rate;
    if (v.fraction >= static_cast<uint32_t>(outRate)) v.fraction = 0;
    int done = 0;
    while (done < frames && v.playing) {
        int32_t current = v.position >= 0 ? v.position / frameBytes : 0;
        const int64_t remain = current < total ? total - current : 0;
        // Output frames that still read inside the data: the smallest count whose source index
        // reaches the end.
        const int64_t avail =
            remain > 0 ? (remain * outRate - static_cast<int64_t>(v.fraction) + rate - 1) / rate
                       : 0;
        const int want = frames - done;
        const int count = static_cast<int>(std::min<int64_t>(want, avail));
        if (count > 0) MixRunAny(acc + 2 * done, count, v, current, outRate);
        const int64_t step = static_cast<int64_t>(v.fraction) + static_cast<int64_t>(count) * rate;
        const int64_t advanced = step / outRate;
        v.fraction = static_cast<uint32_t>(step % outRate);
        done += count;
        if (count == avail) {
            // The end was reached inside this period.
            if (v.loop) {
                const int64_t over = remain > 0 ? advanced - remain : 0;
                current = static_cast<int32_t>(over % total);
                if (remain <= 0) v.fraction = 0;
            } else {
                v.playing = false;
                current = 0;
                v.fraction = 0;
            }
        } else {
            current += static_cast<int32_t>(advanced);
        }
        v.position = current * frameBytes;
    }
    return done;
}

namespace {

template <typename T>
inline T Clamp(int64_t v, int64_t lo, int64_t hi)
{
    return static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
}

} // namespace

void TorvelSoundConvert(const int32_t* acc, int frames, const TorvelSoundFormat& out, int left,
                        int right, uint8_t* destination)
{
    if (out.channels == 2) {
        if (out.bits == 16) {
            for (int i = 0; i < 2 * frames; ++i) {
                const int64_t f = (i & 1) ? right : left;
                const int16_t s = Clamp<int16_t>((acc[i] * f) >> 15, -32768, 32767);
                std::memcpy(destination + 2 * i, &s, 2);
            }
        } else {
            for (int i = 0; i < 2 * frames; ++i) {
                const int64_t f = (i & 1) ? right : left;
                destination[i] = Clamp<uint8_t>(((acc[i] * f) >> 23) + 128, 0, 255);
            }
        }
        return;
    }
    const int64_t factor = (left + right) >> 1;
    if (out.bits == 16) {
        for (int i = 0; i < frames; ++i) {
            const int64_t sum = static_cast<int64_t>(acc[2 * i]) + acc[2 * i + 1];
            const int16_t s = Clamp<int16_t>((sum * factor) >> 16, -32768, 32767);
            std::memcpy(destination + 2 * i, &s, 2);
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            const int64_t sum = static_cast<int64_t>(acc[2 * i]) + acc[2 * i + 1];
            destination[i] = Clamp<uint8_t>(((sum * factor) >> 24) + 128, 0, 255);
        }
    }
}

void TorvelSoundFillSilence(uint8_t* destination, int bytes, int bits)
{
    if (destination && bytes > 0)
        std::memset(destination, bits == 8 ? 128 : 0, static_cast<size_t>(bytes));
}
