// The driver's hold on the program it started: its exit status comes to the wait on its end
// however the end was first seen, and an ended program is not signalled again.
#include "tests/support/window/ThornetWindowDriver.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

namespace {
using namespace std::chrono_literals;

TEST(ThornetWindowDriverExit, TheExitStatusComesToTheWaitAlsoWhenALookSawTheEndFirst)
{
    const struct {
        const char* script;
        int status;
    } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -TERM $$", 128 + 15}};
    for (const auto& c : cases)
        for (const bool lookedFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.script) + (lookedFirst ? ", looked at first" : ""));
            CThornetWindowDriver driver;
            CThornetWindowDriver::Launch launch;
            // The shell runs the script; the program's path after it is only its $1.
            launch.wrapper = {"/bin/sh", "-c", c.script, "sh"};
            launch.program = "/bin/true";
            ASSERT_TRUE(driver.Start(launch));
            // As a tap does while it waits for the frames after it: the end comes meanwhile.
            if (lookedFirst) {
                EXPECT_TRUE(WaitFor(10s, [&] { return !driver.Running(); }));
            }
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(driver.WaitExit(10s), c.status);
            EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the end was waited for";
            EXPECT_FALSE(driver.Running());
            driver.Kill(SIGTERM);
            driver.Stop();
        }
}
} // namespace
