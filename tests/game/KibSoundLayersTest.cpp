/*
 * Runs the sound layers over fake sounds and checks the volumes after updates of known length. The
 * current group's layers fade towards the music volume and the others towards zero, so a change of
 * group moves volumes and restarts nothing. A volume moves by one for each 25 ms of update time,
 * from which the expected numbers follow: 0.1 s is four steps.
 */
#include "game/KibSoundLayers.h"
#include "tests/game/KibFakeGame.h"

#include <gtest/gtest.h>

namespace {
// Two layers in group 0 and one in group 1, all running: group 0 at the music volume 60,
// group 1 silent.
struct SoundLayers : ::testing::Test {
    void SetUp() override
    {
        game.musicVolume = 60;
        a = game.AddSound(1);
        b = game.AddSound(2);
        c = game.AddSound(3);
        layers.AddLayer(1, 0);
        layers.AddLayer(2, 0);
        layers.AddLayer(3, 1);
        layers.RestartAll();
        // The rise to 60 takes 60 steps or 1.5 s, so 5 s is sure to end it. The restarts made so
        // far are then cleared, so that a test sees only those it causes.
        layers.Update(5.0f);
        for (CKibFakeSound* s : {a, b, c}) s->restarts.clear();
    }

    CKibFakeGame game;
    CKibSoundLayers layers{&game};
    CKibFakeSound* a = nullptr;
    CKibFakeSound* b = nullptr;
    CKibFakeSound* c = nullptr;
};

TEST_F(SoundLayers, RestartAllStartsEveryLayerLoopingAndSilent)
{
    CKibFakeGame g;
    CKibFakeSound* s = g.AddSound(4);
    CKibSoundLayers l(&g);
    l.AddLayer(4, 2);
    l.RestartAll();
    EXPECT_EQ(s->restarts, (std::vector<int>{0}));
    EXPECT_EQ(s->lastLoop, 1);
    EXPECT_EQ(s->volume[0], 0);
}

TEST_F(SoundLayers, TheCurrentGroupRisesToTheMusicVolumeAndNoFurther)
{
    EXPECT_EQ(a->volume[0], 60);
    EXPECT_EQ(b->volume[0], 60);
    EXPECT_EQ(c->volume[0], 0);
    game.musicVolume = 50;
    layers.Update(0.1f); // four steps down towards the new target
    EXPECT_EQ(a->volume[0], 56);
    layers.Update(1.0f);
    EXPECT_EQ(a->volume[0], 50);
}

TEST_F(SoundLayers, ChangingTheGroupCrossFadesOneStepPer25Ms)
{
    layers.SetGroup(1);
    layers.Update(0.1f);
    EXPECT_EQ(c->volume[0], 4);
    EXPECT_EQ(a->volume[0], 56);
    // A remainder is kept: three updates of 10 ms make one step.
    for (int i = 0; i < 3; ++i) layers.Update(0.01f);
    EXPECT_EQ(c->volume[0], 5);
    // 2.5 s is 100 steps, more than the 55 each fade still has to go.
    layers.Update(2.5f);
    EXPECT_EQ(c->volume[0], 60);
    EXPECT_EQ(a->volume[0], 0); // faded to 1 or less: silenced
    for (CKibFakeSound* s : {a, b, c}) EXPECT_TRUE(s->restarts.empty());
}

TEST_F(SoundLayers, AStoppedLayerOfTheGroupRestartsEveryLayerAndKeepsTheGroup)
{
    layers.SetGroup(1);
    c->playing[0] = 0; // the group-1 layer came to its end
    layers.Update(0.1f);
    for (CKibFakeSound* s : {a, b, c}) {
        EXPECT_EQ(s->restarts, (std::vector<int>{0}));
        // The update that restarts does not fade as well: its 0.1 s would already have put the
        // third sound at 4.
        EXPECT_EQ(s->volume[0], 0);
    }
    EXPECT_EQ(layers.GetGroup(), 1);
    layers.Update(0.1f);
    EXPECT_EQ(c->volume[0], 4);
}

TEST_F(SoundLayers, MutingOrAZeroVolumeStopsEveryLayerAndResetsTheGroup)
{
    for (int muted : {1, 0}) {
        // The first pass leaves the sounds stopped; without this the second would pass even if a
        // zero volume stopped nothing.
        for (CKibFakeSound* s : {a, b, c}) s->playing[0] = 1;
        layers.SetGroup(1);
        game.muted = muted;
        game.musicVolume = muted ? 60 : 0;
        layers.Update(0.1f);
        for (CKibFakeSound* s : {a, b, c}) EXPECT_EQ(s->playing[0], 0) << muted;
        EXPECT_EQ(layers.GetGroup(), 0) << muted;
    }
}

TEST_F(SoundLayers, AMissingSoundIsSkipped)
{
    layers.AddLayer(9, 0);
    layers.Update(0.1f);
    // A missing sound does not count as a stopped one, which would restart every layer and drop
    // this volume to 0.
    EXPECT_EQ(a->volume[0], 60);
    EXPECT_EQ(layers.FindLayer(1)->sound, 3);
    EXPECT_EQ(layers.FindLayer(7), nullptr);
}
} // namespace
