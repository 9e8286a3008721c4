/*
 * Checks the lock file that keeps a second copy of the program from starting. The file holds the
 * owner's process id as text: an answer of 1 means another live process holds it, and 0 means this
 * process may run. On 0 a regular lock file ends up holding the caller's id, while a live owner's
 * file keeps its bytes. The cases cover stale and damaged text, links and fifos, a real second
 * process, and the parser alone.
 */
#include "engine/runtime/shell/TorvelSingleInstance.h"
#include "tests/engine/runtime/shell/support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
std::string Scratch(const char* name)
{
    // Removes what an earlier case left; unlink takes away a link itself, not its target.
    std::string path = ScratchPath(name);
    unlink(path.c_str());
    return path;
}

void WriteText(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // next call reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
} // namespace

TEST(TorvelSingleInstance, TakesAFreeOrStaleLockAndKeepsALiveOne)
{
    std::string own = std::to_string(getpid());
    // The parent process serves as the live owner. In the last case the junk digits join the dead
    // id into a number too large to be one, and the longer old text must be cut, not just
    // overwritten at its start.
    struct Case {
        const char* what;
        std::string before; // "" with create = false: no file at all
        bool create;
        int answer;
        std::string after;
    } cases[] = {
        {"no lock file", "", false, 0, own},
        {"empty file", "", true, 0, own},
        {"text without a number", "hello", true, 0, own},
        {"dead process", std::to_string(DeadPid()), true, 0, own},
        {"this very process", own, true, 0, own},
        {"live process", std::to_string(getppid()), true, 1, std::to_string(getppid())},
        {"live process, longer old text", std::to_string(getppid()) + "\n", true, 1,
         std::to_string(getppid()) + "\n"},
        {"dead id with trailing junk", std::to_string(DeadPid()) + "9999999999 x", true, 0, own},
    };
    for (const Case& c : cases) {
        std::string path = Scratch("app.lock");
        if (c.create) {
            WriteText(path, c.before);
        }
        EXPECT_EQ(TorvelCheckSingleInstanceAt(path.c_str()), c.answer) << c.what;
        EXPECT_EQ(ReadText(path), c.after) << c.what;
    }
}

TEST(TorvelSingleInstance, APlantedLinkIsNeverFollowedOrWritten)
{
    std::string target = Scratch("victim.txt");
    WriteText(target, "precious");
    std::string path = Scratch("app.lock");
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    EXPECT_EQ(TorvelCheckSingleInstanceAt(path.c_str()), 0); // runs, without a lock
    EXPECT_EQ(ReadText(target), "precious");
}

TEST(TorvelSingleInstance, APlantedFifoNeitherBlocksNorCounts)
{
    std::string path = Scratch("app.lock");
    // A plain blocking open of a fifo waits for its other end, which nobody opens here.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(TorvelCheckSingleInstanceAt(path.c_str()), 0);
}

TEST(TorvelSingleInstance, ASecondStartWhileTheFirstLivesIsKeptOut)
{
    std::string path = Scratch("app.lock");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t first = fork();
    if (first == 0) {
        int r = TorvelCheckSingleInstanceAt(path.c_str());
        char c = (char)('0' + r);
        (void)!write(ready[1], &c, 1);
        // Stays alive after reporting, so the id in the lock belongs to a running process during
        // the second check.
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, '0');
    EXPECT_EQ(ReadText(path), std::to_string(first));
    EXPECT_EQ(TorvelCheckSingleInstanceAt(path.c_str()), 1);
    kill(first, SIGKILL);
    // A killed child keeps its process id until it is reaped, so the stale check has to come after
    // this wait.
    waitpid(first, nullptr, 0);
    // the first instance died without cleaning up: its lock is stale now
    EXPECT_EQ(TorvelCheckSingleInstanceAt(path.c_str()), 0);
    EXPECT_EQ(ReadText(path), std::to_string(getpid()));
    close(ready[0]);
    close(ready[1]);
}

TEST(TorvelSingleInstance, LockTextParsesToAProcessIdOrNothing)
{
    // Leading blanks and a plus sign are accepted and reading stops at the first other character.
    // Zero, negative numbers and values above 2147483647 count as no id.
    struct Case {
        const char* text;
        long pid;
    } cases[] = {
        {"1234", 1234}, {"  77\n", 77}, {"+5", 5}, {"42abc", 42},     {"", 0},
        {"abc", 0},     {"-3", 0},      {"0", 0},  {"2147483648", 0}, {"99999999999999999999", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TorvelParseLockPid(c.text, strlen(c.text)), c.pid) << c.text;
    }
    EXPECT_EQ(TorvelParseLockPid(nullptr, 3), 0);
    std::string longText(1000, '7'); // read as at most 255 bytes: far out of range
    EXPECT_EQ(TorvelParseLockPid(longText.data(), longText.size()), 0);
}
