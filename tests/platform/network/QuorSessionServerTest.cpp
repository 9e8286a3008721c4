// Sessions against the test server on 127.0.0.1: the handshake byte for byte, guest and
// password logins and their refusals, redirects and bad addresses, time-outs and
// keep-alives under a fake clock, a server dropping mid-message, downloaded packs, two
// sessions meeting in a match and relaying game data, and sessions released or replaced
// inside their own callbacks. Waits are bounded passes of the server's poll and the
// engines' frame; every clock is a chosen number of seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/network/SessionServerFixture.h"

namespace {

// Connect reports its first two states to the observer synchronously, so the recorded lines are
// compared before the server is polled. Acceptance needs the server's answer and is therefore
// waited for with Pump.
TEST_F(ServerFixture, HandshakeIsByteExactAndAcceptanceGivesState3)
{
    ASSERT_EQ(a.session->Connect(T("127.0.0.1"), server.LobbyPort(), &a.rec), 1);
    // State 2, then 1, before Connect returned.
    std::vector<std::string> before = {"status 2", "status 1"};
    EXPECT_EQ(a.rec.lines, before);
    ASSERT_TRUE(Pump([&] { return a.rec.Has("status 3"); })) << a.rec.All();
    // The client packs its own description into one string of key:value pairs split by semicolons.
    // It travels as field 10 of the handshake, so a changed key order here breaks the byte
    // comparison.
    const std::string info = "standalone-id:4545;full-version:1;standalone-version:1.0;opengl:1;"
                             "user-agent:test-agent;frame-version:2.05;lang_code:en";
    // The fields are added in the order in which they must arrive, since the whole encoded message
    // is compared and not its decoded values. A field that moves, goes missing or changes between
    // number and text fails the test.
    const std::string expected = Msg()
                                     .Int(0, 1)
                                     .Int(1, 800)
                                     .Int(2, 480)
                                     .Str(3, "RX-51")
                                     .Str(4, "5.0")
                                     .Int(5, 1)
                                     .Int(6, 1)
                                     .Str(7, "0.0.0.0")
                                     .Str(8, "0.0.0.0")
                                     .Int(9, 25)
                                     .Str(10, info)
                                     .Str(11, "Ezu")
                                     .Str(12, "device-1")
                                     .Int(13, 1)
                                     .Str(14, "Maemo")
                                     .Int(15, 0)
                                     .Int(16, 3)
                                     .Message(0);
    // An ASSERT, because reading element 0 of an empty list would be undefined behaviour instead
    // of a failed test.
    ASSERT_FALSE(server.ReceivedMessages().empty());
    EXPECT_EQ(server.ReceivedMessages()[0], expected);
    EXPECT_EQ(U(a.session->GetQueryString()), "&game=4545&release=5&rid=Ezu");
}

// The guest's name and token are built from the id the server gives out: 1001 becomes Guest1001
// and g1001. The requests that follow the login are then counted by tag on the server's side.
TEST_F(ServerFixture, GuestLoginAsksForLanguagesAndTheme)
{
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    EXPECT_EQ(a.rec.Last("loggedIn"), "loggedIn 1001 Guest1001 g1001   0");
    // The status word holds the lobby state in its low byte and the game state in the byte above,
    // so the mask compares the lobby part alone.
    EXPECT_EQ(a.session->GetStatusWord() & 0xFF, S::LOBBY_LOGGED_IN);
    EXPECT_EQ(a.session->GetOwnPlayerId(), 1001);
    EXPECT_EQ(U(a.session->GetToken()), "g1001");
    // Waiting for tag 32 also covers tag 28: its count is read right after, without a wait of its
    // own, so it has to have arrived by then.
    ASSERT_TRUE(Pump([&] { return server.Received(32) == 1; }));
    EXPECT_EQ(server.Received(28), 1);
    // The link check is recomputed here from its parts, joined without separators before hashing:
    // 1001, appkey, g1001, device-1 and 5 give "1001appkeyg1001device-15". Changing the order of
    // the parts changes the digest.
    CTorvelString check;
    check.Format(L"%d%s%s%s%d", 1001, T("appkey"), T("g1001"), T("device-1"), 5);
    check.HashMD5();
    EXPECT_EQ(U(a.session->GetLinkCheck()), U(check));
}

// The login takes two steps. SendNameLogin sends the name alone, the server replies with a
// challenge, and the observer answers from inside that callback with a hash of password and
// challenge, so the password itself is not an argument of Login.
TEST_F(ServerFixture, PasswordLoginAnswersTheChallenge)
{
    server.AddAccount("bob", "secret", 7, "t");
    ASSERT_NO_FATAL_FAILURE(Connect(a));
    // Set before SendNameLogin, since the challenge is delivered during the Pump that follows. The
    // prefix "loginChallenge " is 15 characters long, so substr(15) leaves just the challenge
    // text.
    a.rec.onEvent = [&](const std::string& line, S* s) {
        if (line.rfind("loginChallenge ", 0) == 0)
            s->Login(T("bob"), S::HashJoinedStrings(T("secret"), T(line.substr(15))), &a.rec);
    };
    ASSERT_EQ(a.session->SendNameLogin(T("bob"), &a.rec), 1);
    // Either outcome ends the wait, so a refused login shows up in the next comparison with its
    // text and not as a time-out.
    ASSERT_TRUE(Pump([&] { return a.rec.Count("loggedIn") + a.rec.Count("loginFailed") > 0; }));
    EXPECT_EQ(a.rec.Last("loggedIn"), "loggedIn 7 bob t   0");

    // A wrong password is refused with the server's code for a bad account.
    b.rec.onEvent = [&](const std::string& line, S* s) {
        if (line.rfind("loginChallenge ", 0) == 0)
            s->Login(T("bob"), S::HashJoinedStrings(T("wrong"), T(line.substr(15))), &b.rec);
    };
    ASSERT_NO_FATAL_FAILURE(Connect(b));
    ASSERT_EQ(b.session->SendNameLogin(T("bob"), &b.rec), 1);
    ASSERT_TRUE(Pump([&] { return b.rec.Count("loginFailed") > 0; }));
    EXPECT_EQ(b.rec.Last("loginFailed"), "loginFailed text 18");
    // The refusal leaves the lobby state at LOBBY_LOGIN_SENT; it does not take the session back to
    // the state it had after the handshake.
    EXPECT_EQ(b.session->GetStatusWord() & 0xFF, S::LOBBY_LOGIN_SENT);
}

// Runs one fresh connection per refusal code and compares what the observer hears. Codes -8 and -1
// hand on the server's own words, while the others in the table are turned into a numbered text:
// -7 gives text 32 and the server's words are dropped.
TEST_F(ServerFixture, LoginRefusalsGiveTheirTexts)
{
    const struct {
        int id;
        std::string text;
    } cases[] = {
        {-8, "loginFailed server says no"}, {-7, "loginFailed text 32"},
        {-4, "loginFailed text 31"},        {-3, "loginFailed text 18"},
        {-2, "loginFailed text 18"},        {-1, "loginFailed server says no"},
        {-5, "loginFailed text 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Set before the login is sent, because the server consults it when it answers. The same
        // words go with each code, which shows which codes ignore them.
        server.SetLoginRefusal(c.id, "server says no");
        a.Replace();
        ASSERT_NO_FATAL_FAILURE(Connect(a));
        ASSERT_EQ(a.session->Login(T("guest"), T("1"), &a.rec), 1);
        ASSERT_TRUE(Pump([&] { return a.rec.Count("loginFailed") > 0; }));
        EXPECT_EQ(a.rec.Last("loginFailed"), c.text);
        // The wait above is met by a loginFailed line already on record, so a line left over from
        // this round could end the next round's wait too early.
        a.rec.lines.clear();
    }
}

// Each case makes the server answer the handshake with something other than acceptance, and each
// must end with status word 0 and no call to the host. A valid redirect would show up there as a
// "relogin" call.
TEST_F(ServerFixture, ConnectAcknowledgementsThatFail)
{
    // An empty line means that no particular report is required. The long redirect is 250 letters
    // plus the 6 characters of ":60000", which makes 256.
    const struct {
        const char* name;
        CLobbyServer::ConnectReply reply;
        std::string text;
        std::string line;
    } cases[] = {
        {"server message", CLobbyServer::CONNECT_SERVER_MESSAGE, "maintenance",
         "serverMessage maintenance"},
        {"refusal", CLobbyServer::CONNECT_REFUSE, "old client", "loginFailed old client"},
        {"redirect of 256 characters", CLobbyServer::CONNECT_REDIRECT,
         std::string(250, 'h') + ":60000", ""},
        {"redirect to a bad host", CLobbyServer::CONNECT_REDIRECT, "bad host;x:6000", ""},
        {"redirect to port 0", CLobbyServer::CONNECT_REDIRECT, "127.0.0.1:0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetConnectReply(c.reply, c.text);
        a.Replace();
        a.host.calls.clear();
        ASSERT_EQ(a.session->Connect(T("127.0.0.1"), server.LobbyPort(), &a.rec), 1);
        // Connect itself records "status 2" and "status 1", so more than two lines means that the
        // acknowledgement has been handled. Without the size test, a status word of 0 alone would
        // not show that anything was reported.
        ASSERT_TRUE(Pump([&] { return a.rec.lines.size() > 2 && a.session->GetStatusWord() == 0; }))
            << a.rec.All();
        if (!c.line.empty()) {
            // Index 2 is the first line after the two that Connect records, so the message must
            // come before any further state change.
            EXPECT_EQ(a.rec.lines[2], c.line);
        }
        EXPECT_TRUE(a.host.calls.empty());
        a.rec.lines.clear();
    }
}

// The session does not follow a redirect by itself: it passes the new address to the host, which
// is expected to open a new session there. The test plays the host's part.
TEST_F(ServerFixture, ARedirectLogsInAtTheSecondServer)
{
    CLobbyServer second;
    ASSERT_TRUE(second.Start());
    server.SetConnectReply(CLobbyServer::CONNECT_REDIRECT);
    // The port is known only once the second server has started, so the order of Start and
    // SetRedirectPort matters.
    server.SetRedirectPort(second.LobbyPort());
    ASSERT_EQ(a.session->Connect(T("127.0.0.1"), server.LobbyPort(), &a.rec), 1);
    // The second server is handed to Pump so that it is polled along with the fixture's own;
    // otherwise nothing would answer the connection made to it below.
    ASSERT_TRUE(Pump([&] { return !a.host.calls.empty(); }, &second));
    EXPECT_EQ(a.host.calls[0], "relogin 127.0.0.1:" + std::to_string(second.LobbyPort()));
    // The login controller connects there with a new session.
    a.Replace();
    ASSERT_EQ(a.session->Connect(T("127.0.0.1"), second.LobbyPort(), &a.rec), 1);
    ASSERT_TRUE(Pump([&] { return a.rec.Has("status 3"); }, &second));
    ASSERT_EQ(a.session->Login(T("guest"), T("0"), &a.rec), 1);
    ASSERT_TRUE(Pump([&] { return a.rec.Count("loggedIn") == 1; }, &second));
}

// A connect that fails at once still returns with the state at LOBBY_CONNECTING. The observer is
// told on the next engine frame, outside the Connect call, so a caller need not expect a callback
// from within it.
TEST_F(ServerFixture, ADeadHostFailsOnTheNextFrameWithText3)
{
    // Starting and stopping a server yields a port number on which nothing listens any more, so
    // the connection is refused quickly.
    CLobbyServer gone;
    ASSERT_TRUE(gone.Start());
    int port = gone.LobbyPort();
    gone.Stop();
    EXPECT_EQ(a.session->Connect(T("127.0.0.1"), port, &a.rec), 0);
    EXPECT_EQ(a.session->GetStatusWord(), S::LOBBY_CONNECTING);
    // One frame with no time passing: the failure comes from the frame itself and not from a
    // timer.
    a.host.RunEngines(0);
    // The observer hears of the failure before the state goes back to 0.
    std::vector<std::string> expected = {"status 2", "loginFailed text 3", "status 0"};
    EXPECT_EQ(a.rec.lines, expected);
    // 50 seconds is beyond the 40 second login timer, which shows that the timer no longer runs
    // after the failure and cannot report it a second time.
    a.session->Update(50.0f);
    EXPECT_EQ(a.rec.Count("loginFailed"), 1);
}

TEST_F(ServerFixture, AServerDroppingMidMessageLeavesNothingHandled)
{
    // Ordered before Connect, since the first message the server sends is the acknowledgement, and
    // that is the one to be cut short.
    server.DropNextMidMessage();
    ASSERT_EQ(a.session->Connect(T("127.0.0.1"), server.LobbyPort(), &a.rec), 1);
    ASSERT_TRUE(Pump([&] { return a.rec.Has("status 0"); })) << a.rec.All();
    // Half an acknowledgement must not count as acceptance: the session goes to state 0 without
    // passing through state 3.
    EXPECT_FALSE(a.rec.Has("status 3"));
    a.Replace();
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    // After a complete login no partly read message may remain in the record, or the next bytes
    // would be joined to it.
    EXPECT_FALSE(a.session->GetLobbyRecord().IsPartial());
}

// The same timer covers both ways of logging in. The steps add up to 39.9 s, just short of the
// limit, then to 40.1 s, where the failure is due, and then to 40.3 s and 50.3 s, where it must
// not come again.
TEST_F(ServerFixture, LoginTimerFailsOnceAfter40Seconds)
{
    server.SetSilent(true);
    for (bool nameOnly : {false, true}) {
        SCOPED_TRACE(nameOnly ? "name-only request" : "login");
        // The server has to answer the handshake and then ignore the login, so silence is lifted
        // for Connect and restored before the request goes out.
        server.SetSilent(false);
        a.Replace();
        ASSERT_NO_FATAL_FAILURE(Connect(a));
        server.SetSilent(true);
        a.rec.lines.clear();
        if (nameOnly) {
            ASSERT_EQ(a.session->SendNameLogin(T("bob"), &a.rec), 1);
        } else {
            ASSERT_EQ(a.session->Login(T("guest"), T("0"), &a.rec), 1);
        }
        a.session->Update(20.0f);
        a.session->Update(19.9f);
        EXPECT_EQ(a.rec.Count("loginFailed"), 0);
        a.session->Update(0.2f);
        a.session->Update(0.2f);
        EXPECT_EQ(a.rec.Count("loginFailed text 12"), 1) << a.rec.All();
        a.session->Update(10.0f);
        EXPECT_EQ(a.rec.Count("loginFailed"), 1);
    }
}

// Four rounds of at least 30 s make 120 s or more without a close, although 60.5 s of silence at
// the end is enough for one. The difference is the server's answers, which restart the idle time.
TEST_F(ServerFixture, SilenceClosesBothConnectionsAndAnsweredKeepAlivesPreventIt)
{
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    // The login's own requests must all be in before the counts below are taken, or late ones
    // would blur what belongs to the keep-alives.
    ASSERT_TRUE(Pump([&] { return server.Received(32) == 1; }));
    const size_t before = server.ReceivedMessages().size();
    const int alive = server.Received(44);
    // Every 30 s of idle engines sends a keep-alive, which the server answers. Any data
    // delivered restarts the idle time: what the login brought and a loaded machine's
    // receive thread read late comes in the first 30 s, and the engines idle once more.
    for (int round = 0; round < 4; ++round) {
        bool sent = false;
        for (int idle = 0; idle < 3 && !sent; ++idle) {
            a.host.RunEngines(30.0f);
            // The engines and the session are advanced by the same 30 s, since each is given its
            // time separately.
            a.session->Update(30.0f);
            // A round adds two messages of tag 44, the keep-alive and the echo. Round 0 waits for
            // alive + 1 and then alive + 2; round 3 waits for alive + 7 and then alive + 8.
            sent = Pump([&] { return server.Received(44) >= alive + 2 * round + 1; });
        }
        ASSERT_TRUE(sent) << round;
        ASSERT_TRUE(Pump([&] { return server.Received(44) >= alive + 2 * round + 2; })) << round;
        EXPECT_EQ(a.session->GetStatusWord() & 0xFF, S::LOBBY_LOGGED_IN) << round;
    }
    // The keep-alive is BF 2C 03 80 01 FF; the client echoes the server's 0 back.
    const std::string keepAlive = Msg().Int(0, -1).Message(44), echo = Msg().Int(0, 0).Message(44);
    // Collects just the two known forms from the messages that came after the login, in order of
    // arrival, so other traffic does not disturb the comparison.
    std::vector<std::string> kept;
    for (size_t i = before; i < server.ReceivedMessages().size(); ++i)
        if (server.ReceivedMessages()[i] == keepAlive || server.ReceivedMessages()[i] == echo)
            kept.push_back(server.ReceivedMessages()[i]);
    // Four rounds of two messages. An ASSERT, because the loop below relies on the pairs being
    // complete.
    ASSERT_EQ(kept.size(), 8u);
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], i % 2 ? echo : keepAlive) << i;
    server.SetSilent(true);
    // With the server silent nothing restarts the idle time, and one step of 60.5 s brings the
    // whole status word to 0, not just its lobby byte.
    a.session->Update(60.5f);
    EXPECT_EQ(a.session->GetStatusWord(), 0);
    EXPECT_TRUE(a.rec.Has("status 0"));
}

// The second request passes no callback, yet its answer must reach the first one, which shows that
// a null callback leaves the earlier registration in place.
TEST_F(ServerFixture, KeyValueAnswersReachTheirCallbackAndStayRegistered)
{
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    std::vector<std::string> got;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the vector
    // travels through userData instead. It has to outlive the answers, as the registration stays
    // after the first one.
    auto callback = [](const CTorvelString& key, const CTorvelString& value, void* userData) {
        static_cast<std::vector<std::string>*>(userData)->push_back(U(key) + "=" + U(value));
    };
    a.session->GetKeyValue(T("guestLogin"), callback, &got);
    ASSERT_TRUE(Pump([&] { return got.size() == 1; }));
    a.session->GetKeyValue(T("guestLogin"), nullptr, nullptr);
    ASSERT_TRUE(Pump([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0], "guestLogin=1");
}

// Both parts of a pack's announcement, code and package, end up in a file name. The server offers
// names that are bad in one part or the other beside a single good one, and the folder must then
// hold one file.
TEST_F(ServerFixture, LanguagePacksWithUnsafeNamesAreNeverWritten)
{
    const std::string pack = CLobbyServer::MakePack({{"texts.txt", "hallo"}});
    // The bad codes cover parent folders, a slash, an empty name, 33 characters, a non-ASCII
    // letter, a percent sign and a space. Only "en" is acceptable.
    const std::string names[] = {"en", "../x",     "a/b", "",   std::string(33, 'c'),
                                 "..", "\xC3\xA9", "%s",  "a b"};
    for (const std::string& code : names) server.AddLanguage(code, "quorhallix", pack);
    // Here the code is fine and the package is the bad part, so checking the code alone would not
    // be enough.
    server.AddLanguage("de", "../up", pack);
    // Upper case on purpose: the "change en" call expected below shows that the pack with the code
    // "en" is still taken for the host's language.
    a.host.languageCode = "EN";
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    ASSERT_TRUE(Pump([&] { return a.host.calls.size() >= 2; })) << server.Received(30);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(a.host.folder))
        files.push_back(e.path().filename().string());
    std::vector<std::string> expected = {"quorhallix_en.tvp"};
    EXPECT_EQ(files, expected);
    // A single pack request was sent, so bad names are turned away before anything is downloaded
    // and not just before writing.
    EXPECT_EQ(server.Received(30), 1);
    std::vector<std::string> calls = {"add 0 en", "change en"};
    EXPECT_EQ(a.host.calls, calls);
    EXPECT_FALSE(std::filesystem::exists(a.host.folder + "/../x"));
}

// File names follow the pattern package_code.tvp, so "quortheme" with "blue" would hit the theme's
// file. The language channel is expected to use its own prefixes: quorhallix for the two foreign
// packages, thornet for "game".
TEST_F(ServerFixture, ALanguagePackNamedLikeAnotherChannelsFileLandsOnlyInItsOwn)
{
    const std::string pack = CLobbyServer::MakePack({{"texts.txt", "hallo"}});
    // Packages that would make the names of a theme's and a data pack's file.
    server.AddLanguage("blue", "quortheme", pack);
    server.AddLanguage("72_1", "data", pack);
    server.AddLanguage("en", "game", pack);
    const std::string theirs[] = {"quortheme_blue.tvp", "data_72_1.tvp"};
    // Plants the files of the other channels first. Their content is 6 bytes long, so a size of 6
    // afterwards shows that they were not replaced by a pack.
    for (const std::string& name : theirs) {
        std::FILE* f = std::fopen((a.host.folder + "/" + name).c_str(), "wb");
        std::fputs("theirs", f);
        std::fclose(f);
    }
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    ASSERT_TRUE(Pump([&] { return a.host.calls.size() >= 3; })) << server.Received(30);
    for (const std::string& name : theirs)
        EXPECT_EQ(std::filesystem::file_size(a.host.folder + "/" + name), 6u) << name;
    const std::string ours[] = {"quorhallix_blue.tvp", "quorhallix_72_1.tvp", "thornet_en.tvp"};
    for (const std::string& name : ours)
        EXPECT_EQ(std::filesystem::file_size(a.host.folder + "/" + name), pack.size()) << name;
}

// The server announces one pack and delivers another, so the digest of the received bytes cannot
// match. The existing file must survive and the host must not be told of a new language.
TEST_F(ServerFixture, APackThatDoesNotMatchItsDigestLeavesTheOldFile)
{
    const std::string announced = CLobbyServer::MakePack({{"texts.txt", "new"}});
    server.AddLanguage("de", "quorhallix", announced);
    server.SetLanguagePackOverride(CLobbyServer::MakePack({{"texts.txt", "forged"}}));
    const std::string path = a.host.folder + "/quorhallix_de.tvp";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("old", f);
        std::fclose(f);
    }
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    // Waits until the pack and the theme have both been requested. There is no event for a
    // rejected pack, so this is the last thing that can be waited for.
    ASSERT_TRUE(Pump([&] { return server.Received(30) == 1 && server.Received(32) == 1; }));
    // The condition holds at once, so each call is short. Fifty of them give the answer time to
    // arrive and be handled before its absence is checked.
    for (int i = 0; i < 50; ++i) Pump([] { return true; });
    EXPECT_EQ(std::filesystem::file_size(path), 3u);
    EXPECT_TRUE(a.host.calls.empty());
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(a.host.folder))
        files += !!e.is_regular_file();
    // Counting the files as well as checking the old one shows that no temporary or partial
    // download is left beside it.
    EXPECT_EQ(files, 1);
}

