#include "engine/runtime/TorvelTimer.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(TorvelTimer, ReadingsCountFromTheFirstWholeSecondOfTheProcess)
{
    CTorvelTimer t;
    t.Init();
    // The base is the whole second of the first reading, so a reading is below the time
    // the process has run plus one second, not an uptime of the machine.
    int64_t ns = t.NowNs();
    EXPECT_GE(ns, 0);
    EXPECT_LT(ns, 3600LL * 1000000000LL);
    uint32_t ms = t.GetTimeMs();
    uint32_t us = t.NowUs();
    EXPECT_LE(ms, us / 1000 + 1);
    EXPECT_GE((int64_t)us, ns / 1000);
}

TEST(TorvelTimer, ElapsedTimeFollowsSleep)
{
    CTorvelTimer t;
    t.Init();
    t.Start();
    TorvelSleep(30);
    t.Update();
    EXPECT_GE(t.GetMilliseconds(), 30);
    EXPECT_LT(t.GetMilliseconds(), 1000);
    EXPECT_NEAR(t.GetSeconds() * 1000.0f, (float)t.GetMilliseconds(), 1.0f);
    EXPECT_GE(t.GetMicroseconds() / 1000, t.GetMilliseconds());
}

TEST(TorvelTimer, UninitialisedFactorsGiveZeroAndNonPositiveSleepReturns)
{
    CTorvelTimer t; // Init not called: every factor is 0
    EXPECT_EQ(t.GetTimeMs(), 0u);
    // A busy machine may take the processor away during any one try; a sleep that really
    // waited would make every try slow.
    int fastest = 1 << 30;
    for (int attempt = 0; attempt < 10 && fastest >= 20; ++attempt) {
        CTorvelTimer u;
        u.Init();
        u.Start();
        TorvelSleep(0);
        TorvelSleep(-5);
        u.Update();
        fastest = std::min(fastest, u.GetMilliseconds());
    }
    EXPECT_LT(fastest, 20);
}
