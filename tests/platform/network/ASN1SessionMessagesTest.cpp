// The session's messages: the octets the servers check, and the readers of the replies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/network/Ber.h"
#include "platform/network/ASN1SessionMessages.h"
#include "platform/network/QuorMessageTags.h"
#include "tests/platform/network/Octets.h"

namespace {

using Writer = std::function<int(char*, int)>;

// Runs a writer twice, first without a buffer to learn the size and then with exactly that room.
// The writer must therefore give the same result on both calls.
std::string Write(const Writer& write)
{
    int size = write(nullptr, 0);
    std::string out(static_cast<size_t>(size), '\0');
    EXPECT_EQ(write(out.data(), size), size);
    return out;
}

// Puts a computed BER length between identifier and content, so that longer messages need no
// length counted by hand. Content above 127 octets gets the long form, which is why the length has
// a small buffer of its own.
std::string Wrap(const char* identifier, const std::string& content)
{
    char length[8];
    return Hex(identifier) +
           std::string(length, static_cast<size_t>(
                                   BerWriteLength(length, static_cast<int>(content.size())))) +
           content;
}

// Encodes a message made over the given values.
template <class Message, class... Values>
int EncodeMessage(char* out, int room, Values... values)
{
    // The message is given the addresses of this function's own copies, which live until Encode
    // has returned. The argument types must match the message's pointers exactly, since an int*
    // does not convert to an int64_t*.
    Message message(&values...);
    return message.Encode(out, room);
}

template <class Message, class... Values>
int DecodeMessage(const std::string& octets, Values*... values)
{
    // Unlike EncodeMessage this takes pointers, so what is read lands in the caller's variables,
    // even when the result is 0.
    Message message(values...);
    return message.Decode(octets.data(), static_cast<int>(octets.size()));
}

CTorvelIntArray Ints(std::initializer_list<int> values)
{
    CTorvelIntArray out;
    // Setting the element at index Count() is what appends it.
    for (int v : values) out.SetAt(out.Count(), v);
    return out;
}

// Compares each message with its complete octets, then repeats the call with one octet too few,
// which must return 0 and leave the buffer as it was.
TEST(ASN1Session, WritersPutTheOctetsTogether)
{
    const CTorvelString a(u"a"), empty;
    // The two numbers differ in width: 4 is written as 02 01 04 and 300 as 02 02 01 2C, which
    // gives the list a length of 07.
    const CTorvelIntArray players = Ints({4, 300});
    const CTorvelIntArray none;
    // The follow's tag comes first: it is not one element of the message.
    auto follow = [&](int tag, char* o, int r) {
        // Both follow tags share these values, so their expected octets differ in the first one
        // only, B5 against B6. No second text is passed, and no sixth element is written.
        int v[4] = {1, 2, 3, 4};
        CTorvelString text = a;
        CASN1Follow message(tag, &v[0], &v[1], &v[2], &v[3], &text);
        return message.Encode(o, r);
    };
    struct Case {
        Writer write;
        const char* hex;
    };
    // Empty strings and empty lists are still written, as 83 00 or A4 00, so the later elements
    // keep their numbers. The player query is different: a third value of 0 is written as 82 01
    // 00, but -1 leaves the element out and shortens the length from 09 to 06.
    const Case cases[] = {
        {[&](char* o, int r) { return EncodeMessage<CASN1Login>(o, r, a, a, 1, empty); },
         "A5 0B 80 01 61 81 01 61 82 01 01 83 00"},
        {[&](char* o, int r) { return EncodeMessage<CASN1Challenge>(o, r, 1, 2, 3); },
         "A7 09 80 01 01 81 01 02 82 01 03"},
        {[&](char* o, int r) { return EncodeMessage<CASN1CancelChallenge>(o, r, 9); },
         "A9 03 80 01 09"},
        {[&](char* o, int r) {
             // The pointer and the length together make one element holding the raw octets, not
             // two elements.
             char payload[] = {1, 2};
             return EncodeMessage<CASN1RelayData>(o, r, static_cast<char*>(payload), 2);
         },
         "AD 04 80 02 01 02"},
        {[&](char* o, int r) {
             // The first value is spelled int64_t{5} because a plain 5 would be deduced as int,
             // and its address would have the wrong type for the message.
             return EncodeMessage<CASN1MatchResult>(o, r, int64_t{5}, 1, 2, players, none, 1);
         },
         "AF 17 80 01 05 81 01 01 82 01 02 A3 07 02 01 04 02 02 01 2C A4 00 85 01 01"},
        {[&](char* o, int r) {
             return EncodeMessage<CASN1PlayerListRequest>(o, r, 0, 1, 2, a, 3, 4);
         },
         "B3 12 80 01 00 81 01 01 82 01 02 83 01 61 84 01 03 85 01 04"},
        {[&](char* o, int r) { return follow(QUOR_MSG_FOLLOW, o, r); },
         "B5 0F 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61"},
        {[&](char* o, int r) { return follow(QUOR_MSG_FOLLOW_BACK, o, r); },
         "B6 0F 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61"},
        {[&](char* o, int r) { return EncodeMessage<CASN1ChallengeRequest>(o, r, 1, players, a); },
         "BF 26 0F 80 01 01 A1 07 02 01 04 02 02 01 2C 82 01 61"},
        {[&](char* o, int r) {
             return EncodeMessage<CASN1ChallengeAnswer>(o, r, 1, 2, 3, 4, a, empty);
         },
         "BF 28 11 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61 85 00"},
        {[&](char* o, int r) { return EncodeMessage<CASN1KeepAlive>(o, r, 0); },
         "BF 2C 03 80 01 00"},
        {[&](char* o, int r) { return EncodeMessage<CASN1NameLogin>(o, r, a); },
         "BF 39 03 80 01 61"},
        {[&](char* o, int r) { return EncodeMessage<CASN1PlayerQuery>(o, r, 1, 2, 0); },
         "BF 4A 09 80 01 01 81 01 02 82 01 00"},
        {[&](char* o, int r) { return EncodeMessage<CASN1PlayerQuery>(o, r, 1, 2, -1); },
         "BF 4A 06 80 01 01 81 01 02"},
        {[&](char* o, int r) { return EncodeMessage<CASN1ImageRequest>(o, r, 7, 1); },
         "BF 54 06 80 01 07 81 01 01"},
        {[&](char* o, int r) {
             // The logout has no fields, so it is only an identifier and a zero length.
             CASN1_Message logout(QUOR_MSG_LOGOUT);
             return logout.Encode(o, r);
         },
         "BF 3B 00"},
    };
    for (const Case& c : cases) {
        std::string out = Write(c.write);
        EXPECT_EQ(ToHex(out), c.hex);
        // One octet short of the room: nothing is written.
        std::string small(out.size(), '\x55');
        // This leaves out the logout, which is three octets of header with no content.
        if (out.size() > 3) {
            EXPECT_EQ(c.write(small.data(), static_cast<int>(out.size()) - 1), 0) << c.hex;
            EXPECT_EQ(small, std::string(out.size(), '\x55'));
        }
    }
}

// The last element has tag 16 (90) and defaults to 3. At zero it disappears, and the message then
// ends with element 15 (8F).
TEST(ASN1Session, ConnectWritesItsLastElementOnlyWhenPositive)
{
    CQuorConnectFields f;
    f.model = u"RX-51";
    CASN1Connect connect(&f);
    std::string out = Write([&](char* o, int r) { return connect.Encode(o, r); });
    EXPECT_EQ(ToHex(out.substr(0, 1)), "A0");
    EXPECT_EQ(ToHex(out.substr(out.size() - 3)), "90 01 03");
    // The message holds a pointer to f, so this change shows up at the next Encode without
    // building a new message.
    f.protocolLevel = 0;
    std::string without = Write([&](char* o, int r) { return connect.Encode(o, r); });
    // The difference is exactly three octets only as long as both contents need the same number of
    // length octets.
    EXPECT_EQ(without.size(), out.size() - 3);
    EXPECT_EQ(ToHex(without.substr(without.size() - 3)), "8F 01 00");
}

TEST(ASN1Session, LongSearchTextTakesATwoOctetLength)
{
    // With 120 characters the text element takes 122 octets and the five numbers 15, together 137
    // or 0x89. That is above 127, so the length becomes 81 89 and the header grows to three
    // octets.
    std::u16string search(120, u'x');
    CTorvelString text(search.c_str());
    std::string out = Write([&](char* o, int r) {
        return EncodeMessage<CASN1PlayerListRequest>(o, r, 0, 1, 2, text, 3, 4);
    });
    EXPECT_EQ(ToHex(out.substr(0, 3)), "B3 81 89");
    EXPECT_EQ(static_cast<int>(out.size()), 3 + 0x89);
}

// The field by itself writes a length and the UTF-8 octets, with no identifier. The length counts
// octets and not characters, so a single U+20AC has length 03. Each text is read back and must
// come out equal.
TEST(ASN1Session, StringsUpToU00FFKeepTheirOctets)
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
        CASN1_StringField written(&text);
        int n = written.Encode(out, sizeof out);
        EXPECT_EQ(ToHex(out, n), c.hex);
        // Starts with other text to show that reading replaces the content and does not add to it.
        CTorvelString read(u"old");
        CASN1_StringField field(&read);
        EXPECT_EQ(field.Decode(out, n), n);
        EXPECT_EQ(read.Compare(text), 0) << c.hex;
        // With the last octet missing, the length points past the end and the field returns 0.
        EXPECT_EQ(field.Decode(out, n - 1), 0);
    }
}

