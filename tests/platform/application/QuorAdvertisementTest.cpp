// The advertisement driven through the application's advertisement observer: when it shows,
// its countdown and close button, its frames, what closing does, and what a withdrawn or
// deferred one leaves behind.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "ApplicationFixture.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorAdvertisement.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/device/QuorRecordingDeviceBackend.h"
#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/loader/GameXMLLoader.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/Widget.h"
#include "tests/support/RecordingContext.h"

namespace {

// Narrows each character to one byte, so the result matches the original only for texts whose
// characters fit in a char. The texts compared here are plain ASCII.
std::string Str(const CTorvelString& s)
{
    std::string out;
    for (int i = 0; i < s.Length(); ++i) out += static_cast<char>(s.Data()[i]);
    return out;
}

// Read in binary mode so that PNG bytes arrive unchanged. A file that can't be opened gives an
// empty string rather than a failure.
std::string ReadScratch(const std::string& name)
{
    std::ifstream in(ScratchPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the platform's language pack by one whose texts 1 and 209 are given.
void WriteLanguage(const std::string& folder, const std::string& countdown,
                   const std::string& closable)
{
    // One entry per line, ended by CR LF. The countdown text becomes entry 1 and the closable text
    // entry 209, both inserted as they are, so a conversion such as %d reaches the application
    // unprocessed.
    std::string text =
        "NAME=English\r\nCODE=en\r\nFLAGS=\r\nSPECIAL_CHARS=0\r\n0=zero\r\n1=" + countdown +
        "\r\n2=%s %s\r\n3=You are offline\r\n209=" + closable + "\r\n";
    std::string utf16;
    // Widens to little-endian UTF-16 by putting a zero byte after each character. This holds for
    // ASCII only, so the texts passed in must stay within it.
    for (char c : text) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    WriteScratch(folder + "/en.txt", utf16);
    // A failed ASSERT leaves just this helper, not the test that called it. Callers therefore wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(MakePack(folder + "/quorlanguage_en.tvp", {{"lang/en.txt", folder + "/en.txt"}}));
}

// Draws into a recording context of the screen's size.
class CAdApplication : public CTestApplication {
public:
    using CTestApplication::CTestApplication;
    ITorvelGraphicsContext* GetGraphicsContext() override { return &recording; }
    // Sets the flag directly, without sending a room status event, so a test can move in and out
    // of a game with no other effect.
    void SetInRoom(int inRoom) { m_inRoom = inRoom; }
    // The pointer is borrowed. Tests pass a session that lives on their own stack while the
    // application belongs to the fixture and outlives it, so they set it back to null before
    // returning.
    void SetSession(IQuorSessionLink* session) { m_session = session; }
    CRecordingContext recording;
};

// Starts a platform from packs and settings written to the scratch folder, then feeds it
// advertisement messages and reads the resulting pop-up through its widget tree. The game is owned
// here, not by the application.
class AdvertisementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also skips the test body, but TearDown still runs, so the game is
        // deleted on this path too.
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        MakePlatformPacks("ads");
        ASSERT_NO_FATAL_FAILURE(WriteLanguage("ads", "Closing in %d", "You may close now"));
        // The packs and this file must exist before the settings are loaded and the platform
        // starts. The webhost given here is the host that the forward page and the web button
        // tests expect in opened links.
        WriteScratch("ads/settings.txt", "[NETWORK]\nserver=\"127.0.0.1\"\nport=5000\n"
                                         "webhost=\"www.thornet.example\"\n");
        app.LoadSettingsFile();
        app.SetGame(game);
        ASSERT_EQ(TE_OK, app.InitPlatform());
        // Taken after InitPlatform. A test that starts the platform again has to fetch this
        // pointer again as well.
        browser = app.UseRecordingDevice();
    }
    void TearDown() override
    {
        // The application is destroyed after TearDown, together with the fixture's members, so it
        // must let go of the game before the game is deleted.
        app.SetGame(nullptr);
        delete game;
    }
    // One message of the advertisement observer.
    void Send(int flags, int displayMs = 5000, int closeMs = 5000,
              std::initializer_list<int> frames = {}, const std::string& image = std::string())
    {
        CTorvelIntArray times;
        // Writing at index Count() appends, so the array grows by one per time and keeps the order
        // given. {100, 200, 300} yields three entries.
        for (int t : frames) times.SetAt(times.Count(), t);
        // The click, ok and fwd links all differ, which lets a test tell from the opened address
        // which action ran. An empty image is sent as size 0 with a null pointer.
        app.OnAdvertisement(CTorvelString("name"), CTorvelString("https://ads.example/click"),
                            (int)image.size(), image.empty() ? nullptr : image.data(), displayMs,
                            closeMs, times, CTorvelString("https://ads.example/ok"), flags,
                            CTorvelString("Title"), CTorvelString("https://ads.example/fwd"));
    }
    // Asked of the application on each use instead of being stored, because DropAdvertisement and
    // later messages can change what it holds.
    CQuorAdvertisement* Ad() { return app.GetAdvertisement(); }
    // Gives null when there is no advertisement or it has no widget tree, so the helpers below can
    // be called at any point.
    CWidget* Widget(const char* name)
    {
        return Ad() && Ad()->GetRoot() ? Ad()->GetRoot()->FindChild(CTorvelString(name), -1)
                                       : nullptr;
    }
    std::string Text(const char* name)
    {
        CTextWidget* text = CTextWidget::Cast(Widget(name));
        return text ? Str(text->GetText()) : "<none>";
    }
    // False for a missing widget as well as for a hidden one, so a false result alone doesn't
    // prove that the widget exists.
    bool Shown(const char* name)
    {
        CWidget* w = Widget(name);
        return w && w->IsVisible();
    }

    CQuorRecordingDeviceBackend* browser = nullptr;
    Log log;
    CRecordingGame* game = new CRecordingGame(&log);
    // The folder name must be the one SetUp fills with packs and settings.
    CAdApplication app{"ads"};
};

TEST_F(AdvertisementTest, AShownAdCountsDownThenMayBeClosedAndQuits)
{
    Send(CQuorAdvertisement::kFlagShow);
    ASSERT_NE(nullptr, Ad());
    EXPECT_TRUE(Ad()->IsVisible());
    // The message asked for 5000 ms of display, yet 300 is expected here. The close delay, by
    // contrast, is the message's 5000 ms turned into 5 seconds.
    EXPECT_EQ(300.0f, Ad()->GetDisplayTime());
    EXPECT_FLOAT_EQ(5.0f, Ad()->GetCloseDelay());
    app.UpdateAdvertisement(0.0f);
    EXPECT_FALSE(Shown("button_close"));
    EXPECT_EQ("Closing in 5", Text("text_closing"));
    // 5.0 - 2.2 leaves 2.8 seconds, which is shown as 3 and not cut down to 2.
    app.UpdateAdvertisement(2.2f);
    EXPECT_EQ("Closing in 3", Text("text_closing"));
    EXPECT_FALSE(Shown("button_close"));
    // The total is now 5.2 seconds, past the delay of 5. The countdown text gives way to text 209,
    // the close button appears and the clock rests at -1.
    app.UpdateAdvertisement(3.0f);
    EXPECT_EQ("You may close now", Text("text_closing"));
    EXPECT_TRUE(Shown("button_close"));
    EXPECT_EQ(-1.0f, Ad()->GetClosingClock());
    // While visible every touch is the pop-up's, and so is the Back key.
    EXPECT_EQ(1, app.AdvertisementTakesPointer(CQuorHallixApplication::kPointerDown, 0, 5, 5));
    EXPECT_EQ(1, app.IsAdvertisementVisible());
    // Closing hides the pop-up and also requests the application's quit. Once hidden it no longer
    // takes touches, as the last check shows.
    EXPECT_EQ(1, Ad()->OnClose());
    EXPECT_FALSE(Ad()->IsVisible());
    EXPECT_EQ(1, app.IsQuitRequested());
    EXPECT_EQ(0, app.AdvertisementTakesPointer(CQuorHallixApplication::kPointerDown, 0, 5, 5));
}

TEST_F(AdvertisementTest, FlagsAndTheGameDecideWhetherAndWhenItShows)
{
    // Each case runs its steps from a clean start and states whether the advertisement is then on
    // screen or waiting for the game to end. Bit 8 asks for showing, and 8 | 2 keeps it loaded but
    // hidden.
    struct Row {
        const char* name;
        std::function<void()> steps;
        bool visible;
        bool deferred;
    };
    const Row rows[] = {
        {"shown outside a game", [&] { Send(8); }, true, false},
        {"kept without showing", [&] { Send(8 | 2); }, false, false},
        {"deferred in a game",
         [&] {
             // The room flag has to be set before the message arrives, since this case tests a
             // message received during a game.
             app.SetInRoom(1);
             Send(8);
         },
         false, true},
        {"shows on the first frame after the game",
         [&] {
             app.SetInRoom(1);
             Send(8);
             // An update during the game must leave the advertisement waiting. It is the update
             // after the flag is cleared that shows it.
             app.UpdateAdvertisement(0.1f);
             app.SetInRoom(0);
             app.UpdateAdvertisement(0.1f);
         },
         true, false},
        {"a message without bit 8 takes it away",
         [&] {
             Send(8);
             Send(0);
         },
         false, false},
        {"withdrawn during the game stays away after it",
         [&] {
             app.SetInRoom(1);
             Send(8);
             // The withdrawal must also cancel the waiting state, or the update after the game
             // would bring the advertisement back.
             Send(0);
             app.SetInRoom(0);
             app.UpdateAdvertisement(0.1f);
         },
         false, false},
        {"the lobby lost outside a relogin hides it",
         [&] {
             Send(8);
             app.OnStatusChanged(0);
         },
         false, false},
    };
    for (const Row& row : rows) {
        // All cases share one application, so the previous advertisement and room flag are cleared
        // first.
        app.DropAdvertisement();
        app.SetInRoom(0);
        row.steps();
        // Withdrawing hides the advertisement but keeps the object, so it is expected to exist
        // even in the cases that end without one on screen.
        ASSERT_NE(nullptr, Ad()) << row.name;
        EXPECT_EQ(row.visible, Ad()->IsVisible() != 0) << row.name;
        EXPECT_EQ(row.deferred, Ad()->IsDeferred() != 0) << row.name;
        // Touches are taken exactly when the pop-up is visible. A deferred one must leave them to
        // the game.
        EXPECT_EQ(row.visible ? 1 : 0,
                  app.AdvertisementTakesPointer(CQuorHallixApplication::kPointerUp, 0, 1, 1))
            << row.name;
    }
}

TEST_F(AdvertisementTest, ThreeFramesLoopAtTheirOwnTimes)
{
    std::ifstream in(AD_SHEET_PNG, std::ios::binary);
    const std::string sheet(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(sheet.empty()) << AD_SHEET_PNG;
    // Frame times are in milliseconds, so 100, 200 and 300 become 0.1, 0.2 and 0.3 seconds, and
    // one loop lasts 0.6.
    Send(8, 5000, 1000, {100, 200, 300}, sheet);
    ASSERT_EQ(3, Ad()->GetFrameCount());
    EXPECT_FLOAT_EQ(0.1f, Ad()->GetFrameTime(0));
    // The image is looked at after one update. A zero step keeps the frame clock at its start for
    // the steps below.
    app.UpdateAdvertisement(0.0f);
    CTorvelSurface* image = Ad()->GetImage();
    ASSERT_NE(nullptr, image) << "the sheet did not decode";
    EXPECT_EQ(300, image->GetFrameCellWidth());
    EXPECT_EQ(180, image->GetFrameCellHeight());
    CImageWidget* widget = CImageWidget::Cast(Widget("adimage"));
    ASSERT_NE(nullptr, widget);
    EXPECT_EQ(image, widget->GetImage());
    // The frames are stepped by the advertisement alone.
    EXPECT_NE(0, widget->GetFlags() & UI_IMAGE_SKIP_ANIMATION);
    const struct {
        float step;
        int frame;
    } steps[] = {{0.05f, 0}, {0.06f, 1}, {0.2f, 2}, {0.2f, 2}, {0.11f, 0}, {0.1f, 1}};
    // The running total is 0.05, 0.11, 0.31, 0.51, 0.62 and 0.72 seconds, against frame ends at
    // 0.1, 0.3 and 0.6. The fifth step passes 0.6 and wraps to frame 0, and the sixth moves on to
    // frame 1.
    for (const auto& s : steps) {
        app.UpdateAdvertisement(s.step);
        EXPECT_EQ(s.frame, Ad()->GetCurrentFrame()) << "after " << s.step;
        EXPECT_EQ(s.frame, widget->GetCurrentFrame()) << "after " << s.step;
    }
}

TEST_F(AdvertisementTest, TheImageHasOneOwnerAcrossSetHideResizeAndRelease)
{
    WritePng("ads/one.png", 40, 40, 0xFFAA2020);
    const std::string png = ReadScratch("ads/one.png");
    const struct {
        const char* name;
        std::function<void()> after;
    } rows[] = {
        {"a new message", [&] { Send(8, 5000, 1000, {}, png); }},
        {"withdrawn", [&] { Send(0); }},
        {"resized", [&] { Ad()->OnResize(640, 360); }},
        {"closed", [&] { Ad()->OnClick(); }},
        {"released", [&] { app.DropAdvertisement(); }},
    };
    for (const auto& row : rows) {
        // Each case loads the image anew, so one that released or withdrew it doesn't affect the
        // next.
        Send(8, 5000, 1000, {}, png);
        app.UpdateAdvertisement(0.0f);
        ASSERT_NE(nullptr, Ad()->GetImage()) << row.name;
        row.after();
        // The extra update gives any stale pointer to the old image a chance to be used, which a
        // sanitizer would then report. After DropAdvertisement there may be nothing left to
        // update.
        if (Ad()) app.UpdateAdvertisement(0.1f);
        // Leak and double free are AddressSanitizer's to report.
    }
}

TEST_F(AdvertisementTest, HostileCountdownTextsNeitherCrashNorGrow)
{
    const char* const texts[] = {"%s", "%n", "%999999d", "none", "%d and %d", "%%d %d %s %x"};
    for (const char* text : texts) {
        // The language pack is rewritten for each text, so the application is closed first and the
        // platform started again to read it.
        app.OnClose();
        ASSERT_NO_FATAL_FAILURE(WriteLanguage("ads", text, "%s%n"));
        ASSERT_EQ(TE_OK, app.InitPlatform()) << text;
        browser = app.UseRecordingDevice();
        // With a delay of 3 seconds, the first update of 0.5 falls within the countdown and
        // exercises text 1. The second brings the total to 5.5 and exercises text 209.
        Send(8, 5000, 3000);
        app.UpdateAdvertisement(0.5f);
        const std::string shown = Text("text_closing");
        // The bound matters most for a width such as %999999d, which would expand to nearly a
        // million characters if it were honoured.
        EXPECT_LT(shown.size(), 64u) << text << " gave " << shown;
        app.UpdateAdvertisement(5.0f);
        EXPECT_LT(Text("text_closing").size(), 64u) << text;
    }
}

TEST_F(AdvertisementTest, EachActionOpensItsLinkThenCloses)
{
    CFakeSession session(&log);
    const struct {
        const char* name;
        std::function<int()> action;
        const char* opened; // null: nothing opens
        bool withSession;
    } rows[] = {
        {"the image", [&] { return Ad()->OnClick(); }, "https://ads.example/click", false},
        {"the button", [&] { return Ad()->OnOk(); }, "https://ads.example/ok", false},
        {"the title", [&] { return Ad()->OnTitle(); }, "https://ads.example/fwd", false},
        {"the close button", [&] { return Ad()->OnClose(); }, nullptr, false},
    };
    for (const auto& row : rows) {
        app.SetSession(row.withSession ? &session : nullptr);
        browser->ClearCalls();
        // The previous action closed the pop-up, so it is shown again for each row.
        Send(8);
        EXPECT_EQ(1, row.action()) << row.name;
        std::vector<std::string> expected;
        if (row.opened) expected.push_back(std::string("open ") + row.opened);
        // Comparing the whole list also catches a link opened twice, and for the close button it
        // proves that nothing was opened.
        EXPECT_EQ(expected, browser->GetCalls()) << row.name;
        EXPECT_FALSE(Ad()->IsVisible()) << row.name;
    }
    app.SetSession(nullptr);
}

TEST_F(AdvertisementTest, AnEmptyForwardLinkOpensThePlatformsForwardPage)
{
    CFakeSession session(&log);
    app.SetSession(&session);
    CTorvelIntArray none;
    app.OnAdvertisement(CTorvelString("n"), CTorvelString(), 0, nullptr, 0, 0, none,
                        CTorvelString(), 8, CTorvelString("T"), CTorvelString());
    Ad()->OnTitle();
    // The address is built from the webhost in settings.txt. A session is set here, yet the link
    // carries neither its token nor its check.
    EXPECT_EQ(std::vector<std::string>{"open https://www.thornet.example/api/forward.php"
                                       "?link=ad_title&q=1"},
              browser->GetCalls());
    app.SetSession(nullptr);
}

TEST_F(AdvertisementTest, WebServicesCarryTheSessionOnlyWhileThereIsOne)
{
    IUIWebServices* web = UIWebServicesOf(app.GetUIApplication());
    ASSERT_NE(nullptr, web);
    CFakeSession session(&log);
    // The casts give both entries one type, which the braced list needs. The case without a
    // session comes first, then the one with it.
    for (IQuorSessionLink* link :
         {static_cast<IQuorSessionLink*>(nullptr), static_cast<IQuorSessionLink*>(&session)}) {
        app.SetSession(link);
        // Seeded with a value no getter returns, so one that left its argument untouched without a
        // session would be noticed.
        CTorvelString token("unset"), check("unset");
        web->GetSessionToken(token);
        web->GetSessionLinkCheck(check);
        EXPECT_EQ(link ? "token" : "", Str(token));
        EXPECT_EQ(link ? "check" : "", Str(check));
        EXPECT_EQ(link ? 3 : 0, web->GetRelease());
    }
    app.SetSession(nullptr);
    EXPECT_EQ(72, web->GetGameId());
    EXPECT_EQ("Ezu", Str(web->GetStoreName()));
    EXPECT_EQ("en", Str(web->GetLanguageCode()));
    EXPECT_EQ("www.thornet.example", Str(web->GetWebHost()));
    // The space is replaced by an underscore. The file link after it must open nothing, so a
    // single call is expected in all.
    web->OpenUrl(CTorvelString("https://www.thornet.example/a b"));
    web->OpenUrl(CTorvelString("file:///etc/passwd"));
    EXPECT_EQ(std::vector<std::string>{"open https://www.thornet.example/a_b"},
              browser->GetCalls());
}

// Web buttons built from a layout over the application: a click opens the link through the
// device, and the session's token and check go only into https links to the web host that
// settings.txt names.
TEST_F(AdvertisementTest, WebButtonsOfALayoutGiveTheSessionOnlyToTheWebHost)
{
    std::ifstream in(std::string(THORNET_SOURCE_DIR) +
                         "/tests/platform/application/fixtures/web-buttons.xml",
                     std::ios::binary);
    // Copied to the scratch folder first, because the pack is made from files there.
    WriteScratch("ads/web-buttons.xml", std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(MakePack("ads/webtest.tvp", {{"l/web-buttons.xml", "ads/web-buttons.xml"}}));
    ASSERT_NE(0, app.GetResourceManager().OpenPack(CTorvelString("webtest.tvp"), 0,
                                                   CQuorResourceManager::kGroupInstalled));
    UIActionRegistry registry;
    CGameXMLLoader loader;
    loader.Setup(app.GetUIApplication(), &registry, nullptr);
    ASSERT_EQ(TE_OK, loader.Load(CTorvelString("web-buttons.xml")));
    CWidget* root = loader.Build(800, 480, nullptr);
    // The loader is released before the tree is used, so the built widgets must not depend on it.
    // The tree belongs to this test, which shuts it down and deletes it at the end.
    loader.Release();
    ASSERT_NE(nullptr, root);
    // A touch on the button; its click comes a moment later, on the tree's updates.
    const auto Click = [root](int x, int y) {
        root->DispatchPointerDown(0, x, y);
        root->DispatchPointerUp(0, x, y);
        // Ten steps of 0.1 give the delayed click a full second to fire.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(TE_OK, root->Update(0.1f));
    };
    CFakeSession session(&log);
    // Only the https link to the exact web host gets the session's values. Plain http keeps the
    // placeholders, and so does the look-alike, whose name merely begins with the web host.
    const struct {
        const char* button;
        const char* opened;
    } rows[] = {
        {"own_host",
         "open https://www.thornet.example/api/forward.php?link=profile&game=72&token=token&check=check"},
        {"own_host_http",
         "open http://www.thornet.example/p?token=APPLICATION_TOKEN&check=APPLICATION_CHECK"},
        {"look_alike", "open https://www.thornet.example.evil.test/p?token=APPLICATION_TOKEN"
                       "&check=APPLICATION_CHECK"},
        {"other_host",
         "open https://other.test/p?lang=en&token=APPLICATION_TOKEN&check=APPLICATION_CHECK"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        CWidget* button = root->FindChild(CTorvelString(row.button), -1);
        ASSERT_NE(nullptr, button);
        const CRect r = button->GetRect();
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        app.SetSession(&session);
        browser->ClearCalls();
        Click(x, y);
        EXPECT_EQ(std::vector<std::string>{row.opened}, browser->GetCalls());
        // Without a session nothing of one is filled in, not even on the web host.
        app.SetSession(nullptr);
        browser->ClearCalls();
        Click(x, y);
        ASSERT_EQ(1u, browser->GetCalls().size());
        // Matches the lower-case value the fake session supplies. A placeholder left in the link
        // reads =APPLICATION_TOKEN and doesn't match.
        EXPECT_EQ(std::string::npos, browser->GetCalls()[0].find("=token"))
            << browser->GetCalls()[0];
    }
    root->Shutdown();
    delete root;
}

} // namespace
