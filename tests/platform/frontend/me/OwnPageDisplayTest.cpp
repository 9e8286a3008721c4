// The own page on the real pages with the loopback test server's scripted answers: match
// results by outcome, achievement rows, the own record and avatar, the own tournament
// scores, the scores of other views, and the image-and-link buttons.
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorLanguage.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/layouts/GridLayout.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/layouts/SlideArea.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/WebButton.h"
#include "tests/platform/frontend/MenuFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace menu_fixture;
using Server = CLobbyServer;

// Sets the scripted server's answers, opens the guest's own page and reads back what the widgets
// show. A guest is logged in before each test, and most tests fill server.shop before the page or
// a request asks for it, since an answer is built from what the script holds at that time.
// Requests then travel through the session, and Run waits for a visible result or a request count
// before anything is compared. Widgets are looked up by path on each check, while the own item's
// pointer is kept by the own page and becomes null on unload.
class OwnPage : public MenuFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to finish first, because the login needs its running menu. A skip or
        // fatal failure in there returns from the base method alone, so it is checked here before
        // going on.
        MenuFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    }
    CWidget* Find(const std::string& path) { return Menu()->FindInPages(path.c_str()); }
    CTextWidget* Text(const std::string& path) { return CTextWidget::Cast(Find(path)); }
    std::string TextAt(const std::string& path)
    {
        CTextWidget* t = Text(path);
        return t ? Narrow(t->GetText()) : "<none>";
    }
    // Opens the own page and waits for its item and the answers it asked for.
    void OpenOwnPage()
    {
        Menu()->ShowPage(CTorvelString("me_root"), 1);
        ASSERT_TRUE(Run([&] { return Menu()->OwnPage().GetSelfItem() != nullptr; })) << Page();
        // Received counts requests that reached the server, not answers that came back. The 20
        // frames after it give the answers time to arrive and be shown.
        ASSERT_TRUE(Run([&] { return server.Received(74) && server.Received(10); }));
        Frames(20);
    }
    CWidget* ListOfScores() { return Find("//tournament_scores_list"); }
    // Gives the score entries in list order as name=value, such as "me_score_Spring=10". Children
    // whose name does not begin with "me_score_" are passed over, so the size of the result is the
    // number of scores shown.
    std::vector<std::string> ScoreClones()
    {
        std::vector<std::string> out;
        CTorvelArray<CWidget*>& children = ListOfScores()->GetChildren();
        for (int i = 0; i < children.Count(); ++i)
            if (Narrow(children.At(i)->GetName()).rfind("me_score_", 0) == 0)
                out.push_back(Narrow(children.At(i)->GetName()) + "=" +
                              Narrow(CTextWidget::Cast(children.At(i)->FindChild(
                                                           CTorvelString("score_number"), -1))
                                         ->GetText()));
        return out;
    }
};
} // namespace

