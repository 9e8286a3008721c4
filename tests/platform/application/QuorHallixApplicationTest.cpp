/*
 * Drives the application object through its state stack, its start-up and the exchanges between
 * session, game and menu, and checks the order of the calls that result. Recording states and
 * fakes write text entries into one log per test, which is compared with the expected sequence, so
 * most tests clear it just before the step they examine. The stack tests push states by hand; the
 * others build scratch packs and run InitPlatform against a preference store under HOME. Packs,
 * makers and the game are in place before InitPlatform, and StartPlatform follows it.
 */
#include "platform/application/QuorHallixApplication.h"

#include "ApplicationFixture.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorStats.h"
#include "platform/application/QuorToastNotification.h"
#include "engine/graphics/TorvelSurface.h"
#include "platform/ui/loader/QuorTheme.h"
#include "platform/ui/widgets/Widget.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {
// The log entries that start with the prefix, in order.
Log Only(const Log& log, const std::string& prefix)
{
    Log out;
    // An entry shorter than the prefix is compared at its own length and does not match, so no
    // length check is needed first.
    for (const auto& e : log)
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
}

// Gives the place where the application keeps its store, so that tests can read or delete the file
// behind its back. With HOME set to /tmp/h the result is /tmp/h/.Thornet/stats.dat; without HOME
// it is relative to the working folder.
std::string StatsPath()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.Thornet/stats.dat";
}

class StackTest : public ::testing::Test {
protected:
    // Hands a new state over to the application, which deletes it when it is removed. The returned
    // pointer is therefore good only until the state leaves the stack. A result of 1 means pushed;
    // a failing Init gives its own result instead.
    CRecordingState* Push(const std::string& name)
    {
        CRecordingState* s = new CRecordingState(name, &log);
        EXPECT_EQ(1, app.PushState(s));
        return s;
    }
    // Declared before app, so it is destroyed after it and can still take entries while the
    // application goes down.
    Log log;
    CTestApplication app{"stack"};
};

// Every one is made in the same storage, as an allocator handing a freed address out again.
class CSameAddressState : public CRecordingState {
public:
    using CRecordingState::CRecordingState;
    // Only one object of this class may be alive at a time, since a second would be built over the
    // first.
    static void* operator new(std::size_t) { return s_storage; }
    // The destructor still runs and logs; there is just no heap memory to give back.
    static void operator delete(void*) {}

private:
    // Sized and aligned for the base class, which is enough only while the derived class adds no
    // data members of its own.
    alignas(CRecordingState) static inline unsigned char s_storage[sizeof(CRecordingState)];
};
} // namespace

// A request to bring a state to the front must die with that state. Here the new state has the
// very address the queued request named, so a queue that compared addresses alone would raise the
// wrong one.
TEST_F(StackTest, AQueuedBringToFrontGoesWithItsStateNotToTheOneMadeAtItsAddress)
{
    CRecordingState* a = Push("a");
    CRecordingState* gone = new CSameAddressState("gone", &log);
    ASSERT_EQ(1, app.PushState(gone));
    EXPECT_EQ(TE_OK, app.QueueBringToFront(gone));
    ASSERT_EQ(1, app.RemoveState(gone));
    CRecordingState* again = new CSameAddressState("again", &log);
    ASSERT_EQ(1, app.PushState(again));
    // A request left in the queue would show after this frame as the new state at position 0 in
    // place of a.
    app.Render();
    EXPECT_EQ(a, app.GetStateAt(0)) << "the new state was taken for the one that went";
}

TEST_F(StackTest, APushedSecondStateWaitsUntilTheFirstGoes)
{
    CRecordingState* a = Push("a");
    CRecordingState* b = Push("b");
    // Both states are initialised when pushed, but only the top one is entered.
    EXPECT_EQ((Log{"a.Init", "a.Enter", "b.Init"}), log);
    log.clear();
    EXPECT_EQ(1, app.RemoveState(a));
    // The old top is left, released and deleted before the next one is entered, so two states are
    // never entered at once.
    EXPECT_EQ((Log{"a.Leave", "a.Release", "a.deleted", "b.Enter"}), log);
    EXPECT_EQ(b, app.GetStateAt(0));

    // This state lives in the test function and was never pushed. Both calls must look it up and
    // answer 0; a RemoveState that deleted it unseen would free memory that did not come from new.
    CRecordingState stranger("x", &log);
    EXPECT_EQ(0, app.RemoveState(&stranger));
    EXPECT_EQ(0, app.BringToFront(&stranger));
    log.clear();
    EXPECT_EQ(1, app.BringToFront(b)); // already on top: nothing happens
    EXPECT_TRUE(log.empty());
}

