// The engine through a recording device: output format choice, periods, master gains, voices,
// mute, pause and resume, notification marks.
#include <gtest/gtest.h>

#include <vector>

#include "SoundTestDevice.h"
#include "SoundTestVoices.h"
#include "engine/runtime/TorvelMatrix4.h"
#include "engine/runtime/TorvelVector.h"
#include "TorvelSound/TorvelSoundEngine.h"

namespace {

// Drives the engine by hand: TE_SOUND_NO_THREAD leaves mixing to the test, so one Update call
// gives exactly one period and the results do not depend on timing.
class SoundEngineTest : public ::testing::Test {
protected:
    // Called by each test rather than from SetUp, so a test can set the device's fields first. A
    // failed ASSERT here returns only from Start, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void Start(int rate = 44100, int bits = 16, int channels = 2, int bytes = 0)
    {
        engine.SetDevice(&device);
        ASSERT_EQ(engine.Initialize(nullptr, rate, bits, channels, 0, TE_SOUND_NO_THREAD, bytes),
                  1);
    }
    void TearDown() override { engine.Shutdown(); }

    // The samples of the next period.
    std::vector<int16_t> NextPeriod()
    {
        // The device never clears what it has recorded, so the new period is whatever lies beyond
        // the old size.
        const size_t before = device.Samples16().size();
        engine.Update();
        std::vector<int16_t> all = device.Samples16();
        return std::vector<int16_t>(all.begin() + static_cast<long>(before), all.end());
    }

    // Declared before the engine so that it is destroyed after it; the engine is given a pointer
    // to this device.
    CRecordingSoundDevice device;
    CTorvelSoundEngine engine;
};

} // namespace

TEST_F(SoundEngineTest, DefaultOutputHasPeriodsOf2096Frames)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The numbers hang together: 2096 frames of 4 bytes make 8384 bytes, and two accumulator
    // entries per frame make 4192.
    EXPECT_EQ(engine.GetPeriodBytes(), 8384);
    EXPECT_EQ(engine.GetPeriodFrames(), 2096);
    EXPECT_EQ(engine.GetAccumulatorEntries(), 4192);
    EXPECT_EQ(device.periodFrames, 2096);
    EXPECT_EQ(engine.GetBufferBytes(), 50000);
    EXPECT_EQ(engine.GetVolume(), 100);
    EXPECT_EQ(NextPeriod().size(), 4192u);
}

TEST(SoundEngineFormat, ChoosesTheClosestSupportedFormat)
{
    // Closest does not mean the smallest difference in hertz: 16000 is 4975 away from 11025 and
    // 6050 away from 22050, yet 22050 is expected. Unsupported depths and channel counts come down
    // to 16 bits and 2 channels.
    struct Case {
        int rate, bits, channels;
        int expectRate, expectBits, expectChannels;
    } cases[] = {
        {48000, 16, 2, 44100, 16, 2}, {11025, 8, 1, 11025, 8, 1},   {44100, 24, 2, 44100, 16, 2},
        {12000, 16, 1, 11025, 16, 1}, {16000, 16, 1, 22050, 16, 1}, {96000, 8, 6, 44100, 8, 2},
    };
    for (const Case& c : cases) {
        CRecordingSoundDevice device;
        CTorvelSoundEngine engine;
        engine.SetDevice(&device);
        ASSERT_EQ(engine.Initialize(nullptr, c.rate, c.bits, c.channels, 0, TE_SOUND_NO_THREAD, 0),
                  1);
        const TorvelSoundFormat* f = engine.GetOutputFormat();
        EXPECT_EQ(f->rate, c.expectRate) << c.rate;
        EXPECT_EQ(f->bits, c.expectBits) << c.bits;
        EXPECT_EQ(f->channels, c.expectChannels) << c.channels;
        // The period must stay a multiple of 16 bytes in every format, as 8384 = 524 x 16 is in
        // the default one.
        EXPECT_EQ(engine.GetPeriodBytes() % 16, 0);
        engine.Shutdown();
    }
}

