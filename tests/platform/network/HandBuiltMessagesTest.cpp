// Messages written and read octet by octet.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/network/Ber.h"
#include "platform/network/HandBuiltMessages.h"
#include "tests/platform/network/Octets.h"

namespace {

using Writer = std::function<int(char*, int)>;

// Calls the writer twice: a null buffer asks for the size, then a buffer of exactly that size must
// be filled with the same result. A size that differs from the octets written therefore fails in
// every test that uses this helper.
std::string Write(const Writer& write)
{
    int size = write(nullptr, 0);
    std::string out(static_cast<size_t>(size), '\0');
    EXPECT_EQ(write(out.data(), size), size);
    return out;
}

// Puts identifier octets, given as hex text, and a length in front of the content. The length
// takes one octet up to 127 and more above that: 142 octets of content give 81 8E.
std::string Wrap(const char* identifier, const std::string& content)
{
    char length[8];
    return Hex(identifier) +
           std::string(length, static_cast<size_t>(
                                   BerWriteLength(length, static_cast<int>(content.size())))) +
           content;
}

CTorvelIntArray Ints(std::initializer_list<int> values)
{
    CTorvelIntArray out;
    // Setting the index equal to the current count appends.
    for (int v : values) out.SetAt(out.Count(), v);
    return out;
}

// Tags up to 30 fit in the first octet, as A5 for 5; above that BF leads and the tag follows, as
// BF 26 for 38. In the login row the content is 3 + 3 + 3 + 2 = 11 octets, hence 0B, and the empty
// text still goes out as 83 00.
TEST(HandBuilt, WritersPutTheOctetsTogether)
{
    const CTorvelString a(u"a"), empty;
    const CTorvelIntArray players = Ints({4, 300});
    const CTorvelIntArray none;
    struct Case {
        Writer write;
        const char* hex;
    };
    // The match result holds 23 octets, 17 in hex: 9 for three integers, 9 for the list of 4 and
    // 300, 2 for the empty list and 3 for the last integer. The player query writes its third
    // value when it is 0 but leaves the element out at -1. BerWriteEmptyMessage takes no room, so
    // its lambda answers the size question itself.
    const Case cases[] = {
        {[&](char* o, int r) { return BerWriteLogin(o, r, a, a, 1, empty); },
         "A5 0B 80 01 61 81 01 61 82 01 01 83 00"},
        {[&](char* o, int r) { return BerWriteChallenge(o, r, 1, 2, 3); },
         "A7 09 80 01 01 81 01 02 82 01 03"},
        {[&](char* o, int r) { return BerWriteCancelChallenge(o, r, 9); }, "A9 03 80 01 09"},
        {[&](char* o, int r) { return BerWriteRelayData(o, r, "\x01\x02", 2); },
         "AD 04 80 02 01 02"},
        {[&](char* o, int r) { return BerWriteMatchResult(o, r, 5, 1, 2, players, none, 1); },
         "AF 17 80 01 05 81 01 01 82 01 02 A3 07 02 01 04 02 02 01 2C A4 00 85 01 01"},
        {[&](char* o, int r) { return BerWritePlayerListRequest(o, r, 0, 1, 2, a, 3, 4); },
         "B3 12 80 01 00 81 01 01 82 01 02 83 01 61 84 01 03 85 01 04"},
        {[&](char* o, int r) { return BerWriteFollow(o, r, 21, 1, 2, 3, 4, a); },
         "B5 0F 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61"},
        {[&](char* o, int r) { return BerWriteFollow(o, r, 22, 1, 2, 3, 4, a); },
         "B6 0F 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61"},
        {[&](char* o, int r) { return BerWriteChallengeRequest(o, r, 1, players, a); },
         "BF 26 0F 80 01 01 A1 07 02 01 04 02 02 01 2C 82 01 61"},
        {[&](char* o, int r) { return BerWriteChallengeAnswer(o, r, 1, 2, 3, 4, a, empty); },
         "BF 28 11 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61 85 00"},
        {[&](char* o, int r) { return BerWriteKeepAlive(o, r, 0); }, "BF 2C 03 80 01 00"},
        {[&](char* o, int r) { return BerWriteNameLogin(o, r, a); }, "BF 39 03 80 01 61"},
        {[&](char* o, int r) { return BerWritePlayerQuery(o, r, 1, 2, 0); },
         "BF 4A 09 80 01 01 81 01 02 82 01 00"},
        {[&](char* o, int r) { return BerWritePlayerQuery(o, r, 1, 2, -1); },
         "BF 4A 06 80 01 01 81 01 02"},
        {[&](char* o, int r) { return BerWriteImageRequest(o, r, 7, 1); },
         "BF 54 06 80 01 07 81 01 01"},
        {[&](char* o, int) { return o ? BerWriteEmptyMessage(o) : 3; }, "BF 3B 00"},
    };
    for (const Case& c : cases) {
        std::string out = Write(c.write);
        EXPECT_EQ(ToHex(out), c.hex);
        // One octet short of the room: nothing is written.
        std::string small(out.size(), '\x55');
        // Only the empty message is this short. Its lambda ignores the room, so it cannot be
        // expected to refuse.
        if (out.size() > 3) {
            EXPECT_EQ(c.write(small.data(), static_cast<int>(out.size()) - 1), 0) << c.hex;
            // The filling of 55 is intact only if the writer refuses before it touches the buffer,
            // not halfway through.
            EXPECT_EQ(small, std::string(out.size(), '\x55'));
        }
    }
}

TEST(HandBuilt, ConnectWritesItsLastElementOnlyWhenPositive)
{
    CBerConnectFields f;
    f.model = u"RX-51";
    std::string out = Write([&](char* o, int r) { return BerWriteConnect(o, r, f); });
    EXPECT_EQ(ToHex(out.substr(0, 1)), "A0");
    // 90 is the identifier of element 16, and the 3 is the struct's default, since the test has
    // not set value16 yet.
    EXPECT_EQ(ToHex(out.substr(out.size() - 3)), "90 01 03");
    f.value16 = 0;
    std::string without = Write([&](char* o, int r) { return BerWriteConnect(o, r, f); });
    // The difference is exactly the three octets of the element, because the outer length takes
    // the same number of octets in both messages.
    EXPECT_EQ(without.size(), out.size() - 3);
    // Element 15 now comes last and is written although it is 0, so a zero does not drop an
    // element by itself.
    EXPECT_EQ(ToHex(without.substr(without.size() - 3)), "8F 01 00");
}

TEST(HandBuilt, LongSearchTextTakesATwoOctetLength)
{
    // The text element takes 122 octets and the five integers 15, so the content is 137, or 89 in
    // hex. That is past 127 and needs 81 in front, while the text's own length of 120 still fits
    // in one octet.
    std::u16string search(120, u'x');
    CTorvelString text(search.c_str());
    std::string out =
        Write([&](char* o, int r) { return BerWritePlayerListRequest(o, r, 0, 1, 2, text, 3, 4); });
    EXPECT_EQ(ToHex(out.substr(0, 3)), "B3 81 89");
    EXPECT_EQ(static_cast<int>(out.size()), 3 + 0x89);
}

TEST(HandBuilt, StringsUpToU00FFKeepTheirOctets)
{
    struct Case {
        std::u16string text;
        const char* hex;
    };
    const Case cases[] = {
        {u"A", "01 41"},
        {u"\u00E9", "02 C3 A9"},
        {u"\u00FF", "02 C3 BF"},
        // Characters above U+00FF are no longer cut to their low eight bits.
        {u"\u0141", "02 C5 81"},
        {u"\u20AC", "03 E2 82 AC"},
    };
    for (const Case& c : cases) {
        CTorvelString text(c.text.c_str());
        char out[16];
        // Writes a length and UTF-8 octets without an identifier, and returns all octets used: 4
        // for the euro sign.
        int n = BerWriteWideString(out, text);
        EXPECT_EQ(ToHex(out, n), c.hex);
        // Old text in the target shows that reading replaces it and does not append.
        CTorvelString read(u"old");
        EXPECT_EQ(BerReadWideString(out, n, &read), n);
        EXPECT_EQ(read.Compare(text), 0) << c.hex;
        // One octet short, the length points past the end: for the euro sign it says 3 where 2
        // remain. The reader then returns 0.
        EXPECT_EQ(BerReadWideString(out, n - 1, &read), 0);
    }
}

TEST(HandBuilt, DateText)
{
    int six[6] = {};
    // The text puts the day first, the array the year. The result counts the fields read.
    EXPECT_EQ(ParseDateText(CTorvelString(u"31.12.2009 23:59:58"), six), 6);
    const int expected[6] = {2009, 12, 31, 23, 59, 58};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(six[i], expected[i]);
}

TEST(HandBuilt, LoginReplyWithALongContentReadsItsLastElement)
{
    // With 130 octets the token needs the length 81 82, and the content comes to 3 + 133 + 6 =
    // 142, so the outer length is long as well. A reader that took either length for one octet
    // would lose its place before the last elements. Elements 2 and 3 are left out, which must not
    // stop 4 and 5 from being read.
    std::string token(130, 't');
    std::string content =
        Hex("80 01 2A") + "\x81" + Hex("81 82") + token + Hex("84 01 05 85 01 5A");
    std::string message = Wrap("A6", content);
    ASSERT_EQ(ToHex(message.substr(0, 2)), "A6 81");
    int id = 0, value = -1;
    CTorvelString t, s2, s3, s5;
    EXPECT_EQ(BerReadLoginReply(message.data(), static_cast<int>(message.size()), &id, &t, &s2, &s3,
                                &value, &s5),
              1);
    EXPECT_EQ(id, 42);
    EXPECT_EQ(t.Length(), 130);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(s5.Compare(CTorvelString(u"Z")), 0);
    // The same message cut anywhere: no read past the end, and a clear result.
    for (size_t cut = 0; cut < message.size(); ++cut) {
        // A copy that ends at the cut, so a read past it cannot land unnoticed in the rest of the
        // message.
        std::string piece = message.substr(0, cut);
        // Any result will do: the reading stays within the piece (the sanitizers watch).
        (void)BerReadLoginReply(piece.data(), static_cast<int>(piece.size()), &id, &t, &s2, &s3,
                                &value, &s5);
    }
    // These three octets, A6 81 8E, announce 142 more of which none is given, and the result is 4.
    EXPECT_EQ(BerReadLoginReply(message.data(), 3, &id, &t, &s2, &s3, &value, &s5), 4);
}

TEST(HandBuilt, FollowNotices)
{
    struct Case {
        const char* hex;
        int result;
        int last;
        const char16_t* second;
    };
    // Elements must come in order, and what was read before a wrong one stays set: the third row
    // still has v[3] at 4, while the fourth stops at its third element and leaves -1. The sixth
    // element is optional; without it, second keeps its old text.
    const Case cases[] = {
        {"B5 0F 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61", 1, 4, u"keep"},
        {"B6 12 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61 85 01 62", 1, 4, u"b"},
        {"B5 0F 80 01 01 81 01 02 82 01 03 83 01 04 85 01 61", 0, 4, u"keep"}, // fifth is not [4]
        {"B5 0C 80 01 01 81 01 02 83 01 03 83 01 04", 0, -1, u"keep"},         // third is not [2]
    };
    for (const Case& c : cases) {
        std::string octets = Hex(c.hex);
        // Starting at -1 tells a variable that was not reached from one that was read.
        int v[4] = {-1, -1, -1, -1};
        CTorvelString first, second(u"keep");
        EXPECT_EQ(BerReadFollow(octets.data(), static_cast<int>(octets.size()), &v[0], &v[1], &v[2],
                                &v[3], &first, &second),
                  c.result)
            << c.hex;
        EXPECT_EQ(v[0], 1);
        EXPECT_EQ(v[3], c.last);
        EXPECT_EQ(second.Compare(CTorvelString(c.second)), 0);
    }
}

TEST(HandBuilt, ChallengeAnswerAndLoginChallenge)
{
    std::string six = Hex("BF 28 12 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61 85 01 62");
    std::string seven =
        Hex("BF 28 15 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61 85 01 62 86 01 63");
    int v[4];
    CTorvelString t4, t5(u"stale");
    EXPECT_EQ(BerReadChallengeAnswer(six.data(), static_cast<int>(six.size()), &v[0], &v[1], &v[2],
                                     &v[3], &t4, &t5),
              1);
    // The sixth element holds b, yet t5 comes back empty. Its text is taken from the seventh,
    // which is [6], and the old text is cleared when that one is missing.
    EXPECT_EQ(t5.Length(), 0);
    EXPECT_EQ(BerReadChallengeAnswer(seven.data(), static_cast<int>(seven.size()), &v[0], &v[1],
                                     &v[2], &v[3], &t4, &t5),
              1);
    EXPECT_EQ(t5.Compare(CTorvelString(u"c")), 0);
    EXPECT_EQ(v[3], 4);

    std::string one = Hex("BF 3A 03 80 01 61");
    std::string two = Hex("BF 3A 06 80 01 61 81 01 62");
    CTorvelString s0, s1(u"stale");
    EXPECT_EQ(BerReadLoginChallenge(one.data(), static_cast<int>(one.size()), &s0, &s1), 1);
    // A missing second text is cleared here, whereas BerReadFollow leaves the variable as it was.
    EXPECT_EQ(s1.Length(), 0);
    EXPECT_EQ(BerReadLoginChallenge(two.data(), static_cast<int>(two.size()), &s0, &s1), 1);
    EXPECT_EQ(s1.Compare(CTorvelString(u"b")), 0);
}

TEST(HandBuilt, RoomAndLobbyPlayerLists)
{
    // An item with element 7 ends there; the next item starts after the first's length.
    std::string date = Hex("13") + "31.12.2009 23:59:58";
    // After 87 00 the item goes on with a second name, Z, and a second id, 99. Both must be
    // ignored, yet they count in the 17 octets that lead to the next item.
    std::string first = Hex("30 11 80 01 05 81 01 41 84 01 09 87 00 81 01 5A 80 01 63");
    // The content has 9 octets besides the date, and date brings its own length octet, so the
    // length is 9 + 20 = 29. Writing it as one char works only below 128.
    std::string second = Hex("30") + std::string(1, static_cast<char>(9 + date.size())) +
                         Hex("80 01 06 81 01 42 83") + date + Hex("85 00");
    // The list starts at its length, without an identifier, so the room can carry it under 81 and
    // the lobby under 80.
    std::string list =
        std::string(1, static_cast<char>(first.size() + second.size())) + first + second;
    std::string room = Wrap("AC", Hex("80 01 0B 81") + list + Hex("82 01 05 83 01 00 84 06") +
                                      "h:5000" + Hex("85 01 02"));
    int64_t roomId = 0;
    int serverFlag = -1, flag3 = -1, last = 0;
    CTorvelString address;
    CQuorLobbyPlayerItemArray players;
    ASSERT_EQ(BerReadRoom(room.data(), static_cast<int>(room.size()), &roomId, &players,
                          &serverFlag, &flag3, &address, &last),
              1);
    EXPECT_EQ(roomId, 11);
    // The wire holds 05, which is reported as 1.
    EXPECT_EQ(serverFlag, 1);
    EXPECT_EQ(flag3, 0);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(address.Compare(CTorvelString(u"h:5000")), 0);
    ASSERT_EQ(players.Count(), 2);
    EXPECT_EQ(players.At(0).id, 5);
    // Set by the mere presence of element 7, which has no content; the second player lacks it and
    // gets 0.
    EXPECT_EQ(players.At(0).flag, 1);
    EXPECT_EQ(players.At(0).name.Compare(CTorvelString(u"A")), 0);
    EXPECT_EQ(players.At(1).id, 6);
    EXPECT_EQ(players.At(1).flag, 0);
    EXPECT_EQ(players.At(1).date[0], 2009);
    EXPECT_EQ(players.At(1).date[2], 31);

    std::string lobby = Wrap("A8", Hex("80") + list + Hex("82 01 07"));
    CQuorLobbyPlayerItemArray lobbyPlayers;
    int v1 = 0, v2 = 0, v3 = 0;
    EXPECT_EQ(BerReadLobbyPlayers(lobby.data(), static_cast<int>(lobby.size()), &lobbyPlayers, &v1,
                                  &v2, &v3),
              1);
    EXPECT_EQ(lobbyPlayers.Count(), 2);
    // Elements 1 and 3 are not in this message. A missing one is reported as -1, even though the
    // variable held 0.
    EXPECT_EQ(v1, -1);
    EXPECT_EQ(v2, 7);
    EXPECT_EQ(v3, -1);
}

TEST(HandBuilt, BlocksNeverReachPastTheMessage)
{
    char buffer[4];
    int length = 0;
    std::string relay = Hex("AD 04 80 02 01 02");
    EXPECT_EQ(BerReadRelayData(relay.data(), 6, buffer, sizeof buffer, &length), 1);
    EXPECT_EQ(length, 2);
    std::string big = Hex("AD 07 80 05 01 02 03 04 05");
    EXPECT_EQ(
        BerReadRelayData(big.data(), static_cast<int>(big.size()), buffer, sizeof buffer, &length),
        4);
    // Five octets do not fit the buffer of four. The length becomes -1 and does not keep the 2 of
    // the earlier read.
    EXPECT_EQ(length, -1);

    struct Case {
        const char* hex;
        int result;
        int length;
    };
    // An empty block is a good result with size 0. In both rows that give 4 the size keeps its -9,
    // so a caller must look at the result before the size. The second row claims 9 octets where 2
    // follow.
    const Case images[] = {
        {"BF 55 0A 80 01 07 81 01 00 82 02 AB CD", 1, 2},
        {"BF 55 0A 80 01 07 81 01 00 82 09 AB CD", 4, -9}, // the block's length passes the message
        {"BF 55 08 80 01 07 81 01 00 82 00", 1, 0},
        {"BF 55 20 80 01 07", 4, -9},
    };
    for (const Case& c : images) {
        std::string octets = Hex(c.hex);
        int id = 0, kind = 0, size = -9;
        char* image = nullptr;
        EXPECT_EQ(
            BerReadImage(octets.data(), static_cast<int>(octets.size()), &id, &kind, &image, &size),
            c.result)
            << c.hex;
        EXPECT_EQ(size, c.length);
        // The reader hands over an array that the caller releases. In rows that give none the
        // pointer can still be null, which delete[] accepts.
        delete[] image;
    }

    std::string left = Hex("BF 48 06 80 01 0B 81 01 03");
    int64_t roomId = 0;
    int player = 0;
    EXPECT_EQ(BerReadPlayerLeft(left.data(), static_cast<int>(left.size()), &roomId, &player), 1);
    EXPECT_EQ(player, 3);
    // The whole message has 9 octets; with 8 the last value is cut off.
    EXPECT_EQ(BerReadPlayerLeft(left.data(), 8, &roomId, &player), 4);
}

TEST(HandBuilt, MatchResults)
{
    std::string date = Hex("13") + "01.02.2010 03:04:05";
    // Besides the date, four integers take 12 octets, the text 3 and the identifier 85 one, which
    // makes the 16. An item is then 2 + 36 = 38 octets, and two give 76, so each length here still
    // fits in one octet.
    std::string item = Hex("30") + std::string(1, static_cast<char>(16 + date.size())) +
                       Hex("80 01 01 81 01 02 82 01 03 83 01 04 84 01 61 85") + date;
    std::string message =
        Wrap("BF 4B", Hex("A0") + std::string(1, static_cast<char>(2 * item.size())) + item + item);
    CQuorMatchResultArray results;
    EXPECT_EQ(BerReadMatchResults(message.data(), static_cast<int>(message.size()), &results), 1);
    ASSERT_EQ(results.Count(), 2);
    // The second item is checked because reaching it needs the right step over the first.
    EXPECT_EQ(results.At(1).values[3], 4);
    EXPECT_EQ(results.At(1).text.Compare(CTorvelString(u"a")), 0);
    EXPECT_EQ(results.At(1).date[0], 2010);
    // The day comes first in the text, so 01.02.2010 has month 2.
    EXPECT_EQ(results.At(1).date[1], 2);
}

} // namespace
