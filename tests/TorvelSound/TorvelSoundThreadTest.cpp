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

namespace {

// A small 16-bit mono PCM WAVE.
std::vector<uint8_t> TinyWave(int frames)
{
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
    const uint32_t bytes = static_cast<uint32_t>(frames * 2);
    for (int i = 0; i < 4; ++i)
        w.push_back(static_cast<uint8_t>(bytes >> (8 * i)));
    for (int i = 0; i < frames; ++i) {
        w.push_back(static_cast<uint8_t>(i));
        w.push_back(static_cast<uint8_t>(i >> 8));
    }
    return w;
}

void WaitForPeriods(CRecordingSoundDevice& device, int periods)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (device.Periods() < periods && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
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
            if (source.LoadFromMemory(&engine, wave.data(), static_cast<int>(wave.size()), 0, 3) == 1) {
                source.Play(1, 0, TE_SOUND_FREE_VOICE);
                source.Play(0, 0, TE_SOUND_FREE_VOICE);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            source.Release();
        }
    });

    const int start = device.Periods();
    for (int round = 0; round < 40; ++round) {
        CTorvelSoundBuffer* voice = MakeVoice16(&engine, std::vector<int16_t>(4000, 3000), 1, 11025);
        ASSERT_NE(voice, nullptr);
        voice->Play(round & 1);
        voice->SetVolume(round * 2);
        voice->SetPan(round - 20);
        voice->SetFrequency(11025 + 500 * round);
        engine.SetVolume(100 - round);
        engine.SetMute(round % 7 == 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        voice->SetPosition(round * 10);
        voice->Stop();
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
