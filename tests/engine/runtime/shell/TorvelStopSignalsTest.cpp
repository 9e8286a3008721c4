// The signals that ask the process to end: caught once each, handed over once, and left
// alone when the process was started ignoring them.
#include "engine/runtime/shell/TorvelStopSignals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {
void (*Handler(int signal))(int)
{
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}
} // namespace

TEST(StopSignals, EachIsCaughtHandedOverOnceAndThenEndsTheProcessAgain)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::signal(signal, SIG_DFL);
        TorvelCatchStopSignals();
        EXPECT_NE(Handler(signal), SIG_DFL);
        EXPECT_EQ(TorvelTakeStopSignal(), 0);
        std::raise(signal);
        EXPECT_EQ(TorvelTakeStopSignal(), signal);
        EXPECT_EQ(TorvelTakeStopSignal(), 0) << "taking it clears it";
        // A second one while the close runs is not held back.
        EXPECT_EQ(Handler(signal), SIG_DFL);
    }
}

TEST(StopSignals, OneTheProcessWasStartedIgnoringStaysIgnored)
{
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_DFL);
    TorvelCatchStopSignals();
    EXPECT_EQ(Handler(SIGINT), SIG_IGN);
    EXPECT_NE(Handler(SIGTERM), SIG_DFL);
    std::raise(SIGINT);
    EXPECT_EQ(TorvelTakeStopSignal(), 0);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
}
