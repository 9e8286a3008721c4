// The lobby's pages drawn through OpenGL ES under an Xvfb of their own, after a login on the
// loopback server with its scripted data, each kept as build/<type>/screens/lobby_<page>.png
// for a person to look at. Each page that the layout holds must draw more than a blank.
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorToastNotification.h"
#include "platform/application/lobby/QuorLobby.h"
#include "platform/network/QuorChatEntry.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/widgets/PageButton.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"

#include <algorithm>
#include <cstdlib>
#include "tests/platform/frontend/MenuFixture.h"

using namespace menu_fixture;

namespace {
constexpr int kChatAvatarKind = 256;

class LobbyPages : public MenuFixture {};

// Fields each page must show filled from the server's data, with their text (null: any
// text but none).
struct Filled {
    const char* path;
    const char* text;
};
std::vector<Filled> FilledOn(const std::string& page)
{
    if (page == "me_root")
        return {{"//list_me//player_name", nullptr}, {"//list_me//player_followers", "4/9"},
                {"//list_me//player_wins", "20"},    {"//list_me//player_wins_percent", "71"},
                {"//list_me//my_ties", "5"},         {"//list_me//my_losses_percent", "10"},
                {"//list_me//my_result_3", "Draw"},  {"//my_achievement_3", "Shopper"}};
    if (page == "players_root") return {{"//playerlist_global//0//player_name", "Player0"}};
    if (page == "challenge_received")
        return {{"//challenge_received//player_name", "Rival"},
                {"//challenge_received//player_score", "340"}};
    return {};
}
} // namespace

TEST_F(LobbyPages, EveryLobbyPageOfTheLayoutIsDrawnAndKept)
{
    // What the server has to show: a shop of two groups, coins, results and achievements.
    server.shop.shop.groups = {{1, "Boosters", 4, 0, 2}, {2, "Looks", 2, 0, 1}};
    CLobbyServer::ShopItem speed;
    speed.id = 11;
    speed.name = "Speed boost";
    speed.shortText = "Faster units for a minute";
    speed.price = 50;
    speed.giftPrice = 30;
    speed.groupId = 1;
    CLobbyServer::ShopItem fill = speed;
    fill.id = 12;
    fill.name = "Plasma fill";
    fill.price = 40;
    CLobbyServer::ShopItem hat = speed;
    hat.id = 13;
    hat.name = "Hat";
    hat.price = 70;
    hat.groupId = 2;
    server.shop.shop.items = {speed, fill, hat};
    server.shop.coins = 1234;
    server.shop.results = {{1, 20, "Rival"}, {-1, 0, "Other"}, {0, 5, "Third"}};
    server.shop.achievements = {"First win", "Ten wins", "Shopper"};
    server.ownRecord.wins = 20;
    server.ownRecord.ties = 5;
    server.ownRecord.losses = 3;
    server.ownRecord.followers = 4;
    server.ownRecord.followers2 = 9;
    // Players for the players page, in two groups.
    server.SetPlayerGroups({"Online", "Everyone"});
    for (int i = 0; i < 8; ++i) {
        CLobbyServer::ListedPlayer p;
        p.id = 6000 + i;
        p.name = "Player" + std::to_string(i);
        p.location = "Town";
        p.group = i < 3 ? 0 : 1;
        p.flags = i < 3 ? 0x1 : 0;
        server.AddListedPlayer(p);
    }
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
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
            menu->Chat().OnRoomEntered();
            // The room's players, as the answer to the page's own request brings them.
            menu->ShowPage(CTorvelString(name), 1);
            Frames(5);
            const int ids[] = {session->GetOwnPlayerId(), 2001};
            for (int i = 0; i < 2; ++i) {
                CQuorPlayerListItem record;
                record.id = ids[i];
                record.name = CTorvelString(i == 0 ? "Me" : "Rival");
                record.flags = 0x1;
                menu->Chat().OnChatAvatarsReply(kChatAvatarKind, i, 2, &record, nullptr, 0);
            }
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
                menu->Chat().OnChatMessage(&entry, 1);
            }
        }
        if (std::string(name) == "challenge_received") {
            // A rival's challenge, its toast let go before the page is kept.
            menu->Challenges().OnChallengeReceived(2001, CTorvelString("Rival"), CTorvelString(),
                                                   12, 340);
            for (int i = 0; i < 10 && app->GetToast() && app->GetToast()->IsShowing(); ++i)
                app->GetToast()->Update(100.0f);
        }
        menu->ShowPage(CTorvelString(name), 1);
        // The players page asks for its list when its button opens it.
        if (std::string(name) == "players_root") menu->RunAction("show_players_root", nullptr);
        // The page's transition, and the server's answers to what the page asked.
        Frames(80);
        if (std::string(name) != "loading_dialog") {
            EXPECT_EQ(name, Page());
        }
        const std::vector<uint32_t> frame = Capture(std::string("lobby_") + name + ".png");
        for (const Filled& filled : FilledOn(name)) {
            SCOPED_TRACE(filled.path);
            CTextWidget* text = CTextWidget::Cast(menu->FindInPages(filled.path));
            ASSERT_NE(nullptr, text);
            if (filled.text)
                EXPECT_EQ(filled.text, Narrow(text->GetText()));
            else
                EXPECT_FALSE(text->GetText().IsEmpty()) << "left empty on the page";
        }
        ++drawn;
    }
    EXPECT_GE(drawn, 3);
}