// A theme pack must contain a file named after its theme: "blue" needs theme_blue.xml. The second
// client is offered "red" with the blue file inside and must neither write it nor tell its host.
TEST_F(ServerFixture, AThemePackIsWrittenOnlyWhenItHoldsItsTheme)
{
    server.SetTheme("blue", CLobbyServer::MakePack({{"theme_blue.xml", "<theme/>"}}));
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    ASSERT_TRUE(Pump([&] { return !a.host.calls.empty(); }));
    EXPECT_EQ(a.host.calls[0], "theme blue");
    EXPECT_TRUE(std::filesystem::exists(a.host.folder + "/quortheme_blue.tvp"));

    server.SetTheme("red", CLobbyServer::MakePack({{"theme_blue.xml", "<theme/>"}}));
    ASSERT_NO_FATAL_FAILURE(LoginGuest(b));
    // The count runs over both clients: one theme request from the first login and one from this
    // one.
    ASSERT_TRUE(Pump([&] { return server.Received(32) == 2; }));
    for (int i = 0; i < 50; ++i) Pump([] { return true; });
    EXPECT_TRUE(b.host.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(b.host.folder + "/quortheme_red.tvp"));
    // A theme pack nobody asked for is dropped.
    server.SetTheme("", "");
    server.SendRaw(Msg()
                       .Str(0, "green")
                       .Str(1, "")
                       .Str(2, CLobbyServer::MakePack({{"theme_green.xml", "x"}}))
                       .Message(33));
    for (int i = 0; i < 50; ++i) Pump([] { return true; });
    // The one call is still the "theme blue" from the first part; the pack for "green" added none.
    EXPECT_EQ(a.host.calls.size(), 1u);
}