TEST(SoundEngineFormat, TwelveFormatsFromTheRichest)
{
    CTorvelPtrArrayOf<TorvelSoundFormat> formats;
    CTorvelSoundEngine::GetSupportedFormats(&formats);
    ASSERT_EQ(formats.Count(), 12);
    const int rates[] = {44100, 22050, 11025};
    // The rate changes fastest, then the bits, then the channels. Entry 4 is therefore 22050 Hz, 8
    // bits, stereo: 4 % 3 picks the second rate, 4 / 3 is odd, and 4 is below 6.
    for (int i = 0; i < 12; ++i) {
        auto* f = formats.At(i);
        EXPECT_EQ(f->rate, rates[i % 3]) << i;
        EXPECT_EQ(f->bits, (i / 3) % 2 ? 8 : 16) << i;
        EXPECT_EQ(f->channels, i < 6 ? 2 : 1) << i;
        EXPECT_EQ(f->blockAlign, f->bits / 8 * f->channels) << i;
        // The array holds plain pointers, and the test deletes each format itself.
        delete f;
    }
}

TEST(SoundEngineFormat, FailedDeviceLeavesTheEngineShutDown)
{
    CRecordingSoundDevice device;
    device.failOpen = true;
    CTorvelSoundEngine engine;
    engine.SetDevice(&device);
    EXPECT_EQ(engine.Initialize(nullptr, 44100, 16, 2, 0, TE_SOUND_NO_THREAD, 0), 9);
    // After the failed start, mixing must answer with an error code even with no output to write
    // to, and Shutdown must still be callable.
    EXPECT_EQ(engine.Mix(0), 3);
    EXPECT_EQ(engine.GetVoiceCount(), 0);
    engine.Shutdown();
}

TEST_F(SoundEngineTest, VoiceAndMasterGainsShapeTheOutput)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // A constant signal makes the expected output independent of the position, and 20000 frames
    // outlast the 2096 of one period.
    CTorvelSoundBuffer* voice = MakeVoice16(&engine, std::vector<int16_t>(20000, 16000), 1, 44100);
    ASSERT_NE(voice, nullptr);
    // Silence on one side can come from the voice's pan or the master's, and either volume at 0
    // silences both sides. In the first row 16000 becomes 15999 after the voice gain and 15998
    // after the master gain, since each shift rounds down.
    struct Case {
        int volume, pan, masterVolume, masterPan;
        bool leftSilent, rightSilent;
        int left; // expected left sample, -1 when not checked
    } cases[] = {
        {100, 0, 100, 0, false, false, (((32767 * 16000) >> 15) * int64_t{32766}) >> 15},
        {100, 100, 100, 0, true, false, -1},
        {100, -100, 100, 0, false, true, -1},
        {100, 0, 100, -100, false, true, -1},
        {100, 0, 0, 0, true, true, -1},
        {0, 0, 100, 0, true, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(voice->SetVolume(c.volume), TE_OK);
        EXPECT_EQ(voice->SetPan(c.pan), TE_OK);
        EXPECT_EQ(engine.SetVolume(c.masterVolume), TE_OK);
        engine.SetPan(c.masterPan);
        // Each row starts again from the first frame, because the voice is still looping from the
        // row before.
        EXPECT_EQ(voice->SetPosition(0), TE_OK);
        EXPECT_EQ(voice->Play(1), TE_OK);
        const std::vector<int16_t> out = NextPeriod();
        ASSERT_EQ(out.size(), 4192u);
        EXPECT_EQ(out[0] == 0, c.leftSilent)
            << c.volume << " " << c.pan << " " << c.masterVolume << " " << c.masterPan;
        EXPECT_EQ(out[1] == 0, c.rightSilent)
            << c.volume << " " << c.pan << " " << c.masterVolume << " " << c.masterPan;
        if (c.left >= 0) {
            EXPECT_EQ(out[0], c.left);
        }
    }
    DropVoice(voice);
}

