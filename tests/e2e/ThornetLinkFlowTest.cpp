// Online matches of two executables as built over a link like a handset's: each player and
// the lobby in a network namespace of its own, each player's link delayed, jittered and
// lossy, cut for a while or for good. Both players order on random lanes; the boards both
// confirmed, step by step, must agree, and a player cut off for good must leave one result
// that the lobby keeps.
#include "tests/e2e/ThornetE2eLink.h"
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace thornet_e2e;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Enough confirmed steps (of 100 ms) to show that two boards agree beyond the first moves.
constexpr size_t kFewestSteps = 300;
// When the link is cut: this many steps into the match.
constexpr size_t kCutAtStep = 150;
constexpr auto kPartition = 5s;
// The confirmed point moves again this soon after a partition's end. A Release build keeps
// within a second (a resend at most a second after the end, then the link's way); a
// sanitized build's slow frames on a loaded machine add up to half a second more.
constexpr auto kResumed = 2s;
// A permanent cut ends the match on both sides, with a result kept, within this.
constexpr auto kCutEnds = 30s;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The steps of a step log after its "match side" line: "end hash" each.
std::vector<std::string> ReadSteps(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.rfind("match side", 0) != 0) steps.push_back(line);
    return steps;
}

// Watches both players' step logs: when each grew, so that a stall and its end are seen to
// within a poll.
class StepWatch {
public:
    explicit StepWatch(std::vector<std::string> files) : m_files(std::move(files))
    {
        m_thread = std::thread([this] {
            std::vector<uintmax_t> sizes(m_files.size(), 0);
            while (!m_stop) {
                for (size_t i = 0; i < m_files.size(); ++i) {
                    std::error_code error;
                    const uintmax_t size = fs::file_size(m_files[i], error);
                    if (!error && size != sizes[i]) {
                        sizes[i] = size;
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_grew.push_back({i, Clock::now()});
                    }
                }
                std::this_thread::sleep_for(10ms);
            }
        });
    }
    ~StepWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    // The first time the log grew after the moment, if it did.
    std::optional<Clock::time_point> GrewAfter(size_t file, Clock::time_point after)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& g : m_grew)
            if (g.file == file && g.at > after) return g.at;
        return std::nullopt;
    }
    // The last time it grew before the moment.
    std::optional<Clock::time_point> GrewBefore(size_t file, Clock::time_point before)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::optional<Clock::time_point> last;
        for (const auto& g : m_grew)
            if (g.file == file && g.at < before) last = g.at;
        return last;
    }

