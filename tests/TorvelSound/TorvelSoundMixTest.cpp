// The mixer's arithmetic on plain buffers: gains, resampling, ends, loops, conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "TorvelSound/TorvelSoundMix.h"

namespace {

// A 16-bit mono voice whose sample n is n (mod 32768), so every output sample names the
// source frame it came from.
struct RampVoice {
    // The ramp starts again at 0 after 16383, which keeps every value within int16_t. A second
    // channel carries the negated ramp, so swapped or misaligned channels show up as a wrong sign.
    explicit RampVoice(int frames, int channels = 1)
    {
        samples.resize(static_cast<size_t>(frames) * channels);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                samples[static_cast<size_t>(i) * channels + c] =
                    static_cast<int16_t>((i % 16384) * (c ? -1 : 1));
        // Points into the samples vector, which must therefore not be resized while the voice is
        // in use.
        voice.data = reinterpret_cast<const uint8_t*>(samples.data());
        voice.length = static_cast<int32_t>(samples.size() * 2);
        TorvelSoundSetFormat(44100, 16, channels, &voice.format);
        voice.rate = 44100;
        voice.leftGain = 32767;
        voice.rightGain = 32767;
        voice.playing = true;
    }
    std::vector<int16_t> samples;
    TorvelSoundMixVoice voice;
};

// Unity gain through (g x s) >> 15 loses one step for positive samples.
int Unity(int s) { return (32767 * s) >> 15; }

} // namespace

TEST(SoundMix, GainsFollowVolumeAndPan)
{
    EXPECT_EQ(TorvelSoundVolumeGain(100), 32767);
    EXPECT_EQ(TorvelSoundVolumeGain(0), 0);
    // Half of 32767 is rounded down, from 16383.5 to 16383.
    EXPECT_EQ(TorvelSoundVolumeGain(50), 16383);
    // Panning lowers only the far side; the near side keeps its level. At centre the gain is
    // (32767 x 32767) >> 15 = 32766, one below the input, and pan 50 brings the left side down to
    // 16382.
    struct Case {
        int pan;
        int left;
        int right;
    } cases[] = {
        {0, 32766, 32766},
        {100, 0, 32766},
        {-100, 32766, 0},
        {50, (32767 * 16383) >> 15, 32766},
        {-50, 32766, (32767 * 16383) >> 15},
    };
    for (const Case& c : cases) {
        // Starts at a value no gain takes, so an output left unwritten is caught.
        int l = -1;
        int r = -1;
        TorvelSoundPanGains(32767, c.pan, &l, &r);
        EXPECT_EQ(l, c.left) << "pan " << c.pan;
        EXPECT_EQ(r, c.right) << "pan " << c.pan;
    }
    int l;
    int r;
    TorvelSoundMasterGains(100, -100, &l, &r);
    EXPECT_EQ(l, 32766);
    EXPECT_EQ(r, 0);
}

TEST(SoundMix, RatesClampAsUnsigned)
{
    EXPECT_EQ(TorvelSoundClampRate(500), 1000);
    EXPECT_EQ(TorvelSoundClampRate(100000), 88200);
    // Read as unsigned, -1 is the largest value there is, so it meets the upper limit and not the
    // lower one.
    EXPECT_EQ(TorvelSoundClampRate(-1), 88200);
    EXPECT_EQ(TorvelSoundClampRate(22050), 22050);
}

