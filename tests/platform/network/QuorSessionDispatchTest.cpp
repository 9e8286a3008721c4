// The network session without a server: every row of the two dispatch tables fed as
// received chunks, the status word and its observers, the single-image time-out, and a
// session released inside its own callback with messages still pending.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/network/QuorNetworkSession.h"
#include "tests/platform/network/Octets.h"
#include "server/LobbyMessage.h"
#include "tests/support/session/FakeSessionHost.h"
#include "tests/support/session/RecordingSessionObserver.h"

namespace {

using Msg = CLobbyMessage;

// Sixteen octets of 0x11, the raw form of a digest as opposed to 32 hexadecimal characters.
std::string Digest16() { return std::string(16, '\x11'); }

// Feeds the session directly through its two receive entry points, so no test needs a peer. The
// recorder hears lobby, game and advertisement events through the lists it is added to, and status
// events because it is passed to Init. The session keeps using the host and the recorder, so it
// has to be released before they are destroyed.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = new CQuorNetworkSession;
        // If this fails the test body is skipped, but TearDown still runs and releases the
        // session.
        ASSERT_EQ(session->Init(&host, &recorder), 1);
        session->AddLobbyObserver(&recorder);
        session->AddGameObserver(&recorder);
        session->AddAdvertisementObserver(&recorder);
    }
    // Runs before the members are destroyed. The pointer is null here after the test that releases
    // the session from a callback.
    void TearDown() override { CQuorNetworkSession::Release(session); }
    void Lobby(const std::string& bytes)
    {
        session->OnData(bytes.data(), static_cast<int>(bytes.size()));
    }
    void Game(const std::string& bytes)
    {
        session->OnGameSocketData(bytes.data(), static_cast<int>(bytes.size()));
    }

    // One message fed on the lobby or the game connection reports its line last (a match
    // result per record), or nothing for an empty line.
    void ExpectRow(const char* name, const std::string& message, const std::string& line,
                   bool lobby)
    {
        SCOPED_TRACE(name);
        recorder.lines.clear();
        if (lobby)
            Lobby(message);
        else
            Game(message);
        if (line.empty()) {
            EXPECT_EQ(recorder.lines.size(), 0u) << recorder.All();
            return;
        }
        // The prefix test singles out the match results row, whose message holds two records and
        // so reports two lines. A failed ASSERT leaves only this helper, which is why callers wrap
        // it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(recorder.lines.size(), line.rfind("matchResult", 0) == 0 ? 2u : 1u)
            << recorder.All();
        EXPECT_EQ(recorder.lines.back(), line);
    }

    CFakeSessionHost host;
    CRecordingSessionObserver recorder;
    CQuorNetworkSession* session = nullptr;
};

TEST_F(SessionFixture, BeforeALoginTheOwnPlayerIdIsMinusOne)
{
    EXPECT_EQ(session->GetOwnPlayerId(), -1);
    EXPECT_EQ(session->GetStatusWord(), 0);
    EXPECT_EQ(CFakeSessionHost::Utf8(session->GetQueryString()), "&game=4545&rid=Ezu");
}

