// Every text the server sends a player, and the pictures with words on them, served from the
// shipped content in the language the client named when it connected or changed to since,
// and the file's own (English) for a language the catalogue does not give.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>

#include "engine/runtime/TorvelTypes.h"
#include "server/LobbyCatalogue.h"
#include "tests/server/RawLobbyClient.h"

namespace {

using namespace lobbytest;
using Words = CLobbyCatalogue;

const std::string kContent = std::string(THORNET_BINARY_DIR) + "/bin/lobby-content";
enum : int {
    kConnect = 0,
    kConnectAck = 2,
    kGetAchievements = 10,
    kAchievements = 11,
    kGetTournamentScores = 14,
    kTournamentScores = 16,
    kChangeLanguage = 37,
    kGiftItemsRequest = 113,
    kAdvertisement = 80,
    // The player state that asks for the own items, and brings the advertisement.
    kOwnItemsState = 513,
};
constexpr int kFillsWithOption = 101;
constexpr int kRefill = 258;

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Holds(const std::string& message, const std::string& text)
{
    return !text.empty() && message.find(text) != std::string::npos;
}

struct Speaker {
    const char* code;       // what the client names
    bool atConnect;         // in its connect details, else in a language change after login
    const char* translated; // the catalogue's language the texts are expected in; "" its own
};

void PrintTo(const Speaker& s, std::ostream* out)
{
    *out << s.code << (s.atConnect ? " at connecting" : " changed to");
}

class CatalogueTexts : public ::testing::TestWithParam<Speaker> {};

TEST_P(CatalogueTexts, EveryTextAPlayerReadsIsInItsLanguage)
{
    const Speaker& speaker = GetParam();
    CLobbyCatalogue catalogue;
    ASSERT_EQ(TE_OK, catalogue.ReadFile(kContent + "/catalogue.txt")) << catalogue.Error();
    const CLobbyCatalogue want = catalogue.Translated(speaker.translated);
    const CLobbyCatalogue english = catalogue.Translated("");
    const CLobbyCatalogue::Item* fills = want.FindItem(kFillsWithOption);
    ASSERT_TRUE(fills && !fills->options.empty());
    ASSERT_FALSE(want.Achievements().empty());
    const CLobbyCatalogue::Achievement& earned = want.Achievements()[0];

    CLobbyServer server;
    ASSERT_EQ(TE_OK, server.LoadContent(kContent)) << server.LastError();
    ASSERT_TRUE(server.Start(0, 0));
    Raw reader(server.LobbyPort(), &server), bo(server.LobbyPort(), &server);
    if (speaker.atConnect)
        reader.Ask(
            Msg()
                .Str(0, std::string("standalone-id:72;full-version:1;lang_code:") + speaker.code)
                .Int(1, 1)
                .Message(kConnect),
            kConnectAck);
    const int readerId = Guest(reader);
    const int boId = Guest(bo);
    ASSERT_GT(readerId, 0);
    ASSERT_GT(boId, 0);
    if (!speaker.atConnect) reader.Put(Msg().Str(0, speaker.code).Message(kChangeLanguage));

    // The players page's group of the logged-in players.
    reader.Put(Msg().Int(0, 0).Int(1, -1).Int(2, 0).Message(kPlayerListRequest));
    EXPECT_TRUE(Holds(reader.Next(kPlayerList), want.GetWord(Words::kWordPlayers)));
    // An earned achievement's title and what it was earned for.
    ASSERT_EQ(TE_OK, server.Store().Grant(readerId, earned.key));
    reader.Put(Msg().Int(0, 0).Int(1, 5).Int(2, 0).Int(3, 72).Message(kGetAchievements));
    const std::string achievements = reader.Next(kAchievements);
    EXPECT_TRUE(Holds(achievements, earned.title)) << earned.title;
    EXPECT_TRUE(Holds(achievements, earned.text)) << earned.text;
    // The own tournament's columns.
    std::string scores = IdList(0, {readerId}) + Msg().Int(1, 1).Content();
    reader.Put(std::string(1, static_cast<char>(0xA0 | kGetTournamentScores)) +
               Msg::Length(scores.size()) + scores);
    const std::string tournament = reader.Next(kTournamentScores);
    EXPECT_TRUE(Holds(tournament, want.GetWord(Words::kWordPoints)));
    EXPECT_TRUE(Holds(tournament, want.GetWord(Words::kWordWins)));
    // A purchase's choices, and a refusal.
    auto offered =
        reader.Ask(Msg().Int(0, fills->id).Int(1, 0).Message(kBuyOptionsRequest), kBuyOptions);
    EXPECT_TRUE(Holds(offered[3], fills->options[0].text)) << fills->options[0].text;
    auto refill = reader.Ask(Msg().Int(0, fills->id).Int(1, kRefill).Message(kBuyOptionsRequest),
                             kBuyOptions);
    EXPECT_EQ(want.GetWord(Words::kWordNotOwned), StrOf(refill, 2));
    // The more-games banner, whose words are on the picture.
    const CLobbyCatalogue::Link* banner = nullptr;
    for (const CLobbyCatalogue::Link& l : want.Links())
        if (l.key == "moregames") banner = &l;
    ASSERT_NE(nullptr, banner);
    auto link =
        reader.Ask(Msg().Str(0, "moregames").Str(1, "").Message(kGetImageAndLink), kImageAndLink);
    EXPECT_EQ(FileBytes(kContent + "/links/" + banner->image + ".png"), StrOf(link, 1))
        << banner->image;
    // The advertisement's title, and its picture with the caption on it.
    ASSERT_FALSE(want.Adverts().empty());
    reader.Put(Msg().Int(0, kOwnItemsState).Message(kPlayerState));
    const auto advert = CLobbyServer::FieldsOf(reader.Next(kAdvertisement));
    EXPECT_EQ(want.Adverts()[0].title, StrOf(advert, 8));
    EXPECT_EQ(FileBytes(kContent + "/ads/" + want.Adverts()[0].image + ".png"), StrOf(advert, 2))
        << want.Adverts()[0].image;

    // Notices from an English player: a follow and a gift, the gift named in the reader's
    // language.
    bo.Ask(Msg().Int(0, readerId).Int(1, boId).Int(2, 1).Int(3, 0).Str(4, "").Message(kFollow),
           kFollowNotice);
    const std::string boName = StrOf(CLobbyServer::FieldsOf(reader.Next(kFollow)), 4);
    ASSERT_FALSE(boName.empty());
    EXPECT_EQ(CLobbyCatalogue::Fill(want.GetWord(Words::kWordFollowsYou), boName),
              StrOf(CLobbyServer::FieldsOf(reader.Next(kNotification)), 1));
    const CLobbyCatalogue::Item& gift = want.Items()[0];
    ASSERT_GT(gift.giftPrice, 0);
    bo.Ask(Msg().Int(0, readerId).Message(kGiftItemsRequest), kGiftItems);
    std::string give = Msg().Int(0, readerId).Int(1, 0).Content() + IdList(2, {gift.id});
    bo.Put(std::string(1, '\xBF') + std::string(1, char(kBuyPlayerItems)) +
           Msg::Length(give.size()) + give);
    EXPECT_EQ("", StrOf(CLobbyServer::FieldsOf(bo.Next(kGiftResponse)), 2));
    EXPECT_EQ(CLobbyCatalogue::Fill(want.GetWord(Words::kWordGaveYou), boName, gift.name),
              StrOf(CLobbyServer::FieldsOf(reader.Next(kNotification)), 1));
    // The English giver, meanwhile, reads its own refusals in English.
    auto own =
        bo.Ask(Msg().Int(0, fills->id).Int(1, kRefill).Message(kBuyOptionsRequest), kBuyOptions);
    EXPECT_EQ(english.GetWord(Words::kWordNotOwned), StrOf(own, 2));
}

INSTANTIATE_TEST_SUITE_P(Languages, CatalogueTexts,
                         ::testing::Values(Speaker{"en", true, ""}, Speaker{"de", true, "de"},
                                           Speaker{"fr", true, "fr"}, Speaker{"es", true, "es"},
                                           Speaker{"de", false, "de"}, Speaker{"fr", false, "fr"},
                                           Speaker{"pt", true, ""}, Speaker{"xx-yy", false, ""}),
                         [](const ::testing::TestParamInfo<Speaker>& param) {
                             std::string name = param.param.code;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name + (param.param.atConnect ? "_at_connect" : "_changed_to");
                         });

} // namespace
