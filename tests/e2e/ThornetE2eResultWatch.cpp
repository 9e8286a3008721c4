#include "tests/e2e/ThornetE2eResultWatch.h"

namespace thornet_e2e {
namespace {
// About a person's glance at each screen: the picture's five seconds are seen several times,
// and two games' screenshots leave the machine's cores to the games.
constexpr auto kGlance = 250ms;
} // namespace

ResultWatch::ResultWatch(const std::vector<CThornetWindowDriver*>& players,
                         const std::vector<Shot>& boards, const Layout& l,
                         std::vector<MatchEnd> ends)
    : m_layout(l), m_boards(boards), m_ends(std::move(ends)), m_previous(players.size()),
      m_shownAt(players.size())
{
    m_ends.resize(players.size());
    for (CThornetWindowDriver* player : players)
        m_viewers.push_back(std::make_unique<CThornetWindowViewer>(*player));
    m_thread = std::thread([this] { Watch(); });
}

ResultWatch::~ResultWatch() { Stop(); }

bool ResultWatch::Shown(size_t player) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ends[player].result;
}

bool ResultWatch::AnyShown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const MatchEnd& end : m_ends)
        if (end.result) return true;
    return false;
}

ResultWatch::Clock::time_point ResultWatch::ShownAt(size_t player) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shownAt[player];
}

std::vector<MatchEnd> ResultWatch::Stop()
{
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ends;
}

void ResultWatch::Watch()
{
    while (!m_stop) {
        const auto next = Clock::now() + kGlance;
        for (size_t i = 0; i < m_viewers.size() && !m_stop; ++i) {
            if (Shown(i)) continue;
            // Taken outside the lock: it waits for the program's next frame.
            const Shot now = m_viewers[i]->Take();
            if (!now.Empty()) Look(i, now);
        }
        std::this_thread::sleep_until(next);
    }
}

void ResultWatch::Look(size_t player, const Shot& now)
{
    const Box ribbon = Ribbon(m_layout.banner);
    // The picture covers the middle and stays there, unlike units that pass through it; the
    // view widens once the match is over, taking the lane ends from their places (a crowd of
    // units fighting in the middle can stand as still, with the ends in place); and its white
    // letters fill the ribbon's middle, which neither a crowded board nor the room's page
    // after it shows.
    const bool over = ThornetChanged(m_boards[player], now, ribbon) > 0.5 &&
                      !BoardInPlay(now, m_layout) && ResultLettersShown(now, m_layout.banner);
    Shot& previous = m_previous[player];
    // It grows for a second, then rests until the player leaves.
    const bool still = over && !previous.Empty() && ThornetChanged(previous, now, ribbon) < 0.1;
    std::lock_guard<std::mutex> lock(m_mutex);
    MatchEnd& end = m_ends[player];
    if (still) {
        end.result = true;
        end.shown = now;
        m_shownAt[player] = Clock::now();
    } else {
        // The boards seen before may be the last ones, when the losing side's ends stand
        // black.
        KeepBoard(end, now, m_layout);
    }
    previous = now;
}
} // namespace thornet_e2e
