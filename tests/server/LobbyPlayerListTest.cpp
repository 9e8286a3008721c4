// The players page as many guests page it at once, timed: forty guests each asking for
// the next twenty players, all at the same moment, on a store with a long history (results
// and follows by the thousand). Every page must come within the time a player does not
// notice, whatever the history; the figures shown are those the store keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/runtime/TorvelTypes.h"
#include "tests/server/RawLobbyClient.h"

namespace {

using namespace lobbytest;

// The bound is the players'; the sanitized debug build does the same work some ten times
// slower, so it is held to ten times the bound.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
const double kSlower = 10;
#else
const double kSlower = 1;
#endif

// The fields of each record in a page answer's list, in the order listed.
std::vector<std::map<int, std::string>> Records(const std::string& answer)
{
    std::vector<std::map<int, std::string>> out;
    const std::string records = StrOf(CLobbyServer::FieldsOf(answer), 3);
    for (size_t at = 0; at + 2 <= records.size();) {
        size_t length = static_cast<unsigned char>(records[at + 1]), head = 2;
        if (length & 0x80) {
            const size_t octets = length & 0x7F;
            length = 0;
            for (size_t i = 0; i < octets; ++i)
                length = (length << 8) | static_cast<unsigned char>(records[at + 2 + i]);
            head += octets;
        }
        const std::string record = records.substr(at + head, length);
        out.push_back(
            CLobbyServer::FieldsOf(std::string(1, '\xA0') + Msg::Length(record.size()) + record));
        at += head + length;
    }
    return out;
}

// The players of a page answer, by id, with their wins (element 8) and followers (11).
std::map<int, std::pair<int, int>> Figures(const std::string& answer)
{
    std::map<int, std::pair<int, int>> out;
    for (const auto& fields : Records(answer))
        out[static_cast<int>(IntOf(fields, 0))] = {static_cast<int>(IntOf(fields, 8)),
                                                   static_cast<int>(IntOf(fields, 11))};
    return out;
}

TEST(LobbyPlayerList, FortyGuestsPagingTwentyAtATimeAreAnsweredQuicklyWhateverTheHistory)
{
    CLobbyServer server;
    server.SetRecording(false);
    ASSERT_TRUE(server.Start(0, 0));
    const int kGuests = 40, kPage = 20, kResults = 250, kFollowsEach = 500;
    std::vector<std::unique_ptr<Raw>> guests;
    std::vector<int> ids;
    for (int i = 0; i < kGuests; ++i) {
        guests.push_back(std::make_unique<Raw>(server.LobbyPort(), &server));
        ids.push_back(Guest(*guests.back()));
        ASSERT_GT(ids.back(), 0);
    }
    // The history: each guest has won many matches and has many followers.
    CLobbyStore& store = server.Store();
    for (int i = 0; i < kGuests; ++i) {
        for (int r = 0; r < kResults; ++r)
            ASSERT_EQ(TE_OK, store.AddResult(ids[i], {int64_t(r + 1) << 8, ids[(i + 1) % kGuests],
                                                      "", 1, 3, 1}));
        for (int f = 0; f < kFollowsEach; ++f)
            ASSERT_EQ(TE_OK, store.SetFollow(100000 + f, ids[i], true));
    }
    std::vector<double> ms;
    const int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        const int first = (round * kPage) % kGuests;
        const std::string request =
            Msg().Int(0, 0).Int(1, first).Int(2, kPage).Str(3, "").Message(kPlayerListRequest);
        const auto sent = Clock::now();
        for (auto& g : guests) g->Put(request);
        // Each answer is timed from the moment all forty were sent.
        std::vector<bool> done(guests.size(), false);
        size_t answered = 0;
        const auto deadline = sent + std::chrono::seconds(10);
        while (answered < guests.size() && Clock::now() < deadline) {
            server.Poll(1);
            for (size_t i = 0; i < guests.size(); ++i) {
                if (done[i]) continue;
                char buffer[65536];
                ssize_t got;
                while ((got = recv(guests[i]->fd, buffer, sizeof buffer, 0)) > 0)
                    guests[i]->in.append(buffer, static_cast<size_t>(got));
                const size_t whole = Whole(guests[i]->in);
                if (whole == 0) continue;
                const std::string answer = guests[i]->in.substr(0, whole);
                guests[i]->in.erase(0, whole);
                ASSERT_EQ(kPlayerList, Tag(answer));
                done[i] = true;
                ++answered;
                ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                if (round == 0 && i == 0) {
                    const auto figures = Figures(answer);
                    ASSERT_EQ(static_cast<size_t>(kPage), figures.size());
                    for (const auto& [id, f] : figures) {
                        EXPECT_EQ(kResults, f.first) << id;
                        EXPECT_EQ(kFollowsEach, f.second) << id;
                    }
                }
            }
        }
        ASSERT_EQ(guests.size(), answered) << "round " << round;
    }
    std::sort(ms.begin(), ms.end());
    const double p50 = ms[ms.size() / 2], p99 = ms[ms.size() * 99 / 100];
    std::printf("player list pages: %zu, p50 %.2f ms, p99 %.2f ms (all %d sent at once)\n",
                ms.size(), p50, p99, kGuests);
    RecordProperty("p99_ms", std::to_string(p99));
    EXPECT_LT(p99, 50.0 * kSlower);