// The two clients meet in a match as the front end drives them: the owned-items chain,
// then GameReady, then the server starts the match on the game connection.
class MatchFixture : public ServerFixture {
protected:
    // Answers each report with the next request: shop groups lead to shop items, and shop items
    // lead to GameReady. It replaces the client's onEvent, so any handler needed for logging in
    // must have done its work before. The client is held by reference and must outlive the
    // handler.
    void Drive(Client& c)
    {
        // Shop observers carry no session: the front end calls its own.
        c.rec.onEvent = [&c](const std::string& line, S*) {
            if (line == "shopGroups 1024 0") c.session->RequestShopItems(1024, 100, 0);
            if (line == "shopItems 1024 0 0") c.session->SendGameReady();
        };
    }
    // Logs in one guest and one account, so the players have the distinct ids 1001 and 7. A failed
    // ASSERT leaves just this function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void StartMatch()
    {
        server.AddAccount("bob", "secret", 7, "t");
        ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
        ASSERT_NO_FATAL_FAILURE(Connect(b));
        b.rec.onEvent = [&](const std::string& line, S* s) {
            if (line.rfind("loginChallenge ", 0) == 0)
                s->Login(T("bob"), S::HashJoinedStrings(T("secret"), T(line.substr(15))), &b.rec);
        };
        ASSERT_EQ(b.session->SendNameLogin(T("bob"), &b.rec), 1);
        ASSERT_TRUE(Pump([&] { return b.rec.Count("loggedIn") == 1; }));
        // Installed only after both logins, since this overwrites the handler that answers bob's
        // challenge.
        Drive(a);
        Drive(b);
        // Both send the same two arguments, which lets the server pair them.
        a.session->SendChallenge(1, 2);
        b.session->SendChallenge(1, 2);
        ASSERT_TRUE(Pump([&] {
            return a.rec.Count("matchStarted") == 1 && b.rec.Count("matchStarted") == 1;
        })) << a.rec.All()
            << b.rec.All();
    }
};

