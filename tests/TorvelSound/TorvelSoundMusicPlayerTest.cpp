// The music player on a generated two-second MP3, played into a silent sink in real time.
#include <gtest/gtest.h>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/TorvelString.h"
#include "TorvelSound/TorvelSoundMusicPlayer.h"

namespace {

// Holds the registered runnables without owning them, so a test can see that a successful open
// registers one entry and that closing takes it out. It never runs them: the tests call the
// player's Run themselves.
class RecordingHost : public ITorvelRunnableHost {
public:
    int AddRunnable(ITorvelRunnable* r) override
    {
        runnables.push_back(r);
        r->SetActive(1);
        // The count after adding is the result, so the first runnable gets 1 and 0 never comes
        // back.
        return static_cast<int>(runnables.size());
    }
    void RemoveRunnable(ITorvelRunnable* r) override
    {
        for (size_t i = 0; i < runnables.size(); ++i)
            if (runnables[i] == r) {
                // The erase shifts the later entries down, so the search ends here; a pointer
                // added twice loses its first entry only, and an unknown one changes nothing.
                runnables.erase(runnables.begin() + static_cast<long>(i));
                r->SetActive(0);
                return;
            }
    }
    std::vector<ITorvelRunnable*> runnables;
};

// Swaps only the output step for a silent one; everything else the tests exercise is the base
// class's own code.
class SilentPlayer : public CTorvelSoundMusicPlayer {
protected:
    GstElement* MakeOutput(GstElement* pipeline, GstElement** volume) override
    {
        return MakeSilentOutput(pipeline, volume);
    }
};

CTorvelString Fixture(const char* name)
{
    return CTorvelString((std::string(SOUND_FIXTURES) + "/" + name).c_str());
}

const CTorvelString kMusic = Fixture("music.mp3");

// Counts the criticals and warnings GLib reports from any thread while it is in scope.
class LogCounter {
public:
    // Both members are initialised before this body installs the handler, so a message from
    // another thread can be counted at once. The handler is global to the process, so nested
    // counters have to end in reverse order.
    LogCounter() { m_previous = g_log_set_default_handler(Count, this); }
    // GLib hands back only the earlier function, not its data, so it is put back with null; GLib's
    // own default handler ignores that argument.
    ~LogCounter() { g_log_set_default_handler(m_previous, nullptr); }
    int Criticals() const { return m_criticals.load(); }

private:
    static void Count(const gchar* domain, GLogLevelFlags level, const gchar* message,
                      gpointer self)
    {
        // The level is a bit mask that may carry further flags, such as the fatal one, so the bits
        // are tested rather than compared for equality.
        if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
            static_cast<LogCounter*>(self)->m_criticals.fetch_add(1);
        }
        // Counted messages are still printed, so a failing run shows what was reported.
        g_log_default_handler(domain, level, message, nullptr);
    }
    GLogFunc m_previous = nullptr;
    std::atomic<int> m_criticals{0};
};

class MusicPlayerTest : public ::testing::Test {
protected:
    // This also runs after a test that closed the player itself or stopped at a failed ASSERT, so
    // Close has to accept a closed player.
    void TearDown() override { player.Close(); }

    // Runs frames of dt seconds, in real time, until done or the time runs out.
    template <class Done>
    bool RunFrames(float seconds, Done done, float dt = 0.02f)
    {
        // Time is the sum of dt, not a clock reading: 2 seconds at the default step is about 100
        // frames, each followed by a 20 ms sleep. The real wait is a little longer, as the work in
        // Run comes on top.
        for (float t = 0; t < seconds; t += dt) {
            player.Run(dt);
            // Checked straight after the frame and before the sleep, so a state that lasts only
            // briefly is less likely to be missed.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(dt * 1000)));
        }
        return done();
    }

    // Declared before the player so that it is destroyed after it; the player is registered here
    // while open.
    RecordingHost host;
    SilentPlayer player;
};

} // namespace

