// The challenges as a guest meets them, under an Xvfb of its own, with the built packs, the
// real session and the loopback test server: their time-outs on the menu's own clock, the
// answers, a refused player list, a received challenge and one between two players.
#include "tests/platform/frontend/players/PlayersDisplayFixture.h"

using namespace menu_fixture;
using namespace players_display;

// Sends, receives and answers challenges through the menu's handlers, the lobby's messages and
// direct calls to the challenge room, then checks what the server got and what the guest sees. The
// state they turn on is the challenge timer, the challenge id, the current page and the queue of
// toasts. Counts are taken before an action and compared after it, because the server's totals run
// on through a test. Drain and Settle stand between an action and its checks so that messages can
// get through, and Toasts is called ahead of a case to keep earlier toasts out of it.
TEST_F(PlayersDisplay, ChallengesTimeOutOnTheMenusClock)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    CQuorMenuState* menu = Menu();
    const int own = Session()->GetOwnPlayerId();
    // An open challenge runs 30 seconds and one to chosen players 20. In the second case both
    // kinds are started, so its time-out has to end both: one withdrawal for the open one and one
    // answer for the chosen one.
    struct Case {
        const char* name;
        bool openFirst; // an open challenge runs when the players are chosen
        int chosen[2];  // list indexes, -1 for none
        float timeout;
        int withdraws;  // 9 sent at the time-out
        int ownAnswers; // own-id 40 sent at the time-out
        const char* pageAfter;
    } cases[] = {
        {"any opponent", false, {-1, -1}, 30.0f, 1, 0, "players_root"},
        {"chosen after an open one", true, {3, -1}, 20.0f, 1, 1, "players_root"},
        {"two chosen players", false, {2, 4}, 20.0f, 0, 1, "players_root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shown afresh for each case, so that choices made in the case before do not
        // carry over.
        Handlers("show_playerlist_items", nullptr);
        // Index 4 is the highest that a case picks. An item without its record has no player to
        // challenge yet.
        ASSERT_TRUE(Run([&] { return Record(Item(0, 4)) != nullptr; }));
        Settle();
        Toasts();
        // The three totals from before the case. Later checks add the expected number to them, as
        // with withdrawals + 1 for an open challenge.
        const int requests = server.Received(kTagChallengeRequest);
        const int withdrawals = server.Received(kTagMatchWithdraw);
        const int answers = server.Received(kTagChallengeAnswer);
        if (c.openFirst)
            Handlers("send_challenge", menu->Find("//players_root//any_player_button"));
        std::vector<int> expected;
        for (int index : c.chosen) {
            if (index < 0) continue;
            // Choosing a player brings up the waiting page. The menu goes back to the list before
            // the next press, as a guest would to choose another player.
            if (Page() == "challenge_waiting")
                menu->GetPageView()->Navigate(CTorvelString(":back"));
            Handlers("send_challenge", In(Item(0, index), "button_challenge"));
            // Pressing twice names the player once.
            if (Page() == "challenge_waiting")
                menu->GetPageView()->Navigate(CTorvelString(":back"));
            Handlers("send_challenge", In(Item(0, index), "button_challenge"));
            // The id is noted once for the two presses. With indexes 2 and 4 the expected list is
            // kFirstListedId + 2 and kFirstListedId + 4, in the order chosen.
            expected.push_back(kFirstListedId + index);
        }
        if (expected.empty())
            Handlers("send_challenge", menu->Find("//players_root//any_player_button"));
        // Read before Drain, so the value is compared as it was set and not after time has passed.
        EXPECT_FLOAT_EQ(c.timeout, menu->Challenges().GetChallengeTimer());
        Drain();
        if (expected.empty()) {
            // An open challenge keeps the guest on the players page and says so with a toast,
            // where chosen players bring up the waiting page.
            EXPECT_EQ("players_root", Page());
            EXPECT_GT(server.Received(kTagMatchRequest), 0);
            const std::vector<CQuorToastNotification::Entry> toasts = Toasts();
            ASSERT_EQ(1u, toasts.size());
            EXPECT_EQ(Text(241), Narrow(toasts[0].text));
            // If both messages had the same words, the check above could not tell which of them
            // was shown.
            EXPECT_NE(Text(3), Text(241));
        } else {
            EXPECT_EQ("challenge_waiting", Page());
            // While the guest waits for chosen players, the challenge id is the guest's own. The
            // answer sent at the time-out carries this same id.
            EXPECT_EQ(own, menu->Challenges().GetChallengeId());
            const std::vector<std::string> sent = server.ReceivedOf(kTagChallengeRequest);
            ASSERT_GT((int)sent.size(), requests);
            // Every further choice sends the whole list again, so the last request must name all
            // players chosen so far, with no duplicates.
            EXPECT_EQ(expected, IntsOf(CLobbyServer::FieldsOf(sent.back())[1]));
            if (c.chosen[1] >= 0) Capture("challenge_waiting.png");
        }
        // The remaining time is read again here, so it does not matter how much Drain used up.
        // Stopping 0.1 seconds short and then adding 0.2 passes the end by 0.1, for example 19.9
        // and then 20.1 of 20 seconds.
        menu->Update(menu->Challenges().GetChallengeTimer() - 0.1f);
        Drain();
        EXPECT_EQ(withdrawals, server.Received(kTagMatchWithdraw)) << "nothing before the time";
        EXPECT_EQ(answers, server.Received(kTagChallengeAnswer));
        menu->Update(0.2f);
        Drain();
        EXPECT_EQ(withdrawals + c.withdraws, server.Received(kTagMatchWithdraw));
        EXPECT_EQ(answers + c.ownAnswers, server.Received(kTagChallengeAnswer));
        // Field 0 is the answer, where 0 means no, and field 3 names the challenge by the guest's
        // own id.
        if (c.ownAnswers) {
            const std::map<int, std::string> answer = LastOf(kTagChallengeAnswer);
            EXPECT_EQ(0, IntOf(answer, 0));
            EXPECT_EQ(own, IntOf(answer, 3));
        }
        EXPECT_EQ(c.pageAfter, Page());
    }
}

