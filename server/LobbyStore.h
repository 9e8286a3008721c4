#pragma once
// The server's lasting state in one SQLite file: players (accounts and guests), follows,
// blocks, coins, owned and enabled items, gifts, match results, tournament scores and
// achievements. The file is in WAL mode and every change is one transaction, so a process
// killed at any moment loses at most the change in flight and leaves a sound file.
// Accounts keep no password: only a digest of the login response (see CheckResponse).
// Every call returns a TE_ status; failures also leave a one-line text in LastError.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class CLobbyStore {
public:
    struct Player {
        int id = -1;
        std::string name;
        bool guest = false;
        std::string salt; // the fixed challenge text of an account's logins
        std::string email;
        std::string token;
        int coins = 0;
    };
    struct Item {
        int itemId = 0;
        int amount = 0;
        bool enabled = false;
    };
    struct Result {
        int64_t room = 0;
        int opponent = -1;
        std::string opponentName;
        int outcome = 0; // 1 won, 0 tie, -1 lost
        int points = 0;
        int64_t when = 0; // seconds since the epoch
    };
    struct Record {
        int wins = 0, ties = 0, losses = 0;
        int followers = 0;
    };

    CLobbyStore();
    ~CLobbyStore();
    CLobbyStore(const CLobbyStore&) = delete;
    CLobbyStore& operator=(const CLobbyStore&) = delete;

    // Opens or creates the file, bringing an older one up to date; an empty path keeps
    // everything in memory. A file the server may not write is refused with TE_ERR_OPEN.
    [[nodiscard]] int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    const std::string& LastError() const { return m_error; }
    // "ok" when SQLite finds the file sound, else its first complaint.
    std::string IntegrityCheck();
    // 32 random hexadecimal digits, for salts and tokens.
    static std::string RandomText();

    // Players. An id of 0 or less lets the store number the account or guest: both from
    // one numbering (from 1001), so neither can take the other's id. Account names are
    // unique without regard to case; a name taken in another case is TE_ERR_ARGUMENT.
    [[nodiscard]] int AddAccount(const std::string& name, const std::string& salt,
                                 const std::string& response, const std::string& email,
                                 const std::string& token, int coins, int* id);
    int AddGuest(int coins, int* id);
    [[nodiscard]] int FindAccount(const std::string& name, Player* out);
    [[nodiscard]] int FindPlayer(int id, Player* out);
    bool NameInUse(const std::string& name); // an account's, in any case
    bool EmailInUse(const std::string& email);
    // TE_OK when the response matches the one the account was made with.
    [[nodiscard]] int CheckResponse(const std::string& name, const std::string& response);

    // Coins: a change that would leave fewer than zero is refused with TE_ERR_ARGUMENT.
    int Coins(int player);
    [[nodiscard]] int AddCoins(int player, int delta);

    // Follows and blocks, one row per pair.
    int SetFollow(int follower, int target, bool on);
    bool Follows(int follower, int target);
    int Followers(int target);
    std::vector<int> Following(int follower);
    int SetBlock(int player, int target, bool on);
    bool Blocks(int player, int target);
    std::vector<int> Blocking(int player);

    // Items: a purchase takes the price and adds the amount in one transaction; a gift
    // takes the giver's coins and adds to the receiver's items, recorded in gifts; a refill
    // adds to an item already owned. A count above kMaxAmount, coins short or (for a refill)
    // an item not owned change nothing and give TE_ERR_ARGUMENT.
    static constexpr int kMaxAmount = 2147483647;
    [[nodiscard]] int BuyItem(int player, int itemId, int price, int amount);
    [[nodiscard]] int RefillItem(int player, int itemId, int price, int amount);
    bool Owns(int player, int itemId);
    int Amount(int player, int itemId); // 0 when not owned
    [[nodiscard]] int GiveItem(int giver, int receiver, int itemId, int price, int amount);
    [[nodiscard]] int SetItemEnabled(int player, int itemId, bool enabled);
    std::vector<Item> Items(int player);
    int GiftsReceived(int player);

    // Results, once per player and room; a second report of the same room is ignored
    // (TE_ERR_ARGUMENT). The player's record changes with it, so RecordOf reads one row.
    [[nodiscard]] int AddResult(int player, const Result& result);
    std::vector<Result> Results(int player, int limit);
    Record RecordOf(int player);
    // The highest room key of any result, 0 when none.
    int64_t LastResultRoom();

    // Tournament scores add up per player and mode.
    [[nodiscard]] int AddScore(int player, int mode, int points);
    // The points, or otherwise for a player who has none in that mode yet.
    int Score(int player, int mode, int otherwise = 0);

    // Achievements, each earned once.
    [[nodiscard]] int Grant(int player, const std::string& key);
    std::vector<std::string> Achievements(int player);

private:
    [[nodiscard]] int Exec(const char* sql);
    [[nodiscard]] int Fail(const char* what);
    using Value = std::variant<int64_t, std::string>;
    // One statement with its ?1, ?2... bound in order, in a transaction of its own.
    [[nodiscard]] int Change(const char* sql, const std::vector<Value>& values);
    // The first column of the first row, or otherwise.
    int64_t Number(const char* sql, const std::vector<Value>& values, int64_t otherwise);
    // Several statements as one transaction; TE_ERR_ARGUMENT when check finds none to change.
    [[nodiscard]] int
    Transaction(const std::vector<std::pair<const char*, std::vector<Value>>>& steps);
    // Ends an open transaction, leaving LastError as the failure that ended it.
    void Rollback();
    int64_t NextId();
    [[nodiscard]] int Upgrade();
    // The statement of this text, prepared once and kept until Close.
    sqlite3_stmt* Prepared(const std::string& sql);

    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
    std::string m_error;
};
