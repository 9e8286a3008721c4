// The server's store: each kind of lasting state, refusals that change nothing, the file
// kept across a reopen, and no login secret in the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/runtime/TorvelTypes.h"
#include "server/LobbyDataLock.h"
#include "server/LobbyStore.h"

namespace {

std::string Scratch(const char* name)
{
    const char* base = std::getenv("THORNET_SCRATCH");
    const std::string dir = std::string(base ? base : "/tmp") + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LobbyStore, AccountsKeepOnlyADigestOfTheLoginResponse)
{
    const std::string dir = Scratch("store-accounts");
    const std::string response = "0123456789abcdef0123456789abcdef";
    {
        CLobbyStore store;
        ASSERT_EQ(TE_OK, store.Open(dir + "/lobby.db"));
        int id = 0;
        ASSERT_EQ(TE_OK, store.AddAccount("ann", "salt-a", response, "ann@x.org", "", 100, &id));
        EXPECT_EQ(5001, id);
        int again = 0;
        EXPECT_EQ(TE_ERR_ARGUMENT, store.AddAccount("ann", "s", "r", "o@x.org", "", 0, &again));
        EXPECT_EQ(TE_OK, store.CheckResponse("ann", response));
        EXPECT_EQ(TE_ERR_ARGUMENT, store.CheckResponse("ann", "0" + response.substr(1, 31) + "0"));
        EXPECT_EQ(TE_ERR_ARGUMENT, store.CheckResponse("ann", ""));
        EXPECT_EQ(TE_ERR_NOT_FOUND, store.CheckResponse("bob", response));
        EXPECT_TRUE(store.EmailInUse("ann@x.org"));
        int guest = 0;
        ASSERT_EQ(TE_OK, store.AddGuest(5, &guest));
        EXPECT_EQ(1001, guest);
    }
    const std::string file = Bytes(dir + "/lobby.db") + Bytes(dir + "/lobby.db-wal");
    EXPECT_EQ(std::string::npos, file.find(response));
    CLobbyStore reopened;
    ASSERT_EQ(TE_OK, reopened.Open(dir + "/lobby.db"));
    CLobbyStore::Player ann;
    ASSERT_EQ(TE_OK, reopened.FindAccount("ann", &ann));
    EXPECT_EQ("salt-a", ann.salt);
    EXPECT_EQ(100, ann.coins);
    EXPECT_EQ(TE_OK, reopened.CheckResponse("ann", response));
    int next = 0;
    ASSERT_EQ(TE_OK, reopened.AddGuest(0, &next));
    EXPECT_EQ(1002, next); // guests are never numbered twice
}

TEST(LobbyStore, CoinsItemsAndGiftsChangeTogetherOrNotAtAll)
{
    CLobbyStore store;
    ASSERT_EQ(TE_OK, store.Open(""));
    int a = 0, b = 0;
    ASSERT_EQ(TE_OK, store.AddGuest(100, &a));
    ASSERT_EQ(TE_OK, store.AddGuest(0, &b));
    struct Case {
        const char* what;
        int status;
        int coinsA, coinsB, itemA, itemB;
        int (*run)(CLobbyStore&, int, int);
    };
    const Case cases[] = {
        {"buy", TE_OK, 60, 0, 2, 0, [](CLobbyStore& s, int x, int) { return s.BuyItem(x, 7, 40, 2); }},
        {"too dear", TE_ERR_ARGUMENT, 60, 0, 2, 0,
         [](CLobbyStore& s, int x, int) { return s.BuyItem(x, 7, 61, 1); }},
        {"refill", TE_OK, 50, 0, 5, 0, [](CLobbyStore& s, int x, int) { return s.BuyItem(x, 7, 10, 3); }},
        {"gift", TE_OK, 20, 0, 5, 1,
         [](CLobbyStore& s, int x, int y) { return s.GiveItem(x, y, 7, 30, 1); }},
        {"gift too dear", TE_ERR_ARGUMENT, 20, 0, 5, 1,
         [](CLobbyStore& s, int x, int y) { return s.GiveItem(x, y, 7, 21, 1); }},
        {"gift to nobody", TE_ERR_NOT_FOUND, 20, 0, 5, 1,
         [](CLobbyStore& s, int x, int) { return s.GiveItem(x, 999, 7, 1, 1); }},
        {"spend", TE_OK, 0, 0, 5, 1, [](CLobbyStore& s, int x, int) { return s.AddCoins(x, -20); }},
        {"overspend", TE_ERR_ARGUMENT, 0, 0, 5, 1,
         [](CLobbyStore& s, int x, int) { return s.AddCoins(x, -1); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, c.run(store, a, b)) << c.what;
        EXPECT_EQ(c.coinsA, store.Coins(a)) << c.what;
        EXPECT_EQ(c.coinsB, store.Coins(b)) << c.what;
        const auto itemsA = store.Items(a), itemsB = store.Items(b);
        EXPECT_EQ(c.itemA, itemsA.empty() ? 0 : itemsA[0].amount) << c.what;
        EXPECT_EQ(c.itemB, itemsB.empty() ? 0 : itemsB[0].amount) << c.what;
    }
    EXPECT_EQ(1, store.GiftsReceived(b));
    EXPECT_EQ(TE_OK, store.SetItemEnabled(a, 7, true));
    EXPECT_TRUE(store.Items(a)[0].enabled);
    EXPECT_EQ(TE_ERR_ARGUMENT, store.SetItemEnabled(a, 8, true)); // not owned
}

TEST(LobbyStore, FollowsResultsScoresAndAchievementsLastAcrossAReopen)
{
    const std::string dir = Scratch("store-restart");
    {
        CLobbyStore store;
        ASSERT_EQ(TE_OK, store.Open(dir + "/lobby.db"));
        EXPECT_EQ(TE_OK, store.SetFollow(1001, 1002, true));
        EXPECT_EQ(TE_OK, store.SetFollow(1001, 1002, true)); // twice is once
        EXPECT_EQ(TE_OK, store.SetFollow(1003, 1002, true));
        EXPECT_EQ(TE_OK, store.SetFollow(1003, 1002, false));
        EXPECT_EQ(TE_OK, store.SetBlock(1001, 1004, true));
        CLobbyStore::Result won{256, 1002, "Bo", 1, 3, 10};
        CLobbyStore::Result tie{257, 1002, "Bo", 0, 1, 20};
        EXPECT_EQ(TE_OK, store.AddResult(1001, won));
        EXPECT_EQ(TE_ERR_ARGUMENT, store.AddResult(1001, won)); // one report per match
        EXPECT_EQ(TE_OK, store.AddResult(1001, tie));
        EXPECT_EQ(TE_OK, store.AddScore(1001, 0, 3));
        EXPECT_EQ(TE_OK, store.AddScore(1001, 0, 1));
        EXPECT_EQ(TE_OK, store.Grant(1001, "first-win"));
        EXPECT_EQ(TE_ERR_ARGUMENT, store.Grant(1001, "first-win"));
    }
    CLobbyStore store;
    ASSERT_EQ(TE_OK, store.Open(dir + "/lobby.db"));
    EXPECT_EQ("ok", store.IntegrityCheck());
    EXPECT_TRUE(store.Follows(1001, 1002));
    EXPECT_FALSE(store.Follows(1003, 1002));
    EXPECT_EQ(1, store.Followers(1002));
    EXPECT_TRUE(store.Blocks(1001, 1004));
    const auto results = store.Results(1001, 10);
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ(0, results[0].outcome); // newest first
    EXPECT_EQ("Bo", results[1].opponentName);
    const CLobbyStore::Record record = store.RecordOf(1001);
    EXPECT_EQ(1, record.wins);
    EXPECT_EQ(1, record.ties);
    EXPECT_EQ(0, record.losses);
    EXPECT_EQ(4, store.Score(1001, 0));
    EXPECT_EQ(std::vector<std::string>{"first-win"}, store.Achievements(1001));
    EXPECT_EQ(257, store.LastResultRoom());
}

TEST(LobbyDataLock, OneHolderPerFolder)
{
    const std::string dir = Scratch("lock") + "/data";
    CLobbyDataLock first, second;
    ASSERT_EQ(TE_OK, first.Acquire(dir));
    EXPECT_NE(TE_OK, second.Acquire(dir));
    EXPECT_NE(std::string::npos, second.Error().find("in use by another thornet-lobby"));
    first.Release();
    EXPECT_EQ(TE_OK, second.Acquire(dir));
}

} // namespace