TEST_F(LobbyPages, AnOpenPlayerItemPushesTheItemsBelowItOutOfItsWay)
{
    server.SetPlayerGroups({"Online"});
    for (int i = 0; i < 12; ++i) {
        CLobbyServer::ListedPlayer p;
        p.id = 7000 + i;
        p.name = "Player" + std::to_string(i);
        p.location = "Town";
        p.comment = "Hello";
        p.wins = i;
        p.ties = 1;
        p.losses = 2;
        server.AddListedPlayer(p);
    }
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    CQuorMenuState* menu = Menu();
    ASSERT_TRUE(Run([&] { return !app->GetToast() || !app->GetToast()->IsShowing(); }));
    menu->ShowPage(CTorvelString("players_root"), 1);
    menu->RunAction("show_players_root", nullptr);
    CQuorItemWidgetMap& items = menu->Players().GetPlayerItems(0);
    ASSERT_TRUE(Run([&] {
        const int at = items.Find(1);
        return at >= 0 && items.GetAt(at).value->GetUserData() != 0;
    }));
    Frames(20);
    // One item open, then one below the view: the first closes, the second opens.
    menu->RunAction("expand_list_item", items.GetAt(items.Find(1)).value);
    Frames(40);
    CWidget* open = items.GetAt(items.Find(6)).value;
    menu->RunAction("expand_list_item", open);
    Frames(40);
    menu->RunAction("player_details", open->FindChild(CTorvelString("button_more"), -1));
    Frames(40);
    CInfiniteList* list = menu->Players().GetPlayerList(0);
    ASSERT_NE(nullptr, list);
    const CRect o = open->GetRect();
    CTorvelArray<CWidget*>& children = list->GetChildren();
    for (int i = 0; i < children.Count(); ++i) {
        CWidget* c = children.At(i);
        if (c == open || !c->IsVisible()) continue;
        const CRect r = c->GetRect();
        SCOPED_TRACE(Narrow(c->GetName()));
        EXPECT_TRUE(r.bottom <= o.top || r.top >= o.bottom)
            << r.top << ".." << r.bottom << " against " << o.top << ".." << o.bottom;
    }
    Capture("lobby_players_open_item.png");
}

namespace {
// The pixels of two frames whose colours differ by more than rounding, outside `skip`.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const CRect& skip)
{
    if (a.size() != b.size()) return static_cast<int>(std::max(a.size(), b.size()));
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
        if (x >= skip.left && x < skip.right && y >= skip.top && y < skip.bottom) continue;
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                         static_cast<int>((b[i] >> shift) & 0xFF)) > 2) {
                ++differing;
                break;
            }
    }
    return differing;
}

