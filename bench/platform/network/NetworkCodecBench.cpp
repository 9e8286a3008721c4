// Encode and decode rates of the protocol's busiest messages: a chat line, a player list
// of 100 players and a batch of 100 shop items.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/network/ASN1Messages.h"
#include "bench/platform/network/BenchMessages.h"

namespace {

// The message is given the addresses of the locals, which therefore have to outlive it. It is
// built inside the loop, so its construction counts towards the encoding time.
void ChatEncode(benchmark::State& state)
{
    int kind = 2, sender = 4711;
    CTorvelString text(kChatText);
    char out[256];
    for (auto _ : state) {
        CASN1ChatMessage message(&kind, &text, &sender);
        benchmark::DoNotOptimize(message.Encode(out, sizeof out));
    }
    state.SetItemsProcessed(state.iterations());
}

void ChatDecode(benchmark::State& state)
{
    int kind = 2, sender = 4711;
    CTorvelString text(kChatText);
    char wire[256];
    CASN1ChatMessage out(&kind, &text, &sender);
    // Encoded once before the timed loop. The size is both the input length for Decode and the
    // basis of the byte rate.
    int size = out.Encode(wire, sizeof wire);
    for (auto _ : state) {
        // Fresh targets in each pass, so that no decode starts from values left by the one before.
        int k = 0, s = 0;
        CTorvelString t;
        CASN1ChatMessage message(&k, &t, &s);
        benchmark::DoNotOptimize(message.Decode(wire, size));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * size);
}

// Make is one of the builders from BenchMessages.h, so the time covers formatting the names and
// growing the strings as well as writing the octets. One call yields kItems records, so 10
// iterations count as 1000 items.
template <std::string (*Make)()>
void Encode(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(Make());
    state.SetItemsProcessed(state.iterations() * kItems);
}

void PlayerListDecode(benchmark::State& state)
{
    std::string wire = PlayerList();
    for (auto _ : state) {
        int total = 0, first = 0, kind = 0;
        // New arrays per pass keep Count to what this decode added. Creating and destroying them
        // is part of the measured time.
        CQuorPlayerListItemArray players;
        CQuorGroupListItemArray groups;
        CASN1PlayerList message(&total, &first, &kind, &players, &groups);
        benchmark::DoNotOptimize(message.Decode(wire.data(), static_cast<int>(wire.size())));
        // A decode that stops early would look fast, so a wrong count turns the result into an
        // error.
        if (players.Count() != kItems) state.SkipWithError("player list not read whole");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wire.size()));
}

void LobbyPlayersDecode(benchmark::State& state)
{
    std::string wire = LobbyPlayers();
    for (auto _ : state) {
        CQuorLobbyPlayerItemArray players;
        int a = 0, b = 0, c = 0;
        // The list comes first here, in the order in which LobbyPlayers writes the fields.
        CASN1LobbyPlayers decoder(&players, &a, &b, &c);
        benchmark::DoNotOptimize(decoder.Decode(wire.data(), static_cast<int>(wire.size())));
        if (players.Count() != kItems) state.SkipWithError("lobby list not read whole");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wire.size()));
}

void ShopItemsDecode(benchmark::State& state)
{
    std::string wire = ShopItems();
    for (auto _ : state) {
        int kind = 0, value = 0;
        CQuorShopItemDataArray items;
        CASN1ShopItems decoder(&kind, &value, &items);
        benchmark::DoNotOptimize(decoder.Decode(wire.data(), static_cast<int>(wire.size())));
        if (items.Count() != kItems) state.SkipWithError("shop items not read whole");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wire.size()));
}

} // namespace

BENCHMARK(ChatEncode);
BENCHMARK(ChatDecode);
// Without Name the report would show the template expression instead of a name that pairs with
// PlayerListDecode.
BENCHMARK(Encode<PlayerList>)->Name("PlayerListEncode");
BENCHMARK(PlayerListDecode);
BENCHMARK(Encode<LobbyPlayers>)->Name("LobbyPlayersEncode");
BENCHMARK(LobbyPlayersDecode);
BENCHMARK(Encode<ShopItems>)->Name("ShopItemsEncode");
BENCHMARK(ShopItemsDecode);