TEST_F(SessionFixture, EveryLobbyRowReachesItsObserver)
{
    const std::string date = "31.12.2009 23:59:58";
    // Lists are reported by their item count, and an empty string leaves two spaces in a row.
    // Message 22 reports its kind plus 2: 3 becomes 5, and INT_MAX wraps to -2147483647. Message
    // 40 reports no text in its form of six fields, and the seventh field, "yo", in the longer
    // one. The second match record sets only fields 0 and 4 and is still reported.
    const struct {
        const char* name;
        std::string message;
        std::string line; // empty: nothing is reported
    } rows[] = {
        {"8 player list",
         Msg()
             .List(0, Msg::Record(Msg().Int(0, 5).Str(1, "Ann")))
             .Int(1, 1)
             .Int(2, 4545)
             .Int(3, 0)
             .Message(8),
         "playerList 1 4545 0"},
        {"11 achievements", Msg().Int(0, 1).Int(1, 2).Int(2, 3).List(3, "").Int(4, 4).Message(11),
         "achievements 1 2 3 0 4"},
        {"16 scores", Msg().List(0, Hex("0C 01 61")).List(1, "").Int(2, 2).Message(16),
         "scores 1 0 2"},
        {"21 follow",
         Msg().Int(0, 1).Int(1, 2).Int(2, 3).Int(3, 4).Str(4, "t").Str(5, "u").Message(21),
         "follow 2 3 4 t u"},
        {"22 followed", Msg().Int(0, 1).Int(1, 2).Int(2, 3).Int(3, 4).Str(4, "t").Message(22),
         "follow 1 5 4 t "},
        {"22 kind wraps",
         Msg().Int(0, 1).Int(1, 2).Int(2, INT_MAX).Int(3, 4).Str(4, "t").Message(22),
         "follow 1 -2147483647 4 t "},
        {"40 answer of six",
         Msg().Int(0, 1).Int(1, 4545).Int(2, 9).Int(3, 7).Str(4, "Zed").Str(5, "hi").Message(40),
         "answer 9 Zed  1"},
        {"40 answer of seven",
         Msg()
             .Int(0, 0)
             .Int(1, 4545)
             .Int(2, 9)
             .Int(3, 7)
             .Str(4, "Zed")
             .Str(5, "hi")
             .Str(6, "yo")
             .Message(40),
         "answer 9 Zed yo 0"},
        {"45 notification", Msg().Int(0, 1).Str(1, "note").Int(2, 2).Message(45),
         "notification 1 2 note"},
        {"52 image and link",
         Msg()
             .Str(0, "moregames")
             .Str(1, "IMG")
             .Str(2, "http://l")
             .Str(3, "lab")
             .Str(4, "x")
             .Message(52),
         "imageAndLink moregames IMG http://l lab x"},
        {"71 room closed", Msg().Int(0, 3).Message(71), "roomClosed 3"},
        {"75 match results",
         Msg()
             .List(0, Msg::Record(
                          Msg().Int(0, 1).Int(1, 2).Int(2, 3).Int(3, 4).Str(4, "r").Str(5, date)) +
                          Msg::Record(Msg().Int(0, 6).Str(4, "s")))
             .Message(75),
         "matchResult 1 6 s"},
        {"80 advertisement",
         Msg()
             .Str(0, "T")
             .Str(1, "L")
             .Str(2, "IMG")
             .Int(3, 100)
             .Int(4, 200)
             .List(5, Hex("02 01 05"))
             .Str(6, "s")
             .Int(7, 1)
             .Str(8, "a")
             .Str(9, "b")
             .Message(80),
         "advertisement T L IMG 100 200 1 s 1 a b"},
        {"87 data files",
         Msg()
             .List(0, Msg::Record(Msg().Int(0, 1).Int(1, 2).Str(2, Digest16()).Int(3, 10)))
             .Message(87),
         "dataFiles 1"},
        {"89 data chunk", Msg().Int(0, 1).Int(1, 0).Str(2, "CH").Int(3, 5).Message(89),
         "dataChunk 1 0 CH 5"},
        {"89 empty chunk", Msg().Int(0, 1).Int(1, 0).Str(2, "").Int(3, 5).Message(89), ""},
        {"91 coins", Msg().Int(0, 250).Message(91), "coins 250"},
        {"93 shop groups", Msg().Int(0, 1).List(1, "").Message(93), "shopGroups 1 0"},
        {"97 shop items", Msg().Int(0, 1).Int(1, 0).List(2, "").Message(97), "shopItems 1 0 0"},
        {"100 shop icon", Msg().Int(0, 3).Int(1, 1).Str(2, "PNG").Message(100), "shopIcon 3 1 PNG"},
        {"100 without an image", Msg().Int(0, 3).Int(1, 1).Message(100), ""},
        {"103 buy options", Msg().Int(0, 1).Int(1, 2).Str(2, "e").List(3, "").Message(103),
         "buyOptions 1 2 e 0"},
        {"105 buy response", Msg().Int(0, 1).Int(1, 256).Str(2, "").Message(105),
         "buyResponse 1 256 "},
        {"106 item state", Msg().Int(0, 1).Int(1, 257).Str(2, "").Int(3, 4).Message(106),
         "itemState 1 257  4"},
        {"114 gift items", Msg().Int(0, 1).Str(1, "").List(2, "").Message(114), "giftItems 1  0"},
        {"116 gift response", Msg().Int(0, 1).Int(1, 2).Str(2, "no").Message(116),
         "buyPlayerItems 1 2 no"},
        {"an unknown tag", Msg().Int(0, 1).Message(120), ""},
        {"58 without a login observer", Msg().Str(0, "c1").Message(58), ""},
        {"108 without a login observer", Msg().Int(0, 1).Str(1, "x").Message(108), ""},
        {"6 without a login observer", Msg().Int(0, 7).Str(1, "t").Message(6), ""},
        {"17 for a key nobody asked for", Msg().Str(0, "k").Str(1, "v").Message(17), ""},
        {"85 for nobody", Msg().Int(0, 4).Int(1, 0).Str(2, "I").Message(85), ""},
    };
    // All rows run on one session, so each starts from the state the earlier ones left.
    for (const auto& row : rows)
        ASSERT_NO_FATAL_FAILURE(ExpectRow(row.name, row.message, row.line, true));
    // The player list row carried one record, Ann, and none of the later rows changes the count.
    EXPECT_EQ(session->GetLobby()->Count(), 1);
}