// The text has the day first, but the numbers come out from year to second: 31.12.2009 gives 2009,
// 12, 31. The result is the count of numbers found.
TEST(ASN1Session, DateText)
{
    int six[6] = {};
    EXPECT_EQ(CASN1_DateTextField::Parse(CTorvelString(u"31.12.2009 23:59:58"), six), 6);
    const int expected[6] = {2009, 12, 31, 23, 59, 58};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(six[i], expected[i]);
}

TEST(ASN1Session, LoginReplyWithALongContentReadsItsLastElement)
{
    // A token of 130 characters needs a long-form length of its own, 81 82, inside a message that
    // needs one too.
    std::string token(130, 't');
    // Elements 82 and 83 are left out, and the reader must still find 84 and 85 by their tags. The
    // content is 3 + 133 + 3 + 3 = 142 octets.
    std::string content =
        Hex("80 01 2A") + "\x81" + Hex("81 82") + token + Hex("84 01 05 85 01 5A");
    std::string message = Wrap("A6", content);
    ASSERT_EQ(ToHex(message.substr(0, 2)), "A6 81");
    int id = 0, value = -1;
    CTorvelString t, s2, s3, s5;
    EXPECT_EQ(DecodeMessage<CASN1LoginReply>(message, &id, &t, &s2, &s3, &value, &s5),
              static_cast<int>(message.size()));
    EXPECT_EQ(id, 42);
    EXPECT_EQ(t.Length(), 130);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(s5.Compare(CTorvelString(u"Z")), 0);
    // The same message cut anywhere: no read past the end, and a clear result.
    for (size_t cut = 0; cut < message.size(); ++cut) {
        // The piece is a string of its own that ends at the cut, so the octets after it are not
        // there to be read by mistake.
        std::string piece = message.substr(0, cut);
        // Any result will do: the reading stays within the piece (the sanitizers watch).
        (void)DecodeMessage<CASN1LoginReply>(piece, &id, &t, &s2, &s3, &value, &s5);
    }
    // These three octets are the complete header, which promises 142 octets of content that do not
    // follow, so the result is 0.
    EXPECT_EQ(DecodeMessage<CASN1LoginReply>(message.substr(0, 3), &id, &t, &s2, &s3, &value, &s5),
              0);
}