// Every output frame reads source frame floor(j x rate / 44100) counted from the start of the
// sound, however many periods it takes, so neither the step nor the position drifts.
TEST(SoundMix, ResamplingReadsTheExactSourceFrameAcrossPeriods)
{
    const int rates[] = {11025, 22050, 44100, 48000, 32000};
    const int period = 2096;
    for (int rate : rates) {
        // Long enough for three periods at the highest rate here: 6288 output frames at 48000 read
        // about 6844 source frames.
        RampVoice ramp(16000);
        ramp.voice.rate = rate;
        int64_t produced = 0;
        for (int p = 0; p < 3; ++p) {
            std::vector<int32_t> acc(2 * period, 0);
            const int mixed = TorvelSoundMixVoiceInto(acc.data(), period, 44100, ramp.voice);
            ASSERT_EQ(mixed, period) << rate;
            for (int j = 0; j < period; ++j) {
                // The expected frame is computed from the running total, not from the period's
                // start. At 48000 the second period begins at 2096 x 48000 / 44100 = 2281.36, so
                // it reads frame 2281, and the .36 must be carried over or later frames would
                // slip.
                const int64_t source = (produced + j) * rate / 44100;
                ASSERT_EQ(acc[2 * j], Unity(static_cast<int>(source % 16384)))
                    << "rate " << rate << " frame " << produced + j;
                // A mono voice with equal gains feeds both sides alike.
                ASSERT_EQ(acc[2 * j + 1], acc[2 * j]);
            }
            produced += period;
            EXPECT_EQ(ramp.voice.position, static_cast<int32_t>(produced * rate / 44100 * 2))
                << rate;
        }
    }
}

TEST(SoundMix, StereoFramesStayAlignedAtTheEnd)
{
    RampVoice ramp(100, 2);
    ramp.voice.rate = 48000;
    std::vector<int32_t> acc(2 * 200, 0);
    const int mixed = TorvelSoundMixVoiceInto(acc.data(), 200, 44100, ramp.voice);
    // 100 source frames at 48000 last ceil(100 x 44100 / 48000) output frames.
    EXPECT_EQ(mixed, 92);
    EXPECT_FALSE(ramp.voice.playing);
    // A voice that runs out is stopped and rewound, ready to be played from the start.
    EXPECT_EQ(ramp.voice.position, 0);
    for (int j = 0; j < mixed; ++j) {
        const int source = static_cast<int>(int64_t{j} * 48000 / 44100);
        ASSERT_LT(source, 100);
        EXPECT_EQ(acc[2 * j], Unity(source));
        EXPECT_EQ(acc[2 * j + 1], Unity(-source));
    }
    // The rest of the period is left as it was, so other voices' sums would survive.
    for (int j = mixed; j < 200; ++j) ASSERT_EQ(acc[2 * j], 0);
}

TEST(SoundMix, LoopingVoiceWrapsInsideThePeriod)
{
    RampVoice ramp(300);
    ramp.voice.loop = true;
    std::vector<int32_t> acc(2 * 1000, 0);
    EXPECT_EQ(TorvelSoundMixVoiceInto(acc.data(), 1000, 44100, ramp.voice), 1000);
    EXPECT_TRUE(ramp.voice.playing);
    for (int j = 0; j < 1000; ++j) ASSERT_EQ(acc[2 * j], Unity(j % 300)) << j;
    // The 1000 frames make three full passes of 300 and 100 more, which leaves the position at
    // byte 200.
    EXPECT_EQ(ramp.voice.position, (1000 % 300) * 2);
}

// A looping voice with nothing to play, or with less than one output frame of sound, must
// still let the period finish.
TEST(SoundMix, TinyAndEmptyLoopsFinishThePeriod)
{
    // At 88200 into 11025 each output frame steps 8 source frames, more than a whole loop of 1 or
    // 3, so one step can wrap several times. At 1000 a single source frame lasts about 11 output
    // frames. An empty loop can never advance, so it must stop with nothing mixed.
    struct Case {
        int frames;
        int rate;
        int expectMixed;
        bool expectPlaying;
    } cases[] = {
        {0, 44100, 0, false}, {1, 88200, 500, true}, {1, 1000, 500, true}, {3, 88200, 500, true}};
    for (const Case& c : cases) {
        // The empty case still gets one real frame of data and only its length is set to 0, so the
        // length alone has to end the voice.
        RampVoice ramp(c.frames > 0 ? c.frames : 1);
        if (c.frames == 0) ramp.voice.length = 0;
        ramp.voice.loop = true;
        ramp.voice.rate = c.rate;
        std::vector<int32_t> acc(2 * 500, 0);
        EXPECT_EQ(TorvelSoundMixVoiceInto(acc.data(), 500, 11025, ramp.voice), c.expectMixed)
            << c.frames;
        EXPECT_EQ(ramp.voice.playing, c.expectPlaying) << c.frames;
    }
}

