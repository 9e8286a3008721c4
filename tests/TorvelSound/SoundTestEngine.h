#pragma once
// An engine on a recording device, mixing only when asked.
#include <gtest/gtest.h>

#include "SoundTestDevice.h"
#include "TorvelSound/TorvelSoundEngine.h"

class SoundEngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.SetDevice(&device);
        ASSERT_EQ(engine.Initialize(nullptr, 44100, 16, 2, 0, TE_SOUND_NO_THREAD, 0), 1);
    }
    void TearDown() override { engine.Shutdown(); }

    CRecordingSoundDevice device;
    CTorvelSoundEngine engine;
};
