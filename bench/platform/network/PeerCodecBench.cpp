// The same messages through libtasn1, the peer the project's codec is measured beside: it
// writes and reads these very octets from an ASN.1 description of the messages.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <libtasn1.h>
#include <string>
#include <vector>

#include "bench/platform/network/BenchMessages.h"
#include "platform/network/ASN1Messages.h"

namespace {

// The description is parsed on the first call and the tree is kept for the rest of the process, so
// later calls just return the pointer. A parse error is printed once, because the static is not
// initialised again.
asn1_node Definitions()
{
    static asn1_node definitions = [] {
        asn1_node tree = nullptr;
        char error[ASN1_MAX_ERROR_DESCRIPTION_SIZE];
        // The path is joined at compile time, so THORNET_SOURCE_DIR must be a string literal, and
        // the source tree must be present at run time.
        if (asn1_parser2tree(THORNET_SOURCE_DIR "/bench/platform/network/QuorPeer.asn", &tree,
                             error) != ASN1_SUCCESS)
            std::fprintf(stderr, "peer definitions: %s\n", error);
        return tree;
    }();
    return definitions;
}

std::string Utf8(const CTorvelString& text)
{
    int size = text.ToUtf8(nullptr, 0);
    std::string out(static_cast<size_t>(size), '\0');
    text.ToUtf8(out.data(), size);
    // The reported size includes a terminator, which is cut off here: "FI" gives 3 and leaves 2
    // octets. A size of 0 leaves an empty string.
    out.resize(static_cast<size_t>(size > 0 ? size - 1 : 0));
    return out;
}

// libtasn1 reads an integer given with length 0 as decimal text. The longest int, -2147483648,
// needs 12 chars with its terminator, so 16 are enough.
void WriteInt(asn1_node node, const std::string& name, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    asn1_write_value(node, name.c_str(), text, 0);
}

void WriteText(asn1_node node, const std::string& name, const std::string& text)
{
    asn1_write_value(node, name.c_str(), text.data(), static_cast<int>(text.size()));
}

// length goes in as the capacity and comes back as the size written. A message over 65536 octets
// makes the coding fail, and the empty string returned then differs from the project's octets,
// which PeerEncode reports.
std::string Coding(asn1_node node)
{
    std::vector<unsigned char> der(1 << 16);
    int length = static_cast<int>(der.size());
    char error[ASN1_MAX_ERROR_DESCRIPTION_SIZE];
    if (asn1_der_coding(node, "", der.data(), &length, error) != ASN1_SUCCESS) return {};
    return std::string(reinterpret_cast<char*>(der.data()), static_cast<size_t>(length));
}

// Reads every listed element of every item of a SEQUENCE OF, as the project's readers do.
int ReadItems(asn1_node node, const char* list, const char* const* fields, int fieldCount)
{
    int count = 0;
    asn1_number_of_elements(node, list, &count);
    char value[256];
    char name[96];
    // libtasn1 counts elements from 1, so the first name read from a player list is players.?1.id.
    for (int i = 1; i <= count; ++i)
        for (int f = 0; f < fieldCount; ++f) {
            std::snprintf(name, sizeof name, "%s.?%d.%s", list, i, fields[f]);
            // Set again before each read, because asn1_read_value replaces it with the length of
            // the value it found.
            int length = sizeof value;
            asn1_read_value(node, name, value, &length);
        }
    return count;
}

// A dot steps into the nested record. The names must match QuorPeer.asn, and the count, 15, is
// repeated in the registration because the array reaches the template as a plain pointer.
const char* const kPlayerFields[] = {"id",    "name",    "text2",    "text3",     "location",
                                     "flags", "comment", "nested.a", "nested.b",  "nested.c",
                                     "wins",  "losses",  "ties",     "followers", "followers2"};
// Reading goes by name, so the order here need not follow the wire.
const char* const kShopFields[] = {"id",  "price",  "gift",  "refill", "group",
                                   "v8",  "amount", "v10",   "state",  "v12",
                                   "v14", "name",   "short", "full",   "text13"};

// The values have to equal those in OwnChat, or PeerEncode refuses to measure. Coding returns its
// own copy of the octets, so the structure can be deleted before the return.
std::string PeerChat()
{
    asn1_node chat = nullptr;
    asn1_create_element(Definitions(), "Quor.ChatMessage", &chat);
    WriteInt(chat, "kind", 2);
    WriteText(chat, "text", Utf8(CTorvelString(kChatText)));
    WriteInt(chat, "sender", 4711);
    std::string out = Coding(chat);
    asn1_delete_structure(&chat);
    return out;
}

std::string PeerPlayerList()
{
    asn1_node list = nullptr;
    asn1_create_element(Definitions(), "Quor.PlayerList", &list);
    WriteInt(list, "total", kItems);
    WriteInt(list, "first", 0);
    WriteInt(list, "kind", 1);
    const std::string comment = Utf8(CTorvelString(u"gg \u00E9\u20AC"));
    for (int i = 0; i < kItems; ++i) {
        // NEW appends an element and ?LAST in the names below then refers to it, so this has to
        // come before the item's values are written.
        asn1_write_value(list, "players", "NEW", 1);
        const std::string p = "players.?LAST.";
        WriteInt(list, p + "id", 1000 + i);
        WriteText(list, p + "name", Utf8(Name(L"player_%d", i)));
        WriteText(list, p + "text2", "Helsinki");
        WriteText(list, p + "text3", "");
        WriteText(list, p + "location", "FI");
        WriteInt(list, p + "flags", 0x11);
        WriteText(list, p + "comment", comment);
        WriteInt(list, p + "nested.a", 1);
        WriteInt(list, p + "nested.b", 2);
        WriteInt(list, p + "nested.c", 3);
        WriteInt(list, p + "wins", i);
        WriteInt(list, p + "losses", i / 2);
        WriteInt(list, p + "ties", i / 3);
        WriteInt(list, p + "followers", 40);
        WriteInt(list, p + "followers2", 7);
    }
    // PlayerList in BenchMessages.h holds no groups either, so none is added here.
    asn1_write_value(list, "groups", nullptr, 0);
    std::string out = Coding(list);
    asn1_delete_structure(&list);
    return out;
}

std::string PeerShopItems()
{
    asn1_node message = nullptr;
    asn1_create_element(Definitions(), "Quor.ShopItems", &message);
    WriteInt(message, "kind", 1);
    WriteInt(message, "value", 0);
    const char* const ints[] = {"price",  "gift", "refill", "group", "v8",
                                "amount", "v10",  "state",  "v12"};
    for (int i = 0; i < kItems; ++i) {
        asn1_write_value(message, "items", "NEW", 1);
        const std::string p = "items.?LAST.";
        WriteInt(message, p + "id", i);
        WriteText(message, p + "name", Utf8(Name(L"item %d", i)));
        WriteText(message, p + "short", "short");
        WriteText(message, p + "full", "a longer description of the item");
        // k starts at 0 where ShopItems starts at 4, hence k + 4: for item 5, price is 45 and v12
        // is 125. The names in ints must keep the order of fields 4 to 12.
        for (int k = 0; k < 9; ++k) WriteInt(message, p + ints[k], (k + 4) * 10 + i);
        WriteText(message, p + "text13", "");
        WriteInt(message, p + "v14", 0);
    }
    std::string out = Coding(message);
    asn1_delete_structure(&message);
    return out;
}

template <std::string (*Peer)(), std::string (*Own)()>
void PeerEncode(benchmark::State& state)
{
    // Both sides must put the same octets on the wire for the rates to compare.
    if (Peer() != Own()) {
        state.SkipWithError("the peer writes other octets");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(Peer());
    // A chat message counts as one item and a list as its 100 records, the same units as in the
    // project's own benchmarks.
    state.SetItemsProcessed(state.iterations() * (Peer == PeerChat ? 1 : kItems));
}

std::string OwnChat()
{
    int kind = 2, sender = 4711;
    CTorvelString text(kChatText);
    char out[256];
    CASN1ChatMessage message(&kind, &text, &sender);
    return std::string(out, static_cast<size_t>(message.Encode(out, sizeof out)));
}

// Decoding fills a structure in place, so each pass creates and deletes one, and that cost belongs
// to the measured time.
void PeerChatDecode(benchmark::State& state)
{
    std::string wire = OwnChat();
    char value[256];
    for (auto _ : state) {
        asn1_node chat = nullptr;
        asn1_create_element(Definitions(), "Quor.ChatMessage", &chat);
        int result = asn1_der_decoding(&chat, wire.data(), static_cast<int>(wire.size()), nullptr);
        for (const char* name : {"kind", "text", "sender"}) {
            int length = sizeof value;
            asn1_read_value(chat, name, value, &length);
        }
        // Deleted before the result is checked, so a failed decode frees its structure too.
        asn1_delete_structure(&chat);
        if (result != ASN1_SUCCESS) state.SkipWithError("the peer cannot read the chat message");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wire.size()));
}

// One body serves both lists, with the type, list and field names as template arguments. The
// octets come from the project's builders, so both sides decode the same input. The items are
// counted while the structure still exists, and a wrong count is an error just like a failed
// decode.
template <std::string (*Wire)(), const char* Type, const char* List, const char* const* Fields,
          int FieldCount>
void PeerListDecode(benchmark::State& state)
{
    std::string wire = Wire();
    for (auto _ : state) {
        asn1_node node = nullptr;
        asn1_create_element(Definitions(), Type, &node);
        int result = asn1_der_decoding(&node, wire.data(), static_cast<int>(wire.size()), nullptr);
        int count = ReadItems(node, List, Fields, FieldCount);
        asn1_delete_structure(&node);
        if (result != ASN1_SUCCESS || count != kItems)
            state.SkipWithError("the peer cannot read the list");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wire.size()));
}

// These are named arrays because a string literal cannot be a template argument.
constexpr char kPlayerListType[] = "Quor.PlayerList";
constexpr char kPlayers[] = "players";
constexpr char kShopItemsType[] = "Quor.ShopItems";
constexpr char kItemsList[] = "items";

} // namespace

BENCHMARK(PeerEncode<PeerChat, OwnChat>)->Name("Peer_ChatEncode");
BENCHMARK(PeerChatDecode)->Name("Peer_ChatDecode");
BENCHMARK(PeerEncode<PeerPlayerList, PlayerList>)->Name("Peer_PlayerListEncode");
BENCHMARK(PeerListDecode<PlayerList, kPlayerListType, kPlayers, kPlayerFields, 15>)
    ->Name("Peer_PlayerListDecode");
BENCHMARK(PeerEncode<PeerShopItems, ShopItems>)->Name("Peer_ShopItemsEncode");
BENCHMARK(PeerListDecode<ShopItems, kShopItemsType, kItemsList, kShopFields, 15>)
    ->Name("Peer_ShopItemsDecode");
