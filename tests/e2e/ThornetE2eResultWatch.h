#pragma once
// The players' screens watched for the result picture from a thread of their own. The taps
// of the orders wait for the program's frames, so that on a loaded machine one round of them
// over two games outlasts the picture, which online the room's chat covers after five
// seconds: the screens are looked at whatever the taps are waiting for.
#include "tests/e2e/ThornetE2eBoard.h"
#include "tests/support/window/ThornetWindowViewer.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace thornet_e2e {
class ResultWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Watches each player's window from now on; the boards are those the players saw when
    // their match began, the ends hold what is known of each match so far.
    ResultWatch(const std::vector<CThornetWindowDriver*>& players, const std::vector<Shot>& boards,
                const Layout& l, std::vector<MatchEnd> ends);
    ~ResultWatch();
    ResultWatch(const ResultWatch&) = delete;
    ResultWatch& operator=(const ResultWatch&) = delete;

    // The player's result picture stands.
    bool Shown(size_t player) const;
    // One player's picture stands: the match is over on both, and a tap on the other's
    // picture, not seen yet, would lead on to the room.
    bool AnyShown() const;
    // When the player's picture was seen standing; the epoch while it is not.
    Clock::time_point ShownAt(size_t player) const;
    // Ends the watch: each player's end, with the boards in play seen before it.
    std::vector<MatchEnd> Stop();

private:
    void Watch();
    // Looks at one screenshot of a player's: a board in play is kept, and the picture grown
    // in the middle, standing still since the screenshot before, is the result.
    void Look(size_t player, const Shot& now);

    const Layout& m_layout;
    const std::vector<Shot> m_boards;
    std::vector<std::unique_ptr<CThornetWindowViewer>> m_viewers;
    mutable std::mutex m_mutex;
    std::vector<MatchEnd> m_ends;
    std::vector<Shot> m_previous;
    std::vector<Clock::time_point> m_shownAt;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
} // namespace thornet_e2e