// Values are stored as they are read, so a message that fails later has already changed the
// earlier targets. The first four elements must come in order; a wrong third one leaves v[3] at
// -1, while a wrong fifth one fails after all four numbers were stored. Callers must look at the
// result before using the values.
TEST(ASN1Session, FollowNotices)
{
    struct Case {
        const char* hex;
        bool read;
        int last;
        const char16_t* second;
    };
    const Case cases[] = {
        {"B5 0F 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61", true, 4, u"keep"},
        {"B6 12 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61 85 01 62", true, 4, u"b"},
        {"B5 0F 80 01 01 81 01 02 82 01 03 83 01 04 85 01 61", false, 4, u"keep"}, // fifth not [4]
        {"B5 0C 80 01 01 81 01 02 83 01 03 83 01 04", false, -1, u"keep"}, // third is not [2]
    };
    for (const Case& c : cases) {
        std::string octets = Hex(c.hex);
        int v[4] = {-1, -1, -1, -1};
        // The second text starts as "keep" because a notice without element 85 must leave it
        // alone.
        CTorvelString first, second(u"keep");
        // The reader is built for the tag found in the message, since B5 and B6 notices share one
        // class.
        int tag = BerReadTag(octets.data(), static_cast<int>(octets.size()));
        CASN1Follow follow(tag, &v[0], &v[1], &v[2], &v[3], &first, &second);
        EXPECT_EQ(follow.Decode(octets.data(), static_cast<int>(octets.size())),
                  c.read ? static_cast<int>(octets.size()) : 0)
            << c.hex;
        EXPECT_EQ(v[0], 1);
        EXPECT_EQ(v[3], c.last);
        EXPECT_EQ(second.Compare(CTorvelString(c.second)), 0);
    }
}