TEST(SoundMix, UnmixableFormatsAreNeverRead)
{
    // The rows have no channels, three channels, 24 bits and no bits at all.
    const TorvelSoundFormat formats[] = {
        {0, 44100, 16, 0}, {3, 44100, 16, 6}, {1, 44100, 24, 3}, {2, 44100, 0, 0}};
    uint8_t data[64] = {};
    for (const TorvelSoundFormat& f : formats) {
        TorvelSoundMixVoice v;
        v.data = data;
        v.length = sizeof data;
        v.format = f;
        v.rate = 44100;
        v.playing = true;
        // Looping is on, so the voice would not stop by reaching an end; the mixer has to clear
        // the playing flag itself.
        v.loop = true;
        std::vector<int32_t> acc(2 * 16, 0);
        EXPECT_EQ(TorvelSoundMixVoiceInto(acc.data(), 16, 44100, v), 0);
        EXPECT_FALSE(v.playing);
    }
}

TEST(SoundMix, EightBitSamplesAreCentredAndScaled)
{
    const uint8_t samples[] = {128, 255, 0, 192};
    TorvelSoundMixVoice v;
    v.data = samples;
    v.length = sizeof samples;
    TorvelSoundSetFormat(44100, 8, 1, &v.format);
    v.rate = 44100;
    v.leftGain = 32767;
    v.rightGain = 0;
    v.playing = true;
    std::vector<int32_t> acc(8, 0);
    EXPECT_EQ(TorvelSoundMixVoiceInto(acc.data(), 4, 44100, v), 4);
    // An 8-bit sample is unsigned with silence at 128: subtracting 128 and multiplying by 256
    // brings it to the 16-bit range, so 255 gives 32512 and 0 gives -32768.
    const int expected[] = {0, 127 * 256, -128 * 256, 64 * 256};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(acc[2 * j], Unity(expected[j]));
        EXPECT_EQ(acc[2 * j + 1], 0);
    }
}

TEST(SoundMix, ConversionClampsAndCentresEveryOutputFormat)
{
    // Four full-scale voices in phase, then silence, then a negative overload.
    const int32_t acc[] = {4 * 32767, 4 * 32767, 0, 0, -4 * 32768, 1000};
    // The sum of 1000 becomes 999 in 16 bits. In 8 bits the shift is 8 places longer and leaves 3,
    // which is added to the centre of 128 to give 131. Overloads clamp to each format's own
    // limits, 0 and 255 for 8 bits.
    struct Case {
        int bits;
        int channels;
        std::vector<int> expected;
    } cases[] = {
        {16, 2, {32767, 32767, 0, 0, -32768, (1000 * 32766) >> 15}},
        {16, 1, {32767, 0, -32768}},
        {8, 2, {255, 255, 128, 128, 0, 128 + ((1000 * 32766) >> 23)}},
        {8, 1, {255, 128, 0}},
    };
    for (const Case& c : cases) {
        TorvelSoundFormat f;
        TorvelSoundSetFormat(44100, c.bits, c.channels, &f);
        uint8_t out[16] = {};
        TorvelSoundConvert(acc, 3, f, 32766, 32766, out);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            int value;
            if (c.bits == 16) {
                int16_t s;
                std::memcpy(&s, out + 2 * i, 2);
                value = s;
            } else {
                value = out[i];
            }
            EXPECT_EQ(value, c.expected[i])
                << c.bits << " bits, " << c.channels << " channels, sample " << i;
        }
    }
}