// An acceptance has to stop the timer. If it ran on, the time-out would call off a challenge that
// the other player had already taken up.
TEST_F(PlayersDisplay, AnAcceptedChallengeIsNotWithdrawnAtItsTimeOut)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    CQuorMenuState* menu = Menu();
    Handlers("show_playerlist_items", nullptr);
    ASSERT_TRUE(Run([&] { return Record(Item(0, 2)) != nullptr; }));
    Settle();
    Handlers("send_challenge", In(Item(0, 2), "button_challenge"));
    Drain();
    ASSERT_EQ("challenge_waiting", Page());
    const int withdrawals = server.Received(kTagMatchWithdraw);
    const int answers = server.Received(kTagChallengeAnswer);
    // The answer is handed straight to the challenge room, as coming from the challenged player
    // with code 1, which is an acceptance.
    menu->Challenges().OnChallengeAnswer(kFirstListedId + 2, CTorvelString("Bob"), CTorvelString(),
                                         1);
    EXPECT_FLOAT_EQ(0.0f, menu->Challenges().GetChallengeTimer());
    // A challenge to a chosen player lasts 20 seconds, so 25 is well past the point where a
    // running timer would have sent its messages.
    menu->Update(25.0f);
    Drain();
    EXPECT_EQ(withdrawals, server.Received(kTagMatchWithdraw));
    EXPECT_EQ(answers, server.Received(kTagChallengeAnswer));
}

TEST_F(PlayersDisplay, AnswersToOwnChallengesByCode)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    CQuorMenuState* menu = Menu();
    const int own = Session()->GetOwnPlayerId();
    // The same code means different things depending on who answers. Code 2 from another player
    // gives message 6 and no failure, while from the guest's own id it gives message 4 and a
    // failure. Code 1 is silent from both, and codes without a meaning, such as 9 or -4, count as
    // a failure without a message.
    const struct {
        bool fromOwn;
        int code;
        int text; // the status message's number, 0 for none
        int failed;
    } cases[] = {
        {false, 0, 5, 0}, {false, 1, 0, 0}, {false, 2, 6, 0}, {false, 3, 7, 0}, {false, 9, 0, 1},
        {true, 0, 0, 1},  {true, 1, 0, 0},  {true, 2, 4, 1},  {true, 3, 0, 1},  {true, -4, 0, 1},
    };
    Toasts();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromOwn) + " code " + std::to_string(c.code));
        // Each case begins on the waiting page, since the check that the challenge pages are left
        // would otherwise pass without any move.
        menu->ShowPage(CTorvelString("challenge_waiting"), 1);
        const int failedBefore = game->failed;
        menu->Challenges().OnChallengeAnswer(c.fromOwn ? own : kFirstListedId, CTorvelString("Bob"),
                                             CTorvelString(), c.code);
        EXPECT_EQ("players_root", Page()) << "the challenge pages are left";
        // The game's failure count runs on through the loop, so it is compared with its value just
        // before the answer.
        EXPECT_EQ(failedBefore + c.failed, game->failed);
        const std::vector<CQuorToastNotification::Entry> toasts = Toasts();
        if (!c.text) {
            EXPECT_TRUE(toasts.empty());
            continue;
        }
        ASSERT_EQ(1u, toasts.size());
        // Message 5 has a place for the player's name. The others in the table are compared as
        // they stand.
        EXPECT_EQ(c.text == 5 ? Formatted(5, "Bob") : Text(c.text), Narrow(toasts[0].text));
    }
}