TEST(ASN1Session, ChallengeAnswerAndLoginChallenge)
{
    // The last string pointer receives element 86, not 85. With six elements the text is therefore
    // emptied, not set to "b", and with seven it becomes "c".
    std::string six = Hex("BF 28 12 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61 85 01 62");
    std::string seven =
        Hex("BF 28 15 80 01 01 81 01 02 82 01 03 83 01 04 84 01 61 85 01 62 86 01 63");
    int v[4];
    CTorvelString t4, t5(u"stale");
    EXPECT_EQ(DecodeMessage<CASN1ChallengeAnswerReply>(six, &v[0], &v[1], &v[2], &v[3], &t4, &t5),
              static_cast<int>(six.size()));
    EXPECT_EQ(t5.Length(), 0);
    EXPECT_EQ(DecodeMessage<CASN1ChallengeAnswerReply>(seven, &v[0], &v[1], &v[2], &v[3], &t4, &t5),
              static_cast<int>(seven.size()));
    EXPECT_EQ(t5.Compare(CTorvelString(u"c")), 0);
    EXPECT_EQ(v[3], 4);

    // The second string is optional, and when it is missing the reader clears the old text, unlike
    // the follow notice, which keeps it.
    std::string one = Hex("BF 3A 03 80 01 61");
    std::string two = Hex("BF 3A 06 80 01 61 81 01 62");
    CTorvelString s0, s1(u"stale");
    EXPECT_EQ(DecodeMessage<CASN1LoginChallenge>(one, &s0, &s1), static_cast<int>(one.size()));
    EXPECT_EQ(s1.Length(), 0);
    EXPECT_EQ(DecodeMessage<CASN1LoginChallenge>(two, &s0, &s1), static_cast<int>(two.size()));
    EXPECT_EQ(s1.Compare(CTorvelString(u"b")), 0);
}