TEST_F(StackTest, AStateWhoseInitFailsIsDeletedUnreleased)
{
    CRecordingState* s = new CRecordingState("bad", &log);
    s->initResult = 8;
    // The result of Init comes back unchanged. From here on s points to a deleted object and must
    // not be used.
    EXPECT_EQ(8, app.PushState(s));
    // No Release is logged, as a state that failed to start has nothing to release.
    EXPECT_EQ((Log{"bad.Init", "bad.deleted"}), log);
    EXPECT_EQ(0, app.GetStateCount());
}

TEST_F(StackTest, CloseAndSendToBackInOneFrame)
{
    CRecordingState* a = Push("a");
    CRecordingState* b = Push("b");
    Push("c");
    // Both requests only set a flag; the stack changes during the next Render, which is why the
    // log can be cleared after them.
    a->RequestClose();
    b->RequestSendToBack();
    log.clear();
    // The stack goes from a, b, c to b, c when a is removed, and to c, b when b is sent back. b
    // was never entered, so it gets neither Leave nor Enter in this frame.
    app.Render();
    // a goes, b moves to the end, c becomes the top, is entered, updated first and drawn.
    EXPECT_EQ(
        (Log{"a.Leave", "a.Release", "a.deleted", "c.Enter", "c.Update", "b.Update", "c.Render"}),
        log);
    ASSERT_EQ(2, app.GetStateCount());
    EXPECT_EQ(b, app.GetStateAt(1));
}

TEST_F(StackTest, TheOnlyStateSentToBackIsNotEnteredAgain)
{
    CRecordingState* a = Push("a");
    a->RequestSendToBack();
    log.clear();
    app.Render();
    // The state is left although nothing can take its place, and it goes on being updated and
    // drawn without a second Enter.
    EXPECT_EQ((Log{"a.Leave", "a.Update", "a.Render"}), log);
    // A flag that stayed set would send the state back again in every frame.
    EXPECT_EQ(0, a->IsSendToBackRequested());
}

TEST_F(StackTest, UpdatesRunDownUntilOneAnswersAndOnlyTheTopDraws)
{
    CRecordingState* a = Push("a");
    CRecordingState* b = Push("b");
    Push("c");
    // A result other than 0 ends the round of updates. a lets it pass to b, b answers, and c is
    // not reached.
    b->updateResult = 1;
    log.clear();
    app.Render();
    EXPECT_EQ((Log{"a.Update", "b.Update", "a.Render"}), log);
    (void)a;
}

TEST_F(StackTest, AnIntroClosingInItsUpdateGivesWayBeforeTheNextUpdates)
{
    CRecordingState* intro = Push("intro");
    Push("menu");
    // The intro asks to close from inside its own update, after the first frame has already dealt
    // with pending requests. Its result of 1 keeps the menu below from being updated in that
    // frame.
    intro->closeInUpdate = true;
    intro->updateResult = 1;
    app.Render();
    log.clear();
    // The second frame removes the intro before any update runs, so the menu is entered first and
    // then gets its first update and drawing in the same frame.
    app.Render();
    EXPECT_EQ((Log{"intro.Leave", "intro.Release", "intro.deleted", "menu.Enter", "menu.Update",
                   "menu.Render"}),
              log);
}