TEST_F(SoundEngineTest, SeveralVoicesAddUpAndSaturate)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<CTorvelSoundBuffer*> voices;
    for (int i = 0; i < 4; ++i) {
        // Each voice needs more than the 4192 frames that the two periods below consume, or the
        // second check would read silence.
        voices.push_back(MakeVoice16(&engine, std::vector<int16_t>(5000, 32767), 1, 44100));
        EXPECT_EQ(voices.back()->Play(0), TE_OK);
    }
    std::vector<int16_t> out = NextPeriod();
    // Four voices near full scale sum to about 131000, which must clamp to 32767 and not wrap to a
    // negative sample.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 32767);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(voices[i]->Stop(), TE_OK);
    EXPECT_EQ(voices[0]->SetVolume(50), TE_OK);
    out = NextPeriod();
    // With one voice left at half volume nothing clamps, so the rounding of every gain stage
    // shows: 16383 becomes 16382, then 16381, then 16380.
    EXPECT_EQ(out[0], ((((16383 * 32767) >> 15) * 32767) >> 15) * 32766 >> 15);
    for (auto* v : voices) DropVoice(v);
}

TEST_F(SoundEngineTest, MutedOutputIsSilentWhileVoicesAdvance)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CTorvelSoundBuffer* voice = MakeVoice16(&engine, std::vector<int16_t>(10000, 9000), 1, 44100);
    EXPECT_EQ(voice->Play(0), TE_OK);
    engine.SetMute(1);
    EXPECT_EQ(engine.SetVolume(40), TE_OK);
    EXPECT_EQ(engine.GetVolume(), 40); // kept for later, not applied
    const std::vector<int16_t> out = NextPeriod();
    for (int16_t s : out) ASSERT_EQ(s, 0);
    // Positions count bytes: 2096 mono frames of 2 bytes. The voice moves on by a full period
    // although nothing is heard.
    EXPECT_EQ(voice->GetPosition(), 2096 * 2);
    engine.SetMute(0);
    // Unmuting brings back the volume from before the mute, not the 40 set in between.
    EXPECT_EQ(engine.GetVolume(), 100);
    EXPECT_NE(NextPeriod()[0], 0);
    DropVoice(voice);
}

TEST_F(SoundEngineTest, PauseStopsEveryVoiceAndResumeReopens)
{
    device.canPause = false;
    ASSERT_NO_FATAL_FAILURE(Start());
    CTorvelSoundBuffer* voice = MakeVoice16(&engine, std::vector<int16_t>(10000, 9000), 2, 22050);
    EXPECT_EQ(voice->Play(1), TE_OK);
    engine.SetPaused(1);
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_FALSE(device.IsOpen()); // a device that cannot pause is closed
    engine.SetPaused(0);
    EXPECT_TRUE(device.IsOpen());
    // One open comes from Initialize and the second from resuming, because pausing closed this
    // device.
    EXPECT_EQ(device.opens, 2);
    EXPECT_FALSE(voice->IsPlaying()); // nothing resumes by itself
    // Pausing has stopped the voice, so it needs its own Play call before sound returns.
    EXPECT_EQ(voice->Play(1), TE_OK);
    EXPECT_NE(NextPeriod()[0], 0);
    DropVoice(voice);
}

TEST_F(SoundEngineTest, PausableDevicePausesInPlace)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    engine.SetPaused(1);
    engine.SetPaused(1);
    engine.SetPaused(0);
    // The repeated pause must not reach the device: only changes of state are passed on, one 1 and
    // one 0.
    EXPECT_EQ(device.pauses, (std::vector<int>{1, 0}));
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.opens, 1);
}

TEST_F(SoundEngineTest, VoiceListRefusesDuplicatesAndStrangers)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CTorvelSoundBuffer* voice = MakeVoice16(&engine, std::vector<int16_t>(100, 1), 1, 44100);
    // Creating the voice has already registered it, so adding it again is refused with 0. The
    // other refusals have codes of their own: 2 for a null pointer and 8 for a voice that is not
    // in the list.
    EXPECT_EQ(engine.AddVoice(voice), 0);
    EXPECT_EQ(engine.AddVoice(nullptr), 2);
    EXPECT_EQ(engine.RemoveVoice(nullptr), 2);
    EXPECT_EQ(engine.RemoveVoice(voice), 1);
    EXPECT_EQ(engine.RemoveVoice(voice), 8);
    EXPECT_EQ(engine.RemoveNotifyVoice(voice), 8);
    // Put back on the list so that the final count of 0 shows that dropping a voice also takes it
    // off.
    EXPECT_EQ(engine.AddVoice(voice), TE_OK);
    DropVoice(voice);
    EXPECT_EQ(engine.GetVoiceCount(), 0);
}