// Walks the own item through its whole life in one test: filled by the page's answers, given a
// record and avatar, refreshed, then unloaded. The order matters, as the last check relies on the
// "Lost" that the first answers wrote.
TEST_F(OwnPage, ResultsByOutcomeAchievementsAndCoinsFillTheOwnItem)
{
    // The first number is the outcome: -1 is lost, 0 a draw and 1 won. The values 2 and -5 lie
    // outside these and must leave the result text empty, while points and opponent are still
    // filled in.
    server.shop.results = {{-1, 12, "Ann"},
                           {0, 5, "Bob"},
                           {1, 30, "$COLOR=0xFF0000FFCy"},
                           {2, 7, "Dee"},
                           {-5, 9, "Eve"}};
    server.shop.achievements = {"First win", "Ten wins", "Shopper"};
    // The coins are added before the page opens, so that its first answers already carry 480. The
    // same amount is later expected in three places: the own item, the shop and the dialog for
    // more coins.
    EXPECT_EQ(server.Store().AddCoins(Menu()->GetSession()->GetOwnPlayerId(), 480), TE_OK);
    ASSERT_NO_FATAL_FAILURE(OpenOwnPage());
    struct {
        int row;
        const char* result;
        uint32_t colour; // 0: the layout's own
        const char* points;
        const char* opponent;
    } rows[] = {
        {1, "Lost", 0xFFFF0000u, "12", "Ann"},
        {2, "Draw", 0xFFFFCC00u, "5", "Bob"},
        {3, "Won", 0xFF00FF00u, "30", "$COLOR=0xFF0000FFCy"},
        {4, "", 0, "7", "Dee"},
        {5, "", 0, "9", "Eve"},
    };
    const std::string item = "//list_me//";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const std::string n = std::to_string(r.row);
        EXPECT_EQ(r.result, TextAt(item + "my_result_" + n));
        EXPECT_EQ(r.points, TextAt(item + "my_points_" + n));
        EXPECT_EQ(r.opponent, TextAt(item + "my_opponent_" + n));
        // Rows with an unknown outcome carry 0 here and skip the colour checks. For the known ones
        // the points take the same colour as the result.
        if (r.colour) {
            EXPECT_EQ(r.colour, Text(item + "my_result_" + n)->GetColour());
            EXPECT_EQ(r.colour, Text(item + "my_points_" + n)->GetColour());
        }
    }
    // Equal text does not show how the name is drawn. The flag keeps the "$COLOR=" at the start of
    // this opponent's name from being taken as a colour code.
    EXPECT_TRUE(Text(item + "my_opponent_3")->GetTextFlags() & TE_TEXT_NO_COLOR_CODES);

    // Three achievements go into five slots, so slots 4 and 5 must have an empty title and no
    // image.
    const char* titles[] = {"First win", "Ten wins", "Shopper", "", ""};
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(titles[i - 1], TextAt("//my_achievement_" + std::to_string(i)));
        CImageWidget* image =
            CImageWidget::Cast(Find("//my_achievement_image_" + std::to_string(i)));
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(i <= 3, image->GetImage() != nullptr);
    }
    EXPECT_FALSE(Find(item + "my_results_none")->IsVisible());
    EXPECT_FALSE(Find(item + "my_achievements_none")->IsVisible());
    EXPECT_EQ("480", TextAt("//list_me//quorcoins_amount"));
    EXPECT_EQ("480", TextAt("//shop_root//quorcoins_amount"));
    EXPECT_EQ("480", TextAt("//generic_error_dialog_more_coins//coins-value"));

    // The own record and avatar, as the own player-list answer brings them.
    CQuorPlayerListItem own;
    own.id = 1001;
    own.name = CTorvelString("Guest1001");
    own.flags = 0x20;
    own.wins = 3;
    own.ties = 1;
    own.losses = 2;
    const std::string avatar = SquarePng(0xFF20C040u);
    // The reply handler is called directly with the own page as its first argument, so the record
    // and the picture bytes arrive together without a request to the server.
    CQuorOwnPageRoom::OnSelfAvatarReply(&Menu()->OwnPage(), 32, 0, 1, nullptr, &own, avatar.data(),
                                        static_cast<int>(avatar.size()));
    EXPECT_EQ("Guest1001", TextAt(item + "player_name"));
    EXPECT_EQ("3", TextAt(item + "player_wins"));
    // There are 3 + 1 + 2 = 6 games. Three wins make 50 percent, and one tie makes 16.67, which is
    // shown as 16 because the fraction is cut off, not rounded.
    EXPECT_EQ("50", TextAt(item + "player_wins_percent"));
    EXPECT_EQ("16", TextAt(item + "my_ties_percent"));
    CImageWidget* picture = CImageWidget::Cast(Find(item + "player_avatar"));
    ASSERT_NE(nullptr, picture);
    EXPECT_NE(nullptr, picture->GetImage());
    Frames(5);
    Capture("own_page.png");

    // A refresh from a widget inside the item drops its record and asks again for it.
    CWidget* self = Menu()->OwnPage().GetSelfItem();
    // The count is taken before the action, so the wait below needs a new request and is not met
    // by those sent when the page opened.
    const int queries = server.Received(74);
    Menu()->RunAction("refresh_self", Find(item + "player_name"));
    EXPECT_EQ(self, Menu()->OwnPage().GetSelfItem());
    // The item widget itself stays and its record is gone at once. This is checked before more
    // frames run, because the new answer may fill the record again.
    EXPECT_EQ(0u, self->GetUserData());
    ASSERT_TRUE(Run([&] { return server.Received(74) > queries; }));

    // Without the own item the answers land nowhere.
    Menu()->RunAction("unload_self", nullptr);
    EXPECT_EQ(nullptr, Menu()->OwnPage().GetSelfItem());
    CQuorMatchResult late;
    late.values[1] = 1;
    // Result index 0 belongs to the row numbered 1. With no own item the call must neither crash
    // nor write, so the row keeps the "Lost" it had before.
    Menu()->OwnPage().SetResult(0, late);
    EXPECT_EQ("Lost", TextAt(item + "my_result_1"));
}