// Removing a makes b the new top, but b has asked to close as well. It is released and deleted
// without ever being entered, so it has no Leave either, and c is the first to be entered.
TEST_F(StackTest, ANewTopThatAskedToCloseIsRemovedNotKept)
{
    CRecordingState* a = Push("a");
    CRecordingState* b = Push("b");
    Push("c");
    a->RequestClose();
    b->RequestClose();
    log.clear();
    app.Render();
    EXPECT_EQ((Log{"a.Leave", "a.Release", "a.deleted", "b.Release", "b.deleted", "c.Enter",
                   "c.Update", "c.Render"}),
              log);
    EXPECT_EQ(1, app.GetStateCount());
}

TEST_F(StackTest, AnEmptyStackQuits)
{
    // With nothing to update or draw, a single frame is enough to ask for the end of the program.
    app.Render();
    EXPECT_EQ(1, app.IsQuitRequested());
}

TEST_F(StackTest, InputGoesDownTheStackUntilTaken)
{
    CRecordingState* a = Push("a");
    CRecordingState* b = Push("b");
    // A result of 0 means the input was not taken, so each event below goes to a first and then on
    // to b.
    a->inputResult = 0;
    log.clear();
    app.OnMouseDown(0, 1, 2);
    app.OnMouseMove(0, 1, 2);
    app.OnMouseUp(0, 1, 2);
    app.OnMouseWheel(1, 1, 2);
    app.OnKeyDown(77);
    app.OnChar('x');
    EXPECT_EQ((Log{"a.down", "b.down", "a.move", "b.move", "a.up", "b.up", "a.wheel", "b.wheel",
                   "a.key77", "b.key77", "a.char", "b.char"}),
              log);
    // Now both states decline input, and the change of focus still reaches each of them in stack
    // order.
    b->inputResult = 0;
    log.clear();
    app.SetGame(nullptr);
    app.SetActive(1);
    EXPECT_EQ((Log{"a.focus1", "b.focus1"}), log);
}

// --- start-up ------------------------------------------------------------------------------

namespace {
class StartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store lives in the home folder: only a scratch one (as ctest gives) will do.
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        // Every test begins as a first start, with no store at all. This deletes a folder in the
        // home directory, so it has to stay behind the check for the scratch home above.
        std::filesystem::remove_all(std::filesystem::path(StatsPath()).parent_path());
    }
};

// The keys of the store file in order, with their values as text.
std::vector<std::pair<std::string, std::string>> StoreContents()
{
    // A second store object reads the file itself, so the result shows what reached the disk and
    // not what an application holds in memory. Call it once the application under test has gone.
    CQuorStats stats;
    stats.SetPath(CTorvelString(StatsPath().c_str()));
    EXPECT_EQ(TE_OK, stats.Load());
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < stats.Count(); ++i) {
        const CQuorStats::Value* v = stats.At(i);
        // Switches and numbers both come out in decimal, so a switch that is off reads "0" and a
        // volume of 80 reads "80".
        std::string value =
            v->type == CQuorStats::kString
                ? Narrow(v->stringValue)
                : std::to_string(v->type == CQuorStats::kBool ? v->boolValue : v->intValue);
        out.push_back({Narrow(v->name), value});
    }
    return out;
}
} // namespace

TEST_F(StartTest, FirstStartWritesTheDefaultsAndTheSecondKeepsTheId)
{
    MakePlatformPacks("start");
    {
        // The inner block ends the application before the file is read.
        CTestApplication app("start");
        ASSERT_EQ(TE_OK, app.InitPlatform());
    }
    auto first = StoreContents();
    // Nine settings with known values and one generated id make ten. The size is asserted first
    // because the checks below index up to 9.
    ASSERT_EQ(10u, first.size());
    const std::vector<std::pair<std::string, std::string>> want = {
        {"__Quor_Language_quorlanguage", "en"}, {"__Quor_Sounds_Mute", "0"},
        {"__Quor_Sounds_Volume", "80"},         {"__Quor_Music_Mute", "0"},
        {"__Quor_Music_Volume", "80"},          {"__Quor_Vibrations", "1"},
        {"__Quor_TimesLaunched", "1"},          {"__Quor_ThemeName", "quorhallix-white"},
        {"__Quor_NotificationFilter", "1"},
    };
    // Compared position by position, so the order of the keys in the file counts too.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], first[i]) << i;
    EXPECT_EQ("__Quor_UID", first[9].first);
    const std::string id = first[9].second;
    // The id has 2 characters in front, 30 lowercase hex digits at positions 2 to 31, and 2
    // characters from position 32 on. The digits differ between installations, so only their form
    // can be checked.
    ASSERT_EQ(34u, id.size());
    EXPECT_EQ("f0", id.substr(0, 2));
    EXPECT_EQ("0f", id.substr(32));
    EXPECT_EQ(std::string::npos, id.substr(2, 30).find_first_not_of("0123456789abcdef"));

    {
        CTestApplication app("start");
        ASSERT_EQ(TE_OK, app.InitPlatform());
        // The device reports the stored id, which shows that the second start read it back and did
        // not make a new one.
        EXPECT_EQ(id, Narrow(app.GetDevice()->GetInfo().imei));
    }
    auto second = StoreContents();
    ASSERT_EQ(10u, second.size());
    // Position 6 is the launch counter, raised from 1 to 2 by the second start.
    EXPECT_EQ("2", second[6].second);
    EXPECT_EQ(id, second[9].second);
}