TEST(ASN1Session, RoomAndLobbyPlayerLists)
{
    // An item with element 7 ends there; the next item starts after the first's length.
    std::string date = Hex("13") + "31.12.2009 23:59:58";
    // The octets after 87 00 repeat elements 81 and 80 with the values "Z" and 99. They must be
    // skipped, so the player keeps the name "A" and the id 5.
    std::string first = Hex("30 11 80 01 05 81 01 41 84 01 09 87 00 81 01 5A 80 01 63");
    // The length is 9 octets for the other parts plus 20 for the date, itself a length octet and
    // 19 characters.
    std::string second = Hex("30") + std::string(1, static_cast<char>(9 + date.size())) +
                         Hex("80 01 06 81 01 42 83") + date + Hex("85 00");
    // The list length is written as one octet, which works only below 128; the two items take 19 +
    // 31 = 50. More or longer players would need Wrap or BerWriteLength.
    std::string list =
        std::string(1, static_cast<char>(first.size() + second.size())) + first + second;
    // The list is marked 81, a primitive identifier, and its items are read all the same.
    std::string room = Wrap("AC", Hex("80 01 0B 81") + list + Hex("82 01 05 83 01 00 84 06") +
                                      "h:5000" + Hex("85 01 02"));
    int64_t roomId = 0;
    int serverFlag = -1, flag3 = -1, last = 0;
    CTorvelString address;
    CQuorLobbyPlayerItemArray players;
    ASSERT_EQ(
        DecodeMessage<CASN1Room>(room, &roomId, &players, &serverFlag, &flag3, &address, &last),
        static_cast<int>(room.size()));
    EXPECT_EQ(roomId, 11);
    // Element 82 holds 5 but the flag comes out as 1: a value other than zero is reduced to one.
    EXPECT_EQ(serverFlag, 1);
    EXPECT_EQ(flag3, 0);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(address.Compare(CTorvelString(u"h:5000")), 0);
    ASSERT_EQ(players.Count(), 2);
    EXPECT_EQ(players.At(0).id, 5);
    EXPECT_EQ(players.At(0).flag, 1);
    EXPECT_EQ(players.At(0).name.Compare(CTorvelString(u"A")), 0);
    EXPECT_EQ(players.At(1).id, 6);
    EXPECT_EQ(players.At(1).flag, 0);
    // The index follows the order of the parsed date, with the year at 0 and the day at 2.
    EXPECT_EQ(players.At(1).date[0], 2009);
    EXPECT_EQ(players.At(1).date[2], 31);

    std::string lobby = Wrap("A8", Hex("80") + list + Hex("82 01 07"));
    CQuorLobbyPlayerItemArray lobbyPlayers;
    // These start at 0 so that the -1 checked below can only come from the reader, which writes it
    // for the absent elements 81 and 83.
    int v1 = 0, v2 = 0, v3 = 0;
    EXPECT_EQ(DecodeMessage<CASN1LobbyPlayers>(lobby, &lobbyPlayers, &v1, &v2, &v3),
              static_cast<int>(lobby.size()));
    EXPECT_EQ(lobbyPlayers.Count(), 2);
    EXPECT_EQ(v1, -1);
    EXPECT_EQ(v2, 7);
    EXPECT_EQ(v3, -1);
}

// Grows each message one element at a time and expects 0 until the required ones are there, then
// the full size. The room needs all six of its elements, the challenge answer six of seven and the
// login challenge one of two.
TEST(ASN1Session, PositionalRepliesReadWholeOrNotAtAll)
{
    // Elements of a room, of a challenge answer and of a login challenge; each message made of
    // its first k elements, well formed but short.
    struct Case {
        const char* identifier;
        std::vector<std::string> elements;
        // The number of leading elements without which the message is refused; those after it are
        // optional.
        size_t required;
        std::function<int(const std::string&)> read;
    };
    const Case cases[] = {
        {"AC",
         {Hex("80 01 0B"), Hex("81 00"), Hex("82 01 01"), Hex("83 01 00"), Hex("84 01 68"),
          Hex("85 01 02")},
         6,
         [](const std::string& m) {
             int64_t roomId = 0;
             CQuorLobbyPlayerItemArray players;
             int a = 0, b = 0, c = 0;
             CTorvelString address;
             return DecodeMessage<CASN1Room>(m, &roomId, &players, &a, &b, &address, &c);
         }},
        {"BF 28",
         {Hex("80 01 01"), Hex("81 01 02"), Hex("82 01 03"), Hex("83 01 04"), Hex("84 01 61"),
          Hex("85 01 62"), Hex("86 01 63")},
         6,
         [](const std::string& m) {
             int v[4];
             CTorvelString t4, t5;
             return DecodeMessage<CASN1ChallengeAnswerReply>(m, &v[0], &v[1], &v[2], &v[3], &t4,
                                                             &t5);
         }},
        {"BF 3A",
         {Hex("80 01 61"), Hex("81 01 62")},
         1,
         [](const std::string& m) {
             CTorvelString s0, s1;
             return DecodeMessage<CASN1LoginChallenge>(m, &s0, &s1);
         }},
    };
    for (const Case& c : cases) {
        std::string content;
        // The bound is inclusive, so both the empty content at k = 0 and the complete message are
        // tried.
        for (size_t k = 0; k <= c.elements.size(); ++k) {
            // The length is computed anew for each prefix, so a refusal is due to a missing
            // element and not to a wrong length.
            std::string message = Wrap(c.identifier, content);
            int expected = k >= c.required ? static_cast<int>(message.size()) : 0;
            EXPECT_EQ(c.read(message), expected) << c.identifier << " with " << k << " elements";
            if (k < c.elements.size()) content += c.elements[k];
        }
    }
}