    // One guest alone, a page after the other: what one page costs the server.
    const int kAlone = 200;
    const auto alone = Clock::now();
    for (int i = 0; i < kAlone; ++i) {
        guests[0]->Put(Msg()
                           .Int(0, 0)
                           .Int(1, i % kGuests)
                           .Int(2, kPage)
                           .Str(3, "")
                           .Message(kPlayerListRequest));
        ASSERT_FALSE(guests[0]->Next(kPlayerList).empty());
    }
    const double each =
        std::chrono::duration<double, std::micro>(Clock::now() - alone).count() / kAlone;
    std::printf("one guest alone: %.0f us a page, with the round trip\n", each);
}

// The ids of a page answer in the order listed, and the total it names.
std::pair<int, std::vector<int>> Page(Raw& asker)
{
    const std::string answer = asker.Next(kPlayerList, 3000);
    std::vector<int> ids;
    for (const auto& record : Records(answer)) ids.push_back(static_cast<int>(IntOf(record, 0)));
    const auto fields = CLobbyServer::FieldsOf(answer);
    return {static_cast<int>(IntOf(fields, 0, -1)), ids};
}

// The list of everyone is kept as players come and go, not gathered for each page: it must
// still hold exactly those logged in, in the order they connected (not the order they logged
// in), without the asker, page by page.
TEST(LobbyPlayerList, PagesFollowLoginsLogoutsAndClosesInTheOrderPlayersConnected)
{
    CLobbyServer server;
    ASSERT_TRUE(server.Start(0, 0));
    const int kPlayers = 6;
    std::vector<std::unique_ptr<Raw>> c;
    for (int i = 0; i < kPlayers; ++i)
        c.push_back(std::make_unique<Raw>(server.LobbyPort(), &server));
    // They log in last connected first; the asker with an account.
    std::vector<int> id(kPlayers);
    for (int i = kPlayers - 1; i >= 0; --i)
        ASSERT_GT(id[i] = i == 1 ? (Register(*c[i], "Asker", "pw"), Login(*c[i], "Asker", "pw"))
                                 : Guest(*c[i]),
                  0);
    Raw& asker = *c[1];
    auto ask = [&](int first, int count) {
        asker.Put(
            Msg().Int(0, 0).Int(1, first).Int(2, count).Str(3, "").Message(kPlayerListRequest));
        return Page(asker);
    };
    const auto all = ask(0, 20);
    EXPECT_EQ(kPlayers - 1, all.first);
    EXPECT_EQ((std::vector<int>{id[0], id[2], id[3], id[4], id[5]}), all.second);
    // One logs out, one closes: both leave the list; the pages move up.
    c[2]->Put(Msg().Message(59));
    c[4].reset();
    for (int i = 0; i < 5; ++i) server.Poll(5);
    struct Case {
        int first, count, total;
        std::vector<int> ids;
    } cases[] = {
        {0, 20, 3, {id[0], id[3], id[5]}},
        {1, 1, 3, {id[3]}},
        {2, 5, 3, {id[5]}},
        {3, 5, 3, {}},
    };
    for (const Case& k : cases) {
        const auto page = ask(k.first, k.count);
        EXPECT_EQ(k.total, page.first) << k.first;
        EXPECT_EQ(k.ids, page.second) << k.first;
    }
    // Logged in again on the same connection, it is back in its place; a second connection
    // of the asker's own account is left out as the first is.
    const int again = Guest(*c[2]);
    ASSERT_GT(again, 0);
    Raw second(server.LobbyPort(), &server);
    ASSERT_EQ(id[1], Login(second, "Asker", "pw"));
    const auto back = ask(0, 20);
    EXPECT_EQ(4, back.first);
    EXPECT_EQ((std::vector<int>{id[0], again, id[3], id[5]}), back.second);
    const auto last = ask(3, 20);
    EXPECT_EQ((std::vector<int>{id[5]}), last.second);
}

} // namespace