TEST_F(StartTest, EachRequiredPackIsNeededAndTheOptionalOnesAreNot)
{
    // Each row leaves one pack out of an otherwise full set. The first five make InitPlatform fail
    // with the result shown; the intro and theme packs may be absent.
    const struct {
        const char* missing;
        int result;
    } cases[] = {
        {"quorlanguage_en.tvp", TE_ERR_NOT_FOUND}, {"quorsounds.tvp", TE_ERR_NOT_FOUND},
        {"quorlayouts.tvp", TE_ERR_NOT_FOUND},     {"quorfonts_240.tvp", TE_ERR_NOT_FOUND},
        {"quorlobby_240.tvp", TE_ERR_NOT_FOUND},   {"quorintro.tvp", TE_OK},
        {"quortheme_quorhallix-white.tvp", TE_OK},
    };
    for (const auto& c : cases) {
        MakePlatformPacks("missing", {c.missing});
        CTestApplication app("missing");
        EXPECT_EQ(c.result, app.InitPlatform()) << c.missing;
    }
}

TEST_F(StartTest, StoredVolumesAreConvertedAndClamped)
{
    // The negative rows fit (stored + 10000) / 100 in whole numbers: -5000 gives 50, -10000 gives
    // 0, and -3 gives 9997 / 100 = 99. Values from 0 up are taken as they are and cut at 100.
    const struct {
        int stored, applied;
    } cases[] = {{-5000, 50}, {-10000, 0}, {150, 100}, {-3, 99}, {40, 40}};
    MakePlatformPacks("volume");
    for (const auto& c : cases) {
        // Without this the next seed would start from the values of the case before.
        std::filesystem::remove(StatsPath());
        {
            // The first application creates the store and then changes two values in it. Nothing
            // here calls Save, so the values must be on disk by the end of this block, because the
            // next application reads them from the file.
            CTestApplication seed("volume");
            ASSERT_EQ(TE_OK, seed.InitPlatform());
            seed.GetStats()->Find(CTorvelString("__Quor_Sounds_Volume"))->SetInt(c.stored);
            seed.GetStats()->Find(CTorvelString("__Quor_Music_Volume"))->SetInt(c.stored);
        }
        CTestApplication app("volume");
        ASSERT_EQ(TE_OK, app.InitPlatform());
        // The converted value replaces the stored one, so a later start finds it already in the 0
        // to 100 range.
        EXPECT_EQ(c.applied, app.GetStats()->Find(CTorvelString("__Quor_Sounds_Volume"))->intValue)
            << c.stored;
        EXPECT_EQ(c.applied, app.GetMusicVolume()) << c.stored;
    }
}

TEST_F(StartTest, AnUnknownThemeFallsBackWithoutStoringItsName)
{
    MakePlatformPacks("theme");
    CTestApplication app("theme");
    ASSERT_EQ(TE_OK, app.InitPlatform());
    // The name has no pack, so it must not reach the store; the default written at start-up stays
    // there.
    app.SetTheme(CTorvelString("no-such-theme"));
    EXPECT_EQ("quorhallix-white",
              Narrow(app.GetStats()->Find(CTorvelString("__Quor_ThemeName"))->stringValue));
}

