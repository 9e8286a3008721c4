// The exact octets of every message the client writes, with values that reach the longer
// forms (multi-octet and negative integers, 64-bit numbers, non-ASCII text, lists).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/network/ASN1Messages.h"
#include "platform/network/ASN1SessionMessages.h"
#include "platform/network/QuorMessageTags.h"
#include "tests/platform/network/Octets.h"

namespace {

using Writer = std::function<int(char*, int)>;

// The variables a message of the table binds; fill sets the values it is written with.
struct WireVars {
    // No row sends -9, so a value that decoding failed to set shows up when the message is written
    // again.
    int i[8] = {-9, -9, -9, -9, -9, -9, -9, -9};
    int64_t wide = -9;
    CTorvelString s[4];
    CQuorConnectFields connect;
    CTorvelIntArray list[2];
    char* bytes = nullptr;
    int length = 0;
    // Releases what Bytes allocated and, on the receiving side, the array that reading relay data
    // leaves here.
    ~WireVars() { delete[] bytes; }
    // Fills i from slot 0 without checking the bound, so at most 8 values may be given. Later
    // slots keep their -9.
    void Ints(std::initializer_list<int> values)
    {
        int k = 0;
        for (int v : values) i[k++] = v;
    }
    // Works like Ints, but only 4 texts fit.
    void Texts(std::initializer_list<const char16_t*> values)
    {
        int k = 0;
        for (const char16_t* v : values) s[k++] = CTorvelString(v);
    }
    // The size is passed because the data may contain a zero octet. An earlier array is not
    // released, so call this once per object.
    void Bytes(const char* data, int size)
    {
        bytes = new char[static_cast<size_t>(size)];
        std::memcpy(bytes, data, static_cast<size_t>(size));
        length = size;
    }
};
using Maker = std::function<std::unique_ptr<CASN1_Message>(WireVars&, bool fill)>;

// Asks for the size with a null buffer, then writes into exactly that much room and expects the
// same number back.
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

// Sets the fields in the order of elements 0 to 16 on the wire.
CQuorConnectFields FilledConnect()
{
    CQuorConnectFields f;
    f.version = 1;
    f.screenWidth = 800;
    f.screenHeight = 480;
    f.model = u"RX-51";
    f.osVersion = u"2.6";
    f.inputFlag = 1;
    f.displayFlag = 1;
    f.localAddress = u"0.0.0.0";
    f.publicAddress = u"0.0.0.0";
    f.frameRate = 25;
    // Eleven characters but twelve octets, since the accented letter takes two in UTF-8; hence the
    // 0C after 8A.
    f.clientInfo = u"id:7;lang:\u00E9";
    f.storeName = u"shop";
    f.deviceId = u"d-1";
    f.clientType = 1;
    f.osName = u"Linux";
    f.reserved = 0;
    f.protocolLevel = 3;
    return f;
}

TEST(MessageWire, EveryWrittenMessageKeepsItsOctets)
{
    struct Case {
        const char* name;
        Maker make;
        const char* hex;
    };
    // Each maker runs twice, once with fill to make the message that is sent and once without to
    // make the one that reads it. The messages are bound to the variables by address, so the
    // settings under fill may come before or after the binding only as long as they precede the
    // encoding.
    const Case cases[] = {
        {"connect",
         [](WireVars& v, bool fill) {
             // The 17 elements add up to 91 octets, 5B in hex. 800 goes out as 03 20 and 480 as 01
             // E0, while values such as 25 take one octet.
             if (fill) v.connect = FilledConnect();
             return std::make_unique<CASN1Connect>(&v.connect);
         },
         "A0 5B 80 01 01 81 02 03 20 82 02 01 E0 83 05 52 58 2D 35 31 84 03 32 2E 36 85 01 01 86 01 01 87 07 30 2E 30 2E 30 2E 30 88 07 30 2E 30 2E 30 2E 30 89 01 19 8A 0C 69 64 3A 37 3B 6C 61 6E 67 3A C3 A9 8B 04 73 68 6F 70 8C 03 64 2D 31 8D 01 01 8E 05 4C 69 6E 75 78 8F 01 00 90 01 03"},
        {"connect without [16]",
         [](WireVars& v, bool fill) {
             // Read back, the element stays missing only from a reader that starts at 0.
             v.connect.protocolLevel = 0;
             if (fill) {
                 v.connect = FilledConnect();
                 v.connect.protocolLevel = 0;
             }
             // Without the three octets of element 16 the content falls from 91 to 88, so the
             // outer length is 58.
             return std::make_unique<CASN1Connect>(&v.connect);
         },
         "A0 58 80 01 01 81 02 03 20 82 02 01 E0 83 05 52 58 2D 35 31 84 03 32 2E 36 85 01 01 86 01 01 87 07 30 2E 30 2E 30 2E 30 88 07 30 2E 30 2E 30 2E 30 89 01 19 8A 0C 69 64 3A 37 3B 6C 61 6E 67 3A C3 A9 8B 04 73 68 6F 70 8C 03 64 2D 31 8D 01 01 8E 05 4C 69 6E 75 78 8F 01 00"},
        {"login",
         [](WireVars& v, bool fill) {
             if (fill) {
                 v.Texts({u"ann", u"pw\u00E9", u""});
                 v.Ints({1});
             }
             return std::make_unique<CASN1Login>(&v.s[0], &v.s[1], &v.i[0], &v.s[2]);
         },
         "A5 10 80 03 61 6E 6E 81 04 70 77 C3 A9 82 01 01 83 00"},
        {"challenge",
         [](WireVars& v, bool fill) {
             // The -1 takes a single octet, FF, because integers are written in two's complement
             // with as few octets as possible.
             if (fill) v.Ints({3, -1, 2});
             return std::make_unique<CASN1Challenge>(&v.i[0], &v.i[1], &v.i[2]);
         },
         "A7 09 80 01 03 81 01 FF 82 01 02"},
        {"cancel challenge",
         [](WireVars& v, bool fill) {
             // 70000 is 11170 in hex and needs three octets.
             if (fill) v.Ints({70000});
             return std::make_unique<CASN1CancelChallenge>(&v.i[0]);
         },
         "A9 05 80 03 01 11 70"},
        {"relay data",
         [](WireVars& v, bool fill) {
             // The block starts with a zero octet, which must neither end it nor be dropped as a
             // leading zero.
             if (fill) v.Bytes("\x00\xFF\x7F", 3);
             return std::make_unique<CASN1RelayData>(&v.bytes, &v.length);
         },
         "AD 05 80 03 00 FF 7F"},
        {"relay data empty",
         [](WireVars& v, bool fill) {
             // A length without bytes writes none.
             if (fill) v.length = 5;
             return std::make_unique<CASN1RelayData>(&v.bytes, &v.length);
         },
         "AD 02 80 00"},
        {"match result",
         [](WireVars& v, bool fill) {
             // 4294967297 is one more than 2 to the power 32 and takes five octets. In the lists,
             // 300 takes two octets and -2 only one, FE, and each item keeps its own 02 and
             // length.
             if (fill) {
                 v.wide = 4294967297LL;
                 v.Ints({3, 0, 1});
                 v.list[0] = Ints({4, 300});
                 v.list[1] = Ints({1, -2});
             }
             return std::make_unique<CASN1MatchResult>(&v.wide, &v.i[0], &v.i[1], &v.list[0],
                                                       &v.list[1], &v.i[2]);
         },
         "AF 21 80 05 01 00 00 00 01 81 01 03 82 01 00 A3 07 02 01 04 02 02 01 2C A4 06 02 01 01 02 01 FE 85 01 01"},
        {"player list request",
         [](WireVars& v, bool fill) {
             // The two characters take three octets, so the length after 83 counts octets and not
             // characters.
             if (fill) {
                 v.Ints({2, 40, 10, 1, 0});
                 v.Texts({u"b\u00F6"});
             }
             return std::make_unique<CASN1PlayerListRequest>(&v.i[0], &v.i[1], &v.i[2], &v.s[0],
                                                             &v.i[3], &v.i[4]);
         },
         "B3 14 80 01 02 81 01 28 82 01 0A 83 03 62 C3 B6 84 01 01 85 01 00"},
        {"follow",
         [](WireVars& v, bool fill) {
             if (fill) {
                 v.Ints({9, 7, 1, 0});
                 v.Texts({u"ann"});
             }
             return std::make_unique<CASN1Follow>(QUOR_MSG_FOLLOW, &v.i[0], &v.i[1], &v.i[2],
                                                  &v.i[3], &v.s[0]);
         },
         "B5 11 80 01 09 81 01 07 82 01 01 83 01 00 84 03 61 6E 6E"},
        {"follow back",
         [](WireVars& v, bool fill) {
             // No text is set, and the empty text still goes out as 84 00.
             if (fill) v.Ints({7, 9, 1, 1});
             // One class serves both notices and gets the tag as an argument, which turns B5 into
             // B6.
             return std::make_unique<CASN1Follow>(QUOR_MSG_FOLLOW_BACK, &v.i[0], &v.i[1], &v.i[2],
                                                  &v.i[3], &v.s[0]);
         },
         "B6 0E 80 01 07 81 01 09 82 01 01 83 01 01 84 00"},
        {"challenge request",
         [](WireVars& v, bool fill) {
             // A list of one keeps its wrapper: A1 03 stands around 02 01 08.
             if (fill) {
                 v.Ints({3});
                 v.list[0] = Ints({8});
                 v.Texts({u"hi"});
             }
             return std::make_unique<CASN1ChallengeRequest>(&v.i[0], &v.list[0], &v.s[0]);
         },
         "BF 26 0C 80 01 03 A1 03 02 01 08 82 02 68 69"},
        {"challenge answer",
         [](WireVars& v, bool fill) {
             if (fill) {
                 v.Ints({1, 3, 7, 8});
                 v.Texts({u"ann", u"ok"});
             }
             return std::make_unique<CASN1ChallengeAnswer>(&v.i[0], &v.i[1], &v.i[2], &v.i[3],
                                                           &v.s[0], &v.s[1]);
         },
         "BF 28 15 80 01 01 81 01 03 82 01 07 83 01 08 84 03 61 6E 6E 85 02 6F 6B"},
        {"keep alive",
         [](WireVars& v, bool fill) {
             if (fill) v.Ints({12345});
             return std::make_unique<CASN1KeepAlive>(&v.i[0]);
         },
         "BF 2C 04 80 02 30 39"},
        {"name login",
         [](WireVars& v, bool fill) {
             if (fill) v.Texts({u"Guest\u00E9"});
             return std::make_unique<CASN1NameLogin>(&v.s[0]);
         },
         "BF 39 09 80 07 47 75 65 73 74 C3 A9"},
        {"player query",
         [](WireVars& v, bool fill) {
             if (fill) v.Ints({3, 1, 2});
             return std::make_unique<CASN1PlayerQuery>(&v.i[0], &v.i[1], &v.i[2]);
         },
         "BF 4A 09 80 01 03 81 01 01 82 01 02"},
        {"player query without [2]",
         [](WireVars& v, bool fill) {
             // A negative third value is left out. On the receiving side that slot starts at -9,
             // also negative, so even an untouched slot leads to the same octets again.
             if (fill) v.Ints({3, 1, -1});
             return std::make_unique<CASN1PlayerQuery>(&v.i[0], &v.i[1], &v.i[2]);
         },
         "BF 4A 06 80 01 03 81 01 01"},
        {"image request",
         [](WireVars& v, bool fill) {
             if (fill) v.Ints({7, 64});
             return std::make_unique<CASN1ImageRequest>(&v.i[0], &v.i[1]);
         },
         "BF 54 06 80 01 07 81 01 40"},
        {"empty", [](WireVars&, bool) { return std::make_unique<CASN1_Message>(90); }, "BF 5A 00"},
        {"one int",
         [](WireVars& v, bool fill) {
             if (fill) v.Ints({513});
             return std::make_unique<CASN1IntMessage>(92, &v.i[0]);
         },
         "BF 5C 04 80 02 02 01"},
        {"two ints",
         [](WireVars& v, bool fill) {
             if (fill) v.Ints({7, -2});
             return std::make_unique<CASN1TwoIntMessage>(98, &v.i[0], &v.i[1]);
         },
         "BF 62 06 80 01 07 81 01 FE"},
        {"three ints",
         [](WireVars& v, bool fill) {
             // 0x4000 is written as 40 00. The top bit of the first octet is clear, so no zero
             // octet is needed to keep the number positive.
             if (fill) v.Ints({2, 0, 0x4000});
             return std::make_unique<CASN1ThreeIntMessage>(88, &v.i[0], &v.i[1], &v.i[2]);
         },
         "BF 58 0A 80 01 02 81 01 00 82 02 40 00"},
        {"int64",
         [](WireVars& v, bool fill) {
             // 2 to the power 40 is 01 followed by five zero octets, six in all.
             if (fill) v.wide = 1LL << 40;
             return std::make_unique<CASN1LongIntMessage>(18, &v.wide);
         },
         "B2 08 80 06 01 00 00 00 00 00"},
        {"match end",
         [](WireVars& v, bool fill) {
             // The last value goes out under 84. Numbers 2 and 3 are skipped, so elements cannot
             // be told apart by position alone.
             if (fill) {
                 v.wide = 77;
                 v.Ints({1, 0});
             }
             return std::make_unique<CASN1MatchEnd>(&v.wide, &v.i[0], &v.i[1]);
         },
         "BF 46 09 80 01 4D 81 01 01 84 01 00"},
    };
    for (const Case& c : cases) {
        // Declared before the messages that are bound to them, the variables are destroyed after
        // them.
        WireVars sent, received;
        std::unique_ptr<CASN1_Message> out = c.make(sent, true);
        Writer write = [&](char* o, int r) { return out->Encode(o, r); };
        std::string wire = Encode(write);
        EXPECT_EQ(ToHex(wire), c.hex) << c.name;
        std::string small(wire.size(), '\x55');
        // With one octet too little room the message must return 0 and leave the filling of 55
        // alone, so a failed write never leaves half a message behind.
        EXPECT_EQ(write(small.data(), static_cast<int>(wire.size()) - 1), 0) << c.name;
        EXPECT_EQ(small, std::string(wire.size(), '\x55')) << c.name;
        // Read back into fresh variables, the message writes the same octets again.
        std::unique_ptr<CASN1_Message> in = c.make(received, false);
        // The result must be the full length, so octets left over at the end would fail too.
        EXPECT_EQ(in->Decode(wire.data(), static_cast<int>(wire.size())),
                  static_cast<int>(wire.size()))
            << c.name;
        // Writing again checks every field without a comparison for each class: a value that was
        // lost or read into the wrong variable changes the octets.
        EXPECT_EQ(ToHex(Encode([&](char* o, int r) { return in->Encode(o, r); })), c.hex) << c.name;
    }
}

} // namespace