private:
    struct Growth {
        size_t file;
        Clock::time_point at;
    };
    std::vector<std::string> m_files;
    std::vector<Growth> m_grew;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A link as a scenario shapes it: the delay and jitter between the two players (half of it
// on each player's link to the lobby, which relays the game), and the loss on each player's
// link each way.
struct LinkShape {
    int delayMs = 0, jitterMs = 0, lossPercent = 0;
};

// Two players and their lobby in namespaces of their own, joined by a shaped link, each
// player writing its confirmed steps to a file.
class LinkedMatch {
public:
    LinkedNet net;
    OnlinePair pair;
    Layout l = ReadLayout();
    Pictures pictures = ReadPictures(l);
    std::string steps[2];
    Shot boards[2];
    bool aLeft = false; // A's match ended another way than by its result picture

    // Both at the board of one match once its countdown has ended; false with the failure
    // recorded when a step did not come.
    bool Meet(const std::string& name, const LinkShape& shape)
    {
        std::string error;
        if (!net.Up(error)) return ADD_FAILURE() << error, false;
        for (int side = 0; side < 2; ++side)
            if (!net.Shape(side, shape.delayMs / 2, shape.jitterMs / 2))
                return ADD_FAILURE() << "no wire filter", false;
        pair.lobby.RunUnder(net.In(-1), LinkedNet::kLobbyAddress);
        pair.port = pair.lobby.Start(ThornetScratch() + "/" + name + "-lobby.log");
        if (pair.port <= 0) return ADD_FAILURE() << "no lobby\n" << pair.lobby.Log(), false;
        pair.a.FixFocusOnRoot();
        Player* players[2] = {&pair.a, &pair.b};
        for (int i = 0; i < 2; ++i) {
            const std::string side(1, char('a' + i));
            CThornetWindowDriver::Launch launch;
            launch.program = ThornetPrepareFolder(ThornetScratch() + "/" + name + "-exe-" + side,
                                                  pair.port, kWidth, kHeight);
            // The lobby is across the link, not on the loopback.
            const std::string settings = fs::path(launch.program).parent_path() / "settings.txt";
            std::ifstream in(settings);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            in.close();
            text.replace(text.find("127.0.0.1"), 9, LinkedNet::kLobbyAddress);
            std::ofstream(settings, std::ios::trunc) << text;
            launch.log = ThornetScratch() + "/" + name + "-" + side + ".log";
            launch.home = ThornetScratch() + "/" + name + "-home-" + side;
            fs::remove_all(launch.home);
            steps[i] = fs::absolute(ThornetScratch() + "/" + name + "-steps-" + side + ".txt");
            fs::remove(steps[i]);
            launch.environment = {"THORNET_STEP_LOG=" + steps[i]};
            launch.wrapper = net.PlayerIn(i);
            if (!players[i]->CThornetWindowDriver::Start(launch))
                return ADD_FAILURE() << "no start", false;
            if (!players[i]->FindWindow(30s))
                return ADD_FAILURE() << "no window\n" << players[i]->Log(), false;
            players[i]->MoveWindow(i * kWidth, 0);
        }
        for (int i = 0; i < 2; ++i)
            if (ReachMenu(*players[i], l, name + "_" + char('a' + i) + "_").Empty()) return false;
        if (!pair.Meet(l, boards, name)) return false;
        for (int side = 0; side < 2; ++side)
            if (!net.Lose(side, shape.lossPercent)) return ADD_FAILURE() << "no loss rule", false;
        return true;
    }

    size_t StepsSoFar(int side) const { return ReadSteps(steps[side]).size(); }

    // Both order on random lanes (B at every third round, so that the match ends sooner)
    // until the result picture holds on both screens or the match's limit; `during` is called
    // each round, and no orders are made in a round it returns false for. When each showed
    // its result.
    template <class During>
    std::vector<MatchEnd> Play(const std::string& name, Clock::time_point shownAt[2],
                               const During& during)
    {
        std::mt19937 random(std::random_device{}());
        const unsigned seed = random();
        random.seed(seed);
        std::printf("%s: lanes from seed %u\n", name.c_str(), seed);
        Player* players[2] = {&pair.a, &pair.b};
        const int every[2] = {1, kSlowerOrders};
        std::vector<MatchEnd> ends(2);
        const Box ribbon = Ribbon(l.banner);
        const auto start = Clock::now();
        for (int round = 0; !(ends[0].result && ends[1].result) && !(ends[1].result && aLeft) &&
                            Clock::now() - start < kMatchLimit;
             ++round) {
            const bool ordering = during();
            for (int i = 0; i < 2 && ordering; ++i) {
                if (ends[i].result || round % every[i] != 0) continue;
                const int lane = int(random() % kLanes);
                players[i]->Tap(l.ends[lane]);
                std::this_thread::sleep_for(150ms);
                players[i]->Tap(l.smallUnit[lane]);
            }
            std::this_thread::sleep_for(200ms);
            for (int i = 0; i < 2; ++i) {
                if (ends[i].result) continue;
                // The picture covers the middle and stays, the lane ends gone from their
                // places as the view widens; units passing through the middle do not stay.
                // No more taps once it shows: one would lead on to the room's page.
                const auto over = [&](const Shot& s) {
                    return ThornetChanged(boards[i], s, ribbon) > 0.5 && !BoardInPlay(s, l);
                };
                Shot previous = players[i]->Take();
                for (int k = 0; k < 10 && over(previous) && !ends[i].result; ++k) {
                    std::this_thread::sleep_for(300ms);
                    const Shot later = players[i]->Take();
                    if (over(later) && ThornetChanged(previous, later, ribbon) < 0.1) {
                        ends[i].result = true;
                        ends[i].shown = later;
                        shownAt[i] = Clock::now();
                        players[i]->Save(later, name + "_" + char('a' + i) + "_7_result.png");
                    }
                    previous = later;
                }
            }
        }
        return ends;
    }

    // The two step logs agree step by step; both hold at least `fewest` steps.
    void ExpectSameSteps(const std::string& name, size_t fewest)
    {
        const std::vector<std::string> a = ReadSteps(steps[0]), b = ReadSteps(steps[1]);
        const size_t common = std::min(a.size(), b.size());
        size_t differ = common;
        for (size_t i = 0; i < common && differ == common; ++i)
            if (a[i] != b[i]) differ = i;
        std::printf("%s: %zu and %zu confirmed steps, %s\n", name.c_str(), a.size(), b.size(),
                    differ == common ? "all agree" : "they differ");
        EXPECT_EQ(differ, common) << "step " << differ << ": " << a[differ] << " and " << b[differ];
        EXPECT_GE(common, fewest) << "too short a match to compare";
    }

    void Report(const std::vector<MatchEnd>& ends, const std::string& name)
    {
        ASSERT_TRUE(ends[0].result && ends[1].result)
            << "no result picture on both within the time\n"
            << pair.lobby.Log();
        const int rowA = BannerRow(pictures, ends[0].shown, l.banner);
        const int rowB = BannerRow(pictures, ends[1].shown, l.banner);
        const int mirrored[3] = {1, 0, 2};
        EXPECT_EQ(rowB, mirrored[rowA]) << "banner rows " << rowA << " and " << rowB;
        std::printf("%s: banner rows %d and %d (0 win, 1 lose, 2 tie)\n", name.c_str(), rowA, rowB);
    }
};

#define SKIP_WITHOUT_LINKS()                                                                       \
    do {                                                                                           \
        const std::string why = LinkedNet::Unavailable();                                          \
        if (!why.empty()) GTEST_SKIP() << "no namespaced link for the players: " << why;           \
    } while (0)

// A whole match, the steps compared.
void PlayWhole(const std::string& name, const LinkShape& shape)
{
    LinkedMatch m;
    ASSERT_TRUE(m.Meet(name, shape));
    Clock::time_point shownAt[2];
    const std::vector<MatchEnd> ends = m.Play(name, shownAt, [] { return true; });
    m.Report(ends, name);
    m.ExpectSameSteps(name, kFewestSteps);
}

TEST(ThornetLink, AMatchOverAQuietLinkConfirmsTheSameBoardsOnBoth)
{
    SKIP_WITHOUT_LINKS();
    PlayWhole("link_quiet", {0, 0, 0});
}

TEST(ThornetLink, AMatchOverADelayedLossyLinkConfirmsTheSameBoardsOnBoth)
{
    SKIP_WITHOUT_LINKS();
    PlayWhole("link_lossy", {150, 50, 3});
}

TEST(ThornetLink, AMatchThroughAPartitionConfirmsTheSameBoardsAndResumesAtOnce)
{
    SKIP_WITHOUT_LINKS();
    const std::string name = "link_partition";
    LinkedMatch m;
    ASSERT_TRUE(m.Meet(name, {400, 100, 0}));
    StepWatch watch({m.steps[0], m.steps[1]});
    Clock::time_point cut{}, mended{};
    std::thread partition;
    Clock::time_point shownAt[2];
    const std::vector<MatchEnd> ends = m.Play(name, shownAt, [&] {
        if (cut == Clock::time_point{} && m.StepsSoFar(0) >= kCutAtStep) {
            EXPECT_TRUE(m.net.Cut(0, true));
            cut = Clock::now();
            partition = std::thread([&] {
                std::this_thread::sleep_until(cut + kPartition);
                m.net.Cut(0, false);
                mended = Clock::now();
            });
        }
        return true;
    });
    if (partition.joinable()) partition.join();
    ASSERT_NE(cut, Clock::time_point{}) << "the match ended before the partition";
    m.Report(ends, name);
    for (size_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        // The confirmed point stood still during the partition and moved on after it.
        const auto last = watch.GrewBefore(side, mended);
        ASSERT_TRUE(last.has_value());
        EXPECT_LT(*last, mended - 1s) << "steps confirmed during the partition";
        const auto resumed = watch.GrewAfter(side, mended);
        ASSERT_TRUE(resumed.has_value()) << "no step confirmed after the partition";
        std::printf("%s: side %zu stalled %.0f ms after the cut, resumed %.0f ms after the "
                    "partition's end\n",
                    name.c_str(), side, Ms(*last - cut), Ms(*resumed - mended));
        EXPECT_LT(*resumed - mended, kResumed) << "the confirmed point resumed late";
    }
    m.ExpectSameSteps(name, kFewestSteps);
}

TEST(ThornetLink, APlayerCutOffForGoodEndsTheMatchOnBothWithOneKeptResult)
{
    SKIP_WITHOUT_LINKS();
    const std::string name = "link_cut";
    LinkedMatch m;
    ASSERT_TRUE(m.Meet(name, {150, 50, 0}));
    Clock::time_point cut{};
    std::optional<Clock::time_point> kept;
    Shot aBefore;
    Clock::time_point aLeftAt{};
    Clock::time_point shownAt[2];
    const std::vector<MatchEnd> ends = m.Play(name, shownAt, [&] {
        if (cut == Clock::time_point{} && m.StepsSoFar(0) >= kCutAtStep) {
            EXPECT_TRUE(m.net.Cut(0, true));
            cut = Clock::now();
        }
        if (!kept && cut != Clock::time_point{} && CountLines(m.pair.lobby.Log(), " won by ") > 0)
            kept = Clock::now();
        // The cut-off player's board gone, by a result picture or straight to another page.
        if (cut != Clock::time_point{} && !m.aLeft) {
            const Shot now = m.pair.a.Take();
            if (!BoardInPlay(now, m.l) && !BoardInPlay(aBefore, m.l)) {
                m.aLeft = true;
                aLeftAt = Clock::now();
                m.pair.a.Save(now, name + "_a_6_board_left.png");
            }
            aBefore = now;
        }
        // Once cut, only the screens are watched, so that each end is seen as it comes.
        return cut == Clock::time_point{};
    });
    ASSERT_NE(cut, Clock::time_point{}) << "the match ended before the cut";
    ASSERT_TRUE(ends[1].result) << "no result picture on the connected side\n"
                                << m.pair.lobby.Log();
    ASSERT_TRUE(m.aLeft || ends[0].result) << "the cut-off side stayed in the match";
    if (ends[0].result && !m.aLeft) aLeftAt = shownAt[0];
    std::printf("%s: the connected side showed its result %.0f ms after the cut, the cut-off "
                "side left its board %.0f ms after it\n",
                name.c_str(), Ms(shownAt[1] - cut), Ms(aLeftAt - cut));
    // The connected player's end comes from the lobby, once it takes the other as gone; the
    // cut-off player's from its own bound for a silent opponent.
    EXPECT_LT(shownAt[1] - cut, kCutEnds);
    EXPECT_LT(aLeftAt - cut, kCutEnds);
    if (!kept && WaitLines(m.pair.lobby, " won by ", 1, 5s)) kept = Clock::now();
    ASSERT_TRUE(kept.has_value()) << "no result kept\n" << m.pair.lobby.Log();
    std::printf("%s: the lobby kept the result %.0f ms after the cut\n", name.c_str(),
                Ms(*kept - cut));
    EXPECT_LT(*kept - cut, kCutEnds);
    // One result, the connected player's win, kept for both.
    const std::string log = m.pair.lobby.Log();
    const std::vector<std::string> ids = Guests(log);
    ASSERT_EQ(ids.size(), 2u) << log;
    EXPECT_EQ(CountLines(log, " won by "), 1) << log;
    EXPECT_EQ(CountLines(log, " won by player " + ids[1] + "\n"), 1) << log;
    EXPECT_EQ(CountLines(log, "result not kept"), 0) << log;
    const int rowB = BannerRow(m.pictures, ends[1].shown, m.l.banner);
    // The cut-off player cannot hear the kept result; its screen once the board went is
    // kept as link_cut_a_6_board_left.png.
    std::printf("%s: the connected side's banner row %d (0 win, 1 lose, 2 tie)\n", name.c_str(),
                rowB);
    EXPECT_EQ(rowB, 0) << "the connected player did not win";
    // The steps both confirmed before the cut agree.
    m.ExpectSameSteps(name, kCutAtStep - 50);
}
} // namespace
