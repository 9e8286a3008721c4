// The server's store: each kind of lasting state, refusals that change nothing, the file
// kept across a reopen, and no login secret in the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/runtime/TorvelTypes.h"
#include "server/LobbyDataLock.h"
#include "server/LobbyStore.h"
#include "tests/server/FullDisk.h"

namespace {

// Wiping the folder first matters: a lobby.db left by an earlier run would shift the expected ids
// and counts. Tests that share a name would wipe each other's folder, so each one passes its own.
std::string Scratch(const char* name)
{
    const char* base = std::getenv("THORNET_SCRATCH");
    const std::string dir = std::string(base ? base : "/tmp") + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A file that cannot be opened reads as an empty string, because the stream iterator is at its end
// from the start. That lets a caller add the -wal file whether or not it exists.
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
        // Numbering in a fresh file starts at 1001.
        EXPECT_EQ(1001, id);
        int again = 0;
        // The email differs from the first account's, so the name alone causes this refusal.
        EXPECT_EQ(TE_ERR_ARGUMENT, store.AddAccount("ann", "s", "r", "o@x.org", "", 0, &again));
        EXPECT_EQ(TE_OK, store.CheckResponse("ann", response));
        // The response already begins with 0, so this is the whole response with one more 0 behind
        // it: 33 characters. A check that compared only the first 32 would wrongly accept it.
        EXPECT_EQ(TE_ERR_ARGUMENT, store.CheckResponse("ann", "0" + response.substr(1, 31) + "0"));
        EXPECT_EQ(TE_ERR_ARGUMENT, store.CheckResponse("ann", ""));
        // An unknown name has its own status, apart from the one for a wrong response.
        EXPECT_EQ(TE_ERR_NOT_FOUND, store.CheckResponse("bob", response));
        EXPECT_TRUE(store.EmailInUse("ann@x.org"));
        int guest = 0;
        ASSERT_EQ(TE_OK, store.AddGuest(5, &guest));
        EXPECT_EQ(1002, guest); // one numbering for guests and accounts
    }
    // With a write-ahead log, fresh rows can sit in lobby.db-wal before they reach lobby.db, so
    // both are searched. The store above has gone out of scope by now.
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
    // Ids 1001 and 1002 were given before the reopen, so the count must come from the file and not
    // start over.
    ASSERT_EQ(TE_OK, reopened.AddGuest(0, &next));
    EXPECT_EQ(1003, next); // never numbered twice
}