// The lobby's refusal of the player list arrives as the session delivers it, through the
// application's lobby router, so a handler the router cannot reach shows here.
TEST_F(PlayersDisplay, ARefusedPlayerListIsToldToTheGameAndLogsOutOrInAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    const int gameId = app->GetGameId();
    // The order of the cases matters: each one needs a logged-in guest, and the last leaves the
    // guest logged out. The first shows that a refusal for another game id is ignored even though
    // its code is one that would log out.
    const struct {
        const char* name;
        int gameId;
        int code;
        int text; // the status message's number, 0 for none
        bool loggedOutAtOnce;
    } cases[] = {
        {"another game's list", gameId + 1, -2, 0, false},
        {"an accepted list", gameId, 0, 0, false},
        {"busy: log in again", gameId, -1, 8, true},
        {"refused: log out", gameId, -2, 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Menu()->Login().IsLoggedIn());
        Toasts();
        const int failedBefore = game->failed;
        app->GetLobbyRouter()->OnPlayerList(Session(), 0, c.gameId, c.code);
        EXPECT_EQ(failedBefore + (c.text ? 1 : 0), game->failed);
        // Checked straight after the call, before frames run. Code -1 also logs out at this
        // moment, and the new login follows later.
        EXPECT_EQ(!c.loggedOutAtOnce, Menu()->Login().IsLoggedIn() == 1);
        const std::vector<CQuorToastNotification::Entry> toasts = Toasts();
        if (!c.text) {
            EXPECT_TRUE(toasts.empty());
            continue;
        }
        // Logging out may bring toasts of its own, so the number is left open and the last one is
        // compared.
        ASSERT_FALSE(toasts.empty());
        EXPECT_EQ(Text(c.text), Narrow(toasts.back().text));
        if (c.code == -1) {
            // The new login takes frames to complete, and the next case asserts at its start that
            // the guest is logged in.
            ASSERT_TRUE(Run([&] { return Menu()->Login().IsLoggedIn() == 1; }))
                << "logged in again";
            Settle();
        }
    }
    // After code -2 there is no new login, so the guest is still logged out at the end.
    EXPECT_FALSE(Menu()->Login().IsLoggedIn());
}

