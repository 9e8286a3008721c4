// The online button's match requests against raw clients: each is answered with the lobby's
// player list as the client reads it, a waiting player hears whenever someone comes or goes,
// and two waiting players of the same game are paired into one room; a challenge is answered
// or withdrawn.
#include <gtest/gtest.h>

#include <memory>

#include "platform/network/ASN1SessionMessages.h"
#include "tests/server/RawLobbyClient.h"

namespace {

using namespace lobbytest;

enum : int { kLobbyPlayers = 8, kGame = 72, kOtherGame = 73 };

struct Lobby {
    int status = -9, players = -9, game = -9;
    std::vector<int> ids;
};

// A lobby list read with the client's own reader; status -9 when none came.
Lobby Read(const std::string& message)
{
    Lobby out;
    if (message.empty()) return out;
    CQuorLobbyPlayerItemArray players;
    int players1 = -1, game = -1, status = -1;
    CASN1LobbyPlayers decoder(&players, &players1, &game, &status);
    if (decoder.Decode(message.data(), static_cast<int>(message.size())) <= 0) return out;
    out.players = players1;
    out.game = game;
    out.status = status;
    for (int i = 0; i < players.Count(); ++i) out.ids.push_back(players.At(i).id);
    return out;
}

// The last lobby list that arrives within a short wait.
Lobby Latest(Raw& c)
{
    Lobby last;
    for (std::string m; !(m = c.Next(kLobbyPlayers, 300)).empty();) last = Read(m);
    return last;
}

std::string MatchRequest(int game)
{
    return Msg().Int(0, game).Int(1, 1).Int(2, 2).Message(kMatchRequest);
}

TEST(LobbyMatch, RequestsHearTheLobbyAndPairWithinTheirGame)
{
    CLobbyServer server;
    ASSERT_TRUE(server.Start(0, 0));

    // Not logged in: the client is told to log in again, and waits for nobody.
    Raw stranger(server.LobbyPort(), &server);
    stranger.Put(MatchRequest(kGame));
    Lobby refused = Read(stranger.Next(kLobbyPlayers));
    EXPECT_EQ(-1, refused.status);
    EXPECT_EQ(kGame, refused.game);
    EXPECT_TRUE(refused.ids.empty());

    auto ann = std::make_unique<Raw>(server.LobbyPort(), &server);
    const int annId = Guest(*ann);
    ann->Put(MatchRequest(kGame));
    Lobby alone = Read(ann->Next(kLobbyPlayers));
    EXPECT_EQ(0, alone.status);
    EXPECT_EQ(kGame, alone.game);
    EXPECT_EQ(2, alone.players);
    EXPECT_EQ(std::vector<int>{annId}, alone.ids);

    // Someone logs in: the waiting player's list holds two now, the player first.
    auto bo = std::make_unique<Raw>(server.LobbyPort(), &server);
    const int boId = Guest(*bo);
    EXPECT_EQ((std::vector<int>{annId, boId}), Latest(*ann).ids);

    // A request for another game waits apart; one for the same game pairs the two.
    Raw cy(server.LobbyPort(), &server);
    const int cyId = Guest(cy);
    cy.Put(MatchRequest(kOtherGame));
    Lobby apart = Read(cy.Next(kLobbyPlayers));
    EXPECT_EQ(kOtherGame, apart.game);
    ASSERT_EQ(2u, apart.ids.size()) << "the list holds as many as a match";
    EXPECT_EQ(cyId, apart.ids[0]);
    bo->Put(MatchRequest(kGame));
    const int64_t room = IntOf(CLobbyServer::FieldsOf(ann->Next(kRoom)), 0, -1);
    EXPECT_GT(room, 0);
    EXPECT_EQ(room, IntOf(CLobbyServer::FieldsOf(bo->Next(kRoom)), 0, -2));
    EXPECT_TRUE(cy.Next(kRoom, 300).empty());

    // The others leave, one by logging out and one by going: the waiting one is alone again.
    ann->Put(Msg().Message(59));
    bo.reset();
    Lobby left = Latest(cy);
    EXPECT_EQ(0, left.status);
    EXPECT_EQ(std::vector<int>{cyId}, left.ids);
}

enum : int { kChallenge = 39, kChallengeAnswer = 40 };

struct Answer {
    int code = -9, from = -9;
    CTorvelString name;
};

// A challenge answer read with the client's own reader; code -9 when none came.
Answer ReadAnswer(const std::string& message)
{
    Answer out;
    if (message.empty()) return out;
    int v0 = -9, v1 = -9, v2 = -9, v3 = -9;
    CTorvelString text;
    CASN1ChallengeAnswerReply decoder(&v0, &v1, &v2, &v3, &out.name, &text);
    if (decoder.Decode(message.data(), static_cast<int>(message.size())) <= 0) return out;
    out.code = v0;
    out.from = v2;
    return out;
}

std::string AnswerTo(int challenger, int code)
{
    return Msg()
        .Int(0, code)
        .Int(1, kGame)
        .Int(2, 0)
        .Int(3, challenger)
        .Str(4, "")
        .Str(5, "")
        .Message(kChallengeAnswer);
}

// The challenger's own answer withdraws the challenge: the challenged player is told, in the
// form of a refusal from the challenger, and a late answer opens no room.
TEST(LobbyMatch, AWithdrawnChallengeIsToldToTheChallengedAndCannotBeAccepted)
{
    CLobbyServer server;
    ASSERT_TRUE(server.Start(0, 0));
    Raw ann(server.LobbyPort(), &server), bo(server.LobbyPort(), &server);
    const int annId = Guest(ann);
    const int boId = Guest(bo);
    ASSERT_GT(annId, 0);
    ASSERT_GT(boId, 0);

    // The challenge as the client writes it.
    int game = kGame;
    CTorvelIntArray targets;
    targets.InsertAt(0, boId);
    CTorvelString text;
    CASN1ChallengeRequest request(&game, &targets, &text);
    char bytes[256];
    const int size = request.Encode(bytes, sizeof bytes);
    ASSERT_GT(size, 0);
    ann.Put(std::string(bytes, static_cast<size_t>(size)));
    ASSERT_FALSE(bo.Next(kChallenge).empty());

    ann.Put(AnswerTo(annId, 0));
    Answer withdrawn = ReadAnswer(bo.Next(kChallengeAnswer));
    EXPECT_EQ(0, withdrawn.code);
    EXPECT_EQ(annId, withdrawn.from);

    bo.Put(AnswerTo(annId, 1));
    EXPECT_TRUE(ann.Next(kChallengeAnswer, 300).empty());
    EXPECT_TRUE(ann.Next(kRoom, 300).empty());
    EXPECT_TRUE(bo.Next(kRoom, 300).empty());
}

// The pending challenges are kept by their challenger too: a withdrawal reaches every one
// challenged, and a challenger that left or logged out leaves nothing to accept, while the
// challenges others sent stand.
TEST(LobbyMatch, AChallengersWithdrawalOrLeavingEndsAllItsChallengesAndOnlyThose)
{
    enum End { kWithdraws, kCloses, kLogsOut };
    for (End end : {kWithdraws, kCloses, kLogsOut}) {
        SCOPED_TRACE(end);
        CLobbyServer server;
        std::vector<std::string> lines;
        server.log = [&](const std::string& l) { lines.push_back(l); };
        // Until the server has told this, within a deadline.
        auto until = [&](const std::string& text) {
            const auto deadline = Clock::now() + std::chrono::seconds(3);
            while (Clock::now() < deadline) {
                for (const std::string& l : lines)
                    if (l.find(text) != std::string::npos) return true;
                server.Poll(5);
            }
            return false;
        };
        ASSERT_TRUE(server.Start(0, 0));
        auto ann = std::make_unique<Raw>(server.LobbyPort(), &server);
        Raw bo(server.LobbyPort(), &server), cy(server.LobbyPort(), &server),
            di(server.LobbyPort(), &server);
        const int annId = Guest(*ann), boId = Guest(bo), cyId = Guest(cy), diId = Guest(di);
        ASSERT_GT(annId, 0);
        auto challenge = [&](Raw& from, std::vector<int> ids) {
            int game = kGame;
            CTorvelIntArray targets;
            for (int id : ids) targets.InsertAt(targets.Count(), id);
            CTorvelString text;
            CASN1ChallengeRequest request(&game, &targets, &text);
            char bytes[256];
            const int size = request.Encode(bytes, sizeof bytes);
            from.Put(std::string(bytes, static_cast<size_t>(size)));
        };
        challenge(*ann, {boId, cyId});
        ASSERT_FALSE(bo.Next(kChallenge).empty());
        ASSERT_FALSE(cy.Next(kChallenge).empty());
        challenge(di, {boId});
        // Bo now holds Di's challenge, the latest; Cy still holds Ann's.
        ASSERT_FALSE(bo.Next(kChallenge).empty());
        if (end == kWithdraws) {
            ann->Put(AnswerTo(annId, 0));
            EXPECT_EQ(annId, ReadAnswer(cy.Next(kChallengeAnswer)).from);
        } else if (end == kCloses) {
            ann.reset();
            ASSERT_TRUE(until("lobby connection closed"));
        } else {
            ann->Put(Msg().Message(59));
            ASSERT_TRUE(until("logged out"));
        }
        // Cy's acceptance of Ann's challenge goes nowhere and opens no room.
        cy.Put(AnswerTo(annId, 1));
        if (ann) {
            EXPECT_TRUE(ann->Next(kRoom, 200).empty());
        }
        EXPECT_TRUE(cy.Next(kRoom, 200).empty());
        // Di's challenge to Bo stands: its acceptance reaches Di.
        bo.Put(AnswerTo(diId, 1));
        EXPECT_FALSE(di.Next(kChallengeAnswer).empty());
    }
}

} // namespace
