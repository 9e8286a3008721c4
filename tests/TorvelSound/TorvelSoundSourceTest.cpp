// Sources and their voices: voice choice, bad indices, clamping setters, shared data.
#include <gtest/gtest.h>

#include <vector>

#include "SoundTestDevice.h"
#include "TorvelSound/TorvelSoundEngine.h"
#include "TorvelSound/TorvelSoundWave.h"

namespace {

// Runs the engine on a recording device without a mixer thread, so no voice advances on its own
// and positions can be compared exactly.
class SoundSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device has to be in place before Initialize, which opens the engine's output.
        engine.SetDevice(&device);
        ASSERT_EQ(engine.Initialize(nullptr, 44100, 16, 2, 0, TE_SOUND_NO_THREAD, 0), 1);
    }
    void TearDown() override
    {
        // The source gives up its voices while the engine they belong to is still running.
        source.Release();
        engine.Shutdown();
    }

    CRecordingSoundDevice device;
    CTorvelSoundEngine engine;
    CTorvelSoundWave source;
};

TorvelSoundFormat Format(int bits, int channels)
{
    TorvelSoundFormat f;
    TorvelSoundSetFormat(22050, bits, channels, &f);
    return f;
}

} // namespace

TEST_F(SoundSourceTest, FreeVoiceAndRestartWhenAllPlay)
{
    const TorvelSoundFormat f = Format(16, 1);
    // The last argument is the highest voice index, not a count: 2 makes voices 0, 1 and 2.
    ASSERT_EQ(source.CreateSilent(&engine, &f, 1000, 0, 2), 1);
    EXPECT_EQ(source.GetLastVoiceIndex(), 2);
    EXPECT_EQ(engine.GetVoiceCount(), 3);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(source.Play(0, v, 0), TE_OK);
    source.SetPosition(500, 0);
    // With every voice playing there is no free one, and the answer falls back to voice 0.
    EXPECT_EQ(source.GetFreeVoice(), 0);
    // The flag overrides the index passed: voice 2 is named but voice 0 is taken. Play leaves its
    // position at 500, while Restart below rewinds it to 0.
    EXPECT_EQ(source.Play(1, 2, TE_SOUND_FREE_VOICE), 1);
    EXPECT_EQ(source.GetPosition(0), 500); // played on from where it was
    EXPECT_EQ(source.Restart(0, 2, TE_SOUND_FREE_VOICE), 1);
    EXPECT_EQ(source.GetPosition(0), 0);
    EXPECT_TRUE(source.IsPlaying(0));
    source.Stop(1);
    EXPECT_EQ(source.GetFreeVoice(), 1);
}

TEST_F(SoundSourceTest, BadVoiceIndicesAnswerTheirCodes)
{
    const TorvelSoundFormat f = Format(16, 1);
    ASSERT_EQ(source.CreateSilent(&engine, &f, 1000, 0, 0), 1);
    // Only index 0 exists, so these are the first index past the end, a negative one and one far
    // outside.
    for (int bad : {1, -1, 1000}) {
        EXPECT_EQ(source.Play(0, bad, 0), 2);
        EXPECT_EQ(source.Restart(0, bad, 0), 2);
        EXPECT_EQ(source.Stop(bad), 3);
        EXPECT_EQ(source.StopAndRewind(bad), 3);
        EXPECT_EQ(source.SetPosition(0, bad), 3);
        EXPECT_EQ(source.GetPosition(bad), 3);
        EXPECT_EQ(source.SetVolume(1, bad), 3);
        EXPECT_EQ(source.SetPan(1, bad), 3);
        EXPECT_EQ(source.SetFrequency(1, bad), 3);
        EXPECT_EQ(source.Set3D(nullptr, nullptr, nullptr, nullptr, bad), 3);
        // From here the getters answer 0 or null for a bad index, unlike GetPosition above, which
        // answers the code 3.
        EXPECT_EQ(source.GetVolume(bad), 0);
        EXPECT_EQ(source.GetPan(bad), 0);
        EXPECT_EQ(source.GetFrequency(bad), 0);
        EXPECT_EQ(source.IsPlaying(bad), 0);
        EXPECT_EQ(source.GetVoice(bad), nullptr);
    }
}

TEST_F(SoundSourceTest, SettersClamp)
{
    const TorvelSoundFormat f = Format(16, 1);
    ASSERT_EQ(source.CreateSilent(&engine, &f, 1000, 0, 0), 1);
    // One input goes to all four setters. With a length of 1000, an input of 1000000 gives
    // position 999, volume and pan 100 and rate 88200, while 500 is a valid position but is raised
    // to the lowest rate, 1000.
    struct Case {
        int in, position, volume, pan, rate;
    } cases[] = {
        {1000000, 999, 100, 100, 88200}, {-5, 0, 0, -5, 88200},  {-500, 0, 0, -100, 88200},
        {500, 500, 100, 100, 1000},      {50, 50, 50, 50, 1000},
    };
    for (const Case& c : cases) {
        source.SetPosition(c.in, 0);
        EXPECT_EQ(source.SetVolume(c.in, 0), TE_OK);
        EXPECT_EQ(source.SetPan(c.in, 0), TE_OK);
        source.SetFrequency(c.in, 0);
        EXPECT_EQ(source.GetPosition(0), c.position) << c.in;
        EXPECT_EQ(source.GetVolume(0), c.volume) << c.in;
        EXPECT_EQ(source.GetPan(0), c.pan) << c.in;
        EXPECT_EQ(source.GetFrequency(0), c.rate) << c.in;
    }
    // A negative rate ends at the upper limit, not the lower one, as it would if read as a huge
    // unsigned number.
    source.SetFrequency(-1, 0);
    EXPECT_EQ(source.GetFrequency(0), 88200);
}

TEST_F(SoundSourceTest, EightBitVoicesStartSilentAndShareTheirData)
{
    const TorvelSoundFormat f = Format(8, 2);
    ASSERT_EQ(source.CreateSilent(&engine, &f, 777, 0, 3), 1);
    CTorvelSoundBuffer* first = source.GetVoice(0);
    uint8_t* data = nullptr;
    int length = 0;
    // Offset 0 and size 0 ask for the whole buffer, so the length comes back as 777. A second lock
    // before Unlock is refused with 1000.
    ASSERT_EQ(first->Lock(0, 0, &data, &length, 1), 1);
    EXPECT_EQ(first->Lock(0, 0, &data, &length, 1), 1000);
    first->Unlock();
    ASSERT_EQ(first->Lock(0, 0, &data, &length, 1), 1);
    ASSERT_EQ(length, 777);
    // Unsigned 8-bit samples are centred on 128; a block of zeros would be the lowest level, not
    // silence.
    for (int i = 0; i < length; ++i) ASSERT_EQ(data[i], 128);
    first->Unlock();
    for (int v = 1; v <= 3; ++v) {
        EXPECT_EQ(source.GetVoice(v)->Data(), first->Data());
        EXPECT_TRUE(source.GetVoice(v)->IsShared());
    }
    // Releasing frees the data once; AddressSanitizer sees a second free.
    source.Release();
    // A source with one voice also answers 0 here, so it is the engine's count that shows the
    // voices are gone.
    EXPECT_EQ(source.GetLastVoiceIndex(), 0);
    EXPECT_EQ(engine.GetVoiceCount(), 0);
}