TEST_F(MusicPlayerTest, OpensPlaysAndReportsTime)
{
    ASSERT_EQ(player.Open(&host, kMusic), 1);
    ASSERT_EQ(host.runnables.size(), 1u);
    EXPECT_EQ(player.GetState(), CTorvelSoundMusicPlayer::STATE_STOPPED);
    EXPECT_NEAR(player.GetDuration(), 2.0f, 0.1f);
    EXPECT_EQ(player.Play(0), 1);
    EXPECT_EQ(player.Play(0), 1); // no restart
    EXPECT_TRUE(RunFrames(2.0f, [&] { return player.GetPosition() > 0.3f; }));
    // The upper bound shows that playback keeps to real time. An output that took data as fast as
    // it came would already be near the end of the two seconds.
    EXPECT_LT(player.GetPosition(), 1.5f);
    player.Seek(1.2f);
    EXPECT_TRUE(RunFrames(1.0f, [&] { return player.GetPosition() >= 1.2f; }));
    EXPECT_EQ(player.Pause(), 1);
    EXPECT_EQ(player.GetState(), CTorvelSoundMusicPlayer::STATE_PAUSED);
    EXPECT_EQ(player.Stop(), 1);
    EXPECT_EQ(player.Stop(), 1);
    EXPECT_EQ(player.GetState(), CTorvelSoundMusicPlayer::STATE_STOPPED);
    player.Close();
    EXPECT_TRUE(host.runnables.empty());
    EXPECT_EQ(player.GetState(), CTorvelSoundMusicPlayer::STATE_CLOSED);
}

TEST_F(MusicPlayerTest, LoopsAtTheEndAndStopsWithoutLooping)
{
    ASSERT_EQ(player.Open(&host, kMusic), 1);
    ASSERT_EQ(player.Play(1), 1);
    // Leaves about 0.3 seconds to play, so the end comes well inside the frames allowed below.
    player.Seek(1.7f);
    // The end comes, the next frame restarts from the beginning.
    bool late = false;
    EXPECT_TRUE(RunFrames(3.0f, [&] {
        const float p = player.GetPosition();
        // A low position alone proves nothing, since playback also starts low. Having first seen
        // more than 1.8, a later value under 0.5 can only come from a restart.
        late = late || p > 1.8f;
        return late && p < 0.5f && player.GetState() == CTorvelSoundMusicPlayer::STATE_PLAYING;
    }));

    // Changed while the music plays, with no new call to Play.
    player.SetLoop(0);
    player.Seek(1.7f);
    EXPECT_TRUE(RunFrames(3.0f, [&] { return player.PollEndOfStream() == 1; }));
    // The condition is never true, so this runs for the full 0.1 seconds, about five frames, in
    // which an unwanted restart would show. Without looping the player stays in the playing state
    // at its end position.
    RunFrames(0.1f, [] { return false; });
    EXPECT_EQ(player.GetState(), CTorvelSoundMusicPlayer::STATE_PLAYING);
    EXPECT_GT(player.GetPosition(), 1.8f);
}