// A new player without results or achievements reads "None" under each title.
TEST_F(OwnPage, ANewPlayersEmptyResultsAndAchievementsSayNone)
{
    // Both lists are emptied before the page opens, as its first answers are what decides whether
    // the "None" labels show.
    server.shop.results = {};
    server.shop.achievements = {};
    ASSERT_NO_FATAL_FAILURE(OpenOwnPage());
    for (const char* name : {"my_results_none", "my_achievements_none"}) {
        SCOPED_TRACE(name);
        CWidget* none = Find(std::string("//list_me//") + name);
        ASSERT_NE(nullptr, none);
        EXPECT_TRUE(none->IsVisible());
        EXPECT_EQ("None", Narrow(CTextWidget::Cast(none)->GetDisplayText()));
    }
    EXPECT_EQ("", TextAt("//list_me//my_result_1"));
    EXPECT_EQ("", TextAt("//my_achievement_1"));
}

// Scores stand two to a row, so five names need 2 + 2 + 1, which is three rows. A repeated answer
// must reuse the entries it finds: cloning them again would add rows and make the item taller
// every time.
TEST_F(OwnPage, FiveTournamentNamesGiveThreeRowsThatASecondAnswerLeavesAsTheyAre)
{
    ASSERT_NO_FATAL_FAILURE(OpenOwnPage());
    CGridLayout* list = CGridLayout::Cast(ListOfScores());
    ASSERT_NE(nullptr, list);
    CWidget* item = Menu()->OwnPage().GetSelfItem();
    // Measured before any scores: the own record's answer asks for them by itself.
    const int listHeight = list->GetHeight();
    // Together with the list's height this is the baseline for the growth checks below, so both
    // have to be read before the scores are requested.
    const int itemHeight = item->GetHeight();
    server.shop.scoreNames = {"Spring", "Summer", "Autumn", "Winter", "Cup"};
    // The entry under -1 reaches the own view. The entry under 4242 at the end of the test belongs
    // to someone else and must not.
    server.shop.scores = {{-1, {10, 20, 30, 40, 50}}};
    const std::vector<std::string> expected = {"me_score_Spring=10", "me_score_Summer=20",
                                               "me_score_Autumn=30", "me_score_Winter=40",
                                               "me_score_Cup=50"};
    CTorvelIntArray own;
    own.SetAt(0, Menu()->GetSession()->GetOwnPlayerId());
    // Heights are kept for both answers, so that the second can be compared with the first as well
    // as with the baseline.
    int heights[2] = {0, 0}, items[2] = {0, 0};
    for (int answer = 0; answer < 2; ++answer) {
        SCOPED_TRACE(answer);
        const int before = server.Received(16);
        Menu()->GetSession()->RequestTournamentScores(own, 1, 0);
        ASSERT_TRUE(Run([&] { return ScoreClones().size() == 5 && server.Received(14) > before; }));
        Frames(10);
        EXPECT_EQ(3, list->GetRows());
        EXPECT_EQ(expected, ScoreClones());
        heights[answer] = list->GetHeight();
        items[answer] = item->GetHeight();
    }
    // The empty list is as tall as one row, so three rows make three times that height.
    EXPECT_EQ(3 * listHeight, heights[0]);
    EXPECT_EQ(heights[0], heights[1]);
    // The item grows by all three rows, not by two, so the empty list's height is not part of the
    // item's height before the scores come.
    EXPECT_EQ(itemHeight + 3 * listHeight, items[0]);
    EXPECT_EQ(items[0], items[1]);
    EXPECT_EQ(heights[0], Find("//tournament_container")->GetHeight());
    // The scores lie at the foot of the own item.
    CSlideArea::Cast(Find("//list_me"))
        ->ScrollTo(0, item->GetHeight() - Find("//list_me")->GetHeight(), 0.0f);
    Frames(5);
    Capture("own_page_scores.png");

    // Another player's scores for the own view change nothing.
    server.shop.scores = {{4242, {1, 2, 3, 4, 5}}};
    Menu()->GetSession()->RequestTournamentScores(own, 1, 0);
    // Nothing visible is expected to happen, so there is no condition to wait for. A fixed run of
    // frames gives the answer time to arrive and do harm if it could.
    Frames(30);
    EXPECT_EQ(expected, ScoreClones());
}