TEST(LobbyStore, CoinsItemsAndGiftsChangeTogetherOrNotAtAll)
{
    CLobbyStore store;
    ASSERT_EQ(TE_OK, store.Open(""));
    int a = 0, b = 0;
    ASSERT_EQ(TE_OK, store.AddGuest(100, &a));
    ASSERT_EQ(TE_OK, store.AddGuest(0, &b));
    // Each row runs on the state the row before it left, so the rows cannot be reordered or
    // dropped without working out the later figures again.
    struct Case {
        const char* what;
        int status;
        // What both players hold after the call. A refused row repeats the figures of the row
        // above it, which is how a partial change would show.
        int coinsA, coinsB, itemA, itemB;
        // A plain function pointer suffices because the lambdas capture nothing; the store and
        // both ids are passed in.
        int (*run)(CLobbyStore&, int, int);
    };
    // Player a starts with 100 coins. Buying for 40 leaves 60, so a price of 61 fails by one coin.
    // The refill costs 10 and brings the items from 2 to 5. The gift costs the giver 30, leaving
    // 20, and adds 1 to the receiver without touching the giver's own 5. Spending 20 reaches
    // exactly 0, which is allowed, and one coin more is not.
    const Case cases[] = {
        {"buy", TE_OK, 60, 0, 2, 0,
         [](CLobbyStore& s, int x, int) { return s.BuyItem(x, 7, 40, 2); }},
        {"too dear", TE_ERR_ARGUMENT, 60, 0, 2, 0,
         [](CLobbyStore& s, int x, int) { return s.BuyItem(x, 7, 61, 1); }},
        {"refill", TE_OK, 50, 0, 5, 0,
         [](CLobbyStore& s, int x, int) { return s.BuyItem(x, 7, 10, 3); }},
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
        // Item 7 is the only one bought or given here, so it is the first entry whenever the list
        // has one; an empty list counts as 0.
        EXPECT_EQ(c.itemA, itemsA.empty() ? 0 : itemsA[0].amount) << c.what;
        EXPECT_EQ(c.itemB, itemsB.empty() ? 0 : itemsB[0].amount) << c.what;
    }
    // Three gifts were tried, but the one too dear and the one to nobody must not be counted.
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
        // Following and then unfollowing has to leave no trace, so player 1002 ends with one
        // follower, 1001.
        EXPECT_EQ(TE_OK, store.SetFollow(1003, 1002, true));
        EXPECT_EQ(TE_OK, store.SetFollow(1003, 1002, false));
        EXPECT_EQ(TE_OK, store.SetBlock(1001, 1004, true));
        // The room comes first, then the opponent's id and name, and the outcome: 1 counts as a
        // win and 0 as a tie in the record below. The tie has both the higher room and the higher
        // last value, so it is listed first.
        CLobbyStore::Result won{256, 1002, "Bo", 1, 3, 10};
        CLobbyStore::Result tie{257, 1002, "Bo", 0, 1, 20};
        EXPECT_EQ(TE_OK, store.AddResult(1001, won));
        EXPECT_EQ(TE_ERR_ARGUMENT, store.AddResult(1001, won)); // one report per match
        EXPECT_EQ(TE_OK, store.AddResult(1001, tie));
        // Scores add up for a player and mode: 3 and then 1 give the 4 read after the reopen.
        EXPECT_EQ(TE_OK, store.AddScore(1001, 0, 3));
        EXPECT_EQ(TE_OK, store.AddScore(1001, 0, 1));
        EXPECT_EQ(TE_OK, store.Grant(1001, "first-win"));
        // A second grant is refused and not ignored, so a caller can tell a new achievement from
        // one already held.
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
    // The refused second report of room 256 has no effect here; 257 is the room of the tie.
    EXPECT_EQ(257, store.LastResultRoom());
}

TEST(LobbyDataLock, OneHolderPerFolder)
{
    // Only the outer folder exists at this point, so Acquire has to cope with a data folder that
    // is not there yet.
    const std::string dir = Scratch("lock") + "/data";
    CLobbyDataLock first, second;
    ASSERT_EQ(TE_OK, first.Acquire(dir));
    // Both locks live in one process, so the lock must refuse a second holder even there. POSIX
    // record locks set through fcntl would not, as they belong to the process as a whole.
    EXPECT_NE(TE_OK, second.Acquire(dir));
    EXPECT_NE(std::string::npos, second.Error().find("in use by another thornet-lobby"));
    first.Release();
    EXPECT_EQ(TE_OK, second.Acquire(dir));
}

} // namespace