// Chat goes to the host and not to the observers, and the calls arrive in the order in which the
// two connections were fed.
TEST_F(SessionFixture, ChatFromEitherConnectionReachesTheApplication)
{
    Lobby(Msg().Int(0, 2).Str(1, "hi").Int(2, 7).Message(64));
    Game(Msg().Int(0, 3).Str(1, "yo").Int(2, 8).Message(64));
    std::vector<std::string> expected = {"chat in 2 7 hi", "chat in 3 8 yo"};
    EXPECT_EQ(host.calls, expected);
}

TEST_F(SessionFixture, GameRows)
{
    // Room 0 with players 7 and 8. It is kept as a string because one row sends it whole and
    // another sends a cut copy.
    const std::string room = Msg()
                                 .Int(0, 0)
                                 .List(1, Msg::Record(Msg().Int(0, 7).Str(1, "A")) +
                                              Msg::Record(Msg().Int(0, 8).Str(1, "B")))
                                 .Int(2, 1)
                                 .Int(3, 0)
                                 .Str(4, "127.0.0.1:1")
                                 .Int(5, 0)
                                 .Message(12);
    // Order matters: the room row sets room 0, and the rows for message 72 are then judged against
    // it, so player 9 leaving room 0 is reported and leaving room 5 is not. The cut room loses its
    // last three octets, which hold field 5, and its length octet is lowered by 3 to match. The
    // frame is therefore complete and the fault lies in the content. A payload of 32768 octets
    // passes, and one octet more is dropped.
    const struct {
        const char* name;
        std::string message;
        std::string line;
    } rows[] = {
        {"13 game data", Msg().Str(0, "payload").Message(13), "data 7"},
        {"13 of the largest payload", Msg().Str(0, std::string(32768, 'p')).Message(13),
         "data 32768"},
        {"13 over the relay buffer", Msg().Str(0, std::string(32769, 'p')).Message(13), ""},
        {"12 room", room, "matchStarted -1 0"},
        {"12 that does not read whole",
         room.substr(0, room.size() - 3).replace(1, 1, 1, static_cast<char>(room[1] - 3)), ""},
        {"72 of this room", Msg().Int(0, 0).Int(1, 9).Message(72), "playerLeft 9"},
        {"72 of another room", Msg().Int(0, 5).Int(1, 9).Message(72), ""},
        {"44 with -1 is not echoed", Msg().Int(0, -1).Message(44), ""},
    };
    for (const auto& row : rows)
        ASSERT_NO_FATAL_FAILURE(ExpectRow(row.name, row.message, row.line, false));
    // The recorded line gives only the size of a payload, so its content is compared separately.
    EXPECT_EQ(recorder.gameData[0], "payload");
    // Players 7 and 8 of the room; the cut copy neither added to them nor cleared them.
    EXPECT_EQ(session->GetLobby()->Count(), 2);
}

TEST_F(SessionFixture, StatusWordNotifiesOnlyWhatChanged)
{
    // The low byte is the status and the bits above it are the game part, reported in place, so
    // 0x0100 reads as 256. Each step starts from the word before it: from 0x0003 to 0x0103 only
    // the game part differs, the same word again reports nothing, and 0x0005 changes both, with
    // the status reported first.
    const struct {
        int word;
        std::vector<std::string> lines;
    } steps[] = {
        {0x0003, {"status 3"}},
        {0x0103, {"game 256"}},
        {0x0103, {}},
        {0x0005, {"status 5", "game 0"}},
    };
    for (const auto& step : steps) {
        recorder.lines.clear();
        session->SetStatusWord(step.word);
        EXPECT_EQ(recorder.lines, step.lines) << step.word;
    }
}

