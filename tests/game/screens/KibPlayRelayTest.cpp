// Two game objects over an in-process relay on one stepped clock: random delays each way and
// one device starting its match 5 s after the other. Each orders through its play screen's
// selection step, as a player does.
#include "game/KibBoard.h"
#include "game/KibClock.h"
#include "game/KibCommand.h"
#include "game/KibMatchSimulator.h"
#include "game/screens/KibComputerPlayer.h"
#include "game/screens/KibCountdown.h"
#include "game/screens/KibPlayState.h"
#include "tests/game/screens/KibGameFixture.h"

#include <algorithm>
#include <deque>
#include <set>
#include <tuple>
#include <memory>
#include <random>

namespace {
constexpr uint32_t kFrameMs = 16;
constexpr float kFrameSeconds = 0.016f;
constexpr uint32_t kCapMs = 20u * 60u * 1000u;

struct Device {
    explicit Device(int ownId)
    {
        app.ProvideAll();
        app.session = std::make_unique<CKibFakeSession>();
        app.session->AddPlayer(100);
        app.session->AddPlayer(200);
        app.session->ownId = ownId;
        game.services = &app.GetGameServices();
        app.InitGame(game);
        game.LoadResources();
        for (int i = 0; i < kPreloadUpdates + 1; ++i) game.Update(kFrameSeconds);
    }
    ~Device() { game.Release(); }
    CKibPlayState* Play() { return game.GetPlayScreen(); }

    CKibFakeApplication app;
    CKibTestGameState game;
    CKibComputerPlayer player;
    bool started = false;
};

struct InFlight {
    uint32_t at;
    std::vector<uint8_t> bytes;
};

void Carry(Device& from, Device& to, std::deque<InFlight>& wire, uint32_t now, std::mt19937& rng)
{
    std::uniform_int_distribution<uint32_t> delay(20, 400);
    for (auto& bytes : from.app.session->relayed) wire.push_back({now + delay(rng), bytes});
    from.app.session->relayed.clear();
    // In order, as the server relays them.
    while (!wire.empty() && wire.front().at <= now) {
        to.game.GameDataReceived(wire.front().bytes.data(), int(wire.front().bytes.size()));
        wire.pop_front();
    }
}

void Frame(Device& d)
{
    if (!d.started) return;
    d.game.Update(kFrameSeconds);
    CKibPlayState* play = d.Play();
    if (play && play->GetCountdown()->IsDone() && !play->GetDisplayBoard()->m_gameOver)
        d.player.Update(kFrameSeconds);
}

void Begin(Device& d)
{
    d.game.GameStart(0);
    d.started = true;
    CKibPlayState* play = d.Play();
    d.player.Init(&d.game, play->GetSimulator());
    d.player.m_side = d.game.GetLocalSide();
    d.player.m_difficulty = 1;
    d.player.DrawDelay();
}

class Relay : public ::testing::TestWithParam<int> {};

TEST_P(Relay, BothDevicesSimulateTheSameMatchAndReportTheSameResult)
{
    CKibSteppedClock clock(5000);
    KibSetClockSource(&clock);
    g_TouchPoints.Clear();
    std::mt19937 rng(GetParam());
    {
        Device a(100), b(200);
        a.app.SeedRandom(GetParam());
        std::deque<InFlight> ab, ba;
        Begin(a);
        ASSERT_EQ(a.game.GetLocalSide(), 0);
        uint32_t elapsed = 0;
        bool over = false;
        uint32_t after = 0;
        while (elapsed < kCapMs + 10000 && after < 3000) {
            clock.Step(kFrameMs);
            elapsed += kFrameMs;
            if (!b.started && elapsed >= 5000) {
                Begin(b);
                ASSERT_EQ(b.game.GetLocalSide(), 1);
            }
            Frame(a);
            Frame(b);
            Carry(a, b, ab, clock.m_now, rng);
            Carry(b, a, ba, clock.m_now, rng);
            over = b.started && a.Play()->GetDisplayBoard()->m_gameOver &&
                   b.Play()->GetDisplayBoard()->m_gameOver;
            if (over) after += kFrameMs;
        }
        ASSERT_TRUE(over) << "no result within the cap";
        CKibBoard* boardA = a.Play()->GetSimulator()->GetBoard();
        CKibBoard* boardB = b.Play()->GetSimulator()->GetBoard();
        EXPECT_EQ(boardA->m_result, boardB->m_result);
        // Each device simulates to its own clock, so the boards stand at slightly different
        // times; what made them is the same: every command alike on both, and the bases.
        EXPECT_EQ(boardA->m_baseHealth[0], boardB->m_baseHealth[0]);
        EXPECT_EQ(boardA->m_baseHealth[1], boardB->m_baseHealth[1]);
        // An order made as the match ended may reach a device whose board is over already,
        // which refuses it; every other command is on both devices alike.
        auto commands = [](const CKibMatchSimulator* sim) {
            std::multiset<std::tuple<uint32_t, int, int, int, int>> all;
            for (int i = 0; i < sim->GetCommandCount(); i++) {
                const CKibCommand* c = sim->GetCommand(i);
                all.insert({c->m_time, c->m_type, c->m_side, c->m_lane, c->m_argument});
            }
            return all;
        };
        auto ca = commands(a.Play()->GetSimulator());
        auto cb = commands(b.Play()->GetSimulator());
        const auto& shorter = ca.size() <= cb.size() ? ca : cb;
        const auto& longer = ca.size() <= cb.size() ? cb : ca;
        EXPECT_LE(longer.size() - shorter.size(), 4u);
        EXPECT_TRUE(std::includes(longer.begin(), longer.end(), shorter.begin(), shorter.end()));
        ASSERT_EQ(a.app.results.size(), 1u);
        ASSERT_EQ(b.app.results.size(), 1u);
        EXPECT_EQ(a.app.results[0], b.app.results[0]);
        EXPECT_GT(a.player.m_orders, 0);
        EXPECT_GT(b.player.m_orders, 0);
    }
    KibSetClockSource(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Relay, ::testing::Range(1, 9));
} // namespace