// The lobby's two tournament figures make one row of scores, which grows the item: with it
// the item's panel, its foot and the scores in it still stand inside the list and the window.
TEST_F(OwnPage, OneRowOfTournamentScoresLeavesTheOwnItemInsideTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenOwnPage());
    CWidget* item = Menu()->OwnPage().GetSelfItem();
    const int itemHeight = item->GetHeight();
    // Two names fill exactly one row, the smallest growth that a pair of scores can cause.
    server.shop.scoreNames = {"Points", "Wins"};
    server.shop.scores = {{-1, {3, 1}}};
    CTorvelIntArray own;
    own.SetAt(0, Menu()->GetSession()->GetOwnPlayerId());
    Menu()->GetSession()->RequestTournamentScores(own, 1, 0);
    ASSERT_TRUE(Run([&] { return ScoreClones().size() == 2; }));
    Frames(10);
    // Without this the checks below could pass on an item that never grew, and would then say
    // nothing about the scores.
    ASSERT_GT(item->GetHeight(), itemHeight) << "the scores did not grow the item";
    const CRect panel = ScreenRectOf(item);
    const CRect list = ScreenRectOf(Find("//list_me"));
    const CRect scores = ScreenRectOf(Find("//tournament_scores_root"));
    // Screen coordinates grow downwards, so a smaller or equal bottom means that the inner
    // rectangle ends inside the outer one.
    EXPECT_LE(panel.bottom, list.bottom) << "the list cuts the panel's foot off";
    EXPECT_LE(panel.bottom, kHeight) << "the window cuts the panel's foot off";
    EXPECT_LE(scores.bottom, panel.bottom) << "the scores hang below the panel";
    Capture("own_page_one_row.png");
}

// Follows three answers to their widgets: the tournament button with a separate icon and label,
// the button for more games that holds its picture itself, and one whose bytes are no picture.
TEST_F(OwnPage, TheImageAndLinkButtonsTakeTheirPictureLinkAndLabel)
{
    const std::string picture = SquarePng(0xFFE0A020u);
    server.shop.imageLinks["tournaments"] = {picture, "https://example.test/cup"};
    server.shop.imageLinks["moregames"] = {picture, "https://example.test/more"};
    // These bytes cannot be decoded. The link is well formed, so what is tested is that a bad
    // picture leaves no surface behind under its name.
    server.shop.imageLinks["other"] = {"not a picture", "https://example.test/x"};
    // The label the lobby's catalogue gives the button.
    server.shop.imageLinkLabel = "Tournaments";
    Menu()->ShowPage(CTorvelString("me_root"), 1);
    for (const char* key : {"tournaments", "moregames", "other"})
        Menu()->GetSession()->RequestImageAndLink(CTorvelString(key), CTorvelString());
    CWebButton* tournaments = CWebButton::Cast(Find("//button-tournaments"));
    ASSERT_NE(nullptr, tournaments);
    // Three keys were requested, so at least three requests must have come in. The button's
    // visibility shows that an answer was applied too.
    ASSERT_TRUE(Run([&] { return tournaments->IsVisible() && server.Received(51) >= 3; }));
    Frames(20);
    EXPECT_EQ("https://example.test/cup", Narrow(tournaments->GetURL()));
    EXPECT_EQ("Tournaments", TextAt("//label-tournament"));
    // Centred beside the cup, it keeps clear of the button's rim on the right: 1% of the
    // page's width.
    CTextWidget* label = Text("//label-tournament");
    ASSERT_NE(nullptr, label->GetFont());
    // This is the space left over in the label's box. The text is centred, so half of it lies on
    // either side: with a window 800 wide, at least 8 pixels are needed per side, or 16 in total.
    const int free = label->GetWidth() - label->GetFont()->MeasureWidth(label->GetDisplayText());
    EXPECT_GE(free / 2, kWidth / 100) << free << " pixels beside the label";
    EXPECT_NE(nullptr, CImageWidget::Cast(Find("//cl-icon-tournament"))->GetImage());
    CWebButton* more = CWebButton::Cast(Find("//button_moregames"));
    EXPECT_EQ("https://example.test/more", Narrow(more->GetURL()));
    EXPECT_NE(nullptr, more->GetImage());
    // The picture is kept in the resource manager under "imageandlink_" and the key. The button
    // must show that same surface, not a second copy, and the one found here is given back after
    // the comparison.
    CTorvelSurface* cached =
        app->GetResourceManager().FindSurface(CTorvelString("imageandlink_moregames"));
    EXPECT_EQ(more->GetImage(), cached);
    app->GetResourceManager().ReleaseSurface(&cached);
    EXPECT_EQ(nullptr, app->GetResourceManager().FindSurface(CTorvelString("imageandlink_other")));
}

