// Peer packets are outside bytes: decode them, hand them to a match in progress, simulate.
// Input: one byte choosing the local side (bit 0), whether the chunks go straight into the
// simulator as commands (bit 1) and whether the play screen comes only after the first few
// chunks, which the peer link then keeps (bit 2), then chunks each led by a length byte.
// Whatever the peer sends, the match clock never runs further ahead of the real time than
// the link allows, and a broken peer stays broken for the rest of the match.
#include "engine/runtime/TorvelTypes.h"
#include "game/KibBoard.h"
#include "game/KibMatchSimulator.h"
#include "game/KibPacket.h"
#include "game/KibPeerHost.h"
#include "game/KibPeerLink.h"
#include "tests/game/KibTestContext.h"

#include <cstddef>
#include <cstdint>

namespace {
class FuzzHost : public IKibPeerHost {
public:
    int GetOwnPlayerId() override { return own; }
    int GetPlayerCount() override { return 2; }
    int GetPlayerId(int index, int* id) override
    {
        *id = index == 0 ? 100 : 200;
        return TE_OK;
    }
    void SendGameData(const uint8_t*, size_t) override {}
    uint32_t GetTimeMs() override { return ctx.m_clock; }
    CKibMatchSimulator* GetPlaySimulator() override { return playing ? &sim : nullptr; }
    uint32_t UpdatePlayClock() override { return ctx.m_clock; }
    void AdvancePlayClock(uint32_t t) override
    {
        lead += t - ctx.m_clock;
        ctx.m_clock = t;
    }
    uint32_t GetPlayElapsedMs() override { return ctx.m_clock - lead - start; }
    void OnPeerBroken() override { broken++; }
    int IsDisplayOver() override { return sim.GetBoard()->m_gameOver; }

    int own = 100;
    uint32_t start = 0;
    uint32_t lead = 0; // what the link moved the clock forward
    int broken = 0;
    bool playing = true;
    CKibTestContext ctx;
    CKibMatchSimulator sim;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CKibOrderPacket order;
    // Inputs are meant to be refused often; only a crash or an over-read counts here.
    (void)CKibPacket::DecodeOrder(data, size, &order);
    int kind = 0;
    uint32_t time = 0;
    // Inputs are meant to be refused often; only a crash or an over-read counts here.
    (void)CKibPacket::DecodeClock(data, size, &kind, &time);
    if (size == 0) return 0;

    FuzzHost host;
    host.own = data[0] & 1 ? 200 : 100;
    host.ctx.m_playScreen = 1;
    host.ctx.m_clock = host.start = 3000;
    host.sim.Init(&host.ctx);
    CKibPeerLink link(&host);
    link.GameStart();
    if (link.m_localSide == 1) host.sim.GetBoard()->MirrorForSecondSide();
    size_t at = 1;
    int packets = 0;
    constexpr int kChunksBeforePlay = 8;
    host.playing = !(data[0] & 4);
    while (at < size && packets++ < 64) {
        if (packets > kChunksBeforePlay && !host.playing) {
            host.playing = true;
            link.DeliverKeptPackets();
        }
        const size_t n = data[at++];
        const size_t take = n < size - at ? n : size - at;
        if (data[0] & 2) {
            // The simulator itself must survive any command, not only validated ones.
            uint8_t c[13] = {};
            for (size_t k = 0; k < take && k < sizeof c; k++) c[k] = data[at + k];
            const uint32_t when = uint32_t(c[3]) | uint32_t(c[4]) << 8 | uint32_t(c[5]) << 16;
            const int argument = int(int8_t(c[6])) * 65536 + c[7];
            host.sim.QueueCommand(int8_t(c[0]), int8_t(c[1]), int8_t(c[2]), when, argument);
        } else {
            // Inputs are meant to be refused often; only a crash or an over-read counts here.
            (void)link.GameDataReceived(data + at, take);
        }
        at += take;
        if (host.lead > kKibClockCatchUpLimitMs || host.broken > 1) __builtin_trap();
        host.ctx.m_clock += 700;
        // Keep the re-simulation short: both sides confirm a little behind the clock.
        host.sim.SetLocalConfirmedTime(host.ctx.m_clock);
        host.sim.SetPeerConfirmedTime(host.ctx.m_clock - 2100);
        host.sim.Advance(host.ctx.m_clock);
    }
    host.ctx.m_clock += 5000;
    host.sim.SetLocalConfirmedTime(host.ctx.m_clock);
    host.sim.Advance(host.ctx.m_clock);
    return 0;
}