TEST_F(StartTest, AThemePackThatArrivesLaterIsTheOneRead)
{
    MakePlatformPacks("themes");
    // An ASSERT inside the lambda leaves only the lambda, so the calls below are wrapped to stop
    // the whole test on a failure.
    auto themePack = [](const std::string& pack, const char* colour) {
        WriteScratch("themes/theme.xml",
                     std::string("<THEME><config type=\"COLOR\"><color id=\"accent\" value=\"") +
                         colour + "\"/></config></THEME>");
        ASSERT_TRUE(MakePack(pack, {{"t/theme_quorhallix-white.xml", "themes/theme.xml"}}));
    };
    ASSERT_NO_FATAL_FAILURE(themePack("themes/quortheme_quorhallix-white.tvp", "ff0000"));
    CTestApplication app("themes");
    ASSERT_EQ(TE_OK, app.InitPlatform());
    uint32_t colour = 0;
    ASSERT_TRUE(app.GetTheme()->GetColour(CTorvelString("accent"), &colour));
    // The pack gives six hex digits, and the result has full alpha put in front: ff0000 becomes
    // 0xFFFF0000.
    EXPECT_EQ(0xFFFF0000u, colour);
    // The server's newer copy lands in the per-user folder, which is looked in first.
    CTorvelString user;
    app.GetSettingsPath(user, CTorvelString("quortheme_quorhallix-white.tvp"));
    char path[1024];
    user.ToUtf8(path, sizeof path);
    // MakePack takes paths relative to the scratch folder, while the settings path is a full one,
    // so the scratch part is cut off the front. This works only while the settings folder lies
    // inside the scratch folder.
    const std::string scratch = ScratchPath("");
    ASSERT_NO_FATAL_FAILURE(themePack(std::string(path).substr(scratch.size()), "0000ff"));
    // The name is the one already in use, so the call has to read the pack again and not stop at
    // an unchanged name.
    app.SetTheme(CTorvelString("quorhallix-white"));
    ASSERT_TRUE(app.GetTheme()->GetColour(CTorvelString("accent"), &colour));
    EXPECT_EQ(0xFF0000FFu, colour);
}

TEST(LoadingImage, TheBuiltInPictureDecodesAt56By56)
{
    CTestApplication app("loading");
    // Neither InitPlatform nor any pack is used here, so the picture has to be available without
    // them.
    ASSERT_EQ(TE_OK, app.LoadLoadingImage());
    ASSERT_NE(nullptr, app.GetLoadingImage());
    EXPECT_EQ(CQuorHallixApplication::kLoadingImageSize, app.GetLoadingImage()->GetWidth());
    EXPECT_EQ(CQuorHallixApplication::kLoadingImageSize, app.GetLoadingImage()->GetHeight());
}

TEST(InstallationId, IdsHaveTheFormAndDiffer)
{
    const std::string a = Narrow(CQuorHallixApplication::MakeInstallationId());
    const std::string b = Narrow(CQuorHallixApplication::MakeInstallationId());
    EXPECT_EQ(34u, a.size());
    // Two calls in a row must give different ids, so the id cannot depend on a clock too coarse to
    // tell them apart.
    EXPECT_NE(a, b);
}

// --- the platform, the game and the menu ---------------------------------------------------

