// Seats and results against raw clients: a game connection takes only the seat of a player
// logged in from where it comes, the server decides a match from both reports (a double win
// counts for neither), a lone report counts once the other player is gone or silent, a later
// forfeit never overturns a decided match, and every rematch of a long-lived room is kept.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

#include "engine/runtime/TorvelTypes.h"
#include "tests/server/RawLobbyClient.h"

namespace {

using namespace lobbytest;

const int kKeepAlive = 44;

std::string MatchRequest() { return Msg().Int(0, 4545).Int(1, 1).Int(2, 2).Message(kMatchRequest); }
std::string Rematch(int64_t room)
{
    return Msg().Int(0, room).Int(1, 1).Int(4, 1).Message(kMatchEnd);
}
std::string Tie(int64_t room, int a, int b)
{
    Msg m;
    m.Int(0, room).Int(1, 4545).Int(2, 0);
    std::string content =
        m.Content() + IdList(3, {a, b}) + IdList(4, {1, 1}) + Msg().Int(5, 0).Content();
    return std::string(1, static_cast<char>(0xA0 | kMatchResult)) + Msg::Length(content.size()) +
           content;
}

// Whether the server closed this connection within the wait.
bool ClosedByServer(Raw& c, CLobbyServer& server, int ms = 3000)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        server.Poll(5);
        char byte;
        const ssize_t got = recv(c.fd, &byte, 1, MSG_PEEK);
        if (got == 0) return true;
        if (got > 0) c.Pump(0);
    }
    return false;
}

// Two guests in one room, both seated on the game port with the first match started.
struct Pair {
    CLobbyServer server;
    std::unique_ptr<Raw> ann, bo, annGame, boGame;
    int annId = 0, boId = 0;
    int64_t room = 0;

    void Open()
    {
        ASSERT_TRUE(server.Start(0, 0));
        ann = std::make_unique<Raw>(server.LobbyPort(), &server);
        bo = std::make_unique<Raw>(server.LobbyPort(), &server);
        annId = Guest(*ann);
        boId = Guest(*bo);
        ASSERT_GT(annId, 0);
        ASSERT_GT(boId, 0);
        ann->Put(MatchRequest());
        bo->Put(MatchRequest());
        room = IntOf(CLobbyServer::FieldsOf(ann->Next(kRoom)), 0, -1);
        ASSERT_GT(room, 0);
        annGame = std::make_unique<Raw>(server.GamePort(), &server);
        boGame = std::make_unique<Raw>(server.GamePort(), &server);
        annGame->Put(Ready(room, annId));
        boGame->Put(Ready(room, boId));
        ASSERT_FALSE(annGame->Next(kRoom).empty());
        ASSERT_FALSE(boGame->Next(kRoom).empty());
    }
    void NextMatch()
    {
        annGame->Put(Rematch(room));
        boGame->Put(Rematch(room));
        ASSERT_FALSE(annGame->Next(kRoom).empty());
        ASSERT_FALSE(boGame->Next(kRoom).empty());
    }
    // Pumps until the store holds this many results for Ann, or the deadline.
    size_t ResultsOfAnn(size_t wanted, int ms = 2000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (server.Store().Results(annId, 100000).size() < wanted && Clock::now() < end)
            server.Poll(5);
        server.Poll(20);
        return server.Store().Results(annId, 100000).size();
    }
};

TEST(LobbyResult, AGameConnectionFromElsewhereCannotTakeALoggedInPlayersSeat)
{
    CLobbyServer server;
    ASSERT_TRUE(server.Start(0, 0));
    Raw ann(server.LobbyPort(), &server), bo(server.LobbyPort(), &server);
    const int annId = Guest(ann), boId = Guest(bo);
    ann.Put(MatchRequest());
    bo.Put(MatchRequest());
    const int64_t room = IntOf(CLobbyServer::FieldsOf(ann.Next(kRoom)), 0, -1);
    ASSERT_GT(room, 0);
    // Another host names Ann's seat first: it is turned away, and Ann still takes it.
    Raw forger(server.GamePort(), &server, "127.0.0.2");
    ASSERT_GE(forger.fd, 0);
    forger.Put(Ready(room, annId));
    EXPECT_TRUE(ClosedByServer(forger, server));
    Raw annGame(server.GamePort(), &server), boGame(server.GamePort(), &server);
    annGame.Put(Ready(room, annId));
    boGame.Put(Ready(room, boId));
    EXPECT_FALSE(annGame.Next(kRoom).empty());
    EXPECT_FALSE(boGame.Next(kRoom).empty());
    annGame.Put(Result(room, annId, boId));
    boGame.Put(Result(room, annId, boId));
    server.Poll(50);
    EXPECT_EQ(1, server.Store().RecordOf(annId).wins);
    EXPECT_EQ(1, server.Store().RecordOf(boId).losses);
}

