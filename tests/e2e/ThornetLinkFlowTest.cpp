// Online matches of two executables as built over a link like a handset's: each player and
// the lobby in a network namespace of its own, each player's link delayed, jittered and
// lossy, cut for a while or for good. Both players order on random lanes; the boards both
// confirmed, step by step, must agree, each player's orders must show on the other's board
// within the link's delay and a step, and a player cut off for good must see its match end
// as the other does, with one result that the lobby keeps. The times come from the step
// logs, written with the machine's monotonic clock, which the test reads too.
#include "tests/e2e/ThornetE2eLink.h"
#include "tests/e2e/ThornetE2eOnline.h"
#include "tests/e2e/ThornetE2eResultWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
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
// The confirmed point moves again this soon after a partition's end: a resend comes at most
// a second after it (the connections' bound on the resend timeout), then the orders take the
// link's way to the lobby and on to the other player, 400 ms here, and wait for a step; a
// sanitized build's slow frames on a loaded machine add some more.
constexpr auto kResumed = 2s;
// A permanent cut ends the match on both sides, with a result kept, within this.
constexpr auto kCutEnds = 30s;
// One step of the lockstep: an order arriving just after a simulated step waits this long.
constexpr double kStepMs = 100;
// What a frame or two of the receiving game adds before the arrived order is run, beyond the
// link and the step: the sanitized build's frames are slow.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kFramesMs = 150;
#else
constexpr double kFramesMs = 50;
#endif

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
// A moment of the test's clock on the step logs' clock (both the machine's monotonic one).
double LogMs(Clock::time_point t) { return Ms(t.time_since_epoch()); }

// What a step log tells: its confirmed steps as "end hash" with the time each was written,
// the orders made on its device and the peer's orders as first run there, each by "side
// lane command time" with its time, and the end of the match.
struct StepLog {
    int side = -1;
    std::vector<std::string> steps;
    std::vector<double> stepAt;
    std::map<std::string, double> made, shown;
    int over = 0; // the board's result, side 0's terms; 0 while not over
    double overAt = 0;
};

StepLog ReadLog(const std::string& path)
{
    StepLog log;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (w.size() == 3 && w[0] == "match") {
            log.side = std::stoi(w[2]);
        } else if (w.size() == 3 && w[0].find_first_not_of("0123456789") == std::string::npos) {
            log.steps.push_back(w[0] + " " + w[1]);
            log.stepAt.push_back(std::stod(w[2]));
        } else if (w.size() == 6 && (w[0] == "order" || w[0] == "shown")) {
            (w[0] == "order" ? log.made : log.shown)[w[1] + " " + w[2] + " " + w[3] + " " + w[4]] =
                std::stod(w[5]);
        } else if (w.size() == 3 && w[0] == "over") {
            log.over = std::stoi(w[1]);
            log.overAt = std::stod(w[2]);
        }
    }
    return log;
}

std::vector<std::string> ReadSteps(const std::string& path) { return ReadLog(path).steps; }

// The time from each order made on one device to its first run on the other's, for the
// orders made outside [skipFrom, skipTo) (the logs' clock), sorted.
std::vector<double> OrderDelays(const StepLog& from, const StepLog& to, double skipFrom = 0,
                                double skipTo = 0)
{
    std::vector<double> delays;
    for (const auto& [order, madeAt] : from.made) {
        if (madeAt >= skipFrom && madeAt < skipTo) continue;
        const auto shown = to.shown.find(order);
        if (shown != to.shown.end()) delays.push_back(shown->second - madeAt);
    }
    std::sort(delays.begin(), delays.end());
    return delays;
}

