// Challenges between two instances of the executable as built, beside the real lobby
// program, that do not become a match: one declined by the challenged guest, whose hint to
// make an account was up, and one withdrawn by the challenger, while the toast is up and
// while its page is open.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
using namespace thornet_e2e;

const Box kCancel = ThornetBoxAround(At("challenge_waiting/waiting_cancel"), 8);

// The page of a challenge received: its green Accept button.
bool ReceivedShown(const Shot& s)
{
    double m[3];
    s.Mean(ThornetBoxAround(At("challenge_received/accept_button"), 4), m);
    return m[1] > 120 && m[1] > m[0] + 40 && m[1] > m[2] + 40;
}

// A new guest's hint to make an account: its near-white face left of its text.
const Box kJoinHint = BoxOf("quor_button_root/bubble_join");
bool JoinHintShown(const Shot& s)
{
    double m[3];
    s.Mean(ThornetBoxAround({kJoinHint.x0 + 13, (kJoinHint.y0 + kJoinHint.y1) / 2}, 1), m);
    return m[0] > 225 && m[1] > 225 && m[2] > 225;
}

// The part of Decline where the join hint lies over the game's menu.
Box DeclineUnderTheHint()
{
    const Box d = BoxOf("challenge_received/reject_button");
    return {std::max(d.x0, kJoinHint.x0), std::max(d.y0, kJoinHint.y0),
            std::min(d.x1, kJoinHint.x1), std::min(d.y1, kJoinHint.y1)};
}

// The guest is back at the game's menu from the page it was shown: its play button where it
// was and its blue help button beside it, no page of a challenge over them.
bool GameMenuBack(const Shot& page, const Shot& s, const Layout& l)
{
    double m[3];
    s.Mean(ThornetBoxAround(l.help, 25), m);
    const Box play = ThornetBoxAround(l.play, 40);
    return ThornetChanged(page, s, play) > 0.3 && s.Colours(play) > 20 && m[2] > m[0] + 40 &&
           m[2] > m[1] && !ReceivedShown(s);
}

TEST(ThornetChallenges, ADeclinedChallengeTellsTheChallengerAndLeavesTheGuestAtTheGame)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    OnlinePair pair;
    Shot menus[2];
    ASSERT_TRUE(pair.Start(l, menus, "declined", "chloe"));
    // The new guest's hint is up at the game's menu, where Decline will be.
    const Box under = DeclineUnderTheHint();
    ASSERT_TRUE(under.x0 < under.x1 && under.y0 < under.y1) << "the hint lies beside Decline";
    pair.b.Until("declined_b_1_hint.png", 20s, JoinHintShown);
    ASSERT_TRUE(pair.b.Passed()) << "no hint to make an account for the new guest";
    ASSERT_TRUE(pair.OpenPlayers("declined"));
    ASSERT_TRUE(pair.SendChallenge("declined"));
    ASSERT_TRUE(pair.OpenReceived("declined"));
    const Shot waiting = pair.a.Take();
    const Shot received = WaitStill(pair.b, under);
    ASSERT_TRUE(ReceivedShown(received));
    EXPECT_TRUE(Labelled(received, "challenge_received/reject_text")) << "Decline is blank";
    // Decline's blue face where the hint stood, no white of the hint over it.
    double face[3];
    received.Mean(under, face);
    EXPECT_TRUE(face[2] > face[0] + 40 && face[0] < 200) << "the join hint covers Decline";
    pair.b.Tap({(under.x0 + under.x1) / 2, (under.y0 + under.y1) / 2});
    // The challenger's wait ends with the refusal said in a toast.
    const Shot refused = pair.a.Until("declined_a_6_refused.png", 20s, [&](const Shot& s) {
        return ThornetChanged(waiting, s, kCancel) > 0.5 && ToastSaysSomething(s);
    });
    EXPECT_TRUE(pair.a.Passed()) << "the challenger was not told\n" << pair.lobby.Log();
    SavePage(refused, "toast_challenge_declined");
    // The guest's page closes over the game it was at.
    pair.b.Until("declined_b_5_back.png", 15s,
                 [&](const Shot& s) { return GameMenuBack(received, s, l); });
    EXPECT_TRUE(pair.b.Passed()) << "the guest did not come back to the game";
    // The answer reached a challenge the lobby held, and no match began.
    const std::string log = pair.lobby.Log();
    EXPECT_EQ(CountLines(log, "to no challenge"), 0) << log;
    EXPECT_EQ(CountLines(log, "match in room"), 0) << log;
    EXPECT_TRUE(pair.a.Running() && pair.b.Running());
}

TEST(ThornetChallenges, AWithdrawnChallengeTakesTheToastAndThePageAwayFromTheChallenged)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    OnlinePair pair;
    Shot menus[2];
    ASSERT_TRUE(pair.Start(l, menus, "withdrawn", "dario"));
    ASSERT_TRUE(pair.OpenPlayers("withdrawn"));
    const Toast toast = ToastShown("toast_icon_challenge");
    // Withdrawn while the toast is up: its challenge icon goes, the withdrawal is said, and a
    // touch where it was opens no challenge.
    ASSERT_TRUE(pair.SendChallenge("withdrawn"));
    const Shot offered = pair.b.Take();
    // The withdrawal's toast is up for a few seconds only: it is watched for from the tap on,
    // and the challenger's page after it, which stays.
    const Shot waiting = WaitStill(pair.a, kCancel);
    pair.a.Tap(At("challenge_waiting/waiting_cancel"));
    pair.b.Until("withdrawn_b_5_toast_gone.png", 20s, [&](const Shot& s) {
        return ThornetChanged(offered, s, toast.icon) > 0.3 && ToastSaysSomething(s);
    });
    ASSERT_TRUE(pair.b.Passed()) << "the challenge's toast stayed\n" << pair.lobby.Log();
    SavePage(WaitStill(pair.b, toast.icon), "toast_challenge_withdrawn");
    pair.a.Until("withdrawn_a_5_cancelled.png", 15s,
                 [&](const Shot& s) { return ThornetChanged(waiting, s, kCancel) > 0.5; });
    ASSERT_TRUE(pair.a.Passed()) << "Cancel did not leave the waiting page";
    const Shot said = pair.b.Take();
    pair.b.Tap(toast.centre);
    ASSERT_TRUE(WaitNoToast(pair.b));
    const Shot after = WaitSettled(pair.b, said.All(), 10s);
    EXPECT_FALSE(ReceivedShown(after)) << "a challenge page opened";
    // Withdrawn while its page is open: the page closes over the game.
    ASSERT_TRUE(pair.SendChallenge("withdrawn_again"));
    ASSERT_TRUE(pair.OpenReceived("withdrawn_again"));
    const Shot received = pair.b.Take();
    pair.a.Tap(At("challenge_waiting/waiting_cancel"));
    pair.b.Until("withdrawn_b_6_page_closed.png", 20s,
                 [&](const Shot& s) { return GameMenuBack(received, s, l); });
    EXPECT_TRUE(pair.b.Passed()) << "the challenge's page stayed\n" << pair.lobby.Log();
    SavePage(pair.b.Take(), "challenge_withdrawn_closed");
    // No answer went to a challenge the lobby no longer held.
    const std::string log = pair.lobby.Log();
    EXPECT_EQ(CountLines(log, "to no challenge"), 0) << log;
    EXPECT_EQ(CountLines(log, "match in room"), 0) << log;
}
} // namespace
