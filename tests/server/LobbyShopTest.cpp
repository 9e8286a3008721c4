// The shop served from the shipped content folder: a new player's coins, groups, items and
// icons, purchases that spend coins or are refused whole, own items switched on, gifts
// with a receiver who hears of them, and all of it kept across a restart.
#include <gtest/gtest.h>

#include "engine/runtime/TorvelTypes.h"
#include "server/LobbyCatalogue.h"
#include "tests/server/RawLobbyClient.h"

namespace {

using namespace lobbytest;

const std::string kContent = std::string(THORNET_BINARY_DIR) + "/bin/lobby-content";
// The player state that asks for the own items, and the advertisement it brings.
enum : int { kOwnItemsState = 513, kAdvertisement = 80 };

struct Shop : ::testing::Test {
    CLobbyCatalogue catalogue;
    const CLobbyCatalogue::Item* cheap = nullptr;
    const CLobbyCatalogue::Item* dear = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(TE_OK, catalogue.ReadFile(kContent + "/catalogue.txt"));
        for (const CLobbyCatalogue::Item& item : catalogue.Items()) {
            if (!cheap || item.price < cheap->price) cheap = &item;
            if (!dear || item.price > dear->price) dear = &item;
        }
        ASSERT_TRUE(cheap && dear);
        ASSERT_GT(cheap->giftPrice, 0);
    }
    std::map<int, std::string> Buy(Raw& c, int item, int kind, const std::vector<int>& to = {})
    {
        Msg m;
        m.Int(0, item).Int(1, kind);
        std::string content = m.Content() + (to.empty() ? "" : IdList(2, to));
        c.Put(std::string(1, '\xBF') + std::string(1, char(kBuyItem)) +
              Msg::Length(content.size()) + content);
        return CLobbyServer::FieldsOf(c.Next(kBuyResponse));
    }
    int Coins(Raw& c)
    {
        return static_cast<int>(IntOf(c.Ask(Msg().Message(kGetCoins), kCoins), 0, -1));
    }
};

