#include "TorvelSound/TorvelSoundMix.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void TorvelSoundAddRun16Portable(int32_t* acc, const uint8_t* frames, int count, int channels,
                                 int left, int right)
{
    const int frameBytes = 2 * channels;
    for (int j = 0; j < count; ++j, frames += frameBytes) {
        int16_t a, b;
        std::memcpy(&a, frames, 2);
        std::memcpy(&b, frames + frameBytes - 2, 2);
        acc[2 * j] += (left * a) >> 15;
        acc[2 * j + 1] += (right * b) >> 15;
    }
}

#if defined(__SSE2__)
void TorvelSoundAddRun16Sse2(int32_t* acc, const uint8_t* frames, int count, int channels, int left,
                             int right)
{
    // Gain times sample as exact 32-bit products from the low and high halves of the 16-bit
    // multiplies; four frames a step.
    const __m128i gains = _mm_set_epi16(static_cast<short>(right), static_cast<short>(left),
                                        static_cast<short>(right), static_cast<short>(left),
                                        static_cast<short>(right), static_cast<short>(left),
                                        static_cast<short>(right), static_cast<short>(left));
    const int frameBytes = 2 * channels;
    int j = 0;
    for (; j + 4 <= count; j += 4, frames += 4 * frameBytes, acc += 8) {
        __m128i v;
        if (channels == 2) {
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames));
        } else {
            const __m128i mono = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(frames));
            v = _mm_unpacklo_epi16(mono, mono);
        }
        const __m128i lo = _mm_mullo_epi16(v, gains);
        const __m128i hi = _mm_mulhi_epi16(v, gains);
        __m128i* out = reinterpret_cast<__m128i*>(acc);
        _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out),
                                            _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 15)));
        _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1),
                                                _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 15)));
    }
    TorvelSoundAddRun16Portable(acc, frames, count - j, channels, left, right);
}
#endif

void TorvelSoundAddRun16(int32_t* acc, const uint8_t* frames, int count, int channels, int left,
                         int right)
{
#if defined(__SSE2__)
    // The vector form multiplies in 16 bits: gains of a voice fit, anything else takes the
    // portable loop.
    if (left >= 0 && left <= 32767 && right >= 0 && right <= 32767) {
        TorvelSoundAddRun16Sse2(acc, frames, count, channels, left, right);
        return;
    }
#endif
    TorvelSoundAddRun16Portable(acc, frames, count, channels, left, right);
}

namespace {

inline int Sample16(const uint8_t* p)
{
    int16_t s;
    std::memcpy(&s, p, 2);
    return s;
}

inline int Sample8(const uint8_t* p) { return (static_cast<int>(*p) - 128) * 256; }

// Adds the frame's samples times the gains to one accumulator pair.
template <int Bits, int Channels>
inline void AddFrame(int32_t* pair, const uint8_t* frame, int left, int right)
{
    const int a = Bits == 16 ? Sample16(frame) : Sample8(frame);
    const int b = Channels == 1 ? a : (Bits == 16 ? Sample16(frame + 2) : Sample8(frame + 1));
    pair[0] += (left * a) >> 15;
    pair[1] += (right * b) >> 15;
}

// Mixes count output frames starting at source frame first; the source index follows the exact
// rational step rate/outRate, so no rounding accumulates between frames or periods. A voice at
// the output rate reads one frame after the other, a loop the compiler widens; any other rate
// carries the fraction without a branch per frame.
template <int Bits, int Channels>
void MixRun(int32_t* acc, int count, const uint8_t* data, int32_t first, uint32_t fraction,
            int rate, int outRate, int left, int right)
{
    constexpr int frameBytes = Bits / 8 * Channels;
    const uint8_t* frames = data + static_cast<size_t>(first) * frameBytes;
    if (rate == outRate) {
        if constexpr (Bits == 16) {
            TorvelSoundAddRun16(acc, frames, count, Channels, left, right);
        } else {
            for (int j = 0; j < count; ++j)
                AddFrame<Bits, Channels>(acc + 2 * j, frames + static_cast<size_t>(j) * frameBytes,
                                         left, right);
        }
        return;
    }
    const uint32_t whole = static_cast<uint32_t>(rate / outRate);
    const uint32_t rest = static_cast<uint32_t>(rate % outRate);
    const uint32_t out = static_cast<uint32_t>(outRate);
    if (rest == 0) {
        for (int j = 0; j < count; ++j)
            AddFrame<Bits, Channels>(
                acc + 2 * j, frames + static_cast<size_t>(j) * whole * frameBytes, left, right);
        return;
    }
    // Frame j reads source frame floor((fraction + j x rest) / outRate) + j x whole. The
    // division is a multiply by a rounded-up reciprocal, exact for every numerator below 2^31
    // (m = ceil(2^(31 + l) / outRate) with 2^l >= outRate): frames depend on each other only
    // through two sums, not through a compare and a carry. Blocks keep the numerator small.
    constexpr int kNumeratorBits = 31;
    int l = 0;
    while ((uint64_t(1) << l) < out) ++l;
    const int shift = kNumeratorBits + l;
    const uint64_t reciprocal = ((uint64_t(1) << shift) + out - 1) / out;
    const uint64_t blockLimit =
        std::max<uint64_t>(1, ((uint64_t(1) << kNumeratorBits) - out) / rest);
    uint64_t part = fraction;
    int j = 0;
    while (j < count) {
        const int n = static_cast<int>(std::min<uint64_t>(blockLimit, uint64_t(count - j)));
        uint64_t numerator = part;
        uint64_t base = 0;
        for (int k = 0; k < n; ++k, ++j) {
            const uint64_t index = base + ((numerator * reciprocal) >> shift);
            AddFrame<Bits, Channels>(acc + 2 * j, frames + index * frameBytes, left, right);
            numerator += rest;
            base += whole;
        }
        frames += (base + numerator / out) * frameBytes;
        part = numerator % out;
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