TEST(ASN1Session, BlocksNeverReachPastTheMessage)
{
    char buffer[4];
    char* into = buffer;
    // The length works in both directions: it goes in as the room in the buffer and comes back as
    // the number of octets read.
    int length = sizeof buffer;
    std::string relay = Hex("AD 04 80 02 01 02");
    EXPECT_EQ(DecodeMessage<CASN1RelayData>(relay, &into, &length), 6);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(into, buffer);
    // More than the buffer holds: refused whole, never cut.
    std::string big = Hex("AD 07 80 05 01 02 03 04 05");
    // The first read left 2 here, so the room has to be set again before the next message.
    length = sizeof buffer;
    (void)DecodeMessage<CASN1RelayData>(big, &into, &length);
    // A refused block is marked by -1, which cannot be taken for an empty block of length 0.
    EXPECT_EQ(length, -1);
    EXPECT_EQ(into, buffer);

    struct Case {
        const char* hex;
        bool read;
        int length;
    };
    // The length tells where the reading stopped: -1 means the block itself was refused, because
    // it claims 9 octets where 2 are left, while -9 means the reader never got that far, as the
    // header promises 32 octets and only three follow. An empty block is valid and gives 0.
    const Case images[] = {
        {"BF 55 0A 80 01 07 81 01 00 82 02 AB CD", true, 2},
        {"BF 55 0A 80 01 07 81 01 00 82 09 AB CD", false, -1}, // the block passes the message
        {"BF 55 08 80 01 07 81 01 00 82 00", true, 0},
        {"BF 55 20 80 01 07", false, -9},
    };
    for (const Case& c : images) {
        std::string octets = Hex(c.hex);
        int id = 0, kind = 0, size = -9;
        // Stays null unless a block is handed over, so delete[] below is right for the failed
        // cases as well.
        char* image = nullptr;
        EXPECT_EQ(DecodeMessage<CASN1Image>(octets, &id, &kind, &image, &size),
                  c.read ? static_cast<int>(octets.size()) : 0)
            << c.hex;
        EXPECT_EQ(size, c.length);
        delete[] image;
    }

    std::string left = Hex("BF 48 06 80 01 0B 81 01 03");
    int64_t roomId = 0;
    int player = 0;
    EXPECT_EQ(DecodeMessage<CASN1PlayerLeft>(left, &roomId, &player), 9);
    EXPECT_EQ(player, 3);
    // One octet short, the message no longer holds the six octets its length promises.
    EXPECT_EQ(DecodeMessage<CASN1PlayerLeft>(left.substr(0, 8), &roomId, &player), 0);
}

TEST(ASN1Session, MatchResults)
{
    std::string date = Hex("13") + "01.02.2010 03:04:05";
    // The length 16 + 20 is five elements of three octets, the identifier 85 and the date with its
    // length octet, 36 in all.
    std::string item = Hex("30") + std::string(1, static_cast<char>(16 + date.size())) +
                       Hex("80 01 01 81 01 02 82 01 03 83 01 04 84 01 61 85") + date;
    // Two items of 38 octets make 76, which still fits the single length octet written by hand
    // here; four of them would not.
    std::string message =
        Wrap("BF 4B", Hex("A0") + std::string(1, static_cast<char>(2 * item.size())) + item + item);
    CQuorMatchResultArray results;
    EXPECT_EQ(DecodeMessage<CASN1MatchResults>(message, &results),
              static_cast<int>(message.size()));
    ASSERT_EQ(results.Count(), 2);
    // The checks look at the second item, which comes out right only if the first was left exactly
    // at its end.
    EXPECT_EQ(results.At(1).values[3], 4);
    EXPECT_EQ(results.At(1).text.Compare(CTorvelString(u"a")), 0);
    EXPECT_EQ(results.At(1).date[0], 2010);
    // The text 01.02.2010 gives month 2, which proves that the day is read first.
    EXPECT_EQ(results.At(1).date[1], 2);
}

} // namespace