TEST_F(Shop, ANewPlayerBuysGivesAndKeepsWhatItBought)
{
    const std::string dir = Scratch("server-shop");
    int annId = 0;
    {
        CLobbyServer server;
        ASSERT_EQ(TE_OK, server.OpenStore(dir + "/lobby.db"));
        ASSERT_EQ(TE_OK, server.LoadContent(kContent)) << server.LastError();
        ASSERT_TRUE(server.Start(0, 0));
        Raw ann(server.LobbyPort(), &server), bo(server.LobbyPort(), &server);
        ASSERT_EQ(0, Register(ann, "Anna", "pw"));
        annId = Login(ann, "Anna", "pw");
        const int boId = Guest(bo);
        ASSERT_GT(annId, 0);
        EXPECT_EQ(catalogue.StartCoins(), Coins(ann));

        // The shop's groups and items, and an icon in each size.
        ann.Put(Msg().Int(0, 0).Message(kPlayerState));
        const std::string groups = ann.Next(kShopGroups);
        for (const CLobbyCatalogue::Group& g : catalogue.Groups())
            EXPECT_NE(std::string::npos, groups.find(g.name)) << g.name;
        auto items =
            ann.Ask(Msg().Int(0, 0).Int(1, 100).Int(2, 0).Message(kShopItemsRequest), kShopItems);
        EXPECT_NE(std::string::npos, items[2].find(cheap->name));
        for (int kind : {0, 1}) {
            std::string request = IdList(0, {cheap->id}) + Msg().Int(1, kind).Content();
            ann.Put(std::string(1, '\xBF') + std::string(1, char(kGetIcons)) +
                    Msg::Length(request.size()) + request);
            auto icon = CLobbyServer::FieldsOf(ann.Next(kIcon));
            EXPECT_EQ(cheap->id, IntOf(icon, 0));
            EXPECT_EQ(0, StrOf(icon, 2).compare(1, 3, "PNG")) << "size kind " << kind;
        }

        // A purchase spends its price; one beyond the coins left is refused and spends none.
        EXPECT_EQ("", StrOf(Buy(ann, cheap->id, 0), 2));
        const int left = catalogue.StartCoins() - cheap->price;
        EXPECT_EQ(left, Coins(ann));
        if (dear->price > left) {
            EXPECT_NE("", StrOf(Buy(ann, dear->id, 0), 2));
            EXPECT_EQ(left, Coins(ann));
        }
        auto on = ann.Ask(Msg().Int(0, cheap->id).Int(1, 1).Message(kSelectItem), kItemState);
        EXPECT_EQ("", StrOf(on, 2));
        EXPECT_EQ(1, IntOf(on, 1));
        auto notOwned =
            ann.Ask(Msg().Int(0, dear->id + 100000).Int(1, 1).Message(kSelectItem), kItemState);
        EXPECT_NE("", StrOf(notOwned, 2));
        // The client switches on what it just gave away too: a sold item not owned stays
        // off, without an error for the player.
        if (dear->id != cheap->id) {
            auto notBought =
                ann.Ask(Msg().Int(0, dear->id).Int(1, 1).Message(kSelectItem), kItemState);
            EXPECT_EQ("", StrOf(notBought, 2));
            EXPECT_EQ(0, IntOf(notBought, 1));
        }

        // Gifts go to followed players only: before the follow, none is offered or given.
        std::string gift = Msg().Int(0, boId).Int(1, 0).Content() + IdList(2, {cheap->id});
        const std::string giveToBo = std::string(1, '\xBF') +
                                     std::string(1, char(kBuyPlayerItems)) +
                                     Msg::Length(gift.size()) + gift;
        auto refused = ann.Ask(Msg().Int(0, boId).Message(113), kGiftItems);
        EXPECT_EQ(0, IntOf(refused, 0));
        EXPECT_NE("", StrOf(refused, 1));
        ann.Put(giveToBo);
        EXPECT_NE("", StrOf(CLobbyServer::FieldsOf(ann.Next(kGiftResponse)), 2));
        EXPECT_EQ(left, Coins(ann));
        EXPECT_TRUE(server.Store().Items(boId).empty());
        ann.Ask(Msg().Int(0, boId).Int(1, annId).Int(2, 1).Int(3, 0).Str(4, "").Message(kFollow),
                kFollowNotice);

        // A gift to Bo from the players page: Bo hears of it and owns it.
        auto offer = ann.Ask(Msg().Int(0, boId).Message(113), kGiftItems);
        EXPECT_EQ(boId, IntOf(offer, 0));
        ann.Put(giveToBo);
        EXPECT_EQ("", StrOf(CLobbyServer::FieldsOf(ann.Next(kGiftResponse)), 2));
        EXPECT_NE(std::string::npos,
                  StrOf(CLobbyServer::FieldsOf(bo.Next(kNotification)), 1).find("Anna"));
        EXPECT_EQ(left - cheap->giftPrice, Coins(ann));
        ASSERT_EQ(1u, server.Store().Items(boId).size());
    }
    CLobbyServer again;
    ASSERT_EQ(TE_OK, again.OpenStore(dir + "/lobby.db"));
    ASSERT_EQ(TE_OK, again.LoadContent(kContent));
    ASSERT_TRUE(again.Start(0, 0));
    Raw ann(again.LobbyPort(), &again);
    ASSERT_EQ(annId, Login(ann, "Anna", "pw"));
    EXPECT_EQ(catalogue.StartCoins() - cheap->price - cheap->giftPrice, Coins(ann));
    // The own items list the item bought, switched on.
    ann.Put(Msg().Int(0, 1).Message(kPlayerState));
    ASSERT_FALSE(ann.Next(kShopGroups).empty());
    auto mine =
        ann.Ask(Msg().Int(0, 1).Int(1, 100).Int(2, 0).Message(kShopItemsRequest), kShopItems);
    EXPECT_NE(std::string::npos, mine[2].find(cheap->name));
    const auto owned = again.Store().Items(annId);
    ASSERT_EQ(1u, owned.size());
    EXPECT_TRUE(owned[0].enabled);
}

// The content's advertisement goes out once a player's own items are asked for: kept off the
// screen for players, shown (closing it ends the client) only when the fixture asks.
TEST_F(Shop, TheAdvertisementIsShownOnlyWhenTheFixtureAsks)
{
    ASSERT_FALSE(catalogue.Adverts().empty());
    const CLobbyCatalogue::Advert& ad = catalogue.Adverts()[0];
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        CLobbyServer server;
        ASSERT_EQ(TE_OK, server.LoadContent(kContent)) << server.LastError();
        server.SetAdvertisementShown(shown);
        ASSERT_TRUE(server.Start(0, 0));
        Raw guest(server.LobbyPort(), &server);
        ASSERT_GT(Guest(guest), 0);
        guest.Put(Msg().Int(0, kOwnItemsState).Message(kPlayerState));
        const auto advert = CLobbyServer::FieldsOf(guest.Next(kAdvertisement));
        EXPECT_EQ(shown ? CLobbyServer::kAdvertShowAndQuit : 0, IntOf(advert, 7, -1));
        EXPECT_EQ(0, StrOf(advert, 2).compare(1, 3, "PNG")) << "its picture";
        EXPECT_EQ(ad.closeMs, IntOf(advert, 4, -1));
        EXPECT_EQ(ad.title, StrOf(advert, 8));
    }
}

