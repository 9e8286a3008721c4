// The lobby's pages drawn through OpenGL ES under an Xvfb of their own, after a login on the
// loopback server with its scripted data, each kept as build/<type>/screens/lobby_<page>.png
// for a person to look at. Each page that the layout holds must draw more than a blank.
#include "platform/application/QuorToastNotification.h"
#include "platform/application/lobby/QuorLobby.h"
#include "platform/network/QuorChatEntry.h"
#include "tests/platform/frontend/MenuFixture.h"

using namespace menu_fixture;

namespace {
class LobbyPages : public MenuFixture {};
} // namespace

TEST_F(LobbyPages, EveryLobbyPageOfTheLayoutIsDrawnAndKept)
{
    // What the server has to show: a shop of two groups, coins, results and achievements.
    server.shop.shop.groups = {{1, "Boosters", 4, 0, 2}, {2, "Looks", 2, 0, 1}};
    CQuorTestServer::ShopItem speed;
    speed.id = 11;
    speed.name = "Speed boost";
    speed.shortText = "Faster units for a minute";
    speed.price = 50;
    speed.giftPrice = 30;
    speed.groupId = 1;
    CQuorTestServer::ShopItem fill = speed;
    fill.id = 12;
    fill.name = "Plasma fill";
    fill.price = 40;
    CQuorTestServer::ShopItem hat = speed;
    hat.id = 13;
    hat.name = "Hat";
    hat.price = 70;
    hat.groupId = 2;
    server.shop.shop.items = {speed, fill, hat};
    server.shop.coins = 1234;
    server.shop.results = {{1, 20, "Rival"}, {-1, 0, "Other"}, {0, 5, "Third"}};
    server.shop.achievements = {"First win", "Ten wins", "Shopper"};
    LogInAsGuest();
    CQuorMenuState* menu = Menu();
    // The welcome toast goes before the pages are kept.
    ASSERT_TRUE(Run([&] { return !app->GetToast() || !app->GetToast()->IsShowing(); }));

    const char* const pages[] = {"startscreen_root",  "players_root",   "shop_root",
                                 "me_root",           "settings_root",  "challenge_received",
                                 "challenge_waiting", "loading_dialog", "chat_root"};
    int drawn = 0;
    for (const char* name : pages) {
        SCOPED_TRACE(name);
        if (!menu->FindInPages((std::string("//") + name).c_str())) {
            std::printf("the layout has no page %s\n", name);
            continue;
        }
        if (std::string(name) == "chat_root") {
            // A room of the player and a rival, with a few lines of each kind.
            CQuorNetworkSession* session = menu->GetSession();
            CQuorLobby* lobby = session ? session->GetLobby() : nullptr;
            ASSERT_NE(nullptr, lobby);
            lobby->DeleteAll();
            for (auto [id, player] : {std::pair<int, const char*>{session->GetOwnPlayerId(), "Me"},
                                      std::pair<int, const char*>{2001, "Rival"}}) {
                auto* record = new CQuorPlayer;
                record->id = id;
                record->name = CTorvelString(player);
                ASSERT_EQ(1, lobby->AddPlayer(record));
            }
            menu->OnRoomEntered();
            const struct {
                int kind;
                const char* text;
                int player;
            } lines[] = {{CQuorChatEntry::KIND_JOIN, "", 2001},
                         {CQuorChatEntry::KIND_TEXT, "Good luck!", 2001},
                         {CQuorChatEntry::KIND_TEXT, "$COLOR=0xFFFF0000typed as is", 2001},
                         {CQuorChatEntry::KIND_INFO, "The match starts soon", 0}};
            for (const auto& line : lines) {
                CQuorChatEntry entry;
                entry.kind = line.kind;
                entry.text = CTorvelString(line.text);
                entry.playerId = line.player;
                menu->OnChatMessage(&entry, 1);
            }
        }
        menu->ShowPage(CTorvelString(name), 1);
        // The page's transition, and the server's answers to what the page asked.
        Frames(80);
        if (std::string(name) != "loading_dialog") {
            EXPECT_EQ(name, Page());
        }
        const std::vector<uint32_t> frame = Capture(std::string("lobby_") + name + ".png");
        EXPECT_GT(DistinctColours(frame), 8) << "the page looks blank";
        ++drawn;
    }
    EXPECT_GE(drawn, 3);
}