namespace {
// Sets up an initialised application with a fake session, a recording menu and a recording game.
// Each test calls StartPlatform itself, so that it can first change how the fakes answer.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The game is allocated with the fixture, even for a skipped test; TearDown still runs
        // after a skip and deletes it.
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        std::filesystem::remove_all(std::filesystem::path(StatsPath()).parent_path());
        MakePlatformPacks("platform");
        // The toast's own layout, so that status messages can be seen.
        const std::string layout =
            std::string(THORNET_SOURCE_DIR) + "/content/quorlayouts/toast-root.xml";
        std::ifstream in(layout, std::ios::binary);
        WriteScratch("platform/toast-root.xml",
                     std::string(std::istreambuf_iterator<char>(in), {}));
        // Takes the place of the layouts pack that MakePlatformPacks made under the same name, and
        // must do so before the application opens it.
        ASSERT_TRUE(MakePack("platform/quorlayouts.tvp",
                             {{"l/toast-root.xml", "platform/toast-root.xml"}}));
        app.SetSessionMaker(&sessions);
        app.SetMenuMaker(&menus);
        app.SetGame(game);
        ASSERT_EQ(TE_OK, app.InitPlatform());
        toast = new CQuorToastNotification;
        (void)toast->Attach(&app); // its layout is built just below
        ASSERT_EQ(TE_OK, toast->Build(800, 480));
        app.SetToast(toast);
    }
    void TearDown() override
    {
        // The recording menu does not own the game; the test does, unless the
        // application ended it.
        if (Only(log, "game.deleted").empty()) {
            // The application is destroyed only after TearDown, so it has to let go of the game
            // before the game is deleted.
            app.SetGame(nullptr);
            delete game;
        }
    }
    std::string ToastText() { return Narrow(toast->GetCurrent().text); }

    Log log;
    CFakeSessionMaker sessions{&log};
    CRecordingMenuMaker menus{&log};
    CRecordingGame* game = new CRecordingGame(&log);
    CTestApplication app{"platform"};
    CQuorToastNotification* toast = nullptr;
};
} // namespace

TEST_F(PlatformTest, OfflineStartStillBringsTheMenuAndSaysSo)
{
    // A failed connection is no start-up error: the result stays TE_OK, the menu is made, and a
    // toast of kind 0 tells the player.
    sessions.connected = 0;
    ASSERT_EQ(TE_OK, app.StartPlatform());
    ASSERT_NE(nullptr, menus.made);
    EXPECT_EQ("You are offline", ToastText());
    EXPECT_EQ(0, toast->GetShownKind());
}

TEST_F(PlatformTest, PreferencesThatCannotBeSavedAreToldOnce)
{
    ASSERT_EQ(TE_OK, app.StartPlatform());
    while (toast->IsShowing()) toast->Update(1.0f);
    // Taken from the language table, so the check does not depend on the wording.
    const CTorvelString told =
        app.GetLanguage()->GetString(CQuorHallixApplication::kTextPreferencesNotSaved);
    app.Render();
    EXPECT_EQ(0, toast->IsShowing()); // saved fine so far
    // A folder that cannot take the file fails every save, as a full disk does.
    app.GetStats()->SetPath(CTorvelString(ScratchPath("platform/gone/stats.dat").c_str()));
    for (int i = 0; i < 3; ++i) {
        // The save has to fail before the frame runs, since it is Render that notices the failure
        // and raises the toast.
        EXPECT_NE(TE_OK, app.GetStats()->Save());
        app.Render();
        if (i == 0) {
            EXPECT_EQ(1, toast->IsShowing());
            EXPECT_EQ(Narrow(told), ToastText());
        }
        while (toast->IsShowing()) toast->Update(1.0f);
    }
    EXPECT_EQ(0, toast->QueueCount());
    EXPECT_EQ(0, toast->IsShowing());
}

TEST_F(PlatformTest, AFailedMenuPushLeavesNoMenuBehind)
{
    menus.initResult = 8;
    EXPECT_EQ(8, app.StartPlatform());
    // The stack has already deleted the menu state that failed, so the application must not keep
    // its pointer.
    EXPECT_EQ(nullptr, app.GetMenuState());
    app.ShowMenu(); // must not reach the deleted state
    EXPECT_EQ(0, app.IsLoggedIn());
}

TEST_F(PlatformTest, AGameNoMenuTookIsReleasedAtShutdown)
{
    menus.initResult = 8;
    EXPECT_EQ(8, app.StartPlatform()); // the menu state refused to start
    app.SetCreatedForTest();
    app.OnClose();
    // With no menu to take it, the game is released and then deleted by the application. TearDown
    // finds the last entry in the log and does not delete it again.
    EXPECT_EQ((Log{"game.Release", "game.deleted"}), Only(log, "game."));
    EXPECT_EQ(nullptr, app.GetStats());
    EXPECT_EQ(nullptr, app.GetLanguage());
    EXPECT_EQ(nullptr, app.GetDevice());
    EXPECT_EQ(nullptr, app.GetToast());
}

