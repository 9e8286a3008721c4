// The exact octets of every message the client writes, with values that reach the longer
// forms (multi-octet and negative integers, 64-bit numbers, non-ASCII text, lists).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/network/ASN1Messages.h"
#include "platform/network/Ber.h"
#include "platform/network/HandBuiltMessages.h"
#include "tests/platform/network/Octets.h"

namespace {

using Writer = std::function<int(char*, int)>;

// The variables a message of the table binds; fill sets the values it is written with.
struct WireVars {
    int i[8] = {-9, -9, -9, -9, -9, -9, -9, -9};
    int64_t wide = -9;
    CTorvelString s[4];
    CTorvelIntArray list[2];
    char* bytes = nullptr;
    int length = 0;
    ~WireVars() { delete[] bytes; }
    void Ints(std::initializer_list<int> values)
    {
        int k = 0;
        for (int v : values) i[k++] = v;
    }
};
using Maker = std::function<std::unique_ptr<CASN1_Message>(WireVars&, bool fill)>;

std::string Encode(const Writer& write)
{
    int need = write(nullptr, 0);
    std::string out(static_cast<size_t>(need), '\0');
    EXPECT_EQ(write(out.data(), need), need);
    return out;
}

CTorvelIntArray Ints(std::initializer_list<int> values)
{
    CTorvelIntArray out;
    for (int v : values) out.SetAt(out.Count(), v);
    return out;
}

CBerConnectFields FilledConnect()
{
    CBerConnectFields f;
    f.version = 1;
    f.screenWidth = 800;
    f.screenHeight = 480;
    f.model = u"RX-51";
    f.osVersion = u"2.6";
    f.value5 = 1;
    f.value6 = 1;
    f.address7 = u"0.0.0.0";
    f.address8 = u"0.0.0.0";
    f.value9 = 25;
    f.clientInfo = u"id:7;lang:\u00E9";
    f.storeName = u"shop";
    f.deviceId = u"d-1";
    f.value13 = 1;
    f.osName = u"Linux";
    f.value15 = 0;
    f.value16 = 3;
    return f;
}

TEST(MessageWire, EveryWrittenMessageKeepsItsOctets)
{
    const CBerConnectFields connect = FilledConnect();
    CBerConnectFields connectWithout = FilledConnect();
    connectWithout.value16 = 0;
    const CTorvelString ann(u"ann"), password(u"pw\u00E9"), empty, search(u"b\u00F6"), hi(u"hi"),
        ok(u"ok"), guest(u"Guest\u00E9");
    const CTorvelIntArray players = Ints({4, 300}), ranks = Ints({1, -2}), one = Ints({8});
    struct Case {
        const char* name;
        Writer write;
        Maker make;
        const char* hex;
    };
    const Case cases[] = {
        {"connect", [&](char* o, int r) { return BerWriteConnect(o, r, connect); }, nullptr,
         "A0 5B 80 01 01 81 02 03 20 82 02 01 E0 83 05 52 58 2D 35 31 84 03 32 2E 36 85 01 01 86 01 01 87 07 30 2E 30 2E 30 2E 30 88 07 30 2E 30 2E 30 2E 30 89 01 19 8A 0C 69 64 3A 37 3B 6C 61 6E 67 3A C3 A9 8B 04 73 68 6F 70 8C 03 64 2D 31 8D 01 01 8E 05 4C 69 6E 75 78 8F 01 00 90 01 03"},
        {"connect without [16]",
         [&](char* o, int r) { return BerWriteConnect(o, r, connectWithout); }, nullptr,
         "A0 58 80 01 01 81 02 03 20 82 02 01 E0 83 05 52 58 2D 35 31 84 03 32 2E 36 85 01 01 86 01 01 87 07 30 2E 30 2E 30 2E 30 88 07 30 2E 30 2E 30 2E 30 89 01 19 8A 0C 69 64 3A 37 3B 6C 61 6E 67 3A C3 A9 8B 04 73 68 6F 70 8C 03 64 2D 31 8D 01 01 8E 05 4C 69 6E 75 78 8F 01 00"},
        {"login", [&](char* o, int r) { return BerWriteLogin(o, r, ann, password, 1, empty); },
         nullptr, "A5 10 80 03 61 6E 6E 81 04 70 77 C3 A9 82 01 01 83 00"},
        {"challenge", [&](char* o, int r) { return BerWriteChallenge(o, r, 3, -1, 2); }, nullptr,
         "A7 09 80 01 03 81 01 FF 82 01 02"},
        {"cancel challenge", [&](char* o, int r) { return BerWriteCancelChallenge(o, r, 70000); },
         nullptr, "A9 05 80 03 01 11 70"},
        {"relay data", [&](char* o, int r) { return BerWriteRelayData(o, r, "\x00\xFF\x7F", 3); },
         nullptr, "AD 05 80 03 00 FF 7F"},
        {"relay data empty", [&](char* o, int r) { return BerWriteRelayData(o, r, nullptr, 5); },
         nullptr, "AD 02 80 00"},
        {"match result",
         [&](char* o, int r) {
             return BerWriteMatchResult(o, r, 4294967297LL, 3, 0, players, ranks, 1);
         },
         nullptr,
         "AF 21 80 05 01 00 00 00 01 81 01 03 82 01 00 A3 07 02 01 04 02 02 01 2C A4 06 02 01 01 02 01 FE 85 01 01"},
        {"player list request",
         [&](char* o, int r) { return BerWritePlayerListRequest(o, r, 2, 40, 10, search, 1, 0); },
         nullptr, "B3 14 80 01 02 81 01 28 82 01 0A 83 03 62 C3 B6 84 01 01 85 01 00"},
        {"follow", [&](char* o, int r) { return BerWriteFollow(o, r, 21, 9, 7, 1, 0, ann); },
         nullptr, "B5 11 80 01 09 81 01 07 82 01 01 83 01 00 84 03 61 6E 6E"},
        {"follow back", [&](char* o, int r) { return BerWriteFollow(o, r, 22, 7, 9, 1, 1, empty); },
         nullptr, "B6 0E 80 01 07 81 01 09 82 01 01 83 01 01 84 00"},
        {"challenge request",
         [&](char* o, int r) { return BerWriteChallengeRequest(o, r, 3, one, hi); }, nullptr,
         "BF 26 0C 80 01 03 A1 03 02 01 08 82 02 68 69"},
        {"challenge answer",
         [&](char* o, int r) { return BerWriteChallengeAnswer(o, r, 1, 3, 7, 8, ann, ok); },
         nullptr, "BF 28 15 80 01 01 81 01 03 82 01 07 83 01 08 84 03 61 6E 6E 85 02 6F 6B"},
        {"keep alive", [&](char* o, int r) { return BerWriteKeepAlive(o, r, 12345); }, nullptr,
         "BF 2C 04 80 02 30 39"},
        {"name login", [&](char* o, int r) { return BerWriteNameLogin(o, r, guest); }, nullptr,
         "BF 39 09 80 07 47 75 65 73 74 C3 A9"},
        {"player query", [&](char* o, int r) { return BerWritePlayerQuery(o, r, 3, 1, 2); },
         nullptr, "BF 4A 09 80 01 03 81 01 01 82 01 02"},
        {"player query without [2]",
         [&](char* o, int r) { return BerWritePlayerQuery(o, r, 3, 1, -1); }, nullptr,
         "BF 4A 06 80 01 03 81 01 01"},
        {"image request", [&](char* o, int r) { return BerWriteImageRequest(o, r, 7, 64); },
         nullptr, "BF 54 06 80 01 07 81 01 40"},
        {"empty", nullptr, [](WireVars&, bool) { return std::make_unique<CASN1_Message>(90); },
         "BF 5A 00"},
        {"one int", nullptr,
         [](WireVars& v, bool fill) {
             if (fill) v.Ints({513});
             return std::make_unique<CASN1IntMessage>(92, &v.i[0]);
         },
         "BF 5C 04 80 02 02 01"},
        {"two ints", nullptr,
         [](WireVars& v, bool fill) {
             if (fill) v.Ints({7, -2});
             return std::make_unique<CASN1TwoIntMessage>(98, &v.i[0], &v.i[1]);
         },
         "BF 62 06 80 01 07 81 01 FE"},
        {"three ints", nullptr,
         [](WireVars& v, bool fill) {
             if (fill) v.Ints({2, 0, 0x4000});
             return std::make_unique<CASN1ThreeIntMessage>(88, &v.i[0], &v.i[1], &v.i[2]);
         },
         "BF 58 0A 80 01 02 81 01 00 82 02 40 00"},
        {"int64", nullptr,
         [](WireVars& v, bool fill) {
             if (fill) v.wide = 1LL << 40;
             return std::make_unique<CASN1LongIntMessage>(18, &v.wide);
         },
         "B2 08 80 06 01 00 00 00 00 00"},
        {"match end", nullptr,
         [](WireVars& v, bool fill) {
             if (fill) {
                 v.wide = 77;
                 v.Ints({1, 0});
             }
             return std::make_unique<CASN1MatchEnd>(&v.wide, &v.i[0], &v.i[1]);
         },
         "BF 46 09 80 01 4D 81 01 01 84 01 00"},
    };
    for (const Case& c : cases) {
        WireVars sent, received;
        std::unique_ptr<CASN1_Message> out = c.make ? c.make(sent, true) : nullptr;
        Writer write = c.write ? c.write : [&](char* o, int r) { return out->Encode(o, r); };
        std::string wire = Encode(write);
        EXPECT_EQ(ToHex(wire), c.hex) << c.name;
        std::string small(wire.size(), '\x55');
        EXPECT_EQ(write(small.data(), static_cast<int>(wire.size()) - 1), 0) << c.name;
        EXPECT_EQ(small, std::string(wire.size(), '\x55')) << c.name;
        if (!c.make) continue;
        // Read back into fresh variables, the message writes the same octets again.
        std::unique_ptr<CASN1_Message> in = c.make(received, false);
        EXPECT_EQ(in->Decode(wire.data(), static_cast<int>(wire.size())),
                  static_cast<int>(wire.size()))
            << c.name;
        EXPECT_EQ(ToHex(Encode([&](char* o, int r) { return in->Encode(o, r); })), c.hex) << c.name;
    }
}

} // namespace