// Each client reads the catalogue's texts in the language it told: the groups' names and the
// advertisement's title in German after the change to German, in English before and for an
// English client beside it.
TEST_F(Shop, TheCatalogueSpeaksEachClientsLanguage)
{
    const CLobbyCatalogue german = catalogue.Translated("de");
    ASSERT_FALSE(catalogue.Groups().empty());
    ASSERT_NE(catalogue.Groups()[0].name, german.Groups()[0].name) << "no German in the content";
    CLobbyServer server;
    ASSERT_EQ(TE_OK, server.LoadContent(kContent)) << server.LastError();
    server.SetAdvertisementShown(true);
    ASSERT_TRUE(server.Start(0, 0));
    Raw ann(server.LobbyPort(), &server), bo(server.LobbyPort(), &server);
    ASSERT_GT(Guest(ann), 0);
    ASSERT_GT(Guest(bo), 0);
    constexpr int kChangeLanguage = 37, kShopState = 0;
    auto groups = [](Raw& c) {
        c.Put(Msg().Int(0, kShopState).Message(kPlayerState));
        return c.Next(kShopGroups);
    };
    EXPECT_NE(std::string::npos, groups(ann).find(catalogue.Groups()[0].name));
    ann.Put(Msg().Str(0, "de").Message(kChangeLanguage));
    EXPECT_NE(std::string::npos, groups(ann).find(german.Groups()[0].name));
    EXPECT_NE(std::string::npos, groups(bo).find(catalogue.Groups()[0].name));
    ann.Put(Msg().Int(0, kOwnItemsState).Message(kPlayerState));
    EXPECT_EQ(german.Adverts()[0].title,
              StrOf(CLobbyServer::FieldsOf(ann.Next(kAdvertisement)), 8));
    bo.Put(Msg().Int(0, kOwnItemsState).Message(kPlayerState));
    EXPECT_EQ(catalogue.Adverts()[0].title,
              StrOf(CLobbyServer::FieldsOf(bo.Next(kAdvertisement)), 8));
}

TEST_F(Shop, AFaultyCatalogueIsRefusedWithItsLine)
{
    const std::string dir = Scratch("server-bad-content");
    {
        std::FILE* f = std::fopen((dir + "/catalogue.txt").c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs("[shop]\ncoins = many\n", f);
        std::fclose(f);
    }
    CLobbyServer server;
    EXPECT_NE(TE_OK, server.LoadContent(dir));
    EXPECT_NE(std::string::npos, server.LastError().find("line 2")) << server.LastError();
}

// The own page's picture links and the players' pictures come from the content folder.
TEST_F(Shop, PictureLinksAndPlayersPicturesComeFromTheContent)
{
    CLobbyServer server;
    ASSERT_EQ(TE_OK, server.LoadContent(kContent)) << server.LastError();
    ASSERT_TRUE(server.Start(0, 0));
    Raw ann(server.LobbyPort(), &server), bo(server.LobbyPort(), &server);
    ASSERT_GT(Guest(ann), 0);
    const int boId = Guest(bo);
    ASSERT_GT(boId, 0);
    for (const CLobbyCatalogue::Link& l : catalogue.Links()) {
        SCOPED_TRACE(l.key);
        auto got = ann.Ask(Msg().Str(0, l.key).Str(1, "").Message(kGetImageAndLink), kImageAndLink);
        EXPECT_EQ(l.key, StrOf(got, 0));
        EXPECT_EQ(0, StrOf(got, 1).compare(1, 3, "PNG"));
        EXPECT_EQ(l.link, StrOf(got, 2));
        EXPECT_EQ(l.label, StrOf(got, 3));
    }
    // A name the content does not hold is not answered.
    ann.Put(Msg().Str(0, "../catalogue").Str(1, "").Message(kGetImageAndLink));
    EXPECT_TRUE(ann.Next(kImageAndLink, 300).empty());

    // A batch of the players page is followed by each listed player's picture.
    ann.Put(Msg().Int(0, 0).Int(1, 0).Int(2, 20).Message(kPlayerListRequest));
    ASSERT_FALSE(ann.Next(kPlayerList).empty());
    auto picture = CLobbyServer::FieldsOf(ann.Next(kImage));
    EXPECT_EQ(boId, IntOf(picture, 0, -1));
    EXPECT_EQ(0, StrOf(picture, 2).compare(1, 3, "PNG"));
}

} // namespace