// Takes one challenger through two messages, the first accepted and the second rejected, then
// sends a third with challenges switched off. The page is read while it is hidden, because the
// message fills it before the guest opens it.
TEST_F(PlayersDisplay, AReceivedChallengeToastsOpensItsPageAndIsAnswered)
{
    CQuorMenuState* menu = Menu();
    const int challenger = 4242;
    auto challenge = [&](const std::string& name) {
        // Field 1 is the challenger's id, 2 the name, 4 the rank and 5 the score. The rank 3 and
        // the score 1250 are read back from the page below.
        server.SendRaw(CLobbyMessage()
                           .Int(0, 0)
                           .Int(1, challenger)
                           .Str(2, name)
                           .Str(3, "")
                           .Int(4, 3)
                           .Int(5, 1250)
                           .Message(kTagChallenge));
        Settle();
    };
    challenge("Carol");
    const std::vector<CQuorToastNotification::Entry> toasts = Toasts();
    ASSERT_EQ(1u, toasts.size());
    EXPECT_EQ(Formatted(37, "Carol"), Narrow(toasts[0].text));
    EXPECT_EQ(CQuorToastNotification::kChallengeReceived, toasts[0].kind);
    EXPECT_FLOAT_EQ(20.0f, toasts[0].seconds);
    EXPECT_EQ(challenger, menu->Challenges().GetChallengeId());
    EXPECT_NE("challenge_received", Page()) << "the toast opens the page, not the message";
    CWidget* page = menu->Find("//challenge_received");
    EXPECT_EQ("Carol", TextIn(page, "player_name"));
    EXPECT_EQ("3", TextIn(page, "player_rank"));
    EXPECT_EQ("1250", TextIn(page, "player_score"));
    CImageWidget* avatar = CImageWidget::Cast(In(page, "player_avatar"));
    // The surface is looked up by name to compare it with the one in the widget, and is given back
    // once that is done.
    CTorvelSurface* placeholder =
        app->GetResourceManager().FindSurface(CTorvelString("avatar-icon.png"));
    EXPECT_EQ(placeholder, avatar->GetImage());
    app->GetResourceManager().ReleaseSurface(&placeholder);

    // The challenger's picture replaces the placeholder; damaged bytes keep it.
    const std::string bytes = SquarePng(0xff3060ff);
    // The length 13 is that of the text without its closing zero. Bytes that are no picture must
    // not leave the widget without an image.
    menu->Challenges().OnChallengerAvatar(challenger, "not a picture", 13);
    EXPECT_NE(nullptr, avatar->GetImage());
    menu->Challenges().OnChallengerAvatar(challenger, bytes.data(), (int)bytes.size());
    // The challenger's id is part of the surface's name, which keeps the pictures of different
    // players apart.
    CTorvelSurface* picture =
        app->GetResourceManager().FindSurface(CTorvelString("player_avatar_icon_4242"));
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(picture, avatar->GetImage());
    app->GetResourceManager().ReleaseSurface(&picture);

    menu->ShowPage(CTorvelString("challenge_received"), 1);
    Frames(40);
    Capture("challenge_received.png");
    Handlers("accept_challenge", nullptr);
    Settle();
    std::map<int, std::string> answer = LastOf(kTagChallengeAnswer);
    // An acceptance is the value 1 in field 0. Field 3 holds the challenger's id, not the guest's
    // own as in the answer at a time-out.
    EXPECT_EQ(1, IntOf(answer, 0));
    EXPECT_EQ(challenger, IntOf(answer, 3));

    // A hostile name is shown as typed and grows nothing; rejecting answers 0.
    challenge("%s%s%d%n$COLOR=0xff00ff00");
    const std::vector<CQuorToastNotification::Entry> hostile = Toasts();
    ASSERT_EQ(1u, hostile.size());
    EXPECT_EQ(Formatted(37, "%s%s%d%n$COLOR=0xff00ff00"), Narrow(hostile[0].text));
    Handlers("reject_challenge", nullptr);
    Settle();
    answer = LastOf(kTagChallengeAnswer);
    EXPECT_EQ(0, IntOf(answer, 0));
    EXPECT_EQ(challenger, IntOf(answer, 3));

    // With challenges switched off nothing reaches the page.
    app->SetNotificationFilter(app->GetNotificationFilter() | 4);
    challenge("Erin");
    EXPECT_TRUE(Toasts().empty());
    // The name of the challenge before is still on the page, so the blocked message neither raised
    // a toast nor changed what the page shows.
    EXPECT_EQ("%s%s%d%n$COLOR=0xff00ff00", TextIn(page, "player_name"));
}

TEST_F(PlayersWithPeer, APlayerFoundInTheGlobalListAcceptsTheChallengeAndBothEnterTheRoom)
{

    // The players online come first, under their own header.
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    // The second client is online, so it must come first in the list. The challenge is sent from
    // its item, as a guest would pick it.
    CWidget* item = Item(0, 0);
    ASSERT_NE(nullptr, Record(item));
    EXPECT_EQ(peerId, Record(item)->id);
    EXPECT_EQ("Online", TextIn(List(0)->FindChild(CTorvelString("group"), 1), "label"));
    Handlers("send_challenge", In(item, "button_challenge"));
    EXPECT_EQ("challenge_waiting", Page());
    ASSERT_TRUE(Pump([&] { return peer->rec.Count("challenge ") == 1; })) << peer->rec.All();
    // A position of 0 means that the record begins with this text: the challenge reached the other
    // client under the guest's id.
    EXPECT_EQ(0u, peer->rec.Last("challenge ")
                      .find("challenge " + std::to_string(Session()->GetOwnPlayerId())));

    // The other client answers with the id of the player who challenged it and the code 1 for yes.
    peer->session->AnswerChallenge(Session()->GetOwnPlayerId(), 1, CTorvelString());
    ASSERT_TRUE(Pump([&] { return Menu()->IsInRoom() && Page() == "chat_root"; })) << Page();
    EXPECT_EQ(0, game->failed) << "an accepted challenge is no failure";
    // Both sides have to get there: the menu is in the room by now, and the other client must have
    // been told of the match exactly once.
    ASSERT_TRUE(Pump([&] { return peer->rec.Count("matchStarted") == 1; })) << peer->rec.All();
    Capture("players_match_room.png");
}