namespace {

// A file as the server's earlier version wrote it: guests numbered from 1001, accounts
// from 5001, and no kept figures.
void WriteOldStore(const std::string& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    // The rows are chosen for the test that opens them. Player 5001 has two wins, one loss and two
    // followers, to be counted from the results and follows tables. Account 5002 is named
    // Guest5003, the name a guest numbered 5003 would get.
    const char* sql = R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE players(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, guest INTEGER NOT NULL,
  salt TEXT NOT NULL DEFAULT '', verifier_salt TEXT NOT NULL DEFAULT '',
  verifier TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '',
  token TEXT NOT NULL DEFAULT '', coins INTEGER NOT NULL DEFAULT 0 CHECK(coins >= 0),
  created INTEGER NOT NULL);
CREATE UNIQUE INDEX account_names ON players(name) WHERE guest = 0;
CREATE TABLE follows(follower INTEGER, target INTEGER, PRIMARY KEY(follower, target));
CREATE TABLE blocks(player INTEGER, target INTEGER, PRIMARY KEY(player, target));
CREATE TABLE items(player INTEGER, item INTEGER, amount INTEGER NOT NULL,
  enabled INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(player, item));
CREATE TABLE gifts(id INTEGER PRIMARY KEY, giver INTEGER, receiver INTEGER,
  item INTEGER, amount INTEGER, created INTEGER);
CREATE TABLE results(player INTEGER, room INTEGER, opponent INTEGER,
  opponent_name TEXT, outcome INTEGER, points INTEGER, created INTEGER,
  PRIMARY KEY(player, room));
CREATE TABLE scores(player INTEGER, mode INTEGER, points INTEGER NOT NULL,
  PRIMARY KEY(player, mode));
CREATE TABLE achievements(player INTEGER, key TEXT, created INTEGER,
  PRIMARY KEY(player, key));
INSERT INTO players(id, name, guest, token, created) VALUES
  (1001, 'Guest1001', 1, 'g1001', 1), (1002, 'Guest1002', 1, 'g1002', 1),
  (5001, 'Victim', 0, 't1', 1), (5002, 'Guest5003', 0, 't2', 1);
INSERT INTO results VALUES (5001, 256, 1001, 'Guest1001', 1, 3, 1),
  (5001, 257, 1001, 'Guest1001', 1, 3, 2), (5001, 258, 1002, 'Guest1002', -1, 0, 3),
  (1001, 256, 5001, 'Victim', -1, 0, 1);
INSERT INTO follows VALUES (1001, 5001), (1002, 5001), (5001, 1002);
)sql";
    char* error = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, &error)) << (error ? error : "");
    // The message is allocated by SQLite and must go back through its own free, which accepts the
    // null left by a successful run.
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST(LobbyStore, AnOlderFileOpensWithItsFiguresAndNumbersOnWithoutACollision)
{
    const std::string path = Scratch("store-old") + "/lobby.db";
    WriteOldStore(path);
    // The first pass opens the old file and the second opens what the first one left, so bringing
    // the figures over must work once and then not repeat.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        CLobbyStore store;
        ASSERT_EQ(TE_OK, store.Open(path)) << store.LastError();
        EXPECT_EQ("ok", store.IntegrityCheck());
        const CLobbyStore::Record victim = store.RecordOf(5001);
        // Rooms 256 and 257 give 2 wins on the first pass; the win added at its end makes 3 on the
        // second. Counting again on top of the kept figures would give more.
        EXPECT_EQ(2 + open, victim.wins);
        EXPECT_EQ(1, victim.losses);
        EXPECT_EQ(2, store.Followers(5001));
        EXPECT_EQ(1, store.Followers(1002));
        EXPECT_EQ(1, store.RecordOf(1001).losses);
        // One more win, kept with the figures; a second open must not count it twice.
        if (open == 0) {
            // Room 300 is not among this player's old results, so it is not refused as a second
            // report for the same match.
            ASSERT_EQ(TE_OK, store.AddResult(5001, {300, 1002, "Guest1002", 1, 3, 4}));
            EXPECT_EQ(3, store.RecordOf(5001).wins);
        }
    }
    CLobbyStore store;
    ASSERT_EQ(TE_OK, store.Open(path));
    int guest = 0, account = 0;
    ASSERT_EQ(TE_OK, store.AddGuest(0, &guest));
    // 5003 would be called as the account made before names were checked is.
    EXPECT_EQ(5004, guest);
    CLobbyStore::Player named;
    ASSERT_EQ(TE_OK, store.FindPlayer(guest, &named));
    EXPECT_EQ("Guest5004", named.name);
    EXPECT_EQ(TE_ERR_ARGUMENT, store.AddAccount("victim", "s", "r", "v@x.org", "", 0, &account))
        << "a name in another case is taken";
    EXPECT_TRUE(store.NameInUse("VICTIM"));
    ASSERT_EQ(TE_OK, store.AddAccount("Another", "s", "r", "a@x.org", "", 0, &account));
    // One after the guest's 5004: the refused registration above used up no number.
    EXPECT_EQ(5005, account);
}