TEST(LobbyResult, BothReportsDecideAndADisagreementCountsForNeither)
{
    struct Case {
        const char* name;
        int annSays, boSays; // 1 Ann won, 2 Bo won, 0 tie
        int annWins, annLosses, annTies, boWins, boLosses;
    };
    const Case cases[] = {
        {"agreeing win", 1, 1, 1, 0, 0, 0, 1},
        {"agreeing tie", 0, 0, 0, 0, 1, 0, 0},
        {"double win", 1, 2, 0, 0, 0, 0, 0},
        {"win against tie", 2, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        ASSERT_NO_FATAL_FAILURE(p.Open());
        auto say = [&](Raw& game, int what) {
            game.Put(what == 0   ? Tie(p.room, p.annId, p.boId)
                     : what == 1 ? Result(p.room, p.annId, p.boId)
                                 : Result(p.room, p.boId, p.annId));
        };
        say(*p.annGame, c.annSays);
        p.server.Poll(20);
        // One report alone, with the other player still there, decides nothing yet.
        EXPECT_EQ(0u, p.server.Store().Results(p.annId, 10).size());
        say(*p.boGame, c.boSays);
        p.ResultsOfAnn(1, 300);
        // Both leave; nothing after that changes the match.
        p.annGame->Put(Result(p.room, p.annId, p.boId));
        p.boGame->Put(Msg().Int(0, p.room).Int(1, 0).Int(4, 1).Message(kMatchEnd));
        p.server.Poll(50);
        const CLobbyStore::Record ann = p.server.Store().RecordOf(p.annId);
        const CLobbyStore::Record bo = p.server.Store().RecordOf(p.boId);
        EXPECT_EQ(c.annWins, ann.wins);
        EXPECT_EQ(c.annLosses, ann.losses);
        EXPECT_EQ(c.annTies, ann.ties);
        EXPECT_EQ(c.boWins, bo.wins);
        EXPECT_EQ(c.boLosses, bo.losses);
    }
}

TEST(LobbyResult, ALoneReportAfterTheOtherIsCutCountsAndALaterForfeitDoesNotOverturnIt)
{
    Pair p;
    ASSERT_NO_FATAL_FAILURE(p.Open());
    // Bo's game connection goes: Ann hears that Bo left, the room closes, and Ann's win
    // reported after that is still kept, for both.
    p.server.CloseGameConnection(p.boId);
    ASSERT_FALSE(p.annGame->Next(kPlayerLeft).empty());
    p.annGame->Put(Result(p.room, p.annId, p.boId));
    EXPECT_EQ(1u, p.ResultsOfAnn(1));
    // Ann leaves the room with the forfeit her client sends, naming Bo the winner.
    p.annGame->Put(Result(p.room, p.boId, p.annId));
    p.annGame->Put(Msg().Int(0, p.room).Int(1, 0).Int(4, 1).Message(kMatchEnd));
    p.server.Poll(50);
    EXPECT_EQ(1, p.server.Store().RecordOf(p.annId).wins);
    EXPECT_EQ(0, p.server.Store().RecordOf(p.annId).losses);
    EXPECT_EQ(1, p.server.Store().RecordOf(p.boId).losses);
    EXPECT_EQ(0, p.server.Store().RecordOf(p.boId).wins);
    // Bo, back on the lobby, finds the same outcome among the results.
    const std::vector<CLobbyStore::Result> bos = p.server.Store().Results(p.boId, 10);
    ASSERT_EQ(1u, bos.size());
    EXPECT_EQ(-1, bos[0].outcome);
    EXPECT_EQ(p.annId, bos[0].opponent);
}

TEST(LobbyResult, APlayerSilentInAMatchIsTakenAsGoneAndTheOthersReportCounts)
{
    Pair p;
    p.server.SetMatchSilence(300);
    ASSERT_NO_FATAL_FAILURE(p.Open());
    // Bo sends nothing more; Ann goes on sending until the server gives up on Bo.
    std::string left;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (left.empty() && Clock::now() < end) {
        p.annGame->Put(Msg().Int(0, 5).Message(kKeepAlive));
        left = p.annGame->Next(kPlayerLeft, 100);
    }
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(p.boId, IntOf(CLobbyServer::FieldsOf(left), 1));
    EXPECT_TRUE(ClosedByServer(*p.boGame, p.server));
    p.annGame->Put(Result(p.room, p.annId, p.boId));
    EXPECT_EQ(1u, p.ResultsOfAnn(1));
    EXPECT_EQ(1, p.server.Store().RecordOf(p.boId).losses);
}

TEST(LobbyResult, EveryRematchOfALongLivedRoomIsKept)
{
    Pair p;
    ASSERT_NO_FATAL_FAILURE(p.Open());
    const int matches = 260; // past what 8 bits of the match number hold
    for (int m = 0; m < matches; ++m) {
        if (m > 0) {
            ASSERT_NO_FATAL_FAILURE(p.NextMatch());
        }
        const int winner = m % 2 ? p.boId : p.annId, loser = m % 2 ? p.annId : p.boId;
        p.annGame->Put(Result(p.room, winner, loser));
        p.boGame->Put(Result(p.room, winner, loser));
    }
    EXPECT_EQ(static_cast<size_t>(matches), p.ResultsOfAnn(matches, 5000));
    EXPECT_EQ(matches / 2, p.server.Store().RecordOf(p.boId).wins);
}

// Game data is told in the log once a match in each direction, when it first goes through,
// and counted when the match or the connection ends, never line by line: a match sends
// several messages a second for minutes.
TEST(LobbyResult, GameDataIsLoggedOnceAMatchWithItsCountNotOnceAMessage)
{
    Pair p;
    std::vector<std::string> lines;
    p.server.log = [&](const std::string& line) { lines.push_back(line); };
    ASSERT_NO_FATAL_FAILURE(p.Open());
    auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        });
    };
    const std::string ann = std::to_string(p.annId), bo = std::to_string(p.boId);
    const std::string data = Msg().Str(0, std::string(12, 'g')).Message(kGameData);
    const int kMessages = 50;
    for (int i = 0; i < kMessages; ++i) p.annGame->Put(data);
    for (int i = 0; i < kMessages; ++i) ASSERT_FALSE(p.boGame->Next(kGameData).empty()) << i;
    p.boGame->Put(data);
    ASSERT_FALSE(p.annGame->Next(kGameData).empty());
    EXPECT_EQ(1, count("game data relayed from player " + ann + " to player " + bo));
    EXPECT_EQ(1, count("game data relayed from player " + bo + " to player " + ann));
    EXPECT_EQ(0, count(" game data messages "));
    // A rematch ends the match: its counts are told, and the next match's data again once.
    ASSERT_NO_FATAL_FAILURE(p.NextMatch());
    EXPECT_EQ(1,
              count("player " + ann + " sent " + std::to_string(kMessages) +
                    " game data messages (" + std::to_string(kMessages * data.size()) + " bytes)"));
    EXPECT_EQ(1, count("player " + bo + " sent 1 game data messages"));
    p.annGame->Put(data);
    ASSERT_FALSE(p.boGame->Next(kGameData).empty());
    EXPECT_EQ(2, count("game data relayed from player " + ann + " to player " + bo));
    // A closed connection tells what it sent in the match it was in.
    p.annGame.reset();
    ASSERT_FALSE(p.boGame->Next(kPlayerLeft).empty());
    EXPECT_EQ(1, count("player " + ann + " sent 1 game data messages"));
}

} // namespace