namespace {

struct Recorded {
    int kind;
    int id;
    unsigned value;
    int user;
};

// Keeps the calls in the order they arrive, so a test can check the sequence as well as the
// contents.
class RecordingHandler : public ITorvelSoundNotifyHandler {
public:
    int Notify(CTorvelSoundBuffer*, int kind, int id, unsigned value, int user) override
    {
        calls.push_back({kind, id, value, user});
        return 1;
    }
    std::vector<Recorded> calls;
};

} // namespace

TEST_F(SoundEngineTest, MarksReportStartPositionStopAndWrap)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // 3000 frames of 16-bit mono: 6000 bytes, a little under three periods.
    CTorvelSoundBuffer* voice =
        MakeVoice16(&engine, std::vector<int16_t>(3000, 100), 1, 44100, TE_SOUND_NOTIFY);
    RecordingHandler handler;
    const int started = voice->AddMark(&engine, &handler, TE_SOUND_MARK_STARTED, 0, 7);
    const int reached = voice->AddMark(&engine, &handler, TE_SOUND_MARK_POSITION, 4000, 8);
    const int stopped = voice->AddMark(&engine, &handler, TE_SOUND_MARK_STOPPED, 0, 9);
    EXPECT_NE(started, reached);
    EXPECT_EQ(voice->Play(0), TE_OK);
    engine.Update(); // position 4192
    engine.Update(); // ended: stopped at 0
    engine.Update();
    // Three marks give three calls over three updates, so no mark fires twice in one run of the
    // voice.
    ASSERT_EQ(handler.calls.size(), 3u);
    // The position mark is reported ahead of the start mark, although the voice had to start
    // first.
    EXPECT_EQ(handler.calls[0].id, reached);
    // The value is where the period ended, 4192, not the 4000 the mark was set at; marks are
    // checked once per period, not per sample.
    EXPECT_EQ(handler.calls[0].value, 4192u);
    EXPECT_EQ(handler.calls[0].user, 8);
    EXPECT_EQ(handler.calls[1].id, started);
    EXPECT_EQ(handler.calls[2].id, stopped);
    EXPECT_EQ(handler.calls[2].user, 9);

    // A looping voice fires its position mark again after wrapping.
    handler.calls.clear();
    // Only the position mark stays, so later calls can be counted for it alone.
    voice->RemoveMark(started);
    voice->RemoveMark(stopped);
    EXPECT_EQ(voice->SetPosition(0), TE_OK);
    EXPECT_EQ(voice->Play(1), TE_OK);
    // Twelve periods cover 12 x 4192 = 50304 bytes, a little over eight passes through the
    // 6000-byte sound. Asking for two firings is enough to show that the mark is armed again after
    // a wrap.
    for (int i = 0; i < 12; ++i) engine.Update();
    int fired = 0;
    for (const Recorded& r : handler.calls) fired += r.id == reached;
    EXPECT_GE(fired, 2);
    DropVoice(voice);
}