TEST_F(SessionFixture, ObserversAddedTwiceAreCalledTwiceAndRemovedOnce)
{
    CRecordingSessionObserver second;
    session->AddStatusObserver(&second);
    session->AddStatusObserver(&second);
    session->SetState(3);
    EXPECT_EQ(second.Count("status 3"), 2);
    // Takes away one of the two registrations, so the next change is heard once.
    session->RemoveStatusObserver(&second);
    session->SetState(4);
    EXPECT_EQ(second.Count("status 4"), 1);
    // Removes the remaining registration. The observer is a local and is destroyed before TearDown
    // releases the session, which must not keep a pointer to it.
    session->RemoveStatusObserver(&second);
}

TEST_F(SessionFixture, AnObserverRemovedDuringANotificationIsSkipped)
{
    CRecordingSessionObserver other;
    session->AddStatusObserver(&other);
    // Both observers unregister each other and themselves from inside the notification, so the
    // list shrinks while the session walks it. The test does not depend on which of them is called
    // first.
    auto remove = [&](const std::string&, CQuorNetworkSession* s) {
        s->RemoveStatusObserver(&other);
        s->RemoveStatusObserver(&recorder);
    };
    recorder.onEvent = remove;
    other.onEvent = [&](const std::string&, CQuorNetworkSession* s) {
        s->RemoveStatusObserver(&other);
        s->RemoveStatusObserver(&recorder);
    };
    session->SetState(3);
    // Whichever came first removed the other, which then heard nothing.
    EXPECT_EQ(recorder.lines.size() + other.lines.size(), 1u);
    // The callback refers to the local observer, while the recorder lives on into TearDown.
    // Clearing it keeps a late event from reaching a destroyed object.
    recorder.onEvent = nullptr;
}

TEST_F(SessionFixture, ReleasedInItsCallbackTheSessionCallsNothingMore)
{
    // Three complete messages in one chunk, so two are still waiting when the first one's callback
    // releases the session.
    std::string chunk = Msg().Int(0, 1).Str(1, "a").Int(2, 2).Message(45) +
                        Msg().Int(0, 250).Message(91) + Msg().Int(0, 3).Message(71);
    recorder.onEvent = [&](const std::string&, CQuorNetworkSession* s) {
        CQuorNetworkSession::Release(s);
    };
    CQuorNetworkSession* doomed = session;
    // Cleared before the call so that TearDown does not release the session a second time. The
    // local pointer must not be used once OnData returns.
    session = nullptr;
    doomed->OnData(chunk.data(), static_cast<int>(chunk.size()));
    std::vector<std::string> expected = {"notification 1 2 a"};
    // One line proves that the remaining two messages were not dispatched: each would have added a
    // line and called Release again.
    EXPECT_EQ(recorder.lines, expected);
}

TEST_F(SessionFixture, ShutdownTwiceAndInitAgain)
{
    session->Shutdown();
    session->Shutdown();
    // After a shutdown the lobby is gone but the session object is still valid: it accepts data
    // without effect, and a new Init makes it usable again.
    EXPECT_EQ(session->GetLobby(), nullptr);
    Lobby(Msg().Int(0, 250).Message(91)); // nothing is dispatched after a shutdown
    EXPECT_TRUE(recorder.lines.empty());
    ASSERT_EQ(session->Init(&host, &recorder), 1);
    session->AddLobbyObserver(&recorder);
    Lobby(Msg().Int(0, 250).Message(91));
    EXPECT_EQ(recorder.lines.back(), "coins 250");
    // Init refuses a null host by returning 0, even on a session that was working a moment ago.
    EXPECT_EQ(session->Init(nullptr, &recorder), 0);
}

// Tells a delivered image from a failed request by the null surface. The text is the one given
// with the request, so a caller can match the answer to it.
void OnImage(CTorvelSurface* image, const CTorvelString& text, void* userData)
{
    auto* calls = static_cast<std::vector<std::string>*>(userData);
    calls->push_back(std::string(image ? "image " : "null ") + CFakeSessionHost::Utf8(text));
}

