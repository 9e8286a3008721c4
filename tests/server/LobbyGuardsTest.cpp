// What the server refuses a hostile client, against raw clients: a burst of password
// guesses, names that could pass for another player or never log in, chat lines that speak
// for another, challenges past a block, answers before a login, counts that would overflow,
// refills of what is not owned; and the storage and shop answers a client relies on.
#include <gtest/gtest.h>

#include "engine/runtime/TorvelTypes.h"
#include "server/LobbyNames.h"
#include "tests/server/FullDisk.h"
#include "tests/server/RawLobbyClient.h"

namespace {

using namespace lobbytest;

// All of these lie above 30, so a hand-built request cannot carry its number inside the first
// byte: it starts with 0xBF and gives the number in a second byte, which works up to 127.
enum : int {
    kChallengeRequest = 38,
    kChallenge = 39,
    kChat = 64,
    kBlockUser = 76,
    kDataChunk = 88
};

// A server together with the lines it has logged. The log callback holds this object's address, so
// a Logged has to stay where it was built: a copy would go on writing into the first one's lines.
struct Logged {
    CLobbyServer server;
    std::vector<std::string> lines;
    Logged()
    {
        server.log = [this](const std::string& line) { lines.push_back(line); };
    }
    // Counts lines, not occurrences: a line holding the words twice still adds one.
    int Count(const std::string& words) const
    {
        int n = 0;
        for (const std::string& line : lines) n += line.find(words) != std::string::npos;
        return n;
    }
};

TEST(LobbyGuards, APasswordGuessBurstIsRefusedAtOnceAndLoggedOnce)
{
    Logged l;
    // The login throttle reads this variable in place of the real time. It stays at 0 during the
    // guesses, so the wait cannot run out on a slow machine.
    int64_t now = 0;
    l.server.LoginThrottle().SetClock([&] { return now; });
    ASSERT_TRUE(l.server.Start(0, 0));
    Raw owner(l.server.LobbyPort(), &l.server), guesser(l.server.LobbyPort(), &l.server);
    ASSERT_EQ(0, Register(owner, "Victim", "right"));
    // Real time, unlike the throttle's clock. A server that slept even 100 ms for each refusal
    // would need 50 x 100 ms = 5 s and miss the bound below.
    const auto start = Clock::now();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(-2, Login(guesser, "Victim", "guess" + std::to_string(i)));
    // Refused at once, the server waiting for nobody: fifty answers in well under a second.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    // The answer is the same -2 as for a wrong guess, so a guesser who hits the right password
    // during the wait cannot tell.
    EXPECT_EQ(-2, Login(guesser, "Victim", "right")) << "the right password within the wait";
    EXPECT_EQ(-2, Login(owner, "Victim", "right")) << "nor on another connection";
    // Fifty guesses and two right passwords were refused by now, 52 attempts for one line, so a
    // burst cannot flood the log.
    EXPECT_EQ(1, l.Count("refused: wrong name or password"));
    // Every guessed password starts with "guess" and the account's name does not hold that word,
    // so finding it would mean a password was logged.
    for (const std::string& line : l.lines) EXPECT_EQ(std::string::npos, line.find("guess"));
    // Once the wait has passed the password is checked again.
    now += CLobbyLoginThrottle::kLongestWaitMs;
    // Login gives a positive number on success. The clock moved by the longest wait there is, so
    // this holds however many failures came before.
    EXPECT_GT(Login(owner, "Victim", "right"), 0);
}

TEST(LobbyGuards, EachBadNameIsRefusedAtTheNameCheckAndAtTheRegistration)
{
    Logged l;
    ASSERT_TRUE(l.server.Start(0, 0));
    Raw first(l.server.LobbyPort(), &l.server);
    // The taken name that "victim" and "VICTIM" below collide with once case is ignored.
    ASSERT_EQ(0, Register(first, "Victim", "pw"));
    // A name longer than a message before login may be ends its connection instead (the
    // connection tests cover that); this one passes the framing and meets the name check.
    const std::string names[] = {
        std::string(2000, 'n'),
        std::string("vic\0tim", 7),
        "vic\xC3\x28tim",
        "vic\xE2\x80\xAEtim",
        "victim\nthornet-lobby: fake",
        "victim",
        "VICTIM",
        "guestname",
        "abc",
    };
    // Among the names are a zero byte (given with its length 7, or the string would end at "vic"),
    // a byte pair that is not valid UTF-8 (C3 needs a continuation byte and 28 is none), the
    // right-to-left override U+202E, and a line break followed by what looks like a log line.
    for (const std::string& name : names) {
        SCOPED_TRACE(CLobbyNames::ForLog(name));
        // A new connection for each name, so nothing a refused name leaves behind can decide the
        // next case.
        Raw c(l.server.LobbyPort(), &l.server);
        auto ack = c.Ask(Msg().Str(0, name).Message(kConfirmName), kNameAck);
        // The fallback 0 is also the code for success, so a missing answer fails here instead of
        // passing as a refusal.
        EXPECT_NE(0, IntOf(ack, 0, 0)) << "passed the name check";
        // Straight to the registration, past the check.
        auto done = c.Ask(Msg()
                              .Str(0, name)
                              .Str(1, "x@example.org")
                              .Str(2, "response")
                              .Int(3, 0)
                              .Str(4, "")
                              .Str(5, "")
                              .Message(kConfirmEmail),
                          kEmailAck);
        EXPECT_NE(0, IntOf(done, 0, 0)) << "registered";
    }
    // Expected false although "Victim" exists: the lookup goes by exact spelling, so it would show
    // a second account made from the lower-case name.
    EXPECT_FALSE(l.server.HasAccount("victim"));
    // The name with a line break in it must not split a log line in two, or its second half would
    // read as a line of the server's own.
    for (const std::string& line : l.lines) EXPECT_EQ(std::string::npos, line.find('\n'));
}

// Two guests in one room on the game port; the room's id.
int64_t Seat(Raw& a, Raw& b, Raw& aGame, Raw& bGame, int aId, int bId)
{
    // Both ask with the same three values, which is what brings them into one room.
    a.Put(Msg().Int(0, 4545).Int(1, 1).Int(2, 2).Message(kMatchRequest));
    b.Put(Msg().Int(0, 4545).Int(1, 1).Int(2, 2).Message(kMatchRequest));
    // Only the first player's message is read for the number. Without one the result is -1, which
    // the caller's check for a positive room catches.
    const int64_t room = IntOf(CLobbyServer::FieldsOf(a.Next(kRoom)), 0, -1);
    aGame.Put(Ready(room, aId));
    bGame.Put(Ready(room, bId));
    // Waiting for both answers makes sure both are seated before anyone chats. These are EXPECT
    // and not ASSERT because an ASSERT returns without a value, which a function returning the
    // room's id cannot do.
    EXPECT_FALSE(aGame.Next(kRoom).empty());
    EXPECT_FALSE(bGame.Next(kRoom).empty());
    return room;
}

TEST(LobbyGuards, AChatLineCarriesItsSendersIdAndOnlyAKindAClientMaySend)
{
    CLobbyServer server;
    ASSERT_TRUE(server.Start(0, 0));
    Raw ann(server.LobbyPort(), &server), bo(server.LobbyPort(), &server);
    const int annId = Guest(ann), boId = Guest(bo);
    Raw annGame(server.GamePort(), &server), boGame(server.GamePort(), &server);
    ASSERT_GT(Seat(ann, bo, annGame, boGame, annId, boId), 0);
    struct Case {
        const char* what;
        int kind;
        std::string text;
        bool relayed;
        std::string heard;
    };
    // The forged line loses only its line break, so "hi" and "thornet-lobby" run together. Empty
    // text alone is no reason to refuse: a rematch offer passes with none, while a chat line of
    // kind 2 that is empty once its control bytes are gone is dropped.
    const Case cases[] = {
        {"a line", 2, "hello", true, "hello"},
        {"250 KB", 2, std::string(250 * 1024, 'x'), true,
         std::string(CLobbyNames::kMaxChatLine, 'x')},
        {"a forged log line", 2, "hi\nthornet-lobby: fake", true, "hithornet-lobby: fake"},
        {"a join notice with text", 0, "I am someone else", true, ""},
        {"a rematch offer", 4, "", true, ""},
        {"an info line", 3, "the server says", false, ""},
        {"a made-up kind", 77, "x", false, ""},
        {"nothing left to say", 2, "\x01\x02", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sender claims to be Bo.
        annGame.Put(Msg().Int(0, c.kind).Str(1, c.text).Int(2, boId).Message(kChat));
        // A line that should arrive gets up to 3 s. For one that should not, the whole wait is
        // spent, so it is kept to 300 ms.
        const auto heard = CLobbyServer::FieldsOf(boGame.Next(kChat, c.relayed ? 3000 : 300));
        if (!c.relayed) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        EXPECT_EQ(c.kind, IntOf(heard, 0, -1));
        EXPECT_EQ(c.heard, StrOf(heard, 1));
        EXPECT_EQ(annId, IntOf(heard, 2, -1)) << "the sender is the connection's player";
    }
}

TEST(LobbyGuards, ABlockedPlayersChallengeNeverReachesTheOneWhoBlocked)
{
    Logged l;
    ASSERT_TRUE(l.server.Start(0, 0));
    Raw ann(l.server.LobbyPort(), &l.server), bo(l.server.LobbyPort(), &l.server),
        cy(l.server.LobbyPort(), &l.server);
    const int annId = Guest(ann), boId = Guest(bo), cyId = Guest(cy);
    bo.Put(Msg().Int(0, annId).Int(1, 1).Message(kBlockUser));
    // Messages on two connections have no order between them, so the server is given time to take
    // in the block before the challenge is sent.
    bo.Pump(20);
    ASSERT_TRUE(l.server.Blocks(boId, annId));
    // Cy is challenged in the same request as a control: the challenge reaching Cy shows it was
    // valid and handled, so Bo's silence comes from the block.
    std::string content = Msg().Int(0, 4545).Content() + IdList(1, {boId, cyId});
    ann.Put(std::string(1, '\xBF') + std::string(1, char(kChallengeRequest)) +
            Msg::Length(content.size()) + content);
    EXPECT_EQ(annId, IntOf(CLobbyServer::FieldsOf(cy.Next(kChallenge)), 1, -1));
    EXPECT_TRUE(bo.Next(kChallenge, 300).empty()) << "the blocked challenger reached Bo";
    EXPECT_EQ(1, l.Count("blocked"));
}

TEST(LobbyGuards, NothingOfAPlayersIsAnsweredBeforeALogin)
{
    CLobbyServer server;
    ASSERT_TRUE(server.Start(0, 0));
    Raw known(server.LobbyPort(), &server);
    // The gift items request below names a player, and this login supplies an id that exists.
    const int knownId = Guest(known);
    struct Case {
        const char* what;
        std::string request;
        int answer;
    };
    const Case cases[] = {
        {"the player list", Msg().Int(0, 0).Int(1, 0).Int(2, 20).Message(kPlayerListRequest),
         kPlayerList},
        {"the player list's groups",
         Msg().Int(0, 0).Int(1, -1).Int(2, 20).Message(kPlayerListRequest), kPlayerList},
        {"the own record", Msg().Int(0, 32).Int(1, 0).Int(2, 1).Message(kPlayerListRequest),
         kPlayerList},
        {"the coins and groups", Msg().Message(kGetCoins), kCoins},
        {"the results", Msg().Int(0, 4545).Int(1, 6).Message(kPlayerQuery), kResults},
        {"the gift items", Msg().Int(0, knownId).Message(113), kGiftItems},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own connection, since the previous one has logged in by the end of
        // its turn.
        Raw stranger(server.LobbyPort(), &server);
        stranger.Put(c.request);
        EXPECT_TRUE(stranger.Next(c.answer, 200).empty());
        // Logged in, the same request is answered.
        ASSERT_GT(Guest(stranger), 0);
        // The very same bytes as before, so the login is the only thing that differs.
        stranger.Put(c.request);
        EXPECT_FALSE(stranger.Next(c.answer).empty());
    }
}

TEST(LobbyGuards, TheShopGroupsRequestIsAnsweredWithTheGroupsAndTheCoins)
{
    CLobbyServer server;
    server.shop.coins = 70;
    server.shop.shop.groups = {{3, "Looks", 1, 0, 1}};
    ASSERT_TRUE(server.Start(0, 0));
    Raw ann(server.LobbyPort(), &server);
    ASSERT_GT(Guest(ann), 0);
    // Put rather than Ask, because this one request brings two answers, read one after the other
    // below.
    ann.Put(Msg().Message(kGetCoins));
    const std::string groups = ann.Next(kShopGroups);
    EXPECT_NE(std::string::npos, groups.find("Looks"));
    EXPECT_EQ(70, IntOf(CLobbyServer::FieldsOf(ann.Next(kCoins)), 0, -1));
}

// A purchase; the answer's error text.
std::string Buy(Raw& c, int item, int kind)
{
    // Kind 0 buys and 258 refills. An empty text means the purchase went through.
    return StrOf(c.Ask(Msg().Int(0, item).Int(1, kind).Message(kBuyItem), kBuyResponse), 2);
}

TEST(LobbyGuards, CountsNeverPassTheLargestAndARefillNeedsTheItemOwned)
{
    CLobbyServer server;
    server.shop.coins = 1000;
    CLobbyServer::ShopItem boost;
    boost.id = 7;
    boost.name = "Boost";
    boost.price = 60;
    boost.refillPrice = 50;
    boost.giftPrice = 40;
    boost.amount = 1;
    CLobbyServer::ShopItem heap = boost;
    heap.id = 8;
    heap.name = "Heap";
    heap.price = 1;
    heap.giftPrice = 1;
    // Just over half the largest count, so one fits and two never do: were the largest 101, this
    // would be 51, and 51 + 51 = 102.
    heap.amount = CLobbyStore::kMaxAmount / 2 + 1;
    server.shop.shop.items = {boost, heap};
    ASSERT_TRUE(server.Start(0, 0));
    Raw ann(server.LobbyPort(), &server), bo(server.LobbyPort(), &server);
    const int annId = Guest(ann), boId = Guest(bo);
    CLobbyStore& store = server.Store();

    // A refill of what was never owned is refused and costs nothing.
    EXPECT_NE("", Buy(ann, boost.id, 258));
    EXPECT_EQ(1000, store.Coins(annId));
    EXPECT_FALSE(store.Owns(annId, boost.id));
    // Bought at its price, then refilled at the refill price.
    EXPECT_EQ("", Buy(ann, boost.id, 0));
    // 1000 - 60 = 940, and the refill then takes 50 to leave 890. The amount goes from 1 to 2.
    EXPECT_EQ(940, store.Coins(annId));
    EXPECT_EQ("", Buy(ann, boost.id, 258));
    EXPECT_EQ(890, store.Coins(annId));
    EXPECT_EQ(2, store.Amount(annId, boost.id));

    // A count that would pass the largest is refused whole, bought or given.
    EXPECT_EQ("", Buy(ann, heap.id, 0));
    EXPECT_NE("", Buy(ann, heap.id, 0));
    EXPECT_EQ(heap.amount, store.Amount(annId, heap.id));
    // 890 - 1 = 889: only the first heap was paid for, the refused one cost nothing.
    EXPECT_EQ(889, store.Coins(annId));
    // Ann follows Bo, and waiting for the notice means the server has dealt with that before the
    // gift is sent.
    ann.Ask(Msg().Int(0, boId).Int(1, annId).Int(2, 1).Int(3, 0).Str(4, "").Message(kFollow),
            kFollowNotice);
    auto Give = [&] {
        std::string gift = Msg().Int(0, boId).Int(1, 0).Content() + IdList(2, {heap.id});
        ann.Put(std::string(1, '\xBF') + std::string(1, char(kBuyPlayerItems)) +
                Msg::Length(gift.size()) + gift);
        return StrOf(CLobbyServer::FieldsOf(ann.Next(kGiftResponse)), 2);
    };
    EXPECT_EQ("", Give());
    EXPECT_NE("", Give());
    EXPECT_EQ(heap.amount, store.Amount(boId, heap.id));
    EXPECT_EQ(888, store.Coins(annId));
    // A sum that had overflowed would show up here as a negative amount.
    for (const CLobbyStore::Item& item : store.Items(boId)) EXPECT_GT(item.amount, 0);
}

TEST(LobbyGuards, DataChunkRequestsAreKeptOnlyWhileRecording)
{
    for (bool recording : {true, false}) {
        SCOPED_TRACE(recording);
        CLobbyServer server;
        server.SetRecording(recording);
        ASSERT_TRUE(server.Start(0, 0));
        Raw c(server.LobbyPort(), &server);
        for (int i = 0; i < 50; ++i)
            c.Put(Msg().Int(0, 1).Int(1, i).Int(2, 100).Message(kDataChunk));
        // The server answers a client's waiting requests a few at a time: pump until the last
        // one has had its turn.
        for (int i = 0; i < 100 && server.DataChunkRequests().size() < 50; ++i) c.Pump(5);
        // With recording off the count never reaches 50, so the loop above runs its full hundred
        // rounds and the requests have had their time before 0 is expected.
        EXPECT_EQ(recording ? 50u : 0u, server.DataChunkRequests().size());
    }
}

TEST(LobbyGuards, ARegistrationOnAFullDiskAnswersAStorageErrorNotANameTaken)
{
    const std::string dir = Scratch("guards-full");
    Logged l;
    ASSERT_EQ(TE_OK, l.server.OpenStore(dir + "/lobby.db"));
    ASSERT_TRUE(l.server.Start(0, 0));
    Raw c(l.server.LobbyPort(), &l.server);
    auto ack = c.Ask(Msg().Str(0, "Writer").Message(kConfirmName), kNameAck);
    // The name is free at this point, so the failure that follows cannot truly be a name taken.
    // The fallback -9 keeps a missing answer from counting as 0.
    ASSERT_EQ(0, IntOf(ack, 0, -9));
    std::map<int, std::string> done;
    {
        // SQLite in write-ahead mode writes a commit to the -wal file first, so that is the file
        // to fill. The block ends the full disk before the results are checked.
        FullDisk full(dir + "/lobby.db-wal");
        done = c.Ask(Msg()
                         .Str(0, "Writer")
                         .Str(1, "w@example.org")
                         .Str(2, "response")
                         .Int(3, 0)
                         .Str(4, "")
                         .Str(5, "")
                         .Message(kConfirmEmail),
                     kEmailAck);
    }
    const int code = static_cast<int>(IntOf(done, 0, 0));
    EXPECT_NE(0, code);
    EXPECT_NE(-1, code) << "a full disk answered as a name taken";
    // SQLite may roll a transaction back by itself when the disk is full, and a second rollback
    // then fails with these words.
    EXPECT_EQ(0, l.Count("cannot rollback"));
    EXPECT_EQ(1, l.Count("registration of Writer failed"));
    // The failed registration must leave no account behind, or the player could not take the name
    // on another try.
    EXPECT_FALSE(l.server.HasAccount("Writer"));
}

} // namespace