// Where the Quor button may be drawn: a guest's button starts shaking once it has gone
// unclicked a few seconds, which a slow machine reaches within the test's frames.
CRect QuorButtonArea(CQuorMenuState* menu)
{
    CWidget* root = menu->Find("//quor_button_root");
    if (!root || !root->IsVisible()) return CRect{0, 0, 0, 0};
    const CRect at = ScreenRectOf(root);
    // The shake moves the button by up to a 32nd of its width; a pixel more for its edge.
    const int reach = at.Width() / 32 + 2;
    return CRect{at.left - reach, at.top - reach, at.right + reach, at.bottom + reach};
}
} // namespace

// While a page covers the game the game is not drawn, so nothing of an earlier frame may
// show through the page: a frame begun on a garish colour must come out as the page alone.
TEST_F(LobbyPages, APageCoveringTheGameShowsNothingOfTheFrameBefore)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    CQuorMenuState* menu = Menu();
    ASSERT_TRUE(Run([&] { return !app->GetToast() || !app->GetToast()->IsShowing(); }));
    for (const char* name : {"settings_root", "startscreen_root"}) {
        SCOPED_TRACE(name);
        menu->ShowPage(CTorvelString(name), 1);
        Frames(80);
        const std::vector<uint32_t> page = Capture(std::string("lobby_cover_") + name + ".png");
        ASSERT_EQ(TE_OK, app->GetGraphicsContext()->Fill(0xFFFF00FFu, nullptr));
        const std::vector<uint32_t> over =
            Capture(std::string("lobby_cover_over_") + name + ".png");
        // A frame after it tells what changed on the page itself meanwhile (a toast that
        // arrives, say) from what the earlier frame left.
        const std::vector<uint32_t> after =
            Capture(std::string("lobby_cover_after_") + name + ".png");
        const CRect quor = QuorButtonArea(menu);
        const int differing = std::min(Differing(page, over, quor), Differing(after, over, quor));
        EXPECT_EQ(0, differing) << "pixels of the earlier frame show through";
    }
}

namespace {
// Every widget shown inside the page, with where it stands, leaving out the ones that span
// the whole screen (the page's shade and the groups that only hold others).
void CollectShown(CWidget* widget, std::vector<CWidget*>* shown)
{
    if (!widget || !widget->IsVisible()) return;
    const CRect at = ScreenRectOf(widget);
    if (at.right - at.left < kWidth || at.bottom - at.top < kHeight) shown->push_back(widget);
    for (int i = 0; i < widget->GetChildren().Count(); ++i)
        CollectShown(widget->GetChildren().At(i), shown);
}
} // namespace

// The Quor button floats over the pages in their bottom-right corner: what a page that does
// not scroll lays out there would be covered by it.
TEST_F(LobbyPages, ThePagesLeaveTheQuorButtonsCornerFree)
{
    server.shop.coins = 1234;
    server.shop.results = {{1, 20, "Rival"}, {-1, 0, "Other"}, {0, 5, "Third"}};
    server.shop.achievements = {"First win", "Ten wins", "Shopper"};
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    CQuorMenuState* menu = Menu();
    // The button itself: its root is a wider area that lets touches through, for its hints.
    CWidget* quor = menu->Find("//quor_button_root//quor_button");
    ASSERT_NE(nullptr, quor);
    for (const char* name : {"settings_root", "me_root"}) {
        SCOPED_TRACE(name);
        menu->ShowPage(CTorvelString(name), 1);
        Frames(80);
        ASSERT_EQ(name, Page());
        ASSERT_TRUE(quor->IsVisible() && quor->GetParent()->IsVisible());
        const CRect corner = ScreenRectOf(quor);
        std::vector<CWidget*> shown;
        CollectShown(menu->FindInPages((std::string("//") + name).c_str()), &shown);
        EXPECT_GT(shown.size(), 10u);
        for (CWidget* widget : shown) {
            const CRect at = ScreenRectOf(widget);
            const bool overlaps = at.left < corner.right && corner.left < at.right &&
                                  at.top < corner.bottom && corner.top < at.bottom;
            EXPECT_FALSE(overlaps) << Narrow(widget->GetName()) << " under the Quor button";
        }
    }
}