// The server's tournament scores reach each view that asked for them: the global and the
// follow list's items (beside their results and percentages), the received challenge's page
// while it is shown, and the chat's player card.

// A guest on the closed menu opens a received challenge from its toast. Rejected, the guest
// is back where they were; withdrawn by the challenger (the challenger's own refusal, handed
// on by the server), the challenge toast goes, the next toast says so and the page closes.
TEST_F(PlayersDisplay, AReceivedChallengeLeavesTheGuestWhereTheyWere)
{
    CQuorMenuState* menu = Menu();
    CQuorToastNotification* toast = app->GetToast();
    ASSERT_NE(nullptr, toast);
    const int challenger = 4343;
    const struct {
        const char* name;
        bool withdrawn; // else the guest rejects it
    } cases[] = {{"rejected", false}, {"withdrawn", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases start with the menu closed. The page before the challenge is remembered,
        // because it has to be the current one again at the end.
        ASSERT_FALSE(menu->IsOverlayVisible()) << Page();
        const std::string before = Page();
        server.SendRaw(CLobbyMessage()
                           .Int(0, 0)
                           .Int(1, challenger)
                           .Str(2, "Dave")
                           .Str(3, "")
                           .Int(4, 3)
                           .Int(5, 900)
                           .Message(kTagChallenge));
        ASSERT_TRUE(Run(
            [&] { return toast->GetShownKind() == CQuorToastNotification::kChallengeReceived; }));
        // The tap goes to a place on the screen, so the toast must have reached its resting
        // position before its hit area is read.
        Frames(60); // the toast has slid in
        ASSERT_NO_FATAL_FAILURE(Tap(toast->GetHitArea()));
        ASSERT_TRUE(
            Run([&] { return Page() == "challenge_received" && menu->IsOverlayVisible(); }));
        if (c.withdrawn) {
            // The withdrawal comes as a challenge answer with 0 in field 0 and the challenger's id
            // in both field 2 and field 3. The name in field 4 is the one that the next toast
            // shows.
            server.SendRaw(CLobbyMessage()
                               .Int(0, 0)
                               .Int(1, app->GetGameId())
                               .Int(2, challenger)
                               .Int(3, challenger)
                               .Str(4, "Dave")
                               .Str(5, "")
                               .Str(6, "")
                               .Message(kTagChallengeAnswer));
            ASSERT_TRUE(Run([&] { return menu->Challenges().GetChallengeId() == 0; }));
            // Checked as soon as the id is 0, with no frames in between, as the old toast may
            // still be sliding out at this moment.
            EXPECT_NE(CQuorToastNotification::kChallengeReceived, toast->GetShownKind())
                << "a touch on the leaving toast opens no challenge";
            // Message 5 is also the one shown when another player refuses the guest's own
            // challenge. It appears once the leaving toast has made room, hence the wait.
            EXPECT_TRUE(Run([&] {
                return Narrow(toast->GetCurrent().text) == Formatted(5, "Dave");
            })) << Narrow(toast->GetCurrent().text);
        } else {
            const int answers = server.Received(kTagChallengeAnswer);
            // The button is tapped on the screen instead of calling its handler, so the path from
            // the touch to the answer is covered as well.
            ASSERT_NO_FATAL_FAILURE(Tap(menu->Find("//challenge_received//reject_button")));
            ASSERT_TRUE(Run([&] { return server.Received(kTagChallengeAnswer) > answers; }));
            EXPECT_EQ(0, IntOf(LastOf(kTagChallengeAnswer), 0));
        }
        // Opening the challenge from its toast brought up the overlay, so ending the challenge
        // must close it again, whichever side ended it.
        EXPECT_FALSE(menu->IsOverlayVisible()) << Page();
        EXPECT_EQ(before, Page());
        // Clears what this case left, so that the next one waits for its own challenge toast.
        Toasts();
    }
}