TEST_F(MatchFixture, AMatchRequestPairsTwoSessions)
{
    ASSERT_NO_FATAL_FAILURE(StartMatch());
    // Each side is told the match start with its own player id, not the opponent's.
    EXPECT_EQ(a.rec.Last("matchStarted"), "matchStarted 1001 0");
    EXPECT_EQ(b.rec.Last("matchStarted"), "matchStarted 7 0");
    EXPECT_TRUE(a.rec.Has("game 256"));
    // 0x105 is 0x100 for the game connection, reported as "game 256", plus 5 for the lobby state.
    EXPECT_EQ(a.session->GetStatusWord(), 0x105);
    EXPECT_EQ(a.session->IsChallengePending(), 0);
    // An ASSERT, since the loop below reads entries 0 and 1. Both sides must list the players in
    // the same order, not just the same players.
    ASSERT_EQ(a.session->GetLobby()->Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(a.session->GetLobby()->At(i)->id, b.session->GetLobby()->At(i)->id);
    EXPECT_EQ(a.session->GetRoomId(), b.session->GetRoomId());
}

// Both sides send at the same time, and the two streams are compared packet by packet, so a lost,
// merged, split or swapped packet shows up at its index.
TEST_F(MatchFixture, GameDataArrivesIntactAndInOrderEachWay)
{
    ASSERT_NO_FATAL_FAILURE(StartMatch());
    const int kPackets = 1000;
    // The content depends on side and index, and the length alternates between 8 and 20 bytes.
    // Packet 0 starts with 31 from side 1 and 62 from side 2; packet 1 of side 1 starts with 38.
    // Neighbours therefore differ in both length and content.
    auto packet = [](int side, int i) {
        std::string p(i % 2 ? 20 : 8, '\0');
        for (size_t k = 0; k < p.size(); ++k) p[k] = static_cast<char>(side * 31 + i * 7 + k);
        return p;
    };
    for (int i = 0; i < kPackets; ++i) {
        std::string pa = packet(1, i), pb = packet(2, i);
        ASSERT_EQ(a.session->SendRelayData(pa.data(), static_cast<int>(pa.size())), 1);
        ASSERT_EQ(b.session->SendRelayData(pb.data(), static_cast<int>(pb.size())), 1);
        // Lets the server and engines move data after every hundredth packet, so that sending and
        // receiving overlap instead of the whole load queuing up first.
        if (i % 100 == 0) Pump([] { return true; });
    }
    ASSERT_TRUE(Pump([&] {
        return a.rec.gameData.size() == kPackets && b.rec.gameData.size() == kPackets;
    })) << a.rec.gameData.size()
        << " " << b.rec.gameData.size();
    for (int i = 0; i < kPackets; ++i) {
        // The sides are crossed: b must hold what a sent, and a what b sent.
        ASSERT_EQ(b.rec.gameData[i], packet(1, i)) << i;
        ASSERT_EQ(a.rec.gameData[i], packet(2, i)) << i;
    }
    // One byte over 32 KiB. The call must refuse it and return 0, where the packets above returned
    // 1.
    std::string tooLong(32769, 'x');
    EXPECT_EQ(a.session->SendRelayData(tooLong.data(), static_cast<int>(tooLong.size())), 0);
}

// The sender's host shows the line itself as "chat out", and the receiver's as "chat in". After
// the receiver closes its game connection, the other side learns who left by player id.
TEST_F(MatchFixture, ChatReachesTheOtherOnlyAndAClosedGameSocketGivesPlayerLeft)
{
    ASSERT_NO_FATAL_FAILURE(StartMatch());
    // A local object that is passed by address and used again further down, so the session must
    // not take ownership of it.
    CQuorChatEntry entry;
    entry.kind = CQuorChatEntry::KIND_TEXT;
    entry.text = T("hello");
    entry.playerId = 1001;
    a.session->SendChatMessage(&entry);
    ASSERT_TRUE(Pump([&] { return !b.host.calls.empty(); }));
    std::vector<std::string> sent = {"chat out 2 1001 hello"};
    std::vector<std::string> got = {"chat in 2 1001 hello"};
    EXPECT_EQ(a.host.calls, sent);
    EXPECT_EQ(b.host.calls, got);

    b.session->CloseGameSocket();
    ASSERT_TRUE(Pump([&] { return a.rec.Count("playerLeft") == 1; }));
    EXPECT_EQ(a.rec.Last("playerLeft"), "playerLeft 7");
    EXPECT_TRUE(b.rec.Has("game 0"));
    // Chat with the game connection down sends and shows nothing.
    b.host.calls.clear();
    b.session->SendChatMessage(&entry);
    EXPECT_TRUE(b.host.calls.empty());
}

// The first challenge reaches the observer and is answered by hand with the text "later". The
// second meets a pending match request, and the session answers by itself.
TEST_F(ServerFixture, AChallengeIsShownWhenFreeAndDeclinedWhenBusy)
{
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    ASSERT_NO_FATAL_FAILURE(LoginGuest(b));
    CTorvelIntArray target;
    target.SetAt(0, b.session->GetOwnPlayerId());
    a.session->SendChallengeRequest(target, T("play?"));
    ASSERT_TRUE(Pump([&] { return b.rec.Count("challenge ") == 1; }));
    EXPECT_EQ(b.rec.Last("challenge "), "challenge 1001 Guest1001  1 100");
    b.session->AnswerChallenge(a.session->GetOwnPlayerId(), 0, T("later"));
    ASSERT_TRUE(Pump([&] { return a.rec.Count("answer") == 1; }));
    EXPECT_EQ(a.rec.Last("answer"), "answer 1002 Guest1002 later 0");
    // With an own match request pending, a challenge is declined at once and never shown.
    b.session->SendChallenge(1, 3);
    a.session->SendChallengeRequest(target, T("again"));
    ASSERT_TRUE(Pump([&] { return a.rec.Count("answer") == 2; }));
    // The text between name and result is empty here, where the manual answer had "later", which
    // tells the automatic refusal from one given by the player.
    EXPECT_EQ(a.rec.Last("answer"), "answer 1002 Guest1002  0");
    EXPECT_EQ(b.rec.Count("challenge "), 1);
}

// Releases the session in the middle of its own callback. The pointer is set to null at once,
// because the test waits for that and must not use the session again. The recorded line goes in
// last, so it can be checked as the final one.
void ReleaseOnListCallback(void* userData, int, int, int, const CQuorGroupListItemArray*,
                           const CQuorPlayerListItem*, const char*, int)
{
    auto* client = static_cast<Client*>(userData);
    CQuorNetworkSession::Release(client->session);
    client->session = nullptr;
    client->rec.lines.push_back("list callback");
}

// In each case the session is released while one of its functions is still on the call stack. The
// code that called back must then not touch the session or handle what is still pending, so
// nothing may be recorded after the trigger line.
TEST_F(ServerFixture, ReleasingTheSessionInsideItsCallbacks)
{
    const struct {
        const char* name;
        std::function<void(Client&)> provoke;
        std::string trigger;
    } cases[] = {
        {"OnLoginFailed",
         [&](Client& c) {
             // Code -8 passes the server's words on, which gives the trigger line "loginFailed
             // no".
             server.SetLoginRefusal(-8, "no");
             c.session->Login(T("guest"), T("0"), &c.rec);
         },
         "loginFailed no"},
        {"OnEmailConfirmed",
         [&](Client& c) {
             c.session->ConfirmEmail(T("n"), T("e"), T("r"), 0, T(""), T(""), &c.rec);
             // Two messages are sent in one go, so the second is likely still waiting when the
             // callback releases the session. If it were handled, a "coins 5" line would follow
             // the trigger.
             server.SendRaw(Msg().Int(0, 1).Str(1, "ok").Message(110) +
                            Msg().Int(0, 5).Message(91));
         },
         "emailConfirmed 1 ok"},
        {"a player-list callback",
         [&](Client& c) {
             // The client is passed as userData, so the callback can reach both the session and
             // the recorder. Its answer carries two records and is again followed by a coins
             // message.
             c.session->RequestPlayerList(0, T(""), 0, 0, 0, 0, &ReleaseOnListCallback, &c);
             server.SendRaw(Msg()
                                .Int(0, 2)
                                .Int(1, 0)
                                .Int(2, 0)
                                .List(3, Msg::Record(Msg().Int(0, 4).Str(1, "x")) +
                                             Msg::Record(Msg().Int(0, 5).Str(1, "y")))
                                .Message(20) +
                            Msg().Int(0, 5).Message(91));
         },
         "list callback"},
        {"OnStatusChanged 0",
         [&](Client&) {
             // Stopping the server drops the connection and so provokes the state change; starting
             // it again lets later connections succeed.
             server.Stop();
             ASSERT_TRUE(server.Start());
         },
         "status 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the refusal set by an earlier case.
        server.SetLoginRefusal(0, "");
        a.Replace();
        ASSERT_NO_FATAL_FAILURE(Connect(a));
        a.rec.lines.clear();
        std::string trigger = c.trigger;
        // The null test prevents a second release if the trigger line comes again. In the list
        // case the callback has already released the session and writes its line directly, so this
        // handler does nothing.
        a.rec.onEvent = [&](const std::string& line, S*) {
            if (line == trigger && a.session) {
                CQuorNetworkSession::Release(a.session);
                a.session = nullptr;
            }
        };
        c.provoke(a);
        ASSERT_TRUE(Pump([&] { return a.session == nullptr; })) << a.rec.All();
        // Gives anything still queued the chance to be delivered wrongly before the last line is
        // checked.
        for (int i = 0; i < 20; ++i) Pump([] { return true; });
        EXPECT_EQ(a.rec.lines.back(), trigger) << a.rec.All();
        // The handler refers to this round's trigger string, which goes out of scope here, so it
        // must be removed before a new session can report anything.
        a.rec.onEvent = nullptr;
        a.Open();
    }
}

// One notification and 20 coins messages arrive as a single burst, and the handler disconnects on
// the first. The loop over the received messages must cope with its connection closing underneath
// it, without starting over or repeating one.
TEST_F(ServerFixture, ClosingTheConnectionInAHandlerHandlesEveryPendingMessageOnce)
{
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    a.rec.lines.clear();
    a.rec.onEvent = [&](const std::string& line, S* s) {
        if (line.rfind("notification", 0) == 0) s->Disconnect();
    };
    std::string burst = Msg().Int(0, 1).Str(1, "n").Int(2, 0).Message(45);
    for (int i = 0; i < 20; ++i) burst += Msg().Int(0, i).Message(91);
    server.SendRaw(burst);
    ASSERT_TRUE(Pump([&] { return a.rec.Has("status 0"); })) << a.rec.All();
    for (int i = 0; i < 20; ++i) Pump([] { return true; });
    // The amounts were sent as 0 to 19, and the counter rises with each line found. Three lines
    // must read 0, 1, 2; a repeat or a gap fails. How many are still handled after the disconnect
    // is left open, up to 20.
    int coins = 0;
    for (const std::string& l : a.rec.lines)
        if (l.rfind("coins ", 0) == 0) {
            EXPECT_EQ(l, "coins " + std::to_string(coins++));
        }
    EXPECT_LE(coins, 20);
    EXPECT_EQ(a.rec.Count("notification"), 1);
}

} // namespace

namespace {

// A bad length or tag makes the position of the next message unknown, so the session must close
// instead of searching for a new start.
TEST_F(ServerFixture, AFramingFaultClosesTheConnection)
{
    // The strings are built with an explicit length because they contain zero bytes, at which a
    // plain C string would end.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a length of 2^31", std::string("\xA5\x84\x80\x00\x00\x00", 6)},
        {"a message over 2 MiB", std::string("\xBF\x40\x83\x30\x00\x00", 6)},
        {"a tag of 128 or more", std::string("\xBF\xFF\x7F\x03\x80\x01\x00", 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a.Replace();
        ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
        // A valid coins message follows the fault directly. It must not be handled, which the
        // count of 0 below confirms.
        server.SendRaw(c.bytes + Msg().Int(0, 5).Message(91));
        ASSERT_TRUE(Pump([&] { return a.session->GetStatusWord() == 0; })) << a.rec.All();
        EXPECT_EQ(a.rec.Count("coins"), 0);
        EXPECT_FALSE(a.session->GetLobbyRecord().IsPartial());
        // The server must have noticed the close before the next round logs in, so that its raw
        // bytes go to the new connection alone.
        ASSERT_TRUE(Pump([&] { return server.LobbyClients() == 0; }));
        a.rec.lines.clear();
    }
}

} // namespace

namespace {

// Stands in where a request takes a list callback but the test looks only at what is sent. The
// repeated player-list request below passes the same function again.
void IgnoreList(void*, int, int, int, const CQuorGroupListItemArray*, const CQuorPlayerListItem*,
                const char*, int)
{}

// Every request of the lobby connection, each as the server receives it.
TEST_F(ServerFixture, EveryLobbyRequestReachesTheServer)
{
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    ASSERT_TRUE(Pump([&] { return server.Received(32) == 1; }));
    // Only the requests are looked at: answers (a player list's, a follow's) would bring
    // the session's own requests in between.
    server.SetSilent(true);
    CTorvelIntArray ids;
    ids.SetAt(0, 4);
    ids.SetAt(1, 9);
    // The tag is compared for each row, the bytes only where given. The exact rows also pin down
    // conversions: a flag of 5 for BlockUser and one of 7 for SelectItem both go out as 1, and a
    // query argument of -1 is left out of the message.
    const struct {
        const char* name;
        std::function<void(S*)> call;
        int tag;
        std::string bytes; // when the exact message matters
    } rows[] = {
        {"player state", [](S* s) { s->SendPlayerState(1); }, 92, ""},
        {"language list", [](S* s) { s->RequestLanguageList(); }, 28, std::string("\xBC\x00", 2)},
        {"language pack", [](S* s) { s->RequestLanguagePack(T("de"), T("quorhallix")); }, 30, ""},
        {"change language", [](S* s) { s->ChangeLanguage(T("de")); }, 37, ""},
        {"advertisement done", [](S* s) { s->SendAdvertisementDone(); }, 112, ""},
        {"player list",
         [](S* s) { s->RequestPlayerList(1, T("bo"), 0, 0, 0, 20, &IgnoreList, nullptr); }, 19, ""},
        {"chat avatars", [](S* s) { s->RequestChatAvatars(&IgnoreList, nullptr); }, 18, ""},
        {"own page query", [](S* s) { s->SendPlayerQuery(6, -1); }, 74,
         Msg().Int(0, 4545).Int(1, 6).Message(74)},
        {"follow", [](S* s) { s->SetFollow(9, 1, 1, T("x")); }, 21,
         Msg().Int(0, 9).Int(1, 1001).Int(2, 1).Int(3, 1).Str(4, "x").Message(21)},
        {"follow back", [](S* s) { s->SetFollow(9, 3, 0, T("")); }, 22, ""},
        {"block", [](S* s) { s->BlockUser(9, 5); }, 76, Msg().Int(0, 9).Int(1, 1).Message(76)},
        {"challenge request", [&](S* s) { s->SendChallengeRequest(ids, T("hi")); }, 38, ""},
        {"answer", [](S* s) { s->AnswerChallenge(9, 1, T("ok")); }, 40,
         Msg().Int(0, 1).Int(1, 4545).Int(2, 1001).Int(3, 9).Str(4, "").Str(5, "ok").Message(40)},
        {"scores", [&](S* s) { s->RequestTournamentScores(ids, 2, 1); }, 14,
         std::string("\xAE\x0E\x80\x06\x02\x01\x04\x02\x01\x09\x81\x01\x02\x82\x01\x01", 16)},
        {"achievements", [](S* s) { s->RequestAchievements(0, 5, 0, 4545); }, 10, ""},
        {"image and link", [](S* s) { s->RequestImageAndLink(T("moregames"), T("")); }, 51, ""},
        {"key value", [](S* s) { s->GetKeyValue(T("other"), nullptr, nullptr); }, 25, ""},
        {"shop groups", [](S* s) { s->RequestShopGroups(); }, 90, std::string("\xBF\x5A\x00", 3)},
        {"shop items", [](S* s) { s->RequestShopItems(0, 100, 0); }, 96, ""},
        {"item images", [&](S* s) { s->RequestShopItemImages(ids, 1); }, 99, ""},
        {"buy", [&](S* s) { s->BuyItem(3, 0, &ids); }, 104, ""},
        {"buy without ids", [](S* s) { s->BuyItem(3, 0, nullptr); }, 104,
         Msg().Int(0, 3).Int(1, 0).Message(104)},
        {"gift", [&](S* s) { s->BuyPlayerItems(3, 0, ids); }, 115, ""},
        {"select", [](S* s) { s->SelectItem(3, 7); }, 98, Msg().Int(0, 3).Int(1, 1).Message(98)},
        {"item state", [](S* s) { s->SetItemState(3, 257); }, 102, ""},
        {"item list done", [](S* s) { s->SendItemListDone(); }, 94, ""},
        {"gift players", [](S* s) { s->RequestGiftPlayers(3); }, 113, ""},
        {"data file", [](S* s) { EXPECT_EQ(s->RequestDataFile(1, 2), 1); }, 101, ""},
        {"data chunk", [](S* s) { s->RequestDataChunk(1, 0, 16384); }, 88, ""},
        {"user name", [](S* s) { s->ConfirmUserName(T("Bob"), nullptr); }, 107, ""},
        {"external login",
         [](S* s) { s->ExternalLogin(1, T("id"), T("tok"), T(""), T("e@x"), nullptr); }, 111, ""},
        {"image request", [](S* s) { s->RequestImage(1, 2, T(""), nullptr, nullptr); }, 84, ""},
        {"logout", [](S* s) { s->SendLogout(); }, 59, std::string("\xBF\x3B\x00", 3)},
    };
    // The rows share one session, so their order counts: logout comes last, and the player list
    // requested early is still unanswered when it is repeated after the loop.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The count before the call is also the index of the message that the call produces, which
        // holds because one row is finished before the next begins.
        size_t before = server.ReceivedMessages().size();
        row.call(a.session);
        ASSERT_TRUE(Pump([&] { return server.ReceivedMessages().size() > before; }));
        EXPECT_EQ(server.ReceivedTags()[before], row.tag);
        if (!row.bytes.empty()) {
            EXPECT_EQ(server.ReceivedMessages()[before], row.bytes);
        }
    }
    // Requests that send nothing: a follow of another kind, a duplicate player list, an image
    // request over 128 bytes.
    size_t before = server.ReceivedMessages().size();
    // Kind 1 was sent with tag 21 and kind 3 with tag 22 in the table; kind 2 has no message.
    a.session->SetFollow(9, 2, 0, T(""));
    // The silent server has not answered the identical request from the table, so this one is
    // refused with -1.
    EXPECT_EQ(a.session->RequestPlayerList(1, T("bo"), 0, 0, 0, 20, &IgnoreList, nullptr), -1);
    CTorvelIntArray many;
    // Values from 100000 need three bytes each, so 40 of them take 120 bytes before any framing,
    // and the framing carries the message over the limit.
    for (int i = 0; i < 40; ++i) many.SetAt(i, 100000 + i);
    a.session->RequestShopItemImages(many, 1);
    // Time for a message sent by mistake to arrive; without it the unchanged count would prove
    // little.
    for (int i = 0; i < 20; ++i) Pump([] { return true; });
    EXPECT_EQ(server.ReceivedMessages().size(), before);
    EXPECT_GT(a.session->GetLobbyPort(), 0);
    EXPECT_EQ(a.session->CanReachHost(T("anything")), 1);
}

// A session has at most one match request open, so a second one first withdraws the first. The
// server therefore sees request, cancel, request, as tags 7, 9, 7.
TEST_F(ServerFixture, AChallengeWhilePendingIsCancelledFirst)
{
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    ASSERT_TRUE(Pump([&] { return server.Received(32) == 1; }));
    size_t before = server.ReceivedTags().size();
    a.session->SendChallenge(1, 3);
    a.session->SendChallenge(1, 2);
    ASSERT_TRUE(Pump([&] { return server.ReceivedTags().size() == before + 3; }));
    // Copies just the tags that came after the login, so its own requests do not enter the
    // comparison.
    std::vector<int> tags(server.ReceivedTags().begin() + static_cast<long>(before),
                          server.ReceivedTags().end());
    EXPECT_EQ(tags, (std::vector<int>{7, 9, 7}));
    EXPECT_EQ(a.session->IsChallengePending(), 1);
    a.session->CancelChallenge();
    // The pending mark goes at once on the client's side; no answer from the server is waited for.
    EXPECT_EQ(a.session->IsChallengePending(), 0);
}

// Two kinds of request behave differently on a lost connection: one is dropped quietly, while the
// other tries to send and reports the failure to the observer.
TEST_F(ServerFixture, RequestsWhileTheLobbyIsDownCloseOrFail)
{
    ASSERT_NO_FATAL_FAILURE(Connect(a));
    // Stopping closes the client's connection, and the restart does not bring it back, so the
    // session is down although a server is listening.
    server.Stop();
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Pump([&] { return a.session->GetStatusWord() == 0; }));
    a.rec.lines.clear();
    // A report test finds the lobby down: dropped, nothing reported but the state.
    a.session->SendPlayerState(1);
    EXPECT_EQ(a.session->GetStatusWord(), 0);
    // An engine test reaches the engine, whose send fails: the pending login hears it.
    a.session->SendChallengeRequest(CTorvelIntArray(), T(""));
    EXPECT_EQ(a.rec.Last("loginFailed"), "loginFailed text 3");
    // The return value 0 tells the caller directly that the login could not be sent.
    EXPECT_EQ(a.session->Login(T("guest"), T("0"), &a.rec), 0);
}

// Closing takes effect inside the call: state and port are both 0 before any poll. The server
// learns of it later, so that part is waited for.
TEST_F(ServerFixture, CloseLobbySocketEndsTheConnection)
{
    ASSERT_NO_FATAL_FAILURE(Connect(a));
    a.session->CloseLobbySocket();
    EXPECT_EQ(a.session->GetStatusWord(), 0);
    EXPECT_EQ(a.session->GetLobbyPort(), 0);
    a.session->CloseLobbySocket(); // not connected: nothing
    ASSERT_TRUE(Pump([&] { return server.LobbyClients() == 0; }));
}

} // namespace

