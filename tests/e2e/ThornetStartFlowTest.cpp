// Starts of the executable as built: killed while it saves its preference store, a second
// start beside the first, and a required pack missing or damaged.
#include "tests/e2e/ThornetE2ePlayer.h"
#include "tests/support/WaitUntil.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {
using namespace thornet_e2e;

bool KillAtSave(Player& player, const std::string& log, const std::string& folder,
                std::chrono::seconds limit)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return false;
    inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY);
    if (!WaitForThornetLock(120) || !player.Start(log)) {
        close(watch);
        return false;
    }
    bool killed = false;
    const auto end = std::chrono::steady_clock::now() + Stretched(limit);
    while (!killed && std::chrono::steady_clock::now() < end && player.Running()) {
        pollfd p{watch, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got && !killed;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len && std::string(e->name) == "stats.dat.tmp") {
                player.Kill(SIGKILL);
                killed = true;
            }
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    close(watch);
    player.WaitExit(10s);
    return killed;
}

// Waits until the running program has saved a whole store that counts this many launches.
bool WaitForStats(Player& player, const std::string& path, int launches)
{
    bool saved = false;
    WaitFor(
        30s,
        [&] {
            if (!player.Running()) return true;
            const StatsFile stats = ReadStats(path);
            const auto it = stats.ints.find("__Quor_TimesLaunched");
            saved = stats.whole && it != stats.ints.end() && it->second == launches;
            return saved;
        },
        100ms);
    return saved;
}

TEST(ThornetPlayThrough, AKillWhileStatsDatIsSavedLeavesTheEarlierDataWhole)
{
    namespace fs = std::filesystem;
    const std::string folder = Home() + "/.Thornet";
    const std::string statsPath = folder + "/stats.dat";
    fs::remove_all(folder);
    // A whole start first, for data to lose.
    {
        Player player;
        START_OR_SKIP(player, "save-0.log");
        ASSERT_TRUE(WaitForStats(player, statsPath, 1)) << "no whole stats.dat after a start";
        player.Stop();
    }
    ASSERT_TRUE(StatsFileIsWhole(statsPath)) << "no whole stats.dat after a start";
    std::vector<uint8_t> earlier = ReadBytes(statsPath);
    int launches = ReadStats(statsPath).ints["__Quor_TimesLaunched"];
    ASSERT_EQ(launches, 1);
    constexpr int kKills = 3;
    for (int k = 1; k <= kKills; ++k) {
        SCOPED_TRACE(k);
        Player player;
        ASSERT_TRUE(KillAtSave(player, "save-" + std::to_string(k) + ".log", folder, 30s))
            << "no save began\n"
            << player.Log();
        // The file is the earlier one, or the new one whole when the save ended before the
        // kill landed; never a part of either, and nothing is set aside as damaged.
        const std::vector<uint8_t> now = ReadBytes(statsPath);
        const StatsFile stats = ReadStats(statsPath);
        ASSERT_TRUE(stats.whole) << "stats.dat was left cut";
        EXPECT_FALSE(fs::exists(statsPath + ".bad"));
        std::printf("kill %d: stats.dat %s\n", k,
                    now == earlier ? "as before the start" : "saved whole before the kill");
        if (now != earlier) {
            EXPECT_EQ(stats.ints.at("__Quor_TimesLaunched"), launches + 1);
            earlier = now;
            launches += 1;
        }
    }
    // The next start reads what the kills left and counts on from it.
    Player player;
    START_OR_SKIP(player, "save-last.log");
    EXPECT_TRUE(WaitForStats(player, statsPath, launches + 1)) << "the start was not counted";
    player.Stop();
    const StatsFile stats = ReadStats(statsPath);
    ASSERT_TRUE(stats.whole);
    EXPECT_EQ(stats.ints.at("__Quor_TimesLaunched"), launches + 1);
    EXPECT_FALSE(fs::exists(statsPath + ".bad"));
}

TEST(ThornetPlayThrough, ASecondStartIsRefusedWithAClearMessageAndTheFirstPlaysOn)
{
    Player first;
    ASSERT_TRUE(first.HasDisplay());
    if (!StartFirst(first, "first.log")) GTEST_SKIP() << "other Thornets kept the lock";
    // The same installation started again: preparing its folder anew would take the packs
    // from under the first.
    Player second;
    ASSERT_TRUE(second.Start("second.log", ThornetScratch() + "/exe/thornet"));
    EXPECT_EQ(second.WaitExit(20s), 0) << second.Log();
    EXPECT_NE(second.Log().find("Already running"), std::string::npos) << second.Log();
    EXPECT_TRUE(first.Running());
}

// A folder of its own beside the executable's copy: every file of the build's bin folder
// linked in, but the one pack the case damages.
TEST(ThornetPlayThrough, AMissingOrDamagedRequiredPackEndsStartUpWithItsCodeAndName)
{
    namespace fs = std::filesystem;
    enum Damage { kMissing, kGarbage, kCut };
    const struct {
        const char* pack;
        Damage damage;
    } cases[] = {
        {"quorlayouts.tvp", kGarbage},
        {"quorsounds.tvp", kCut},
        {"quorlanguage_en.tvp", kMissing},
        {"quorlanguage_en.tvp", kGarbage},
    };
    const fs::path bin = fs::path(THORNET_BINARY_DIR) / "bin";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pack) + " " + std::to_string(c.damage));
        const fs::path folder = fs::path(ThornetScratch()) / ("packs-" + std::to_string(n++));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const fs::directory_entry& e : fs::directory_iterator(bin)) {
            const std::string name = e.path().filename().string();
            if (name == "thornet" || name == c.pack || !e.is_regular_file()) continue;
            fs::create_symlink(e.path(), folder / name);
        }
        fs::copy_file(bin / "thornet", folder / "thornet");
        if (c.damage != kMissing) {
            std::vector<uint8_t> bytes = ReadBytes((bin / c.pack).string());
            if (c.damage == kCut)
                bytes.resize(bytes.size() / 2);
            else
                for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
            std::ofstream((folder / c.pack).string(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        Player player;
        bool refused = false;
        int status = -1;
        for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
            if (!WaitForThornetLock(120)) continue;
            ASSERT_TRUE(player.Start("pack.log", (folder / "thornet").string()));
            status = player.WaitExit(60s);
            refused = player.Log().find("Already running") != std::string::npos;
            if (!refused) break;
        }
        if (refused) GTEST_SKIP() << "other Thornets kept the lock";
        const std::string log = player.Log();
        EXPECT_GT(status, 0) << "the start went on or ended as a success\n" << log;
        // One line names the code the process ends with.
        const size_t error = log.find("ERROR: ");
        ASSERT_NE(error, std::string::npos) << log;
        EXPECT_EQ(std::atoi(log.c_str() + error + 7), status) << log;
        const std::string base = std::string(c.pack).substr(0, std::string(c.pack).find('_'));
        EXPECT_NE(log.find(fs::path(base).stem().string()), std::string::npos)
            << "the pack is not named\n"
            << log;
    }
}
} // namespace