TEST_F(SessionFixture, TheSingleImageRequestGivesUpAfterTwoSeconds)
{
    std::vector<std::string> calls;
    session->RequestImage(1, 2, CFakeSessionHost::Text("pic"), &OnImage, &calls);
    // Five updates of 0.5 add up to 2.5 seconds, past the limit of two. The request then ends with
    // a null image, and the second round of updates shows that it is reported once and not on
    // every later frame.
    for (int i = 0; i < 5; ++i) session->Update(0.5f);
    std::vector<std::string> expected = {"null pic"};
    EXPECT_EQ(calls, expected);
    for (int i = 0; i < 5; ++i) session->Update(0.5f);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SessionFixture, AFramingFaultOnTheGameStreamIsDropped)
{
    // The four length octets 80 00 00 00 claim 2147483648 octets, one more than an int can hold.
    // Waiting for that much would swallow everything that follows, so the buffered data is
    // discarded and the next message is read from a clean start.
    Game(Hex("AD 84 80 00 00 00 01"));
    EXPECT_FALSE(session->GetGameRecord().IsPartial());
    Game(Msg().Str(0, "ok").Message(13));
    EXPECT_EQ(recorder.lines.back(), "data 2");
}

TEST(QuorNetworkSessionStatics, HashJoinedStringsAndRandomNames)
{
    // RFC 1321: MD5("abc"), and the 8-bit narrowing of every character.
    EXPECT_EQ(CFakeSessionHost::Utf8(CQuorNetworkSession::HashJoinedStrings(
                  CFakeSessionHost::Text("abc"), CTorvelString())),
              "900150983cd24fb0d6963f7d28e17f72");
    // The strings are joined with nothing between them, so "ab" and "c" hash like "abc".
    EXPECT_EQ(CFakeSessionHost::Utf8(CQuorNetworkSession::HashJoinedStrings(
                  CFakeSessionHost::Text("ab"), CFakeSessionHost::Text("c"))),
              "900150983cd24fb0d6963f7d28e17f72");
    CTorvelString wide;
    wide.AppendChar(0x0161); // narrows to 0x61, 'a'
    wide.Append(CFakeSessionHost::Text("bc"));
    EXPECT_EQ(CFakeSessionHost::Utf8(CQuorNetworkSession::HashJoinedStrings(wide, CTorvelString())),
              "900150983cd24fb0d6963f7d28e17f72");
    const std::string alphabet = "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz0123456789-_";
    for (int seed = 0; seed < 20; ++seed) {
        // With 8 given twice the length is exactly 8 for every seed tried, and each character has
        // to come from the 64 in the alphabet.
        std::string name = CFakeSessionHost::Utf8(CQuorNetworkSession::MakeRandomName(8, 8, seed));
        ASSERT_EQ(name.size(), 8u);
        for (char c : name) EXPECT_NE(alphabet.find(c), std::string::npos);
    }
}

} // namespace

