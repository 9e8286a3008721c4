// The music player on a machine whose disk is full: HOME, TMPDIR and /tmp on a tiny tmpfs
// filled to the last block, without XDG_RUNTIME_DIR. Needs root for a private mount
// namespace; skipped otherwise. One process of its own: GStreamer starts once per process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/runtime/TorvelString.h"
#include "TorvelSound/TorvelSoundMusicPlayer.h"
#include "tests/support/FullDisk.h"
#include "tests/support/WaitUntil.h"

namespace {

class SilentPlayer : public CTorvelSoundMusicPlayer {
protected:
    GstElement* MakeOutput(GstElement* pipeline, GstElement** volume) override
    {
        return MakeSilentOutput(pipeline, volume);
    }
};

} // namespace

TEST(MusicPlayerFullDisk, PlaysOnWhenNothingCanBeWritten)
{
    // The fixture lives in the build tree, not in the /tmp that is about to be replaced.
    const std::string music = std::string(SOUND_FIXTURES) + "/music.mp3";
    std::FILE* probe = std::fopen(music.c_str(), "rb");
    ASSERT_NE(probe, nullptr) << music;
    std::fclose(probe);
    const std::string home = MakeFullTmp();
    if (home.empty()) GTEST_SKIP() << "needs root and a private mount namespace";
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");

    SilentPlayer player;
    ASSERT_EQ(player.Open(nullptr, CTorvelString(music.c_str())), 1);
    player.SetVolume(40); // the volume element does the work
    ASSERT_EQ(player.Play(0), 1);
    WaitFor(
        std::chrono::seconds(20),
        [&] {
            if (player.GetPosition() >= 0.5f) return true;
            player.Run(0.02f);
            return false;
        },
        std::chrono::milliseconds(20));
    EXPECT_GE(player.GetPosition(), 0.5f);
    player.Close();
}