namespace {

// The status handler is called directly, which stands for the engine's report and avoids waiting
// for a real time-out. The other player must then see the same as after a normal departure.
TEST_F(MatchFixture, AGameTimeOutClosesTheGameConnection)
{
    ASSERT_NO_FATAL_FAILURE(StartMatch());
    a.rec.lines.clear();
    a.session->OnGameSocketStatus(3, 6);
    // The whole list is compared, so closing the game connection must report that and nothing
    // else, in particular no lobby state change.
    EXPECT_EQ(a.rec.lines, (std::vector<std::string>{"game 0"}));
    EXPECT_FALSE(a.session->GetGameEngine()->IsConnected(false));
    ASSERT_TRUE(Pump([&] { return b.rec.Count("playerLeft") == 1; }));
}

// Accepting with 1 leads both clients into the same room over a game connection, without a match
// request from either.
TEST_F(ServerFixture, AnAcceptedChallengeOpensARoomAndTheOwnItemsChainAnswers)
{
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    ASSERT_NO_FATAL_FAILURE(LoginGuest(b));
    CTorvelIntArray target;
    target.SetAt(0, b.session->GetOwnPlayerId());
    a.session->SendChallengeRequest(target, T("play?"));
    ASSERT_TRUE(Pump([&] { return b.rec.Count("challenge ") == 1; }));
    b.session->AnswerChallenge(a.session->GetOwnPlayerId(), 1, T("yes"));
    ASSERT_TRUE(Pump([&] { return a.rec.Has("game 256") && b.rec.Has("game 256"); }));
    EXPECT_EQ(a.rec.Last("answer"), "answer 1002 Guest1002 yes 1");
    EXPECT_EQ(a.session->GetRoomId(), b.session->GetRoomId());
    a.session->SendPlayerState(513);
    // The data files come at the end of the chain that SendPlayerState starts, so once they are
    // reported the shop groups must already be on record.
    ASSERT_TRUE(Pump([&] { return a.rec.Has("dataFiles 0"); }));
    EXPECT_TRUE(a.rec.Has("shopGroups 512 0"));
}

// A stream socket does not keep message boundaries, so a message may arrive in pieces of any size.
// The cuts fall inside the identifier and length as well as the content, and the record has to
// keep what it has until the rest comes.
TEST_F(ServerFixture, LoginsSurviveEveryWayOfCuttingTheServersBytes)
{
    const struct {
        const char* name;
        CLobbyServer::Chunking chunking;
        int split;
    } cases[] = {
        {"1-byte chunks", CLobbyServer::CHUNK_ONE_BYTE, 1},
        {"a split after 3 bytes", CLobbyServer::CHUNK_SPLIT, 3},
        {"a split after the identifier", CLobbyServer::CHUNK_SPLIT, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the new session connects, so the handshake's answer is cut up as well.
        server.SetChunking(c.chunking, c.split);
        a.Replace();
        ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
        EXPECT_FALSE(a.session->GetLobbyRecord().IsPartial());
        a.rec.lines.clear();
    }
}

TEST_F(MatchFixture, GameConnectionRequestsAndTheEndOfAMatch)
{
    ASSERT_NO_FATAL_FAILURE(StartMatch());
    size_t before = server.ReceivedTags().size();
    // The two arrays run in parallel: player 1001 has rank 1 and player 7 has rank 2.
    CTorvelIntArray players, ranks;
    players.SetAt(0, 1001);
    players.SetAt(1, 7);
    ranks.SetAt(0, 1);
    ranks.SetAt(1, 2);
    a.session->SendMatchResult(players, ranks, 0);
    // One call sends a keep-alive on both connections, which is why tag 44 is expected twice
    // below.
    a.session->SendKeepAlive();
    a.session->SendMatchEnd(0);
    // One result, two keep-alives and one match end make four messages.
    ASSERT_TRUE(Pump([&] { return server.ReceivedTags().size() >= before + 4; }));
    std::vector<int> tags(server.ReceivedTags().begin() + static_cast<long>(before),
                          server.ReceivedTags().end());
    // Their order is not checked, because messages from two connections may be read in either
    // order.
    EXPECT_NE(std::find(tags.begin(), tags.end(), 15), tags.end());
    EXPECT_NE(std::find(tags.begin(), tags.end(), 70), tags.end());
    EXPECT_EQ(std::count(tags.begin(), tags.end(), 44), 2); // lobby and game
    // The end without a rematch closes the game connection and empties the lobby.
    EXPECT_EQ(a.session->GetStatusWord() & 0xFF00, 0);
    EXPECT_EQ(a.session->GetLobby()->Count(), 0);
    ASSERT_TRUE(Pump([&] { return b.rec.Count("playerLeft") == 1; }));
}

} // namespace
