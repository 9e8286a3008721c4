// The mixer's thread against the main thread and a loader thread: voices made, played, changed
// and released while periods are being mixed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "SoundTestDevice.h"
#include "SoundTestVoices.h"
#include "TorvelSound/TorvelSoundEngine.h"
#include "TorvelSound/TorvelSoundWave.h"
#include "tests/support/WaitUntil.h"

namespace {

// A small 16-bit mono PCM WAVE.
std::vector<uint8_t> TinyWave(int frames)
{
    std::vector<uint8_t> w = {'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                              't',  ' ',  16,  0,   0, 0, 1,  0, 1,   0,   0x22, 0x56, 0,   0,
                              0x44, 0xAC, 0,   0,   2, 0, 16, 0, 'd', 'a', 't',  'a'};
    const uint32_t bytes = static_cast<uint32_t>(frames * 2);
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(bytes >> (8 * i)));
    for (int i = 0; i < frames; ++i) {
        w.push_back(static_cast<uint8_t>(i));
        w.push_back(static_cast<uint8_t>(i >> 8));
    }
    return w;
}

void WaitForPeriods(CRecordingSoundDevice& device, int periods)
{
    WaitFor(
        std::chrono::seconds(20), [&] { return device.Periods() >= periods; },
        std::chrono::milliseconds(2));
}

} // namespace

TEST(SoundThreads, VoicesComeAndGoWhileTheMixerRuns)
{
    CRecordingSoundDevice device;
    CTorvelSoundEngine engine;
    engine.SetDevice(&device);
    ASSERT_EQ(engine.Initialize(nullptr, 22050, 16, 2, 0, 0, 0), 1);

    std::atomic<bool> stop{false};
    const std::vector<uint8_t> wave = TinyWave(3000);
    std::thread loader([&] {
        // The platform's sound loader decodes from memory while the mixer runs.
        while (!stop.load()) {
            CTorvelSoundWave source;
            if (source.LoadFromMemory(&engine, wave.data(), static_cast<int>(wave.size()), 0, 3) ==
                1) {
                EXPECT_EQ(source.Play(1, 0, TE_SOUND_FREE_VOICE), TE_OK);
                EXPECT_EQ(source.Play(0, 0, TE_SOUND_FREE_VOICE), TE_OK);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            source.Release();
        }
    });

    const int start = device.Periods();
    for (int round = 0; round < 40; ++round) {
        CTorvelSoundBuffer* voice =
            MakeVoice16(&engine, std::vector<int16_t>(4000, 3000), 1, 11025);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->Play(round & 1), TE_OK);
        EXPECT_EQ(voice->SetVolume(round * 2), TE_OK);
        EXPECT_EQ(voice->SetPan(round - 20), TE_OK);
        EXPECT_EQ(voice->SetFrequency(11025 + 500 * round), TE_OK);
        EXPECT_EQ(engine.SetVolume(100 - round), TE_OK);
        engine.SetMute(round % 7 == 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(voice->SetPosition(round * 10), TE_OK);
        EXPECT_EQ(voice->Stop(), TE_OK);
        DropVoice(voice);
    }
    WaitForPeriods(device, start + 5);
    stop.store(true);
    loader.join();
    EXPECT_GT(device.Periods(), start);
    engine.Shutdown();
    EXPECT_EQ(engine.GetVoiceCount(), 0);
}

TEST(SoundThreads, PauseStopsTheThreadAndResumeStartsIt)
{
    CRecordingSoundDevice device;
    device.canPause = false;
    CTorvelSoundEngine engine;
    engine.SetDevice(&device);
    ASSERT_EQ(engine.Initialize(nullptr, 44100, 16, 2, 0, 0, 0), 1);
    WaitForPeriods(device, 2);
    engine.SetPaused(1);
    EXPECT_FALSE(engine.HasThread());
    const int paused = device.Periods();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(device.Periods(), paused);
    engine.SetPaused(0);
    EXPECT_TRUE(engine.HasThread());
    WaitForPeriods(device, paused + 2);
    EXPECT_GE(device.Periods(), paused + 2);
    engine.Shutdown();
}

// Marks are added, removed and dropped with their voice while the mixer's thread dispatches
// them; their handler is called on that thread.
TEST(SoundThreads, MarksChangeWhileTheMixerDispatchesThem)
{
    CRecordingSoundDevice device;
    CTorvelSoundEngine engine;
    engine.SetDevice(&device);
    ASSERT_EQ(engine.Initialize(nullptr, 22050, 16, 2, 0, 0, 0), 1);

    struct CountingHandler : ITorvelSoundNotifyHandler {
        int Notify(CTorvelSoundBuffer*, int, int, unsigned, int) override
        {
            calls.fetch_add(1);
            return 1;
        }
        std::atomic<int> calls{0};
    } handler;

    for (int round = 0; round < 60; ++round) {
        // Short and looping, so position, start and stop marks all come up within a few periods.
        CTorvelSoundBuffer* voice =
            MakeVoice16(&engine, std::vector<int16_t>(600, 1000), 1, 22050, TE_SOUND_NOTIFY);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->Play(1), TE_OK);
        std::vector<int> ids;
        for (int i = 0; i < 8; ++i) {
            ids.push_back(
                voice->AddMark(&engine, &handler, i % 3, static_cast<unsigned>(i * 100), i));
            if (i % 2) voice->RemoveMark(ids[static_cast<size_t>(i / 2)]);
        }
        // Two more periods: the check after the first of them saw the voice play with its marks.
        const int periods = device.Periods();
        WaitForPeriods(device, periods + 2);
        if (round % 3 == 0) {
            EXPECT_EQ(voice->Stop(), TE_OK);
        }
        DropVoice(voice);
    }
    engine.Shutdown();
    EXPECT_GT(handler.calls.load(), 0);
}

// A source whose voices share one sample block is restarted, moved and stopped voice by voice
// and released while the mixer reads all of them.
TEST(SoundThreads, SharedVoicesChangeAndGoWhileMixed)
{
    CRecordingSoundDevice device;
    CTorvelSoundEngine engine;
    engine.SetDevice(&device);
    ASSERT_EQ(engine.Initialize(nullptr, 44100, 16, 2, 0, 0, 0), 1);
    const std::vector<uint8_t> wave = TinyWave(5000);
    for (int round = 0; round < 40; ++round) {
        CTorvelSoundWave source;
        ASSERT_EQ(source.LoadFromMemory(&engine, wave.data(), static_cast<int>(wave.size()), 0, 4),
                  1);
        for (int v = 0; v < source.GetVoiceCount(); ++v) EXPECT_EQ(source.Play(v & 1, v, 0), TE_OK);
        WaitForPeriods(device, device.Periods() + 1);
        for (int v = 0; v < source.GetVoiceCount(); ++v) {
            EXPECT_EQ(source.Restart(1, v, 0), TE_OK);
            source.SetPosition(round * 37 + v, v);
            source.SetFrequency(8000 + 1000 * v, v);
            if (v == round % 5) {
                EXPECT_EQ(source.StopAndRewind(v), TE_OK);
            }
        }
        if (round & 1) WaitForPeriods(device, device.Periods() + 1);
        source.Release();
        EXPECT_EQ(source.GetVoiceCount(), 0);
    }
    engine.Shutdown();
    EXPECT_EQ(engine.GetVoiceCount(), 0);
}