// The encoder's info frame and its start delay, at both frame sizes (the theme's 22050 Hz gives
// MPEG-2 frames of 576 samples, shorter than the delay), play through to the loop without a
// critical from GStreamer.
TEST_F(MusicPlayerTest, PlaysAndLoopsWithoutCriticals)
{
    struct Case {
        const char* file;
        float length;
    } cases[] = {{"music22k.mp3", 1.0f}, {"music.mp3", 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Made before Open and read after Close, so messages from building and taking down the
        // pipeline count too. Each file gets a fresh count.
        LogCounter log;
        ASSERT_EQ(player.Open(&host, Fixture(c.file)), 1);
        EXPECT_NEAR(player.GetDuration(), c.length, 0.1f);
        ASSERT_EQ(player.Play(1), 1);
        EXPECT_TRUE(RunFrames(2.0f, [&] { return player.GetPosition() > 0.3f; }));
        player.Seek(c.length - 0.2f);
        bool late = false;
        EXPECT_TRUE(RunFrames(3.0f, [&] {
            const float p = player.GetPosition();
            late = late || p > c.length - 0.1f;
            // The lower bound of 0.1 requires the music to move on after the restart, not merely
            // to report position zero.
            return late && p > 0.1f && p < 0.5f;
        })) << "the music restarts after its end";
        player.Close();
        EXPECT_EQ(log.Criticals(), 0);
    }
}

TEST_F(MusicPlayerTest, VolumeClampsAndReachesTheSink)
{
    EXPECT_EQ(player.GetVolume(), 100); // closed
    ASSERT_EQ(player.Open(&host, kMusic), 1);
    struct Case {
        int in;
        int volume;
        double sink;
    } cases[] = {{150, 100, 1.0}, {-5, 0, 0.0}, {40, 40, 0.4}};
    for (const Case& c : cases) {
        player.SetVolume(c.in);
        EXPECT_EQ(player.GetVolume(), c.volume);
        // The sink's scale is the volume divided by 100, so 40 gives 0.4.
        EXPECT_NEAR(player.GetOutputVolume(), c.sink, 1e-6);
    }
    player.SetMute(1);
    EXPECT_EQ(player.GetVolume(), 40);
    EXPECT_EQ(player.GetOutputVolume(), 0.0);
    // A volume set while muted is kept but not heard: the output stays at 0 until the mute is
    // lifted, then becomes 0.7 rather than the earlier 0.4.
    player.SetVolume(70);
    EXPECT_EQ(player.GetOutputVolume(), 0.0);
    player.SetMute(0);
    EXPECT_NEAR(player.GetOutputVolume(), 0.7, 1e-6);
    // Closing gives back the volume the player found at open.
    player.Close();
    EXPECT_EQ(player.GetVolume(), 100);
}

TEST_F(MusicPlayerTest, FadesTakeTheirShareOfTheDuration)
{
    ASSERT_EQ(player.Open(&host, kMusic), 1);
    ASSERT_EQ(player.Play(1), 1);
    struct Case {
        int volume;
        float seconds;
        // The time to finish is not proportional to the volume: a two-second fade to 50 is done
        // after 2/3 of a second, not after one.
        float expectDone;
    } cases[] = {{100, 2.0f, 2.0f}, {50, 2.0f, 2.0f / 3.0f}};
    for (const Case& c : cases) {
        player.SetVolume(c.volume);
        player.FadeIn(c.seconds);
        EXPECT_EQ(player.GetVolume(), c.volume); // the target while fading
        EXPECT_EQ(player.GetOutputVolume(), 0.0);
        float t = 0;
        const float dt = 0.01f;
        // There is no sleep, as fades advance by the dt given to Run and not by the clock. The
        // limit of 5 seconds ends the loop if the target is never reached.
        while (player.GetOutputVolume() < c.volume / 100.0 - 1e-6 && t < 5.0f) {
            player.Run(dt);
            t += dt;
        }
        EXPECT_NEAR(t, c.expectDone, 0.03f) << c.volume;
        player.Run(dt); // past the target: the fade ends
        player.Run(dt);
    }
    player.FadeOut(1.0f);
    // Two seconds of frames for a fade of one. Afterwards the player is paused and its output is
    // back at 0.5, the volume of the last case, so the fade does not leave it at zero.
    for (int i = 0; i < 200; ++i) player.Run(0.01f);
    EXPECT_EQ(player.GetState(), CTorvelSoundMusicPlayer::STATE_PAUSED);
    EXPECT_NEAR(player.GetOutputVolume(), 0.5, 1e-6);
}

TEST_F(MusicPlayerTest, FailuresAreReported)
{
    EXPECT_EQ(player.Play(0), 3);
    EXPECT_EQ(player.Pause(), 3);
    EXPECT_EQ(player.Stop(), 3);
    EXPECT_EQ(player.GetPosition(), 0.0f);
    EXPECT_EQ(player.GetDuration(), 0.0f);
    // Neither call has a result checked here; they only have to be harmless on a closed player.
    player.Seek(1.0f);
    player.SetMute(1);

    const CTorvelString missing((std::string(SOUND_FIXTURES) + "/no-such-music.mp3").c_str());
    EXPECT_EQ(player.Open(&host, missing), 4);
    EXPECT_EQ(player.GetState(), CTorvelSoundMusicPlayer::STATE_CLOSED);
    // Close is also accepted after a failed open, and the same player can then be opened again.
    player.Close();
    const CTorvelString notMp3((std::string(SOUND_FIXTURES) + "/pcm16_mono.raw").c_str());
    EXPECT_EQ(player.Open(&host, notMp3), 4);
    player.Close();
    EXPECT_TRUE(host.runnables.empty());

    // A second open of an open player changes nothing.
    ASSERT_EQ(player.Open(&host, kMusic), 1);
    EXPECT_EQ(player.Open(&host, kMusic), 4);
    EXPECT_EQ(host.runnables.size(), 1u);
    EXPECT_EQ(player.GetState(), CTorvelSoundMusicPlayer::STATE_STOPPED);
    player.Close();
    EXPECT_TRUE(host.runnables.empty());
}

// Whatever output this machine has (a sound server, a card or neither), music plays.
TEST(MusicPlayerOutput, TheAutomaticChoiceAlwaysPlays)
{
    // The base class itself, so its own choice of output is used. It is opened without a host, and
    // no frames are run.
    CTorvelSoundMusicPlayer player;
    ASSERT_EQ(player.Open(nullptr, kMusic), 1);
    EXPECT_EQ(player.Play(1), 1);
    // Only the sign is checked, because the level depends on the machine's output.
    EXPECT_GE(player.GetOutputVolume(), 0.0);
    player.Close();
}