TEST(LobbyStore, TenThousandGuestsAndThenARegistrationAllSucceed)
{
    const std::string path = Scratch("store-many") + "/lobby.db";
    CLobbyStore store;
    ASSERT_EQ(TE_OK, store.Open(path));
    std::set<int> ids;
    // Counting up from 1001, this many guests run well past 5001, where the older numbering began
    // its accounts, so a clash between the two ranges would show.
    for (int i = 0; i < 10000; ++i) {
        int id = 0;
        ASSERT_EQ(TE_OK, store.AddGuest(0, &id)) << i << ": " << store.LastError();
        // Inserting into a set reports false for a value it already holds, so a repeated id stops
        // the test at once.
        ASSERT_TRUE(ids.insert(id).second) << "id " << id << " given twice";
    }
    int account = 0;
    ASSERT_EQ(TE_OK, store.AddAccount("Registered", "s", "r", "r@x.org", "", 0, &account))
        << store.LastError();
    EXPECT_FALSE(ids.count(account));
    int guest = 0;
    ASSERT_EQ(TE_OK, store.AddGuest(0, &guest));
    // Guests go on after the account's number and do not return to a range of their own.
    EXPECT_GT(guest, account);
}

// The server's folder stays writable but the file does not: refused at the start, with why.
TEST(LobbyStore, AReadOnlyFileIsRefusedAtOpenWithItsReason)
{
    // This must be a writable array and not a pointer to a literal, because mkdtemp replaces the
    // six X characters in place.
    char folder[] = "/tmp/lobby-read-only-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/lobby.db";
    {
        // A first, successful open creates a valid file, so the later refusal can only come from
        // its permissions.
        CLobbyStore store;
        ASSERT_EQ(TE_OK, store.Open(path));
    }
    ASSERT_EQ(0, chmod(path.c_str(), 0444));
    // As root every file is writable: the check runs as nobody, owning the folder.
    const bool root = geteuid() == 0;
    const uid_t nobody = 65534;
    if (root) {
        ASSERT_EQ(0, chown(folder, nobody, nobody));
        ASSERT_EQ(0, chown(path.c_str(), nobody, nobody));
    }
    // Giving up root cannot be undone within a process, so a child does it, while the parent keeps
    // the rights to clean up.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group must change first: once the user id is no longer root, setgid would be
        // refused.
        if (root && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(3);
        CLobbyStore store;
        const int status = store.Open(path);
        const bool said = store.LastError().find("read-only") != std::string::npos;
        // A failed expectation in the child would not reach the parent's test result, so the exit
        // code carries the outcome: 0 refused with its reason, 1 opened, 2 refused otherwise, 3
        // for a failed change of user. Using _exit skips the exit handlers and buffered output
        // inherited from the parent.
        _exit(status == TE_ERR_OPEN && said ? 0 : status == TE_OK ? 1 : 2);
    }
    int status = -1;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // The exit code below has meaning only if the child ended by itself and not by a signal.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: opened; 2: refused without its reason";
    std::filesystem::remove_all(folder);
}

// A disk that takes no more: the store says what SQLite said, not what a rollback of a
// transaction that had already ended says, and it works again once there is room.
TEST(LobbyStore, AFullDiskReportsTheRealErrorAndChangesNothing)
{
    const std::string dir = Scratch("store-full");
    CLobbyStore store;
    ASSERT_EQ(TE_OK, store.Open(dir + "/lobby.db"));
    int first = 0;
    ASSERT_EQ(TE_OK, store.AddGuest(0, &first));
    {
        // The shortage lasts as long as this object, so the block's end is what makes room again
        // for the retry.
        lobbytest::FullDisk full(dir + "/lobby.db-wal");
        int id = 0;
        EXPECT_EQ(TE_ERR_DEVICE, store.AddAccount("Writer", "s", "r", "w@x.org", "", 0, &id));
        EXPECT_EQ(std::string::npos, store.LastError().find("rollback")) << store.LastError();
        EXPECT_NE(std::string::npos, store.LastError().find("disk")) << store.LastError();
    }
    // A half-kept account would show here, and would make the retry fail because its name is
    // taken.
    EXPECT_FALSE(store.NameInUse("Writer"));
    int id = 0;
    EXPECT_EQ(TE_OK, store.AddAccount("Writer", "s", "r", "w@x.org", "", 0, &id))
        << store.LastError();
    EXPECT_EQ("ok", store.IntegrityCheck());
}

} // namespace
