// The message catalogue: the octets the peers expect, and every message class reading back
// what it wrote.
#include <gtest/gtest.h>

#include <string>

#include "platform/network/ASN1Messages.h"
#include "tests/platform/network/CatalogueCases.h"
#include "tests/platform/network/Octets.h"

namespace {

// Runs the two passes that Encode needs: a null buffer gives the size, then a buffer of exactly
// that size is filled. Both passes must agree, or the octets returned would be cut or padded.
std::string Encode(CASN1_Message& m)
{
    int size = m.Encode(nullptr, 0);
    std::string out(static_cast<size_t>(size), '\0');
    EXPECT_EQ(m.Encode(out.data(), size), size);
    return out;
}

// Each class is built twice by the same factory, once on variables to send and once on variables
// to fill. Comparing the re-encoded octets with the first ones checks all the fields that were
// written, without a comparison per class.
TEST(Asn1Messages, EveryMessageReadsBackWhatItWrote)
{
    static char payload[] = {1, 2, 3, 4, 5};
    for (const CatalogueCase& c : kCatalogue) {
        CatalogueVars sent(3);
        sent.bytes = payload;
        sent.bytesLength = sizeof payload;
        CASN1_Message* out = c.make(sent);
        // Constructors that preset variables must not spoil the values to send.
        CatalogueVars fresh(3);
        // The message works through pointers to these variables, so restoring them after
        // construction still decides what Encode writes. This must happen before the encoding
        // below.
        sent.i[1] = fresh.i[1];
        sent.i[2] = fresh.i[2];
        sent.s[1] = fresh.s[1];
        EXPECT_EQ(out->Type(), c.tag);
        std::string wire = Encode(*out);
        delete out;

        CatalogueVars received(1);
        CASN1_Message* in = c.make(received);
        EXPECT_EQ(in->Decode(wire.data(), static_cast<int>(wire.size())),
                  static_cast<int>(wire.size()))
            << c.tag;
        EXPECT_EQ(ToHex(Encode(*in)), ToHex(wire)) << c.tag;
        delete in;
        // Decoding into a byte array can allocate the buffer, and the message does not free it for
        // the caller; delete[] on a null pointer does nothing.
        delete[] received.bytes;
        // The payload is a static array, not a heap block, so the pointer to it is dropped before
        // the variables go out of scope.
        sent.bytes = nullptr;
    }
}

TEST(Asn1Messages, OctetsThePeersExpect)
{
    // A message with no fields is just its identifier, A0 + 1C = BC for 28, and a zero length.
    CASN1_Message languages(28);
    EXPECT_EQ(ToHex(Encode(languages)), "BC 00");

    CTorvelString key(u"guestLogin");
    CASN1GetKeyValue get(&key);
    EXPECT_EQ(ToHex(Encode(get)), "B9 0C 80 0A " + ToHex("guestLogin"));

    int one = 1, players = 2, flag = 0, own = 7, game = 3;
    int64_t room = 5;
    CTorvelString version(u"2.05");
    CASN1GameReady ready(&one, &room, &players, &flag, &own, &game, &version);
    // Elements are numbered in the order of the constructor's arguments. Six integers of 3 octets
    // and a string of 2 + 4 give 24, the 18 in the header.
    EXPECT_EQ(ToHex(Encode(ready)),
              "BF 2E 18 80 01 01 81 01 05 82 01 02 83 01 00 84 01 07 85 01 03 86 04 " +
                  ToHex("2.05"));

    CTorvelIntArray ids;
    ids.SetAt(0, 4);
    ids.SetAt(1, 9);
    int mode = 2, scoreFlag = 1;
    CASN1GetTournamentScores scores(&ids, &mode, &scoreFlag);
    // The list is one element whose items carry their own integer identifier, 02: two items of 3
    // octets make the length 06. The two integers after it are numbered 1 and 2.
    EXPECT_EQ(ToHex(Encode(scores)), "AE 0E 80 06 02 01 04 02 01 09 81 01 02 82 01 01");

    // And back.
    std::string wire = Encode(ready);
    // The five ints skip the 64-bit room, so r[3] is the fifth element and r[4] the sixth.
    int r[5] = {};
    int64_t readRoom = 0;
    CTorvelString readVersion;
    CASN1GameReady readReady(&r[0], &readRoom, &r[1], &r[2], &r[3], &r[4], &readVersion);
    EXPECT_EQ(readReady.Decode(wire.data(), static_cast<int>(wire.size())),
              static_cast<int>(wire.size()));
    EXPECT_EQ(readRoom, 5);
    EXPECT_EQ(r[3], 7);
    EXPECT_EQ(r[4], 3);
    EXPECT_EQ(readVersion.Compare(version), 0);
    wire = Encode(scores);
    CTorvelIntArray readIds;
    int readMode = 0, readFlag = 0;
    CASN1GetTournamentScores readScores(&readIds, &readMode, &readFlag);
    EXPECT_EQ(readScores.Decode(wire.data(), static_cast<int>(wire.size())),
              static_cast<int>(wire.size()));
    ASSERT_EQ(readIds.Count(), 2);
    EXPECT_EQ(readIds.At(1), 9);
    EXPECT_EQ(readFlag, 1);
}

// The variables start with values no case expects, such as 99 and "stale". An absent element must
// therefore end at its preset, 0 or the empty text, and not at what the caller had there.
TEST(Asn1Messages, ConnectAckLeavesAbsentElementsAtTheirPresets)
{
    struct Case {
        const char* hex;
        int result;
        int release;
        const char16_t* message;
    };
    const Case cases[] = {
        {"A2 08 80 00 81 01 01 82 01 58", 1, 0, u"X"}, // no [3]
        {"A2 03 81 01 02", 2, 0, u""},                 // only [1]
        {"A2 0B 80 00 81 01 01 82 01 58 83 01 07", 1, 7, u"X"},
    };
    for (const Case& c : cases) {
        std::string octets = Hex(c.hex);
        CTorvelString error, message(u"stale");
        int result = -1, release = 99;
        CASN1ConnectACK ack(&error, &result, &message, &release);
        // The fields each case reads are what it checks, whatever was consumed.
        (void)ack.Decode(octets.data(), static_cast<int>(octets.size()));
        EXPECT_EQ(result, c.result) << c.hex;
        EXPECT_EQ(release, c.release);
        EXPECT_EQ(message.Compare(CTorvelString(c.message)), 0);
    }
}

// Every shorter prefix, from no octets to all but the last, must give 0. A caller can thus wait
// for more input and decode again from the start.
TEST(Asn1Messages, ChatMessageSurvivesEveryCutOfItsOctets)
{
    int kind = 2, sender = 1234;
    // The last two characters take two and three octets, so some cuts fall inside a character and
    // not only between elements.
    CTorvelString text(u"Hello \u00E9\u20AC");
    CASN1ChatMessage out(&kind, &text, &sender);
    std::string wire = Encode(out);
    for (size_t cut = 0; cut < wire.size(); ++cut) {
        std::string piece = wire.substr(0, cut);
        int k = -1, s = -1;
        CTorvelString t;
        CASN1ChatMessage in(&k, &t, &s);
        EXPECT_EQ(in.Decode(piece.data(), static_cast<int>(piece.size())), 0) << cut;
    }
}

} // namespace
