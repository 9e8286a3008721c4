#include "platform/application/QuorResourceManager.h"

#include "ResourceFixture.h"
#include "TorvelSound/TorvelSoundEngine.h"
#include "TorvelSound/TorvelSoundSource.h"
#include "engine/runtime/TorvelTimer.h"
#include "tests/TorvelSound/SoundTestDevice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {
std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(APP_SOUND_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Loaded(ITorvelSoundSource* s) { return s && s->GetLength() > 0; }

// Runs frames until the condition holds, at most about two seconds.
template <class F>
bool FramesUntil(CQuorResourceManager& m, F done)
{
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        m.Update();
        TorvelSleep(5);
    }
    return done();
}

class AsyncSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.SetDevice(&device);
        ASSERT_EQ(1, engine.Initialize(nullptr, 44100, 16, 2, 0, TE_SOUND_NO_THREAD, 0));
        WriteScratch("a.wav", ReadFixture("long.wav"));
        WriteScratch("b.wav", ReadFixture("short.wav"));
        ASSERT_TRUE(MakePack("sounds.tvp", {{"s/one.wav", "a.wav"},
                                            {"s/two.wav", "b.wav"},
                                            {"s/three.wav", "a.wav"},
                                            {"s/four.wav", "b.wav"}}));
        manager.SetSoundEngine(&engine);
        ASSERT_EQ(1, manager.OpenPack(Name("sounds.tvp"), 0, 0));
    }
    void TearDown() override
    {
        manager.UnloadAll();
        engine.Shutdown();
    }

    CRecordingSoundDevice device;
    CTorvelSoundEngine engine;
    CTestResourceManager manager;
};
} // namespace

TEST_F(AsyncSoundTest, LoadersRunOneAtATimeInRequestOrder)
{
    ITorvelSoundSource* s[3] = {manager.GetSound(Name("one.wav"), 0, 0),
                                manager.GetSound(Name("two.wav"), 0, 0),
                                manager.GetSound(Name("three.wav"), 0, 0)};
    for (auto* p : s) ASSERT_NE(nullptr, p);
    EXPECT_EQ(3, manager.LoaderCount());
    // A second request of a queued path gives nothing.
    EXPECT_EQ(nullptr, manager.LoadSound(Name("two.wav"), 0, 0));

    // The first frame after construction starts nothing.
    manager.Update();
    TorvelSleep(60);
    EXPECT_FALSE(Loaded(s[0]));

    // A sound is looked at only once its loader has been joined and removed, or before any
    // loader could have started on it: when loader k goes, sound k holds its samples and
    // the sounds after the next one have not been touched.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(FramesUntil(manager, [&] { return manager.LoaderCount() == 2 - k; }));
        EXPECT_TRUE(Loaded(s[k]));
        for (int later = k + 2; later < 3; ++later) EXPECT_FALSE(Loaded(s[later]));
    }
    for (auto*& p : s) manager.ReleaseSound(&p);
}

TEST_F(AsyncSoundTest, ReleasingASoundCancelsItsLoader)
{
    ITorvelSoundSource* queued = manager.GetSound(Name("one.wav"), 0, 0);
    ITorvelSoundSource* decoding = manager.GetSound(Name("two.wav"), 0, 0);
    ASSERT_EQ(2, manager.LoaderCount());
    // Never started: removed at once.
    EXPECT_EQ(1, manager.ReleaseSound(&queued));
    EXPECT_EQ(nullptr, queued);
    EXPECT_EQ(1, manager.LoaderCount());
    // Started (possibly still decoding): the release waits for it.
    manager.Update();
    manager.Update();
    EXPECT_EQ(1, manager.ReleaseSound(&decoding));
    EXPECT_EQ(nullptr, decoding);
    EXPECT_EQ(0, manager.LoaderCount());
    // The names load again afterwards, and synchronously when asked.
    ITorvelSoundSource* now =
        manager.GetSound(Name("two.wav"), CQuorResourceManager::kSoundLoadNow, 2);
    ASSERT_NE(nullptr, now);
    EXPECT_TRUE(Loaded(now));
    EXPECT_EQ(0, manager.LoaderCount());
    manager.ReleaseSound(&now);
}

TEST_F(AsyncSoundTest, UnloadAllStopsLoadersInFlight)
{
    for (const char* n : {"one.wav", "two.wav", "three.wav", "four.wav"})
        ASSERT_NE(nullptr, manager.GetSound(Name(n), 0, 0));
    manager.Update();
    manager.Update();
    manager.UnloadAll();
    EXPECT_EQ(0, manager.LoaderCount());
    EXPECT_EQ(0, manager.PackCount());
}