// Ending a match and reporting its result can come in either order. An end that comes before the
// report is kept and carried out right after it; one that comes later runs at once.
TEST_F(PlatformTest, MatchEndsBeforeAndAfterTheResult)
{
    ASSERT_EQ(TE_OK, app.StartPlatform());
    CTorvelIntArray ids, ranks;
    const struct {
        const char* what;
        std::function<void()> run;
        Log want;
        int reported;
    } cases[] = {
        {"left before the report, then reported",
         [&] {
             // Both calls come before the report, so nothing is sent yet. The session later gets
             // SendMatchEnd 0, from this first call; the second would have sent 1.
             app.EndMatch(0, 0);
             app.EndMatch(1, 1); // only the first end is remembered
             app.ReportMatchResult(ids, ranks, 0);
         },
         {"session.SendMatchResult 0", "menu.UpdateChatButtons 1", "menu.UpdateChatButtons 0",
          "session.SendChat 1", "menu.ChatEntry 1 0", "session.SendMatchEnd 0", "menu.OnRoomLeft",
          "menu.OnRoomLeft"},
         0},
        {"reported while leaving",
         [&] { app.ReportMatchResult(ids, ranks, 1); },
         {"session.SendMatchResult 1", "menu.UpdateChatButtons 1", "menu.UpdateChatButtons 0",
          "session.SendChat 5", "menu.ChatEntry 5 0", "session.SendMatchEnd 0", "menu.OnRoomLeft",
          "menu.OnRoomLeft"},
         0},
        {"a new match forgets a remembered end",
         [&] {
             // Starting a match drops the waiting end, so the report is followed by no
             // SendMatchEnd and the result still counts as reported.
             app.EndMatch(1, 0);
             app.OnMatchStarted(7, 1);
             app.ReportMatchResult(ids, ranks, 0);
         },
         {"menu.OnRoomEntered", "game.GameStart 1", "session.SendMatchResult 0",
          "menu.UpdateChatButtons 1"},
         1},
        {"a rematch after the report keeps the room",
         [&] {
             // The result is already out, so EndMatch runs directly. Its first argument of 1 is
             // passed on as SendMatchEnd 1, and no menu.OnRoomLeft follows.
             app.ReportMatchResult(ids, ranks, 0);
             app.EndMatch(1, 0);
         },
         {"session.SendMatchResult 0", "menu.UpdateChatButtons 1", "menu.UpdateChatButtons 0",
          "session.SendChat 4", "menu.ChatEntry 4 0", "session.SendMatchEnd 1"},
         0},
    };
    for (const auto& c : cases) {
        log.clear();
        c.run();
        Log got;
        for (const auto& e : log)
            if (e.rfind("session.", 0) == 0 || e.rfind("menu.", 0) == 0 || e.rfind("game.", 0) == 0)
                if (e != "menu.Update" && e != "menu.Render") got.push_back(e);
        EXPECT_EQ(c.want, got) << c.what;
        // -1 means that no end is waiting.
        EXPECT_EQ(-1, app.GetDeferredEndOfMatch()) << c.what;
        EXPECT_EQ(c.reported, app.IsResultReported()) << c.what;
        // The third case leaves a reported match open, and this ends it. After the other cases the
        // call may itself be remembered, and the new match started below forgets it, so the next
        // case starts clean.
        app.EndMatch(0, 0); // settle whatever a case left
        log.clear();
        app.OnMatchStarted(7, 0);
    }
}

TEST_F(PlatformTest, TheOwnPlayersLeaveReachesNeitherGameNorChat)
{
    ASSERT_EQ(TE_OK, app.StartPlatform());
    log.clear();
    app.OnPlayerLeft(7);
    EXPECT_TRUE(Only(log, "game.").empty());
    app.OnPlayerLeft(9);
    // The log was not cleared after the first call, so the exact match also proves that the leave
    // of player 7 wrote no chat message.
    EXPECT_EQ((Log{"menu.ChatMessage 5 9 1", "game.OpponentLeft 9"}), log);
}

