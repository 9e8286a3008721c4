// Settings file readers, the sound, music and vibration operations, and a store that is
// killed while it saves.
#include "ApplicationFixture.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorSettings.h"
#include "platform/application/QuorStats.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
int Setting(CQuorSettings& s, const char* section, const char* key, int def)
{
    return s.GetInt(CTorvelString(section), CTorvelString(key), def);
}
} // namespace

// The object none has only a failed load behind it and some has loaded a file with one key, so the
// two columns compare no file at all with a file that lacks the key.
TEST(QuorSettings, MissingFileAndMissingKeysGiveTheCallersDefaults)
{
    // GTEST_SKIP leaves the test body at once, so it has to stand ahead of the first use of the
    // scratch directory.
    if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
    CQuorSettings none;
    EXPECT_EQ(TE_ERR_OPEN, none.Load(CTorvelString(ScratchPath("no-settings.txt").c_str())));
    WriteScratch("graphics-only.txt", "[GRAPHICS]\r\nresx=1024\r\n");
    CQuorSettings some;
    ASSERT_EQ(TE_OK, some.Load(CTorvelString(ScratchPath("graphics-only.txt").c_str())));
    // Only resx differs between the columns: the file holds 1024, so the default of 800 shows up
    // only without the file. Each other row must return its own def twice.
    const struct {
        const char *section, *key;
        int def, without, with;
    } cases[] = {
        {"GRAPHICS", "resx", 800, 800, 1024},  {"GRAPHICS", "resy", 480, 480, 480},
        {"GRAPHICS", "fullscreen", 1, 1, 1},   {"AUDIO", "frequency", 44100, 44100, 44100},
        {"AUDIO", "bps", 16, 16, 16},          {"AUDIO", "channels", 2, 2, 2},
        {"NETWORK", "port", 5000, 5000, 5000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.without, Setting(none, c.section, c.key, c.def)) << c.key;
        EXPECT_EQ(c.with, Setting(some, c.section, c.key, c.def)) << c.key;
    }
    // A second load replaces the first.
    WriteScratch("window.txt", "[GRAPHICS]\nfullscreen=0\n");
    // resx read 1024 from this same object above. It falls back to 800 now because window.txt has
    // no such key; a load that merged would still give 1024.
    ASSERT_EQ(TE_OK, some.Load(CTorvelString(ScratchPath("window.txt").c_str())));
    EXPECT_EQ(800, Setting(some, "GRAPHICS", "resx", 800));
    EXPECT_EQ(0, Setting(some, "GRAPHICS", "fullscreen", 1));
}

TEST(QuorSettings, OnlyFullscreenZeroGivesAWindow)
{
    // The rows 2 and -1 pin the rule to "is it zero": a check for exactly 1, or for a positive
    // value, would get one of them wrong.
    const struct {
        int fullscreen, windowed;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.windowed, CQuorHallixApplication::WindowedFromSetting(c.fullscreen))
            << c.fullscreen;
}

namespace {
class PreferencesTest : public ::testing::Test {
protected:
    // The directory under HOME is emptied before InitPlatform, so values stored by an earlier test
    // cannot reach this one. A skip here also keeps the test body from running.
    void SetUp() override
    {
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        std::filesystem::remove_all(std::string(std::getenv("HOME")) + "/.Thornet");
        MakePlatformPacks("prefs");
        ASSERT_EQ(TE_OK, app.InitPlatform());
    }
    // A missing key gives -1000, which lies outside the volume range 0 to 100 and the switches 0
    // and 1, so it cannot pass for a stored value. Types other than kBool are read through
    // intValue.
    int Stored(const char* key)
    {
        CQuorStats::Value* v = app.GetStats()->Find(CTorvelString(key));
        return !v ? -1000 : v->type == CQuorStats::kBool ? v->boolValue : v->intValue;
    }
    CTestApplication app{"prefs"};
};
} // namespace