namespace {
// The menu with the platform's language packs the server hands out beside the executable.
class LobbyLanguages : public MenuFixture {
protected:
    void PrepareExeFolder(const std::string& folder) override
    {
        const fs::path served =
            fs::path(THORNET_BINARY_DIR) / "bin" / "lobby-content" / "languages";
        for (const char* code : {"de", "fr", "es"}) {
            const std::string name = std::string("quorlanguage_") + code + ".tvp";
            CopyInPlaceOfLink(served / name, fs::path(folder) / name);
        }
    }
};

void CollectTexts(CWidget* widget, std::vector<CTextWidget*>* texts)
{
    if (!widget) return;
    if (CTextWidget* text = CTextWidget::Cast(widget); text && text->GetTextId() >= 0)
        texts->push_back(text);
    for (int i = 0; i < widget->GetChildren().Count(); ++i)
        CollectTexts(widget->GetChildren().At(i), texts);
}

std::string PathOf(const CWidget* widget)
{
    std::string path;
    for (const CWidget* w = widget; w; w = w->GetParent()) path = "/" + Narrow(w->GetName()) + path;
    return path;
}
} // namespace

// A line breaks between words only: a word wider than its text's place runs over the edge
// of its button or into the next widget, in whichever language.
TEST_F(LobbyLanguages, NoWordOfAnyLanguageIsWiderThanItsPlace)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    CQuorMenuState* menu = Menu();
    CQuorLanguage* language = app->GetLanguage();
    ASSERT_NE(nullptr, language);
    for (const char* code : {"en", "de", "fr", "es"}) {
        SCOPED_TRACE(code);
        if (!language->IsPackKnown(CTorvelString(code))) {
            ASSERT_EQ(TE_OK, language->AddPack(CTorvelString(code)));
        }
        app->ChangeLanguage(CTorvelString(code));
        ASSERT_NE(nullptr, language->GetCurrentPack());
        ASSERT_EQ(code, Narrow(language->GetCurrentPack()->code));
        Frames(3);
        std::vector<CTextWidget*> texts;
        CollectTexts(menu->GetTree(), &texts);
        ASSERT_GT(texts.size(), 100u);
        for (CTextWidget* text : texts) {
            IUIFont* font = text->GetFont();
            if (!font) continue;
            const std::string shown = Narrow(text->GetDisplayText());
            size_t start = 0;
            while (start < shown.size()) {
                size_t end = shown.find_first_of(" \n", start);
                if (end == std::string::npos) end = shown.size();
                const std::string word = shown.substr(start, end - start);
                start = end + 1;
                if (word.empty()) continue;
                // The word is UTF-8: read byte by byte, an accented letter would measure as two.
                CTorvelString measured;
                measured.AssignUtf8(word.c_str());
                EXPECT_LE(font->MeasureWidth(measured), text->GetWidth())
                    << "\"" << word << "\" in " << PathOf(text);
            }
        }
        // Texts the pages fill in themselves, in the places they go.
        const struct {
            const char* path;
            std::vector<int> numbers;
        } filled[] = {{"//list_me//my_result_1", {42, 43, 44}}};
        for (const auto& f : filled) {
            CTextWidget* text = CTextWidget::Cast(menu->FindInPages(f.path));
            ASSERT_NE(nullptr, text) << f.path;
            ASSERT_NE(nullptr, text->GetFont()) << f.path;
            for (int n : f.numbers)
                EXPECT_LE(text->GetFont()->MeasureWidth(language->GetString(n)), text->GetWidth())
                    << "text " << n << " in " << f.path;
        }
    }
}

namespace {
bool InsideButton(const CWidget* widget, const CWidget* stop)
{
    for (const CWidget* w = widget->GetParent(); w && w != stop; w = w->GetParent())
        if (CButton::Cast(const_cast<CWidget*>(w))) return true;
    return false;
}

bool HoldsText(CWidget* widget)
{
    for (int i = 0; i < widget->GetChildren().Count(); ++i) {
        CWidget* child = widget->GetChildren().At(i);
        if (child && (CTextWidget::Cast(child) || HoldsText(child))) return true;
    }
    return false;
}

void CollectToggles(CWidget* widget, std::vector<CToggleButton*>* toggles)
{
    if (!widget) return;
    CToggleButton* toggle = CToggleButton::Cast(widget);
    if (toggle && !CPageButton::Cast(widget)) toggles->push_back(toggle);
    for (int i = 0; i < widget->GetChildren().Count(); ++i)
        CollectToggles(widget->GetChildren().At(i), toggles);
}
} // namespace

