// The engine on ALSA's "file" plugin over a null device: the bytes ALSA receives are the mixed
// samples, written by the mixer's own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "SoundTestVoices.h"
#include "TorvelSound/TorvelSoundEngine.h"
#include "tests/support/WaitUntil.h"

namespace {

std::string Scratch()
{
    const char* dir = std::getenv("THORNET_SCRATCH");
    return dir ? dir : ".";
}

} // namespace

TEST(SoundAlsa, FileDeviceReceivesTheMixedSamples)
{
    const std::string capture = Scratch() + "/capture.raw";
    std::remove(capture.c_str());
    {
        // HOME is the test's scratch folder, so ALSA reads this instead of the user's own.
        std::ofstream rc(Scratch() + "/.asoundrc", std::ios::trunc);
        rc << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" << capture
           << "\"\n  format \"raw\"\n}\n";
    }
    setenv("HOME", Scratch().c_str(), 1);

    CTorvelSoundEngine engine;
    ASSERT_EQ(engine.Initialize(nullptr, 44100, 16, 2, 0, 0, 0), 1);
    // Six periods of 2096 frames.
    EXPECT_EQ(engine.GetDevice()->GetPeriodFrames(), 2096);
    EXPECT_EQ(engine.GetDevice()->GetBufferFrames(), 12576);
    const int frames = 3000;
    std::vector<int16_t> samples(frames);
    for (int i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>(1000 + i);
    CTorvelSoundBuffer* voice = MakeVoice16(&engine, samples, 1, engine.GetOutputFormat()->rate);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->SetPan(100), TE_OK);
    EXPECT_EQ(voice->Play(0), TE_OK);
    WaitFor(std::chrono::seconds(10), [&] { return !voice->IsPlaying(); });
    EXPECT_FALSE(voice->IsPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    DropVoice(voice);
    engine.Shutdown();

    std::ifstream in(capture, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), static_cast<size_t>(frames) * 4);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    // Periods of silence come first; then the voice on the right channel only.
    size_t first = 0;
    while (first + 1 < out.size() && out[first + 1] == 0) first += 2;
    ASSERT_LE(first + static_cast<size_t>(frames) * 2, out.size());
    for (int i = 0; i < frames; ++i) {
        const int expected = (((32766 * (1000 + i)) >> 15) * 32766) >> 15;
        ASSERT_EQ(out[first + 2 * i], 0) << i;
        ASSERT_EQ(out[first + 2 * i + 1], expected) << i;
    }
    for (size_t i = first + static_cast<size_t>(frames) * 2; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "after the voice ended, at " << i;
}
