// Start-up on a machine without a sound card: a quick 9, nothing on the standard error
// stream, and an engine that stays usable as a silent one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "SoundTestVoices.h"
#include "TorvelSound/TorvelSoundEngine.h"

TEST(SoundNoDevice, InitializeAnswersNineQuicklyAndQuietly)
{
    const char* scratch = std::getenv("THORNET_SCRATCH");
    const std::string dir = scratch ? scratch : ".";
    {
        // "default" names a card this machine does not have.
        std::ofstream rc(dir + "/.asoundrc", std::ios::trunc);
        rc << "pcm.!default {\n  type hw\n  card 31\n}\n";
    }
    setenv("HOME", dir.c_str(), 1);

    const std::string errors = dir + "/stderr.txt";
    fflush(stderr);
    const int saved = dup(2);
    const int file = open(errors.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    dup2(file, 2);
    close(file);

    const auto start = std::chrono::steady_clock::now();
    CTorvelSoundEngine engine;
    const int result = engine.Initialize(nullptr, 44100, 16, 2, 0, 0, 0);
    const auto took = std::chrono::steady_clock::now() - start;
    engine.SetPaused(1);
    engine.SetPaused(0);
    const int mixed = engine.Mix(0);
    engine.Shutdown();

    fflush(stderr);
    dup2(saved, 2);
    close(saved);

    EXPECT_EQ(result, 9);
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(mixed, 3);
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "");
    // A voice cannot be made for an engine that has no output, and nothing breaks.
    CTorvelSoundBuffer voice;
    EXPECT_EQ(voice.Create(&engine, nullptr, 100, 0), 1);
    voice.Release();
}
