// A /tmp of one's own keeps what lies below the old one and is needed (a checkout cloned
// there, the X server's sockets) and nothing else, and what is made in it stays there.
#include "tests/support/PrivateTmp.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {
namespace fs = std::filesystem;

TEST(PrivateTmpTop, NamesTheFolderRightBelowTmp)
{
    const struct {
        const char* path;
        const char* top;
    } cases[] = {
        {"/tmp/try/build/tests", "/tmp/try"},
        {"/tmp/try", "/tmp/try"},
        {"/tmp//try/", "/tmp/try"},
        {"/tmp/.X11-unix", "/tmp/.X11-unix"},
        {"/work/main/build", "/work/main/build"}, // not below /tmp: left where it is
        {"/tmpfiles/x", "/tmpfiles/x"},
        {"/tmp", ""}, // hidden by the new /tmp whatever is done
        {"/tmp/", ""},
        {"/tmp/../etc", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PrivateTmpTop(c.path), c.top) << c.path;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The output of a command run through the with-private-tmp program, and its exit status.
std::string RunShell(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return status = -1, out;
    std::array<char, 256> chunk{};
    for (size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        out.append(chunk.data(), got);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// A folder below the machine's /tmp, as a checkout cloned there, taken away at the end.
class PrivateTmpTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "mount namespaces need root";
        m_clone = "/tmp/thornet-private-tmp-test-" + std::to_string(getpid());
        fs::create_directories(m_clone + "/build/bin");
        std::ofstream(m_clone + "/build/bin/file") << "built";
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!m_clone.empty()) fs::remove_all(m_clone, ignored);
    }

    std::string m_clone;
};

TEST_F(PrivateTmpTest, KeepsTheFoldersNamedAndShowsNothingElseOfTheOldTmp)
{
    std::ofstream("/tmp/thornet-private-tmp-test-outside") << "not kept";
    int status = -1;
    const std::string program = std::string(THORNET_BINARY_DIR) + "/tests/with-private-tmp";
    const std::string out = RunShell("cd / && '" + program + "' --keep '" + m_clone +
                                         "/build/bin' -- sh -c 'cat " + m_clone +
                                         "/build/bin/file; echo; ls -A /tmp; "
                                         "echo lock > /tmp/quor_app.lock'",
                                     status);
    fs::remove("/tmp/thornet-private-tmp-test-outside");
    EXPECT_EQ(status, 0) << out;
    // The kept file is read through its old path; the new /tmp holds only the kept folder.
    EXPECT_EQ(out, "built\n" + fs::path(m_clone).filename().string() + "\n");
    // What the command made in its /tmp did not reach the machine's.
    EXPECT_NE(Read("/tmp/quor_app.lock"), "lock\n");
}

TEST_F(PrivateTmpTest, KeepsTheWorkingFolderByItsPath)
{
    int status = -1;
    const std::string program = std::string(THORNET_BINARY_DIR) + "/tests/with-private-tmp";
    const std::string out = RunShell(
        "cd '" + m_clone + "/build' && '" + program + "' -- sh -c 'pwd; cat bin/file'", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, m_clone + "/build\nbuilt");
}
} // namespace