// A 3-D voice: its side from its position, its level from its distance, its pitch from its
// velocity along the line to the listener.
TEST_F(SoundEngineTest, PlacedVoicesPanAttenuateAndShift)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CTorvelSoundBuffer* voice =
        MakeVoice16(&engine, std::vector<int16_t>(20000, 16000), 1, 44100, TE_SOUND_3D);
    CTorvelMatrix4 listener;
    listener.SetIdentity();
    CTorvelMatrix4 placed;
    const CTorvelVector3 still{0, 0, 0};
    // The listener stays at the origin. A source 20 away is still at full level, the same 15998 as
    // an unplaced voice, and one 40 away is at half. In the last row the source moves towards the
    // listener at 34, and 2305 frames consumed is about 1.1 times the usual 2096.
    struct Case {
        float x, y, z;
        CTorvelVector3 velocity;
        bool leftSilent;
        bool rightSilent;
        int leftLevel; // -1 when not checked
        int advancedFrames;
    } cases[] = {
        {10, 0, 0, still, true, false, -1, 2096},
        {-10, 0, 0, still, false, true, -1, 2096},
        {0, 0, -20, still, false, false, 15998, 2096},
        {0, 0, -40, still, false, false, 7998, 2096},
        {0, 0, -40, {0, 0, 34}, false, false, -1, 2305},
    };
    for (const Case& c : cases) {
        placed.SetIdentity();
        // Elements 12 to 14 of the matrix hold the translation, here the voice's place.
        placed.m[12] = c.x;
        placed.m[13] = c.y;
        placed.m[14] = c.z;
        ASSERT_EQ(voice->Set3D(&c.velocity, &placed, &still, &listener), 1);
        EXPECT_EQ(voice->SetPosition(0), TE_OK);
        EXPECT_EQ(voice->Play(1), TE_OK);
        const std::vector<int16_t> out = NextPeriod();
        EXPECT_EQ(out[0] == 0, c.leftSilent) << c.x << " " << c.z;
        EXPECT_EQ(out[1] == 0, c.rightSilent) << c.x << " " << c.z;
        if (c.leftLevel >= 0) {
            // The tolerance of 2 allows for rounding in the distance and gain steps.
            EXPECT_NEAR(out[0], c.leftLevel, 2) << c.z;
        }
        // The bytes consumed reveal the pitch, because a raised rate reads more source frames for
        // the same output.
        EXPECT_EQ(voice->GetPosition(), c.advancedFrames * 2) << c.x << " " << c.z;
    }
    DropVoice(voice);
}

// What the main thread does to a voice while the mixer's thread is inside a period wins over
// the mixer's write-back at the period's end; with no such change the write-back lands.
TEST_F(SoundEngineTest, ChangesMadeDuringAPeriodSurviveItsWriteBack)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CTorvelSoundBuffer* voice = MakeVoice16(&engine, std::vector<int16_t>(8000, 100), 1, 44100);
    ASSERT_NE(voice, nullptr);
    enum Change { NONE, REWIND, PLAY, RESTART, STOP };
    // Position and playing state are judged separately: after STOP the mixer's 6000 still lands,
    // but its playing flag does not. PLAY on a voice already playing leaves the flag as it was and
    // must still beat the mixer's report of an end, so comparing flags would not be enough.
    struct Case {
        Change change;
        bool mixerEnds; // the mixer ran the voice to its end in this period
        int position;
        bool playing;
    } cases[] = {
        {NONE, false, 6000, true},  {NONE, true, 0, false},    {REWIND, false, 0, true},
        {PLAY, true, 0, true},      {RESTART, false, 0, true}, {RESTART, true, 0, true},
        {STOP, false, 6000, false},
    };
    for (const Case& c : cases) {
        // A start at 2000 differs from both the rewound 0 and the mixer's 6000, so the final
        // position tells which side won.
        EXPECT_EQ(voice->SetPosition(2000), TE_OK);
        EXPECT_EQ(voice->Play(0), TE_OK);
        // Marks the beginning of a period: Advance is later given this state to tell whether the
        // voice was changed in between. The switch plays the main thread's part, so no real thread
        // is needed.
        const CTorvelSoundBuffer::MixState from = voice->TakeMixState();
        switch (c.change) {
        case REWIND: EXPECT_EQ(voice->SetPosition(0), TE_OK); break;
        case PLAY: EXPECT_EQ(voice->Play(0), TE_OK); break;
        case RESTART:
            EXPECT_EQ(voice->Stop(), TE_OK);
            EXPECT_EQ(voice->SetPosition(0), TE_OK);
            EXPECT_EQ(voice->Play(0), TE_OK);
            break;
        case STOP: EXPECT_EQ(voice->Stop(), TE_OK); break;
        case NONE: break;
        }
        // Reports what a mixer would: position 6000 and still playing, or position 0 and stopped
        // when the sound ran out.
        voice->Advance(from, c.mixerEnds ? 0 : 6000, 0, !c.mixerEnds);
        EXPECT_EQ(voice->GetPosition(), c.position) << c.change << " " << c.mixerEnds;
        EXPECT_EQ(voice->IsPlaying() != 0, c.playing) << c.change << " " << c.mixerEnds;
    }
    DropVoice(voice);
}
