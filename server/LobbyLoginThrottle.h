#pragma once
// The brake on password guessing: wrong logins are counted per address and per account,
// and after a few a key must wait before its next try is checked, twice as long after each
// further miss. Nothing here waits: a try within the wait is refused at once, as a wrong
// password is, so the single-threaded server serves everyone else meanwhile. The clock is
// given, so that tests need not wait.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CLobbyLoginThrottle {
public:
    // Misses a key may make before it waits, the first wait and the longest, and how long
    // a key that stays quiet is remembered (it then starts afresh).
    static constexpr int kFreeAccountMisses = 3, kFreeAddressMisses = 10;
    static constexpr int64_t kFirstWaitMs = 1000, kLongestWaitMs = 60 * 1000;
    static constexpr int64_t kForgetMs = 15 * 60 * 1000;
    // Keys kept at most; beyond it the ones quiet longest are forgotten first.
    static constexpr size_t kMaxKeys = 20000;

    // Milliseconds of a steady clock; the default reads the process's.
    using Clock = std::function<int64_t()>;
    explicit CLobbyLoginThrottle(Clock clock = {});
    void SetClock(Clock clock);

    // Whether a login of this account from this address may be checked now. A refused one
    // counts as a try of its burst but does not lengthen the wait.
    bool Allowed(const std::string& address, const std::string& account);
    // A wrong password: counted for both keys. Returns the line to log when this miss
    // starts a burst of the address (empty while a burst goes on): one line per burst.
    std::string Missed(const std::string& address, const std::string& account);
    // A right one: the account's count starts afresh (the address's does not, or one's
    // own account would reset the count of guesses at others').
    void Succeeded(const std::string& account);
    // The time a key has still to wait, 0 when none.
    int64_t WaitMs(const std::string& address, const std::string& account);
    size_t Keys() const { return m_keys.size(); }

private:
    struct Key {
        int misses = 0;
        int64_t lastMs = 0;   // the last miss or refused try
        int64_t openAtMs = 0; // no try is checked before
        int64_t burstTries = 0;
    };
    Key* Find(const std::string& key);
    Key& Get(const std::string& key);
    void Count(Key& key, int freeMisses, int64_t now);
    void Prune(int64_t now);
    int64_t Now() const;

    Clock m_clock;
    std::map<std::string, Key> m_keys;
};