TEST_F(PreferencesTest, VolumesAreClampedAndStored)
{
    // Both ends of the range are crossed, -5 rising to 0 and 250 falling to 100, while 37 must
    // come through untouched.
    const struct {
        int set, stored;
    } cases[] = {{-5, 0}, {250, 100}, {37, 37}};
    for (const auto& c : cases) {
        app.SetSoundVolume(c.set);
        app.SetMusicVolume(c.set);
        EXPECT_EQ(c.stored, Stored("__Quor_Sounds_Volume")) << c.set;
        EXPECT_EQ(c.stored, Stored("__Quor_Music_Volume")) << c.set;
        EXPECT_EQ(c.stored, app.GetMusicVolume()) << c.set;
        // No sound engine without an audio device: the settings page still shows the choice.
        EXPECT_EQ(c.stored, app.GetSoundVolume()) << c.set;
    }
    app.SetAllMute(1);
    EXPECT_EQ(1, Stored("__Quor_Sounds_Mute"));
    EXPECT_EQ(1, Stored("__Quor_Music_Mute"));
    EXPECT_EQ(1, app.GetSoundMute());
}

TEST_F(PreferencesTest, WithoutTheKeysTheGettersGiveTheirDefaults)
{
    // The setters write only to keys that already exist, so emptying the store shows both the
    // getters' defaults and a setter that must not create its key.
    app.GetStats()->Clear();
    EXPECT_EQ(1, app.GetVibration());
    EXPECT_EQ(0, app.GetSoundMute());
    EXPECT_EQ(0, app.GetMusicMute());
    app.SetSoundVolume(50); // stores nothing without its key
    EXPECT_EQ(nullptr, app.GetStats()->Find(CTorvelString("__Quor_Sounds_Volume")));
}

TEST_F(PreferencesTest, MutedMusicIsRememberedAndResumedOnlyUntilStopped)
{
    const CTorvelString missing(ScratchPath("prefs/none.mp3").c_str());
    app.SetMusicMute(1);
    // The file does not exist, yet the muted call gives TE_OK: it only notes the name. The same
    // call further down fails because unmuted music is really opened.
    EXPECT_EQ(TE_OK, app.PlayMusic(missing, 1)); // muted: nothing plays
    EXPECT_EQ(nullptr, app.GetMusicPlayer());
    EXPECT_TRUE(app.GetMusicFile() == missing);
    app.SetMusicMute(0); // tries that file; it does not open
    EXPECT_EQ(nullptr, app.GetMusicPlayer());
    EXPECT_NE(TE_OK, app.PlayMusic(missing, 1));
    EXPECT_TRUE(app.GetMusicFile() == missing); // kept for a later try
    app.StopMusic();
    EXPECT_TRUE(app.GetMusicFile().IsEmpty());
    EXPECT_EQ(0.0f, app.GetMusicPosition());
}

TEST_F(PreferencesTest, VibrationIsStoredSavedAndHandedToTheDevice)
{
    app.SetVibration(0);
    EXPECT_EQ(0, Stored("__Quor_Vibrations"));
    // A second store reads the same path from disk, which proves that SetVibration saved by
    // itself; the test never calls Save.
    CQuorStats reread;
    reread.SetPath(app.GetStats()->GetPath());
    ASSERT_EQ(TE_OK, reread.Load());
    EXPECT_EQ(0, reread.Find(CTorvelString("__Quor_Vibrations"))->boolValue);
}

TEST(QuorStatsKill, AKillDuringSavesLeavesAWholeFile)
{
    if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
    const std::string path = ScratchPath("killed.dat");
    // The wait before the kill grows from 20 ms to 97 ms over the twelve rounds, so the kill lands
    // at different points of a save.
    for (int round = 0; round < 12; ++round) {
        // Without this, a file from an earlier round could be taken for the result of this one.
        std::remove(path.c_str());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A store big enough that one save takes a while, saved over and over.
            CQuorStats stats;
            stats.SetPath(CTorvelString(path.c_str()));
            for (int i = 0; i < 4000; ++i) {
                std::string name = "key" + std::to_string(i);
                stats.Add(CTorvelString(name.c_str()))
                    ->SetString(CTorvelString("a value of some length"));
            }
            // The loop has no exit. The child ends only by the signal and so never returns into
            // the test runner, where it would go on with the remaining tests.
            for (int n = 0;; ++n) {
                stats.At(0)->SetInt(n);
                stats.Save();
            }
        }
        usleep(20000 + round * 7000);
        kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure the child is gone before its file is read, and leaves no zombie
        // behind.
        waitpid(child, &status, 0);
        CQuorStats back;
        back.SetPath(CTorvelString(path.c_str()));
        const int loaded = back.Load();
        if (loaded == TE_ERR_OPEN) continue; // killed before its first save ended
        EXPECT_EQ(TE_OK, loaded) << round;
        EXPECT_EQ(4000, back.Count()) << round;
    }
}
