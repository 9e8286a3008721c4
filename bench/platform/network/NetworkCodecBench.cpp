// Encode and decode rates of the protocol's busiest messages: a chat line, a player list
// of 100 players and a batch of 100 shop items.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/network/ASN1Messages.h"
#include "platform/network/Asn1LooseMessages.h"
#include "platform/network/Ber.h"
#include "platform/network/HandBuiltMessages.h"

namespace {

const int kItems = 100;

// Octets as the server writes them.
class Octets {
public:
    Octets& Int(int number, int value)
    {
        char out[8];
        m_text.push_back(static_cast<char>(0x80 | number));
        m_text.append(out, static_cast<size_t>(BerWriteInt(out, value)));
        return *this;
    }
    Octets& Text(int number, const CTorvelString& value)
    {
        std::string out(static_cast<size_t>(BerWriteWideString(nullptr, value)), '\0');
        BerWriteWideString(out.data(), value);
        m_text.push_back(static_cast<char>(0x80 | number));
        m_text += out;
        return *this;
    }
    // An identifier octet, the length of the inner octets, then them.
    Octets& Wrap(int identifier, const Octets& inner)
    {
        char out[8];
        m_text.push_back(static_cast<char>(identifier));
        m_text.append(out, static_cast<size_t>(BerWriteLength(out, static_cast<int>(inner.m_text.size()))));
        m_text += inner.m_text;
        return *this;
    }
    Octets& Raw(const std::string& text)
    {
        m_text += text;
        return *this;
    }
    std::string Message(int tag) const
    {
        std::string head = tag <= 30 ? std::string(1, static_cast<char>(0xA0 | tag)) : std::string("\xBF") + static_cast<char>(tag);
        char out[8];
        return head + std::string(out, static_cast<size_t>(BerWriteLength(out, static_cast<int>(m_text.size())))) + m_text;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

CTorvelString Name(const wchar_t* format, int i)
{
    CTorvelString text;
    text.Format(format, i);
    return text;
}

std::string PlayerList()
{
    Octets players;
    for (int i = 0; i < kItems; ++i) {
        Octets nested, record;
        nested.Int(0, 1).Int(1, 2).Int(2, 3);
        record.Int(0, 1000 + i).Text(1, Name(L"player_%d", i)).Text(2, u"Helsinki").Text(3, u"").Text(4, u"FI");
        record.Int(5, 0x11).Text(6, u"gg \u00E9\u20AC").Wrap(0xA7, nested);
        record.Int(8, i).Int(9, i / 2).Int(10, i / 3).Int(11, 40).Int(12, 7);
        players.Wrap(0x30, record);
    }
    Octets content;
    content.Int(0, kItems).Int(1, 0).Int(2, 1).Wrap(0xA3, players).Wrap(0xA4, Octets());
    return content.Message(20);
}

std::string LobbyPlayers()
{
    Octets players;
    for (int i = 0; i < kItems; ++i) {
        Octets record;
        record.Int(0, 1000 + i).Text(1, Name(L"player_%d", i)).Text(2, u"second").Text(3, u"31.12.2009 23:59:58");
        record.Int(4, i).Text(5, u"third");
        players.Wrap(0x30, record);
    }
    Octets content;
    content.Wrap(0x80, players).Int(1, 0).Int(2, kItems).Int(3, 1);
    return content.Message(8);
}

std::string ShopItems()
{
    Octets items;
    for (int i = 0; i < kItems; ++i) {
        Octets record;
        record.Int(0, i).Text(1, Name(L"item %d", i)).Text(2, u"short").Text(3, u"a longer description of the item");
        for (int k = 4; k <= 12; ++k)
            record.Int(k, k * 10 + i);
        record.Text(13, u"").Int(14, 0);
        items.Wrap(0x30, record);
    }
    Octets content;
    content.Int(0, 1).Int(1, 0).Wrap(0xA2, items);
    return content.Message(97);
}

void ChatEncode(benchmark::State& state)
{
    int kind = 2, sender = 4711;
    CTorvelString text(u"good game, rematch? \u00E9\u20AC");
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
    CTorvelString text(u"good game, rematch? \u00E9\u20AC");
    char wire[256];
    CASN1ChatMessage out(&kind, &text, &sender);
    int size = out.Encode(wire, sizeof wire);
    for (auto _ : state) {
        int k = 0, s = 0;
        CTorvelString t;
        CASN1ChatMessage message(&k, &t, &s);
        benchmark::DoNotOptimize(message.Decode(wire, size));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * size);
}

template <std::string (*Make)()>
void Encode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Make());
    state.SetItemsProcessed(state.iterations() * kItems);
}

void PlayerListDecode(benchmark::State& state)
{
    std::string wire = PlayerList();
    for (auto _ : state) {
        int total = 0, first = 0, kind = 0;
        CQuorPlayerListItemArray players;
        CQuorGroupListItemArray groups;
        CASN1PlayerList message(&total, &first, &kind, &players, &groups);
        benchmark::DoNotOptimize(message.Decode(wire.data(), static_cast<int>(wire.size())));
        if (players.Count() != kItems)
            state.SkipWithError("player list not read whole");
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
        benchmark::DoNotOptimize(BerReadLobbyPlayers(wire.data(), static_cast<int>(wire.size()), &players, &a, &b, &c));
        if (players.Count() != kItems)
            state.SkipWithError("lobby list not read whole");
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
        benchmark::DoNotOptimize(Asn1ReadShopItems({&kind, &value, &items}, wire.data(), static_cast<int>(wire.size())));
        if (items.Count() != kItems)
            state.SkipWithError("shop items not read whole");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wire.size()));
}

} // namespace

BENCHMARK(ChatEncode);
BENCHMARK(ChatDecode);
BENCHMARK(Encode<PlayerList>)->Name("PlayerListEncode");
BENCHMARK(PlayerListDecode);
BENCHMARK(Encode<LobbyPlayers>)->Name("LobbyPlayersEncode");
BENCHMARK(LobbyPlayersDecode);
BENCHMARK(Encode<ShopItems>)->Name("ShopItemsEncode");
BENCHMARK(ShopItemsDecode);
