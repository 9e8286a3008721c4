// Sounds made by the sound generator decode to the samples they were made from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SoundTestEngine.h"
#include "SoundTestFiles.h"
#include "TorvelSound/TorvelSoundWave.h"

namespace {

// Each test loads into the one wave, and a test that loads several sounds releases it between
// them. TearDown releases whatever is still loaded, before the fixture's own teardown.
class SoundWaveTest : public SoundEngineFixture {
protected:
    void TearDown() override
    {
        wave.Release();
        SoundEngineFixture::TearDown();
    }

    // Loads the fixture from memory; the voice's samples, or nothing on failure.
    std::vector<uint8_t> Load(const std::string& name, int extraVoices = 0)
    {
        bytes = ReadFixture(name);
        EXPECT_FALSE(bytes.empty()) << name;
        // Checked without a fatal assertion, since the function returns a value: a failed load is
        // reported here, and the caller gets an empty vector.
        const int result = wave.LoadFromMemory(&engine, bytes.data(),
                                               static_cast<int>(bytes.size()), 0, extraVoices);
        EXPECT_EQ(result, 1) << name;
        CTorvelSoundBuffer* voice = wave.GetVoice(0);
        if (result != 1 || !voice) return {};
        // A copy, so the samples stay valid after the wave is released.
        return std::vector<uint8_t>(voice->Data(), voice->Data() + voice->GetLength());
    }

    std::vector<uint8_t> bytes;
    CTorvelSoundWave wave;
};

std::vector<int16_t> As16(const std::vector<uint8_t>& data)
{
    // An odd last byte is dropped. The copy takes the bytes in the host's order, so it gives the
    // right samples on a little-endian machine.
    std::vector<int16_t> out(data.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), data.data(), out.size() * 2);
    return out;
}

// Root-mean-square difference over the first count samples, relative to the reference's.
double RelativeError(const std::vector<int16_t>& decoded, const std::vector<int16_t>& reference,
                     size_t count)
{
    // A decoded signal at 95 where the reference is 100 throughout gives 0.05. Both vectors must
    // hold at least count samples. A silent reference divides by zero, and the infinity or NaN
    // that results fails the callers' less-than checks.
    double error = 0;
    double signal = 0;
    for (size_t i = 0; i < count; ++i) {
        const double d = static_cast<double>(decoded[i]) - reference[i];
        error += d * d;
        signal += static_cast<double>(reference[i]) * reference[i];
    }
    return std::sqrt(error / signal);
}

} // namespace

TEST_F(SoundWaveTest, PcmDecodesExactly)
{
    struct Case {
        const char* name;
        int rate, bits, channels;
    } cases[] = {
        {"pcm16_mono", 22050, 16, 1},
        {"pcm16_stereo", 44100, 16, 2},
        {"pcm8_mono", 11025, 8, 1},
        {"pcm8_stereo", 22050, 8, 2},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = Load(std::string(c.name) + ".wav");
        const std::vector<int16_t> raw = ReadRawSamples(std::string(c.name) + ".raw");
        const TorvelSoundFormat* f = wave.GetFormat();
        EXPECT_EQ(f->rate, c.rate) << c.name;
        EXPECT_EQ(f->bits, c.bits) << c.name;
        EXPECT_EQ(f->channels, c.channels) << c.name;
        // The raw files hold 16-bit samples with all channels counted, so the length in bytes is
        // two per sample at 16 bits and one at 8 bits.
        EXPECT_EQ(wave.GetLength(), static_cast<int>(raw.size() * c.bits / 8)) << c.name;
        if (c.bits == 16) {
            EXPECT_EQ(As16(data), raw) << c.name;
        } else {
            ASSERT_EQ(data.size(), raw.size()) << c.name;
            for (size_t i = 0; i < raw.size(); ++i)
                ASSERT_EQ(data[i], (raw[i] >> 8) + 128) << c.name << " sample " << i;
        }
        wave.Release();
    }
}

TEST_F(SoundWaveTest, ImaAdpcmDecodesWithinItsErrorBound)
{
    struct Case {
        const char* name;
        int channels, blockAlign;
    } cases[] = {{"adpcm_mono", 1, 1024}, {"adpcm_stereo", 2, 2048}};
    for (const Case& c : cases) {
        const std::vector<int16_t> decoded = As16(Load(std::string(c.name) + ".wav"));
        const std::vector<int16_t> raw = ReadRawSamples(std::string(c.name) + ".raw");
        const TorvelSoundFormat* f = wave.GetFormat();
        EXPECT_EQ(f->bits, 16);
        EXPECT_EQ(f->channels, c.channels);
        // The voice is sized by whole blocks; the generator pads the last one with silence.
        const int perBlock = 1 + 8 * (c.blockAlign / (4 * c.channels) - 1);
        // A frame is one sample for each channel. Both cases have 1 + 8 * 255 = 2041 frames in a
        // block: one from the block's header and eight from each further 4-byte group of a
        // channel. The block count rounds up, so 2042 frames need two blocks.
        const size_t frames = raw.size() / c.channels;
        const size_t blocks = (frames + perBlock - 1) / perBlock;
        // For mono a block counts 4 * 1024 - 14 = 4082 bytes, exactly 2041 samples. For stereo it
        // counts 8178, which is 14 more than 2041 frames of 4 bytes, and 2 more are added once.
        // The frames themselves lie close together, as the block check below shows, so the surplus
        // is at the end.
        EXPECT_EQ(wave.GetLength(),
                  static_cast<int>((c.channels == 2 ? 2 : 0) + blocks * (4 * c.blockAlign - 14)));
        // Must hold before the comparisons below, which index decoded by raw's size.
        ASSERT_GE(decoded.size(), raw.size());
        EXPECT_LT(RelativeError(decoded, raw, raw.size()), 0.05) << c.name;
        // Each block starts exactly on its first sample.
        for (size_t b = 0; b * perBlock < frames; ++b) {
            // An IMA ADPCM block header stores the first sample of each channel uncompressed, so
            // these match exactly while the rest only come close. In stereo, the right channel of
            // block 1 is at 2041 * 2 + 1 = 4083.
            for (int ch = 0; ch < c.channels; ++ch) {
                ASSERT_EQ(decoded[b * perBlock * c.channels + ch],
                          raw[b * perBlock * c.channels + ch]);
            }
        }
        wave.Release();
    }
}