double Quantile(const std::vector<double>& sorted, double q)
{
    return sorted.empty() ? 0 : sorted[size_t(q * double(sorted.size() - 1) + 0.5)];
}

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
    // Play stops waiting for the result pictures here, when set.
    std::optional<Clock::time_point> watchUntil;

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
    // until the result picture holds on both screens, the match's limit or watchUntil;
    // `during` is called each round, and no orders are made in a round it returns false for.
    // When each showed its result.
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
        ResultWatch watch({players[0], players[1]}, {boards[0], boards[1]}, l, ends);
        const auto start = Clock::now();
        for (int round = 0;
             !(watch.Shown(0) && watch.Shown(1)) && Clock::now() - start < Stretched(kMatchLimit) &&
             !(watchUntil && Clock::now() > *watchUntil);
             ++round) {
            // Once one player's picture stands, the match is over on both: a tap on the
            // other's picture, which may not have been seen yet, would lead on to the room.
            const bool ordering = during();
            for (int i = 0; i < 2 && ordering && !watch.AnyShown(); ++i) {
                if (round % every[i] != 0) continue;
                const int lane = int(random() % kLanes);
                players[i]->Tap(l.ends[lane]);
                std::this_thread::sleep_for(150ms);
                players[i]->Tap(l.smallUnit[lane]);
            }
            std::this_thread::sleep_for(250ms);
        }
        ends = watch.Stop();
        for (int i = 0; i < 2; ++i) {
            if (!ends[i].result) continue;
            shownAt[i] = watch.ShownAt(size_t(i));
            players[i]->Save(ends[i].shown, name + "_" + char('a' + i) + "_7_result.png");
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

    // Each player's orders show on the other's board within the link's one-way delay and one
    // step (and a frame or two of the game), for most orders: one lost on a lossy link waits
    // for its resend.
    void ExpectOrdersShownSoon(const std::string& name, int delayMs, double skipFrom = 0,
                               double skipTo = 0)
    {
        const StepLog a = ReadLog(steps[0]), b = ReadLog(steps[1]);
        std::vector<double> all = OrderDelays(a, b, skipFrom, skipTo);
        const std::vector<double> back = OrderDelays(b, a, skipFrom, skipTo);
        all.insert(all.end(), back.begin(), back.end());
        std::sort(all.begin(), all.end());
        const size_t made = a.made.size() + b.made.size();
        std::printf("%s: %zu of %zu orders timed from made to shown on the other board: median "
                    "%.0f ms, 90%% within %.0f ms, longest %.0f ms (link %d ms one way)\n",
                    name.c_str(), all.size(), made, Quantile(all, 0.5), Quantile(all, 0.9),
                    all.empty() ? 0.0 : all.back(), delayMs);
        ASSERT_GE(all.size(), 20u) << "too few orders timed";
        EXPECT_GE(Quantile(all, 0.0), double(delayMs) * 0.5) << "shown before the link took it";
        EXPECT_LE(Quantile(all, 0.5), double(delayMs) + kStepMs + kFramesMs * TestSlowness())
            << "the opponent's orders show late";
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
    m.ExpectOrdersShownSoon(name, shape.delayMs);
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
    const LinkShape shape{400, 100, 0};
    LinkedMatch m;
    ASSERT_TRUE(m.Meet(name, shape));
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
        // The confirmed point stood still during the partition and moved on after it, as the
        // step log's times tell.
        const StepLog log = ReadLog(m.steps[side]);
        const auto next = std::upper_bound(log.stepAt.begin(), log.stepAt.end(), LogMs(mended));
        ASSERT_NE(next, log.stepAt.begin()) << "no step before the partition's end";
        ASSERT_NE(next, log.stepAt.end()) << "no step confirmed after the partition";
        const double lastMs = *(next - 1), resumedMs = *next - LogMs(mended);
        std::printf("%s: side %zu confirmed its last step %.0f ms after the cut and the next "
                    "%.0f ms after the partition's end\n",
                    name.c_str(), side, lastMs - LogMs(cut), resumedMs);
        EXPECT_LT(lastMs, LogMs(mended) - 1000) << "steps confirmed during the partition";
        EXPECT_LT(resumedMs, Ms(Stretched(kResumed))) << "the confirmed point resumed late";
    }
    m.ExpectSameSteps(name, kFewestSteps);
    // Orders made while the link was down waited for it; the others are timed.
    m.ExpectOrdersShownSoon(name, shape.delayMs, LogMs(cut) - 1000, LogMs(mended) + 2000);
}