namespace {

// Keeps one line per callback, so the number of lines is also the number of calls.
struct ListCalls {
    std::vector<std::string> lines;
};

// One callback serves three kinds of answer: a player, a set of groups or an image. Whatever a
// call does not carry is written as "-". The image is built from its pointer and size because it
// may hold zero octets.
void RecordList(void* userData, int kind, int index, int total,
                const CQuorGroupListItemArray* groups, const CQuorPlayerListItem* player,
                const char* image, int imageSize)
{
    static_cast<ListCalls*>(userData)->lines.push_back(
        std::to_string(kind) + " " + std::to_string(index) + " " + std::to_string(total) + " " +
        (groups ? "groups" : "-") + " " + (player ? std::to_string(player->id) : "-") + " " +
        (image ? std::string(image, static_cast<size_t>(imageSize)) : "-"));
}

TEST_F(SessionFixture, PlayerListRepliesReachTheirRequestAndTheImagesFollow)
{
    ListCalls calls;
    // The largest int makes the second item's index overflow: the batch starts at 2147483647 and
    // goes on at -2147483648.
    const int first = INT_MAX;
    // The return value is the key of the request, and -1 also stands for a refusal. This kind and
    // index give another value, so here -1 would mean that the request failed.
    ASSERT_NE(session->RequestPlayerList(1, CTorvelString(), 0, 0, first, 20, &RecordList, &calls),
              -1);
    // The index of each item counts on from the batch's first index, wrapping.
    Lobby(Msg()
              .Int(0, 50)
              .Int(1, first)
              .Int(2, 1)
              .List(3, Msg::Record(Msg().Int(0, 4).Str(1, "a")) +
                           Msg::Record(Msg().Int(0, 5).Str(1, "b")))
              .Message(20));
    std::vector<std::string> expected = {"1 2147483647 50 - 4 -", "1 -2147483648 50 - 5 -"};
    EXPECT_EQ(calls.lines, expected);
    // The reply ended the request; a player's image reaches the same callback once.
    Lobby(Msg().Int(0, 5).Int(1, 0).Str(2, "IMG").Message(85));
    Lobby(Msg().Int(0, 5).Int(1, 0).Str(2, "IMG").Message(85));
    // Two players and one image. The second copy of the image finds nobody waiting for it.
    EXPECT_EQ(calls.lines.size(), 3u);
    // For an image the kind is 0 and the index is the player's id, here 5.
    EXPECT_EQ(calls.lines.back(), "0 5 0 - - IMG");
    // A group reply (first index -1) carries the groups.
    // Its key, kind 2 over a first index of -1, has every high bit set as well: the key is -1,
    // the value of a refusal too.
    EXPECT_EQ(session->RequestPlayerList(2, CTorvelString(), 0, 0, -1, 20, &RecordList, &calls),
              -1);
    Lobby(Msg()
              .Int(0, 3)
              .Int(1, -1)
              .Int(2, 2)
              .List(4, Msg::Record(Msg().Str(0, "A").Int(1, 3)))
              .Message(20));
    // The groups arrive together in a single call with the index -1, not one call per group as
    // with players.
    EXPECT_EQ(calls.lines.back(), "2 -1 3 groups - -");
}

TEST_F(SessionFixture, ARoomWhoseGameServerCannotBeReachedReportsTheGameClosed)
{
    // The first address is well formed, but the connection to port 1 fails. The others are not
    // valid addresses: a space in the host, port 0, and no port at all. The application must see
    // the same result for all four.
    const std::string addresses[] = {"127.0.0.1:1", "bad host:80", "127.0.0.1:0", "127.0.0.1"};
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        recorder.lines.clear();
        Lobby(Msg()
                  .Int(0, 9)
                  .List(1, Msg::Record(Msg().Int(0, 7)))
                  .Int(2, 1)
                  .Int(3, 0)
                  .Str(4, address)
                  .Int(5, 0)
                  .Message(12));
        std::vector<std::string> expected = {"game 0"};
        // The same kind of message that reports a started match on the game connection reports
        // only the closed game here, on the lobby connection. The room id is still taken from it.
        EXPECT_EQ(recorder.lines, expected);
        EXPECT_EQ(session->GetRoomId(), 9);
    }
}

} // namespace

namespace {

TEST_F(SessionFixture, APartialMessageDoesNotJoinTheNextConnection)
{
    const std::string coins = Msg().Int(0, 250).Message(91);
    // Three octets are too few for the whole message, so the record keeps them and waits for the
    // rest.
    Lobby(coins.substr(0, 3));
    EXPECT_TRUE(session->GetLobbyRecord().IsPartial());
    // A connect attempt (refused here) starts a new stream.
    session->Connect(CTorvelString("127.0.0.1"), 1, &recorder);
    // The attempt clears the record even though it fails. Otherwise the three old octets would
    // stand in front of the next message and spoil its framing.
    EXPECT_FALSE(session->GetLobbyRecord().IsPartial());
    // Drops whatever the connect attempt reported, so that only the message fed next is compared.
    recorder.lines.clear();
    Lobby(coins);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"coins 250"}));
}

TEST_F(SessionFixture, APackNobodyAskedForIsNeverWritten)
{
    // The length is given explicitly because the text holds zero octets; without it the string
    // would end after the fifth character.
    const std::string pack = std::string("TVP2\x01\x00\x00\x00", 8);
    Lobby(Msg().Str(0, "de").Str(1, "quorhallix").Str(2, "").Int(3, 0).Str(4, pack).Message(31));
    Lobby(Msg().Str(0, "blue").Str(1, "").Str(2, pack).Message(33));
    // Neither the language pack nor the theme pack was requested, so the host hears nothing of
    // them and its folder stays empty. Both are checked, as a file could be written without a call
    // to the host.
    EXPECT_TRUE(host.calls.empty());
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(host.folder)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 0);
}

} // namespace
