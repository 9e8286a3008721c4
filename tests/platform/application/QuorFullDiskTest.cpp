// The preference store on a full disk: a save that cannot be written leaves the file as it
// was and says so, and the next save with room writes the new values. Needs root for a
// private mount namespace; skipped otherwise. A process of its own: it changes its mounts.
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorStats.h"
#include "tests/support/FullDisk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(QuorStatsFullDisk, AFailedSaveKeepsTheFileAndTheNextWithRoomWrites)
{
    CQuorStats stats;
    const std::string home = MakeFullTmp([&](const std::string& folder) {
        stats.SetPath((folder + "/stats.dat").c_str());
        stats.Add("kept")->SetInt(1);
        stats.Save();
    });
    if (home.empty()) GTEST_SKIP() << "needs root and a private mount namespace";
    const std::string path = home + "/stats.dat";
    const std::string before = ReadAll(path);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(stats.LastSaveFailed(), 0);

    stats.Add("name")->SetString(std::string(20000, 'x').c_str());
    EXPECT_EQ(stats.Save(), TE_ERR_OPEN);
    EXPECT_EQ(stats.LastSaveFailed(), 1);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    std::filesystem::remove("/tmp/fill");
    EXPECT_EQ(stats.Save(), TE_OK);
    EXPECT_EQ(stats.LastSaveFailed(), 0);
    CQuorStats again;
    again.SetPath(path.c_str());
    ASSERT_EQ(again.Load(), TE_OK);
    ASSERT_NE(again.Find(CTorvelString("name")), nullptr);
    EXPECT_EQ(again.Find(CTorvelString("kept"))->intValue, 1);
}