TEST_F(PlatformTest, TheFilterDropsKindsOneAndTwoInARoom)
{
    ASSERT_EQ(TE_OK, app.StartPlatform());
    // Filter 1 drops kinds 1 and 2 only while in a room, filter 2 drops kind 1 even outside one,
    // and the rows for 0 and 4 let their message through.
    const struct {
        int filter, inRoom, kind;
        bool shown;
    } cases[] = {
        {1, 0, 1, true}, {1, 1, 1, false}, {1, 1, 2, false}, {1, 1, 0, true},
        {1, 1, 3, true}, {2, 0, 1, false}, {0, 1, 1, true},  {4, 1, 2, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        app.SetNotificationFilter(c.filter);
        menus.made->inRoom = c.inRoom;
        // Each case has its own text, so a message left from an earlier case cannot pass for the
        // new one when this one is dropped.
        const std::string text = "message " + std::to_string(n++);
        while (toast->IsShowing()) toast->Update(1.0f);
        app.ShowStatusMessage(CTorvelString(text.c_str()), 0.0f, c.kind);
        EXPECT_EQ(c.shown, ToastText() == text) << c.filter << " " << c.inRoom << " " << c.kind;
    }
    // 4 is the filter of the last row: setting it also writes it to the store.
    EXPECT_EQ(4, app.GetStats()->Find(CTorvelString("__Quor_NotificationFilter"))->intValue);
}

TEST_F(PlatformTest, AChallengeToastTouchOpensTheChallengePage)
{
    ASSERT_EQ(TE_OK, app.StartPlatform());
    app.ShowStatusMessage(CTorvelString("A challenge"), 20.0f,
                          CQuorToastNotification::kChallengeReceived);
    toast->Update(1.0f); // fully up
    log.clear();
    CWidget* bar = toast->GetHitArea();
    ASSERT_NE(nullptr, bar);
    const CRect r = bar->GetRect();
    // The touch goes in through the application at the middle of the bar, so the way from the
    // screen to the toast is tested as well.
    app.OnMouseDown(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ((Log{"menu.ShowPage challenge_received 1"}), Only(log, "menu.ShowPage"));
}

TEST_F(PlatformTest, ALanguageThatDoesNotLoadChangesNothing)
{
    ASSERT_EQ(TE_OK, app.StartPlatform());
    log.clear();
    // No Finnish pack was made, so loading fails and the session must not be told of a change.
    app.ChangeLanguage(CTorvelString("fi"));
    EXPECT_TRUE(Only(log, "session.ChangeLanguage").empty());
    // English is already in use, yet the session is told, and exactly once.
    app.ChangeLanguage(CTorvelString("en"));
    EXPECT_EQ(1u, Only(log, "session.ChangeLanguage").size());
}

TEST_F(PlatformTest, RequestMatchWithoutTheLobbyGoesBackToTheMenu)
{
    ASSERT_EQ(TE_OK, app.StartPlatform());
    // Gives the game its services, without which the calls through game->Platform() below would
    // have nothing to go to.
    game->Init(&app.GetGameServices());
    // With status 0 the room and the game socket are closed first, then the game hears that its
    // request failed, and the menu logs out last.
    sessions.made->status = 0;
    log.clear();
    game->Platform()->RequestMatch();
    EXPECT_EQ((Log{"menu.ExitRoom 0", "session.CloseGameSocket", "game.MatchRequestFailed",
                   "menu.Logout"}),
              [&] {
                  Log got;
                  for (const auto& e : log)
                      if (e != "menu.Update" && e != "menu.Render") got.push_back(e);
                  return got;
              }());
    // With status 1 the same clean-up comes first, but a challenge goes out in place of the
    // failure and the logout.
    sessions.made->status = 1;
    log.clear();
    game->Platform()->RequestMatch();
    EXPECT_EQ((Log{"menu.ExitRoom 0", "session.CloseGameSocket", "session.SendChallenge 1 2"}),
              log);
}
