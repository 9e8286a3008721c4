// The account pages of the executable as built when a person gets them wrong: a short
// name, the terms not accepted, a bad e-mail address and a short password each keep the
// person on the page where the mistake is, and the account is made once all is right.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {
using namespace thornet_e2e;

// A page of the account pages is shown: its own button stands where the layout puts it,
// with its blue face, and no page saying that the login failed covers it.
bool PageWithButton(const Shot& s, const char* button)
{
    const Box b = BoxOf(button);
    double m[3];
    // Below a long label's letters, where the face shows whatever the label says.
    s.Mean(ThornetBoxAround({b.x0 + (b.x1 - b.x0) / 10, b.y0 + (b.y1 - b.y0) * 4 / 5}, 2), m);
    return m[2] > 140 && m[2] > m[0] + 50;
}

bool Light(const Shot& s, Point p)
{
    double m[3];
    s.Mean(ThornetBoxAround(p, 2), m);
    return m[0] > 170 && m[1] > 170 && m[2] > 170;
}

// The page that says a login failed, with its Try again button: its panel's own edges,
// which no account page's panel shares, show where the account pages' buttons may stand.
bool LoginErrorShown(const Shot& s)
{
    const Box panel = BoxOf("loginscreen_error/error_panel");
    const int middle = (panel.y0 + panel.y1) / 2;
    return Light(s, {panel.x0 + 10, middle}) && !Light(s, {panel.x1 + 12, middle}) &&
           PageWithButton(s, "loginscreen_error/button_tryagain");
}

TEST(ThornetAccountPages, EachInputMistakeKeepsItsPageAndTheAccountIsMadeOnceAllIsRight)
{
    std::filesystem::remove_all(Home());
    Player player;
    START_OR_SKIP(player, "account.log");
    player.Until("account_1_intro.png", 10s, [](const Shot& s) { return s.Colours(s.All()) > 8; });
    ASSERT_TRUE(ReachLoginPage(player, "account_2_"));
    SavePage(player.Take(), "account_loginscreen_root");
    ASSERT_TRUE(TapToPage(player, At("loginscreen_root/register_button")));

    // Each mistake in turn on its page: what is typed or tapped, the button that goes on,
    // the page's line that says what is wrong, what mends it, and whether the mended page is
    // left by that button for the next one. A refused field starts empty again, so the mend
    // is typed without clearing it first: typing after the mistake would spoil the account.
    struct Mistake {
        const char* what;
        const char* field; // typed into ("" for none: the mistake is a box left clear)
        const char* wrong;
        const char* button;
        const char* line;
        const char* mend; // typed into the field instead, or tapped when it has none
        bool onwards;
    };
    const char* const emailLine = "loginscreen_email/text_inputerror";
    const Mistake mistakes[] = {
        {"a short name", "loginscreen_playername/input_playername", "ab",
         "loginscreen_playername/playername_next", "loginscreen_playername/text_usernametaken",
         "accountmaker", true},
        {"the terms not accepted", "", "terms", "loginscreen_confirm/button_email",
         "loginscreen_confirm/text_inputerror", "loginscreen_confirm/button_agree", true},
        {"an e-mail address the server refuses", "loginscreen_email/input_email", "nobody",
         "loginscreen_email/email_create", emailLine, "accountmaker@example.org", false},
        {"a character an e-mail address cannot hold", "loginscreen_email/input_email", "no@body!",
         "loginscreen_email/email_create", emailLine, "accountmaker@example.org", false},
        {"a short password", "loginscreen_email/input_password", "abc",
         "loginscreen_email/email_create", emailLine, "pass1234", false},
    };
    const Box all{0, 0, kWidth, kHeight};
    // What each field holds, so that only that much is taken back before new typing.
    std::map<std::string, std::string> typed;
    const auto retype = [&](const char* field, const char* text) {
        player.Tap(At(field));
        for (size_t i = 0; i < typed[field].size(); ++i) player.Key("BackSpace");
        player.Type(text);
        typed[field] = text;
    };
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.what);
        // A field being typed into blinks its cursor: the page is at rest when its button is.
        const Shot page = WaitStill(player, BoxOf(m.button));
        ASSERT_TRUE(PageWithButton(page, m.button)) << "not on the page of the mistake";
        const std::string button = m.button;
        SavePage(page, "account_" + button.substr(0, button.find('/')));
        if (*m.field) retype(m.field, m.wrong);
        // An e-mail address is tried with a good password beside it.
        if (std::string(m.field) == "loginscreen_email/input_email")
            retype("loginscreen_email/input_password", "pass1234");
        WaitStill(player, BoxOf(m.button));
        const Shot before = WaitStill(player, BoxOf(m.line));
        player.Tap(At(m.button));
        // The page stays and says what is wrong; nothing typed on the pages before is lost.
        const bool said = WaitChange(player, before, BoxOf(m.line), 0.02, 10s);
        const Shot after = WaitStill(player, BoxOf(m.button));
        player.Save(after, std::string("account_mistake_") + m.wrong + ".png");
        EXPECT_FALSE(LoginErrorShown(after)) << m.what << " left its page for the login error";
        ASSERT_TRUE(PageWithButton(after, m.button)) << "the page went away";
        EXPECT_TRUE(said && ThornetChanged(before, after, BoxOf(m.line)) > 0.02)
            << "no message on the page";
        SavePage(after, std::string("account_error_") + m.wrong);
        if (*m.field) {
            player.Tap(At(m.field));
            player.Type(m.mend);
            typed[m.field] = m.mend;
        } else {
            player.Tap(At(m.mend));
        }
        if (m.onwards) {
            ASSERT_TRUE(TapToPage(player, At(m.button))) << "the mended page stays";
        }
    }
    // All right now: the account is made.
    WaitStill(player, BoxOf("loginscreen_email/email_create"));
    player.Tap(At("loginscreen_email/email_create"));
    player.Until("account_3_made.png", 30s, [](const Shot& s) {
        return PageWithButton(s, "loginscreen_thank/thank_close") || LoginErrorShown(s);
    });
    ASSERT_TRUE(player.Passed()) << "no page after making the account";
    SavePage(WaitStill(player, all), "account_loginscreen_thank");
    EXPECT_FALSE(LoginErrorShown(player.Take())) << "the account was refused\n"
                                                 << player.Lobby().Log();
    // The name as mended, not the mistake with the mend after it.
    EXPECT_EQ(CountLines(player.Lobby().Log(), " accountmaker registered"), 1)
        << player.Lobby().Log();
}
} // namespace