TEST_F(SoundWaveTest, OggVorbisDecodesCloseToTheSource)
{
    struct Case {
        const char* name;
        int rate, channels;
    } cases[] = {{"vorbis_mono", 22050, 1}, {"vorbis_stereo", 44100, 2}};
    for (const Case& c : cases) {
        const std::vector<int16_t> decoded = As16(Load(std::string(c.name) + ".ogg"));
        const std::vector<int16_t> raw = ReadRawSamples(std::string(c.name) + ".raw");
        EXPECT_EQ(wave.GetFormat()->rate, c.rate);
        EXPECT_EQ(wave.GetFormat()->channels, c.channels);
        EXPECT_EQ(wave.GetFormat()->bits, 16);
        // The decoded length may fall short by 2048 frames or run over by 4096. The subtraction is
        // unsigned, so the source must be longer than 2048 frames.
        ASSERT_GE(decoded.size(), raw.size() - 2048 * c.channels) << c.name;
        EXPECT_LE(decoded.size(), raw.size() + 4096 * c.channels) << c.name;
        // Only the part both have is compared, as the lengths may differ within the bounds above.
        const size_t compare = std::min(decoded.size(), raw.size());
        EXPECT_LT(RelativeError(decoded, raw, compare), 0.2) << c.name;
        wave.Release();
    }
}

TEST_F(SoundWaveTest, ChainedOggStreamsMakeOneVoiceInTheLastFormat)
{
    std::vector<uint8_t> chained = ReadFixture("vorbis_mono.ogg");
    const std::vector<uint8_t> second = ReadFixture("vorbis_stereo.ogg");
    const size_t firstSize = chained.size();
    chained.insert(chained.end(), second.begin(), second.end());
    ASSERT_EQ(wave.LoadFromMemory(&engine, chained.data(), static_cast<int>(chained.size()), 0, 0),
              1);
    const int both = wave.GetLength();
    EXPECT_EQ(wave.GetFormat()->channels, 2);
    EXPECT_EQ(wave.GetFormat()->rate, 44100);
    wave.Release();
    // The same buffer cut at the first stream's size, so the first stream is measured alone.
    ASSERT_EQ(wave.LoadFromMemory(&engine, chained.data(), static_cast<int>(firstSize), 0, 0), 1);
    const int first = wave.GetLength();
    wave.Release();
    ASSERT_EQ(wave.LoadFromMemory(&engine, second.data(), static_cast<int>(second.size()), 0, 0),
              1);
    // The lengths add up in bytes, so the mono stream is kept as decoded although the format
    // reported is the second's. Converting it to stereo at 44100 Hz would have enlarged its share.
    EXPECT_EQ(both, first + wave.GetLength());
}

TEST_F(SoundWaveTest, ExtraVoicesShareVoiceZero)
{
    Load("pcm16_mono.wav", 10);
    EXPECT_EQ(wave.GetLastVoiceIndex(), 10);
    // The extra voices point at the same sample memory, not at copies of it.
    EXPECT_EQ(wave.GetVoice(10)->Data(), wave.GetVoice(0)->Data());
    EXPECT_EQ(wave.GetVoice(10)->GetLength(), wave.GetLength());
}

// A loaded effect played through the engine comes out at the output rate.
TEST_F(SoundWaveTest, LoadedSoundPlaysThroughTheMixer)
{
    const std::vector<int16_t> raw = ReadRawSamples("pcm16_mono.raw");
    Load("pcm16_mono.wav");
    ASSERT_EQ(wave.Play(0, 0, 0), 1);
    engine.Update();
    const std::vector<int16_t> out = device.Samples16();
    // One update writes 2096 stereo frames.
    ASSERT_EQ(out.size(), 4192u);
    // 22050 Hz into 44100 Hz: every source sample twice, on both sides.
    for (int j = 0; j < 2096; ++j) {
        const int s = raw[j / 2];
        // Two gains of 32766 / 32768 are applied one after the other, each rounding down, so they
        // cannot be merged into one. A sample of 10000 becomes 9999 and then 9998. The products
        // stay below 2^31, so int is wide enough.
        const int expected = (((32766 * s) >> 15) * 32766) >> 15;
        ASSERT_EQ(out[2 * j], expected) << j;
        ASSERT_EQ(out[2 * j + 1], expected) << j;
    }
    // The position is in bytes of the source: 2096 output frames used up 1048 source samples of
    // two bytes.
    EXPECT_EQ(wave.GetPosition(0), 1048 * 2);
}
