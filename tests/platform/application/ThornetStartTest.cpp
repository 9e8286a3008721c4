// The thornet executable started beside packs the test makes, under an Xvfb of its own:
// without one of the four required packs it ends with 8 after one line naming the pack;
// without the intro or the theme it starts and keeps running.
#include "ApplicationFixture.h"
#include "tests/support/ThornetLock.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
struct ProgramRun {
    pid_t pid = 0;
    bool exited = false;
    int status = -1;
    std::string errors;
};

// Starts the program and waits up to the given time for it to end; a program still running
// then is stopped.
ProgramRun Start(const std::string& program, int waitMs)
{
    ProgramRun run;
    const std::string log = program + ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // The GL driver the program unloads at its end leaves allocations of a module that is
    // gone, which the leak checker of a sanitizer build would turn into the exit status.
    // The first of two entries of one name is the one read, so the inherited options are
    // replaced, keeping them and turning leak checking off after them.
    std::vector<std::string> env;
    std::string asan = "ASAN_OPTIONS=";
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0)
            asan = std::string(*e) + ":";
        else
            env.push_back(*e);
    }
    env.push_back(asan + "detect_leaks=0");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) return run;
    posix_spawn_file_actions_destroy(&actions);
    run.pid = pid;
    WaitFor(
        std::chrono::milliseconds(waitMs),
        [&] {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) != pid) return false;
            run.exited = true;
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        },
        std::chrono::milliseconds(20));
    if (!run.exited) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    std::ifstream in(log);
    run.errors.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

int Lines(const std::string& text, const std::string& start)
{
    int n = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line =
            text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.compare(0, start.size(), start) == 0) ++n;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return n;
}
// The lock is checked before anything else and a program that takes it writes its own id
// there: one that ended quietly while the lock names someone else met another Thornet.
bool MetAnotherThornet(const ProgramRun& run)
{
    return run.exited && run.status == 0 &&
           run.errors.find("Already running") != std::string::npos && ThornetLockNamed() != run.pid;
}

// Tries a few times when another Thornet on the machine took the lock first, waiting for
// it to go at most a minute in all, well inside the test's time limit.
constexpr int kLockTries = 5;
constexpr int kLockWaitSeconds = 60;
} // namespace

TEST(ThornetStart, RequiredPacksAreNamedAndOptionalOnesAreNot)
{
    if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
    const struct {
        const char* missing;
        const char* named;
        bool starts;
    } cases[] = {
        {"quorsounds.tvp", "quorsounds.tvp", false},
        {"quorlayouts.tvp", "quorlayouts.tvp", false},
        {"quorfonts_240.tvp", "quorfonts", false},
        {"quorlobby_240.tvp", "quorlobby", false},
        {"quorintro.tvp", "", true},
    };
    const auto lockDeadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kLockWaitSeconds);
    const auto lockFree = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(
            lockDeadline - std::chrono::steady_clock::now());
        return WaitForThornetLock(std::max(0, int(left.count())));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        const std::string folder = std::string("run-") + c.missing;
        std::filesystem::remove_all(ScratchPath(folder));
        MakePlatformPacks(folder, {c.missing});
        WriteScratch(folder + "/settings.txt", "[GRAPHICS]\nresx=240\nresy=240\nfullscreen=0\n");
        const std::string program = ScratchPath(folder + "/thornet");
        std::filesystem::copy_file(THORNET_PROGRAM, program);
        // One thornet per machine: another one running (a player's, another test's) makes
        // this one end at once, saying so, and says nothing about the packs.
        ProgramRun run;
        bool met = true;
        for (int tries = 0; tries < kLockTries && met && lockFree(); ++tries) {
            run = Start(program, c.starts ? 2500 : 20000);
            met = MetAnotherThornet(run);
        }
        if (met) GTEST_SKIP() << "another thornet holds the single-instance lock";
        if (c.starts) {
            EXPECT_FALSE(run.exited) << run.errors;
            EXPECT_EQ(0, Lines(run.errors, "ERROR:")) << run.errors;
            continue;
        }
        ASSERT_TRUE(run.exited) << run.errors;
        EXPECT_EQ(8, run.status) << run.errors;
        EXPECT_EQ(1, Lines(run.errors, "ERROR:")) << run.errors;
        EXPECT_NE(std::string::npos, run.errors.find(c.named)) << run.errors;
    }
}
