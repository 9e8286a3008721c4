/*
 * Keeps one record per address and one per account in m_keys and refuses a login while either
 * still has to wait. A login goes through Allowed first, and its outcome then comes back through
 * Missed or Succeeded. Missed raises the counts and sets openAtMs, which WaitMs compares with the
 * clock. Old records go when Find next meets them, or in Prune when the map is full.
 */
#include "server/LobbyLoginThrottle.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {
// The keys of both kinds share one map.
std::string AddressKey(const std::string& address) { return "a:" + address; }
// The prefixes keep an account named like an address from sharing that address's record.
std::string AccountKey(const std::string& account) { return "n:" + account; }
} // namespace

CLobbyLoginThrottle::CLobbyLoginThrottle(Clock clock) { SetClock(std::move(clock)); }

void CLobbyLoginThrottle::SetClock(Clock clock)
{
    // An empty std::function would throw when called, so the steady clock takes its place.
    m_clock = clock ? std::move(clock) : Clock([] {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    });
}

int64_t CLobbyLoginThrottle::Now() const { return m_clock(); }

CLobbyLoginThrottle::Key* CLobbyLoginThrottle::Find(const std::string& key)
{
    auto it = m_keys.find(key);
    if (it == m_keys.end()) return nullptr;
    // A key quiet for long starts afresh.
    if (Now() - it->second.lastMs > kForgetMs && Now() >= it->second.openAtMs) {
        m_keys.erase(it);
        return nullptr;
    }
    return &it->second;
}

CLobbyLoginThrottle::Key& CLobbyLoginThrottle::Get(const std::string& key)
{
    if (Key* found = Find(key)) return *found;
    // Pruning comes before the insertion, so the new record cannot be swept out and the returned
    // reference holds.
    if (m_keys.size() >= kMaxKeys) Prune(Now());
    return m_keys[key];
}

void CLobbyLoginThrottle::Prune(int64_t now)
{
    for (auto it = m_keys.begin(); it != m_keys.end();)
        it = now - it->second.lastMs > kForgetMs && now >= it->second.openAtMs ? m_keys.erase(it)
                                                                               : std::next(it);
    if (m_keys.size() < kMaxKeys) return;
    // Still full: a flood of made-up names. The quietest half goes.
    std::vector<int64_t> times;
    for (const auto& [name, key] : m_keys) times.push_back(key.lastMs);
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    // Records as old as the middle one go too, so at least half are erased, and all of them if
    // their times are equal.
    const int64_t middle = times[times.size() / 2];
    for (auto it = m_keys.begin(); it != m_keys.end();)
        it = it->second.lastMs <= middle ? m_keys.erase(it) : std::next(it);
}

int64_t CLobbyLoginThrottle::WaitMs(const std::string& address, const std::string& account)
{
    const int64_t now = Now();
    int64_t wait = 0;
    // The longer of the two waits counts. A wait already over gives a negative difference, which
    // max turns into 0.
    for (const std::string& name : {AddressKey(address), AccountKey(account)})
        if (const Key* key = Find(name)) wait = std::max(wait, key->openAtMs - now);
    return wait;
}

bool CLobbyLoginThrottle::Allowed(const std::string& address, const std::string& account)
{
    if (WaitMs(address, account) <= 0) return true;
    const int64_t now = Now();
    for (const std::string& name : {AddressKey(address), AccountKey(account)})
        if (Key* key = Find(name)) {
            // openAtMs stays as it is, but the later lastMs puts off the moment the record is
            // forgotten.
            key->lastMs = now;
            ++key->burstTries;
        }
    return false;
}

void CLobbyLoginThrottle::Count(Key& key, int freeMisses, int64_t now)
{
    ++key.misses;
    ++key.burstTries;
    key.lastMs = now;
    const int over = key.misses - freeMisses;
    if (over <= 0) return;
    int64_t wait = kFirstWaitMs;
    // Doubles once for each miss beyond the first that costs a wait. For an account with 3 free
    // misses the 4th waits 1000 ms, the 5th 2000 and the 10th 64000, cut to 60000 below. Stopping
    // at the limit also keeps a long run of misses from overflowing.
    for (int i = 1; i < over && wait < kLongestWaitMs; ++i) wait *= 2;
    key.openAtMs = now + std::min(wait, kLongestWaitMs);
}

std::string CLobbyLoginThrottle::Missed(const std::string& address, const std::string& account)
{
    const int64_t now = Now();
    Key& byAddress = Get(AddressKey(address));
    // Read before Count raises it. The address is finished with before the account's Get, which
    // may prune the map and leave byAddress dangling.
    const bool starts = byAddress.misses == 0;
    Count(byAddress, kFreeAddressMisses, now);
    Count(Get(AccountKey(account)), kFreeAccountMisses, now);
    if (!starts) return "";
    return "login of " + account + " from " + address +
           " refused: wrong name or password (further tries from " + address +
           " are not logged until it stays quiet " + std::to_string(kForgetMs / 60000) +
           " minutes)";
}

void CLobbyLoginThrottle::Succeeded(const std::string& account)
{
    m_keys.erase(AccountKey(account));
}