TEST(ThornetLink, APlayerCutOffForGoodEndsTheMatchOnBothWithOneKeptResult)
{
    SKIP_WITHOUT_LINKS();
    const std::string name = "link_cut";
    LinkedMatch m;
    ASSERT_TRUE(m.Meet(name, {150, 50, 0}));
    Clock::time_point cut{};
    std::optional<Clock::time_point> kept;
    Clock::time_point shownAt[2];
    const std::vector<MatchEnd> ends = m.Play(name, shownAt, [&] {
        if (cut == Clock::time_point{} && m.StepsSoFar(0) >= kCutAtStep) {
            EXPECT_TRUE(m.net.Cut(0, true));
            cut = Clock::now();
            m.watchUntil = cut + Stretched(kCutEnds + 10s);
        }
        if (!kept && cut != Clock::time_point{} && CountLines(m.pair.lobby.Log(), " won by ") > 0)
            kept = Clock::now();
        // Once cut, only the screens are watched, so that each end is seen as it comes.
        return cut == Clock::time_point{};
    });
    ASSERT_NE(cut, Clock::time_point{}) << "the match ended before the cut";
    // Both show a result as at any end: the connected player from the lobby or its own bound
    // for a silent opponent, the cut-off one once its connection gives up.
    ASSERT_TRUE(ends[1].result) << "no result picture on the connected side\n"
                                << m.pair.lobby.Log();
    ASSERT_TRUE(ends[0].result) << "no result picture on the cut-off side\n" << m.pair.a.Log();
    std::printf("%s: the connected side showed its result %.0f ms after the cut, the cut-off "
                "side %.0f ms after it\n",
                name.c_str(), Ms(shownAt[1] - cut), Ms(shownAt[0] - cut));
    EXPECT_LT(shownAt[1] - cut, Stretched(kCutEnds));
    EXPECT_LT(shownAt[0] - cut, Stretched(kCutEnds));
    // The same outcome on both: the connected player won, the cut-off one lost.
    const int rowA = BannerRow(m.pictures, ends[0].shown, m.l.banner);
    const int rowB = BannerRow(m.pictures, ends[1].shown, m.l.banner);
    std::printf("%s: banner rows %d and %d (0 win, 1 lose, 2 tie)\n", name.c_str(), rowA, rowB);
    EXPECT_EQ(rowB, 0) << "the connected player did not win";
    EXPECT_EQ(rowA, 1) << "the cut-off player did not lose";
    // And the step logs end both matches alike, in time.
    const StepLog logA = ReadLog(m.steps[0]), logB = ReadLog(m.steps[1]);
    ASSERT_NE(logA.over, 0) << "the cut-off side's match never ended";
    ASSERT_NE(logB.over, 0) << "the connected side's match never ended";
    const int bWins = logB.side == 0 ? 1 : 2;
    EXPECT_EQ(logB.over, bWins);
    EXPECT_EQ(logA.over, bWins);
    std::printf("%s: the step logs end the match %.0f ms (cut-off side) and %.0f ms "
                "(connected side) after the cut\n",
                name.c_str(), logA.overAt - LogMs(cut), logB.overAt - LogMs(cut));
    EXPECT_LT(logA.overAt - LogMs(cut), Ms(Stretched(kCutEnds)));
    EXPECT_LT(logB.overAt - LogMs(cut), Ms(Stretched(kCutEnds)));
    if (!kept && WaitLines(m.pair.lobby, " won by ", 1, 5s)) kept = Clock::now();
    ASSERT_TRUE(kept.has_value()) << "no result kept\n" << m.pair.lobby.Log();
    std::printf("%s: the lobby kept the result %.0f ms after the cut\n", name.c_str(),
                Ms(*kept - cut));
    EXPECT_LT(*kept - cut, Stretched(kCutEnds));
    // One result, the connected player's win, kept for both.
    const std::string log = m.pair.lobby.Log();
    const std::vector<std::string> ids = Guests(log);
    ASSERT_EQ(ids.size(), 2u) << log;
    EXPECT_EQ(CountLines(log, " won by "), 1) << log;
    EXPECT_EQ(CountLines(log, " won by player " + ids[1] + "\n"), 1) << log;
    EXPECT_EQ(CountLines(log, "result not kept"), 0) << log;
    // The steps both confirmed before the cut agree.
    m.ExpectSameSteps(name, kCutAtStep - 50);
}
} // namespace