// The exact rational step where the reciprocal's blocks matter: output rates so high that a
// period spans several blocks, the highest rate an int holds, and a fraction carried in.
TEST(SoundMix, ResamplingStaysExactAcrossLongRunsAndExtremeRates)
{
    struct Case {
        int rate, outRate, frames;
    };
    const Case cases[] = {
        {88200, 1 << 29, 60000},  {87001, 1 << 30, 30000}, {88200, 2147483647, 5000},
        {1000, 2147483647, 5000}, {44101, 44100, 3000},    {88199, 1000, 200},
        {1000, 96000, 9000},
    };
    for (const Case& c : cases) {
        RampVoice ramp(16000);
        ramp.voice.rate = c.rate;
        // The fraction counts in units of 1 / outRate of a source frame, so this starts the voice
        // a third of the way into its first frame.
        ramp.voice.fraction = static_cast<uint32_t>(c.outRate / 3);
        const int64_t fraction = ramp.voice.fraction;
        std::vector<int32_t> acc(2 * static_cast<size_t>(c.frames), 0);
        const int mixed = TorvelSoundMixVoiceInto(acc.data(), c.frames, c.outRate, ramp.voice);
        // Counts the output frames until the source runs out, rounded up. For 88199 into 1000 the
        // fraction is 333 and (16000000 - 333) / 88199 is about 181.4, so 182 of the 200 frames
        // are mixed; the other rows fill all their frames.
        const int64_t reachable = (int64_t(16000) * c.outRate - fraction + c.rate - 1) / c.rate;
        ASSERT_EQ(mixed, std::min<int64_t>(c.frames, reachable)) << c.rate << " / " << c.outRate;
        for (int j = 0; j < mixed; ++j) {
            // Needs 64 bits: 60000 frames at 88200 already come to more than five thousand
            // million.
            const int64_t source = (fraction + int64_t(j) * c.rate) / c.outRate;
            ASSERT_EQ(acc[2 * static_cast<size_t>(j)], Unity(static_cast<int>(source % 16384)))
                << c.rate << " / " << c.outRate << " frame " << j;
        }
    }
}

// The vector run against the portable one: every sample value under a table of gains, mono
// and stereo, at every length around the vector width and every byte alignment.
TEST(SoundMix, VectorRunAddsWhatThePortableRunAdds)
{
#if defined(__SSE2__)
    // Spare bytes at the end leave room for shifting all the samples by one byte.
    std::vector<uint8_t> bytes(65536 * 2 + 8);
    const int gains[][2] = {{32767, 32767}, {0, 32767}, {1, 2}, {16384, 12345}, {32766, 0}};
    for (const auto& g : gains) {
        for (int channels = 1; channels <= 2; ++channels) {
            // With offset 1 every sample sits on an odd address, so the vector code may not rely
            // on aligned loads.
            for (int offset = 0; offset < 2; ++offset) {
                for (int v = 0; v < 65536; ++v) {
                    const int16_t s = static_cast<int16_t>(v - 32768);
                    std::memcpy(bytes.data() + offset + 2 * v, &s, 2);
                }
                const int count = 65536 / channels;
                // Starting from 7 instead of 0 shows that both runs add to what is there and do
                // not overwrite it.
                std::vector<int32_t> portable(2 * static_cast<size_t>(count), 7);
                std::vector<int32_t> vector = portable;
                TorvelSoundAddRun16Portable(portable.data(), bytes.data() + offset, count, channels,
                                            g[0], g[1]);
                TorvelSoundAddRun16Sse2(vector.data(), bytes.data() + offset, count, channels, g[0],
                                        g[1]);
                ASSERT_EQ(portable, vector) << g[0] << "," << g[1] << " channels " << channels;
            }
        }
    }
    // Lengths 0 to 10 exercise the leftover frames after the last full vector. All 11 frames are
    // compared each time, so a write past the count shows, and a count of 0 must change nothing.
    for (int count = 0; count < 11; ++count) {
        std::vector<int32_t> portable(2 * 11, -3), vector(2 * 11, -3);
        TorvelSoundAddRun16Portable(portable.data(), bytes.data() + 1, count, 2, 300, 200);
        TorvelSoundAddRun16Sse2(vector.data(), bytes.data() + 1, count, 2, 300, 200);
        EXPECT_EQ(portable, vector) << count;
    }
#endif
}