// A check box says what it switches: its own label, or a text on its row beside it that is
// no other button's.
TEST_F(LobbyPages, EveryCheckBoxHasALabelOnItsRow)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    std::vector<CToggleButton*> toggles;
    CollectToggles(Menu()->GetTree(), &toggles);
    ASSERT_GT(toggles.size(), 8u);
    for (CToggleButton* toggle : toggles) {
        // The expanding arrows are pictures of what they do. The own items' switch is left
        // to the shop's pages, which are being reworked apart from these.
        if (toggle->GetName() == CTorvelString("arrow") ||
            toggle->GetName() == CTorvelString("enable-item") || HoldsText(toggle))
            continue;
        const CRect at = ScreenRectOf(toggle);
        const CWidget* parent = toggle->GetParent();
        ASSERT_NE(nullptr, parent);
        std::vector<CTextWidget*> texts;
        CollectTexts(const_cast<CWidget*>(parent), &texts);
        bool labelled = false;
        for (CTextWidget* text : texts) {
            const CRect r = ScreenRectOf(text);
            labelled = labelled || (!InsideButton(text, parent) && r.top <= at.CenterY() &&
                                    at.CenterY() < r.bottom);
        }
        EXPECT_TRUE(labelled) << PathOf(toggle) << " has no label";
    }
}

namespace {
// Where a text's drawn line begins and ends on screen, from its alignment.
std::pair<int, int> DrawnSpan(CTextWidget* text)
{
    const CRect at = ScreenRectOf(text);
    const int width = text->GetFont()->MeasureWidth(text->GetDisplayText());
    const int flags = text->GetTextFlags();
    if (flags & 0x40000) return {at.right - width, at.right};
    if (flags & 0x100) {
        const int left = at.left + (at.right - at.left - width) / 2;
        return {left, left + width};
    }
    return {at.left, at.left + width};
}
} // namespace

// The own figures' row reads as three groups in every language: each word stands apart
// from the number or sign before it.
TEST_F(LobbyLanguages, TheOwnFiguresKeepASpaceBetweenTheirGroups)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    CQuorMenuState* menu = Menu();
    CQuorLanguage* language = app->GetLanguage();
    ASSERT_NE(nullptr, language);
    menu->ShowPage(CTorvelString("me_root"), 1);
    ASSERT_TRUE(Run([&] { return menu->OwnPage().GetSelfItem() != nullptr; })) << Page();
    const char* const row[] = {
        "me_wins_label",   "player_wins", "player_wins_percent", "player_wins_percent_sign",
        "me_ties_label",   "my_ties",     "my_ties_percent",     "my_ties_percent_sign",
        "me_losses_label", "my_losses",   "my_losses_percent",   "my_losses_percent_sign"};
    for (const char* code : {"en", "de", "fr", "es"}) {
        SCOPED_TRACE(code);
        if (!language->IsPackKnown(CTorvelString(code))) {
            ASSERT_EQ(TE_OK, language->AddPack(CTorvelString(code)));
        }
        app->ChangeLanguage(CTorvelString(code));
        Frames(3);
        std::vector<CTextWidget*> texts;
        for (const char* name : row) {
            CTextWidget* text =
                CTextWidget::Cast(menu->FindInPages((std::string("//list_me//") + name).c_str()));
            ASSERT_NE(nullptr, text) << name;
            ASSERT_NE(nullptr, text->GetFont()) << name;
            texts.push_back(text);
        }
        const int space = std::max(3, texts[0]->GetFont()->MeasureWidth(CTorvelString(" ")));
        for (size_t i = 1; i < texts.size(); ++i) {
            // A sign follows its number closely; a word or a number keeps a space.
            if (std::string(row[i]).find("sign") != std::string::npos) continue;
            const int gap = DrawnSpan(texts[i]).first - DrawnSpan(texts[i - 1]).second;
            EXPECT_GE(gap, space) << row[i - 1] << " runs into " << row[i];
        }
    }
}