// The lobby's words are on the picture links, in the language it was told: after a switch
// the buttons show the answers in the new language, and still open their links.
TEST_F(OwnPage, ALanguageChangeBringsThePictureLinksOfTheNewLanguage)
{
    const uint32_t english = 0xFFE0A020u, german = 0xFF2060E0u;
    server.shop.imageLinks["tournaments"] = {SquarePng(english), "https://example.test/cup"};
    server.shop.imageLinks["moregames"] = {SquarePng(english), "https://example.test/more"};
    server.shop.imageLinkLabel = "Tournaments";
    Menu()->ShowPage(CTorvelString("me_root"), 1);
    for (const char* key : {"tournaments", "moregames"})
        Menu()->GetSession()->RequestImageAndLink(CTorvelString(key), CTorvelString());
    CWebButton* more = CWebButton::Cast(Find("//button_moregames"));
    CImageWidget* cup = CImageWidget::Cast(Find("//cl-icon-tournament"));
    ASSERT_TRUE(more && cup);
    // Reads one pixel inside the picture, or 0 when the widget has no image. A result of 0
    // therefore stands for "no picture" in the checks below.
    auto colour = [](CImageWidget* w) {
        return w->GetImage() ? w->GetImage()->GetPixel(8, 8) : 0u;
    };
    ASSERT_TRUE(
        Run([&] { return TextAt("//label-tournament") == "Tournaments" && more->GetImage(); }));
    // Later comparisons use the pixel read back from the widget, not the constant given to
    // SquarePng, so they do not depend on how a surface stores its colours.
    const uint32_t shownEnglish = colour(more);
    ASSERT_NE(0u, shownEnglish);
    EXPECT_EQ(shownEnglish, colour(cup));

    // The new answers must be in place before the language changes, because the change itself
    // sends the requests again.
    server.shop.imageLinks["tournaments"] = {SquarePng(german), "https://example.test/pokal"};
    server.shop.imageLinks["moregames"] = {SquarePng(german), "https://example.test/mehr"};
    server.shop.imageLinkLabel = "Turniere";
    const int asked = server.Received(51);
    app->ChangeLanguage(CTorvelString("de"));
    ASSERT_EQ("de", Narrow(app->GetLanguage()->GetCurrentPack()->code));
    // Two keys were shown, so two more requests are expected. With 4 before the switch, the wait
    // ends at 6.
    ASSERT_TRUE(Run([&] { return server.Received(51) >= asked + 2; }))
        << "the links were not asked for again";
    // The two answers can arrive at different times, so the wait covers the label and both
    // pictures together.
    EXPECT_TRUE(Run([&] {
        return TextAt("//label-tournament") == "Turniere" && colour(more) != shownEnglish &&
               colour(cup) != shownEnglish;
    })) << "the pictures or the label kept the language before";
    // A widget that lost its picture reads 0, which also differs from the English colour. This
    // check rules that case out.
    EXPECT_NE(0u, colour(more));
    EXPECT_EQ(colour(more), colour(cup));
    EXPECT_EQ("https://example.test/mehr", Narrow(more->GetURL()));
    EXPECT_EQ("https://example.test/pokal",
              Narrow(CWebButton::Cast(Find("//button-tournaments"))->GetURL()));
    // The name in the resource manager is the same in both languages, so it must now lead to the
    // new picture that the button shows, not to the one from before the switch.
    CTorvelSurface* cached =
        app->GetResourceManager().FindSurface(CTorvelString("imageandlink_moregames"));
    EXPECT_EQ(more->GetImage(), cached);
    app->GetResourceManager().ReleaseSurface(&cached);
}
