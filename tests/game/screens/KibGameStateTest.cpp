/*
 * Drives one game object over a fake application that records opened packs, fetches, music, sounds
 * and draw calls, and compares those records with what each call should cause. LoadResources opens
 * packs, language and menu, and the updates that follow fetch the table entries one at a time
 * until the game is loaded and its screens run. The fixture's Start wraps those steps, and its
 * Frame clears the recorded draw calls before drawing, so a count covers a single frame. Later
 * tests take a loaded game through screen changes, leaving, peer messages and a repeated load.
 * Several tests count updates exactly, so the order and number of Update calls matter.
 */
#include "tests/game/screens/KibPlayFixture.h"

#include "game/GameTables.h"
#include "game/KibMatchSimulator.h"
#include "game/screens/KibMainMenuState.h"
#include "tests/support/TestText.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
TEST(GameIdentity, TheGameNamesItselfToThePlatform)
{
    CGameState game;
    EXPECT_EQ(game.GetGameId(), 72);
    EXPECT_EQ(Narrow(game.GetVersion()), "1.0");
    EXPECT_EQ(Narrow(game.GetGameName()), "Thornet");
    EXPECT_EQ(game.GetLobbyPlayers(), 2);
    EXPECT_EQ(game.GetMatchPlayers(), 2);
    EXPECT_EQ(Narrow(game.GetStoreName()), "Ezu");
    EXPECT_EQ(game.GetTimerValue(), 0.0f);
    EXPECT_EQ(game.OnMenuLayout(0), 0);
    const std::string key = Narrow(game.GetApplicationKey());
    // The key is checked by form: 31 characters, each a lowercase letter or a digit.
    EXPECT_EQ(key.size(), 31u);
    for (char c : key) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << key;
}

TEST(GameIdentity, WithoutAnApplicationEverythingIsNeutral)
{
    // InitGame is not called here, so each call below runs on a game that has no application to
    // ask.
    CGameState game;
    EXPECT_EQ(game.Update(0.1f), 1);
    game.Render();
    game.LoadResources();
    game.PlaySound(KIB_SOUND_WIN, 1);
    EXPECT_EQ(game.GetImage(KIB_IMAGE_TITLE), nullptr);
    EXPECT_EQ(game.GetSound(KIB_SOUND_WIN), nullptr);
    EXPECT_EQ(game.OnPointerDown(0, 1, 1), 1);
    EXPECT_EQ(game.GetStateCount(), 0);
    // What the peer link, the help and a language change ask of the platform finds nothing.
    EXPECT_EQ(game.GetOwnPlayerId(), -1);
    EXPECT_EQ(game.GetPlayerCount(), 0);
    // The 7 is a marker: a failed lookup must leave the caller's variable as it was, so it is
    // still 7 afterwards.
    int id = 7;
    EXPECT_EQ(game.GetPlayerId(0, &id), TE_ERR_ARGUMENT);
    EXPECT_EQ(id, 7);
    const uint8_t bytes[3] = {1, 2, 3};
    static_cast<IKibPeerHost&>(game).SendGameData(bytes, sizeof bytes);
    game.SetHelpProgress(3);
    // Without an application the progress has nowhere to be kept, so the 3 set above reads back as
    // 0.
    EXPECT_EQ(game.GetHelpProgress(), 0);
    EXPECT_EQ(game.OnLanguageChanged(CTorvelString("en")), 1);
    // With no platform to ask, the answer is "muted".
    EXPECT_EQ(game.IsMusicMuted(), 1);
    game.LeaveRoom(0);
    game.Release();
}

TEST_F(GameFixture, LoadResourcesOpensThePacksAndTheMenuThenPreloadsInTableOrder)
{
    game.LoadResources();
    EXPECT_EQ(app.packs, (std::vector<std::string>{"gamegfx for the screen", "gamesfx.tvp"}));
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->GetType(), KIB_STATE_MAIN_MENU);
    // Clearing here leaves only what the updates fetch, so the list can be compared with the
    // tables entry by entry.
    app.fetches.clear();
    // One update short of a full preload: every sound and image is fetched by then, but the game
    // is marked loaded only in the update after these, so the menu must not be drawn yet.
    for (int i = 0; i < kPreloadUpdates - 1; ++i) {
        Frame();
        EXPECT_EQ(game.IsLoaded(), 0);
        EXPECT_EQ(app.gc.Count("StretchBlitTintedNormalized"), 0) << "update " << i + 1;
    }
    std::vector<std::string> expected;
    // Sounds come before images. A multi-voice sound is fetched with 10 voices, any other with 1.
    for (const CKibSoundRecord& r : g_GameSoundTable)
        expected.push_back("sound:" + Narrow(r.file) + ":" + (r.multiVoice ? "10" : "1"));
    for (const CKibImageRecord& r : g_GameImageTable) {
        // The unit picture's file is not taken from its table record but from the list of unit
        // pictures, at the index this game object chose.
        const std::string file = r.id == KIB_IMAGE_UNIT_PICTURE
                                     ? Narrow(g_GameUnitPictures[game.GetUnitPicture()])
                                     : Narrow(r.file);
        // The spinner fetched its own image when it was first drawn.
        if (r.id != KIB_IMAGE_LOADER) expected.push_back("image:" + file);
    }
    std::vector<std::string> fetched;
    // The loader image is left out on both sides because the spinner's drawing, not the table
    // order, decides when it is fetched.
    for (const std::string& f : app.fetches)
        if (f != "image:thornetloader.png") fetched.push_back(f);
    EXPECT_EQ(fetched, expected);
    EXPECT_EQ(app.SoundReferences(), KIB_SOUND_COUNT);
    // The loader image counts here too: the spinner's fetch and the preload's pass over the same
    // record together hold one reference, not two.
    EXPECT_EQ(app.SurfaceReferences(), KIB_IMAGE_COUNT);
}

// The numbers 66 and 68 follow from the table sizes: one more sound or image moves both up by one,
// while kPreloadUpdates adjusts itself. The menu is drawn for two frames before its first update,
// so drawing must work on a menu that has no current page yet.
TEST_F(GameFixture, TheMenuIsDrawnAfterUpdate66AndFirstUpdatedInUpdate68)
{
    game.LoadResources();
    CKibMainMenuState* menu = static_cast<CKibMainMenuState*>(Top());
    for (int update = 1; update <= 68; ++update) {
        Frame();
        // Spinner and menu exclude each other: update 65 still draws the spinner, update 66 draws
        // the menu instead.
        const bool spinner = app.gc.Count("BlitRotated") == 1;
        const bool menuDrawn = app.gc.Count("StretchBlitTintedNormalized") > 0;
        EXPECT_EQ(spinner, update < 66) << update;
        EXPECT_EQ(menuDrawn, update >= 66) << update;
        // A new manager's first update moves it off its "no page" mark.
        const bool menuUpdated = menu->GetButtons()->GetCurrentPage() != KIB_PAGE_NO_CURRENT;
        EXPECT_EQ(menuUpdated, update >= 68) << update;
    }
}

TEST_F(GameFixture, TheSpinnerTurnsAtTheScreenCentre)
{
    game.LoadResources();
    Frame(0.5f);
    ASSERT_EQ(app.gc.Count("BlitRotated"), 1);
    // The spinner is the last call of the frame and the black fill the first, so nothing else is
    // drawn over it.
    const RecordedCall& c = app.gc.calls.back();
    // On the 800 by 480 screen this gives 280, 120 to 520, 360: a square of 240 pixels about the
    // centre.
    EXPECT_EQ(c.rect, (CRect{400 - 120, 240 - 120, 400 + 120, 240 + 120})); // a quarter of 480
    EXPECT_EQ(c.flags, 0x380);
    EXPECT_FLOAT_EQ(c.angle, -10.0f * game.GetRunningAngle());
    // A frame of 0.5 seconds brings the running angle to 0.1, so the picture is drawn at -10 * 0.1
    // = -1.
    EXPECT_FLOAT_EQ(game.GetRunningAngle(), 0.1f);
    EXPECT_EQ(app.gc.calls.front().op, "Fill");
    EXPECT_EQ(app.gc.calls.front().argb, 0xFF000000u);
}

TEST_F(GameFixture, AFailedLanguageLeavesTheSpinnerAndNoScreen)
{
    game.languageResult = TE_ERR_NOT_FOUND;
    game.LoadResources();
    EXPECT_EQ(game.GetStateCount(), 0);
    // A hundred frames are more than a full preload takes, so a preload that had started in spite
    // of the failure would show as loaded.
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_EQ(game.IsLoaded(), 0);
    // The spinner may fetch its own image, even repeatedly. The comparison list has as many
    // entries as the record, all the loader image, so any other fetch fails the check.
    EXPECT_TRUE(app.fetches.empty() ||
                app.fetches ==
                    std::vector<std::string>(app.fetches.size(), "image:thornetloader.png"));
    // Input reaches the touch table but no screen, and nothing breaks.
    EXPECT_EQ(game.OnPointerDown(0, 10, 10), 1);
    EXPECT_EQ(game.OnKeyDown(77), 1);
    EXPECT_EQ(g_TouchPoints.m_points[0].down, 1);
    // The failure is not final: the next LoadResources opens the language again and creates the
    // menu.
    game.languageResult = TE_OK;
    game.LoadResources();
    EXPECT_EQ(game.GetStateCount(), 1);
}

TEST_F(GameFixture, SoundReferencesReturnToZeroAfterQuitAndUnloadCycles)
{
    Start();
    EXPECT_EQ(app.SoundReferences(), KIB_SOUND_COUNT);
    // An unload gives back the images but keeps the sounds, which is why the surface count drops
    // to zero here while the sound count is checked only after the next preload.
    game.UnloadResources();
    EXPECT_EQ(app.SurfaceReferences(), 0);
    EXPECT_EQ(game.IsLoaded(), 0);
    for (int i = 0; i < kPreloadUpdates; ++i) game.Update(kFrame);
    EXPECT_EQ(game.IsLoaded(), 1);
    // Sounds kept over the unload are not fetched a second time.
    EXPECT_EQ(app.SoundReferences(), KIB_SOUND_COUNT);
    EXPECT_EQ(app.SurfaceReferences(), KIB_IMAGE_COUNT);
    // Leaving through the exit button sends the game back to preloading.
    Frame();
    auto* menu = static_cast<CKibMainMenuState*>(Top());
    menu->OnButtonClicked(menu->GetButtons()->FindButton(KIB_MENU_EXIT));
    // The exit takes several updates at most. The limit of 30 turns an exit that never ends into a
    // failed check instead of an endless loop.
    for (int i = 0; i < 30 && game.IsLoaded(); ++i) game.Update(kFrame);
    EXPECT_EQ(game.IsLoaded(), 0);
    EXPECT_EQ(game.GetStateCount(), 0);
    for (int i = 0; i < kPreloadUpdates; ++i) game.Update(kFrame);
    // The counts equal the table sizes again after the second round, so no reference was taken
    // twice or left behind. Only Release brings the sounds to zero.
    EXPECT_EQ(app.SoundReferences(), KIB_SOUND_COUNT);
    EXPECT_EQ(app.SurfaceReferences(), KIB_IMAGE_COUNT);
    game.Release();
    EXPECT_EQ(app.SoundReferences(), 0);
    EXPECT_EQ(app.SurfaceReferences(), 0);
}

TEST_F(GameFixture, PlaySoundAlwaysOrOnlyWhenSilent)
{
    CKibFakeSound* click = nullptr;
    CKibFakeSound* win = nullptr;
    // The second argument chooses the manner: 1 plays in any case, 0 only when the sound is
    // silent.
    game.PlaySound(KIB_SOUND_UI_BUTTON_DOWN, 1);
    game.PlaySound(KIB_SOUND_UI_BUTTON_DOWN, 1);
    click = app.Sound("ui_button_down.wav");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->plays, (std::vector<int>{0, 1})); // a second voice for a multi-voice sound
    game.PlaySound(KIB_SOUND_WIN, 0);
    win = app.Sound("wingame.wav");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->plays, (std::vector<int>{0}));
    game.PlaySound(KIB_SOUND_WIN, 0); // still playing: nothing
    EXPECT_EQ(win->plays.size(), 1u);
    game.PlaySound(KIB_SOUND_WIN, 1); // a single-voice sound starts over
    EXPECT_EQ(win->restarts, (std::vector<int>{0}));
    // Marks the voice as finished by hand, since the fake's sound is to count as silent for the
    // next call.
    win->playing[0] = 0;
    game.PlaySound(KIB_SOUND_WIN, 0);
    EXPECT_EQ(win->plays.size(), 2u);
    // Six requests to play, but two references: each sound is fetched at its first use and kept.
    EXPECT_EQ(app.SoundReferences(), 2);

    game.StopAllSounds();
    // All ten voices are stopped, though only voices 0 and 1 were played.
    EXPECT_EQ(click->stops.size(), 10u);
    EXPECT_EQ(win->stops, (std::vector<int>{0}));
}

TEST_F(GameFixture, IdsOutsideTheTablesGiveNothingAndMissingFilesAreTriedAgain)
{
    // Ids outside 0 to count - 1 must be refused before the application is asked, so the fetch
    // list has to stay empty.
    app.fetches.clear();
    for (int id : {-1, KIB_IMAGE_COUNT, 1000}) EXPECT_EQ(game.GetImage(id), nullptr) << id;
    for (int index : {-1, KIB_SOUND_COUNT}) {
        EXPECT_EQ(game.GetSound(index), nullptr);
        game.PlaySound(index, 1);
    }
    EXPECT_TRUE(app.fetches.empty());
    app.available.erase("title.png");
    EXPECT_EQ(game.GetImage(KIB_IMAGE_TITLE), nullptr);
    EXPECT_EQ(game.GetImage(KIB_IMAGE_TITLE), nullptr);
    // A failed fetch is not remembered, so two requests make two fetches. Once the file is there,
    // the third fetch succeeds and the requests after it are served from the kept image.
    EXPECT_EQ(app.fetches.size(), 2u);
    app.Provide("title.png");
    EXPECT_NE(game.GetImage(KIB_IMAGE_TITLE), nullptr);
    EXPECT_EQ(game.GetImage(KIB_IMAGE_TITLE), game.GetImage(KIB_IMAGE_TITLE));
    EXPECT_EQ(app.fetches.size(), 3u);
}

TEST_F(GameFixture, HelpProgressOnlyRisesAndIsSaved)
{
    const std::string path = Narrow(app.stats.GetPath());
    std::remove(path.c_str());
    EXPECT_EQ(game.GetHelpProgress(), 0);
    struct Step {
        int set;
        int expected;
        bool saved;
    } steps[] = {{3, 3, true}, {2, 3, false}, {3, 3, false}, {7, 7, true}};
    for (const Step& s : steps) {
        // The file is removed before each step, so its presence afterwards shows that this very
        // step saved. Setting 2 or 3 when 3 is reached leaves the value alone and writes nothing.
        std::remove(path.c_str());
        game.SetHelpProgress(s.set);
        EXPECT_EQ(game.GetHelpProgress(), s.expected) << s.set;
        FILE* f = std::fopen(path.c_str(), "rb");
        EXPECT_EQ(f != nullptr, s.saved) << s.set;
        if (f) std::fclose(f);
    }
    // A second stats object reads the file, so the 9 found below comes from the disk and not from
    // the game's memory.
    CQuorStats reread;
    reread.SetPath(app.stats.GetPath());
    game.SetHelpProgress(9);
    EXPECT_EQ(TE_OK, reread.Load());
    ASSERT_NE(reread.Find(CTorvelString("help_progress")), nullptr);
    EXPECT_EQ(reread.Find(CTorvelString("help_progress"))->intValue, 9);
}

TEST_F(GameFixture, ThereIsAtMostOneScreenOfEachType)
{
    CKibState* first = game.CreateState(KIB_STATE_CONNECTING);
    CKibState* second = game.CreateState(KIB_STATE_CONNECTING);
    EXPECT_NE(second, nullptr);
    // Creating a type that already has a screen does not add another, and the lookup gives the
    // pointer returned last. Code must therefore not hold on to an earlier pointer over
    // CreateState.
    EXPECT_EQ(game.GetStateCount(), 1);
    EXPECT_EQ(game.FindState(KIB_STATE_CONNECTING), second);
    (void)first;
    // An unknown type gives null and adds nothing: the menu created next brings the count to 2,
    // not 3.
    EXPECT_EQ(game.CreateState(99), nullptr);
    CKibState* menu = game.CreateState(KIB_STATE_MAIN_MENU);
    EXPECT_EQ(menu, Top());
    EXPECT_EQ(game.GetStateCount(), 2);
    game.RemoveStatesOfType(KIB_STATE_CONNECTING);
    EXPECT_EQ(game.GetStateCount(), 1);
}

TEST_F(GameFixture, AFinishedScreenIsReplacedByItsNextType)
{
    struct Case {
        int next;
        int expectedType;
    } cases[] = {
        {KIB_STATE_CONNECTING, KIB_STATE_CONNECTING},
        {KIB_STATE_HELP, KIB_STATE_HELP},
        {KIB_STATE_PLAY, KIB_STATE_PLAY},
    };
    Start();
    for (const Case& c : cases) {
        game.DeleteAllStates();
        auto* menu = static_cast<CKibMainMenuState*>(game.CreateState(KIB_STATE_MAIN_MENU));
        const int id = c.next == KIB_STATE_CONNECTING ? KIB_MENU_MULTI_PLAY
                       : c.next == KIB_STATE_HELP     ? KIB_MENU_HELP
                                                      : KIB_MENU_MEDIUM;
        menu->OnButtonClicked(menu->GetButtons()->FindButton(id));
        EXPECT_EQ(menu->GetNextType(), c.next);
        // The menu is on no page yet: it leaves at once and is replaced in the next update.
        game.Update(kFrame);
        // The finished menu is still in place after this update and can be asked. After the next
        // one it has been replaced, so its pointer is not used again.
        EXPECT_EQ(menu->IsFinished(), 1);
        game.Update(kFrame);
        ASSERT_NE(Top(), nullptr);
        EXPECT_EQ(Top()->GetType(), c.expectedType) << c.next;
        EXPECT_EQ(Top()->IsFinished(), 0);
        EXPECT_EQ(game.GetStateCount(), 1);
    }
}

TEST_F(GameFixture, LeavingTheGameStopsMusicAndSoundsAndReturnsToThePlatform)
{
    Start();
    EXPECT_EQ(app.music.size(), 1u);
    EXPECT_EQ(app.musicLoop, 1);
    EXPECT_NE(app.music[0].find("theme.mp3"), std::string::npos);
    game.PlaySound(KIB_SOUND_UI_BUTTON_UP, 1);
    auto* menu = static_cast<CKibMainMenuState*>(Top());
    menu->OnButtonClicked(menu->GetButtons()->FindButton(KIB_MENU_EXIT));
    for (int i = 0; i < 30 && game.IsLoaded(); ++i) game.Update(kFrame);
    EXPECT_EQ(app.musicStops, 1);
    // The platform gets control back exactly once, even though updates go on until the game is no
    // longer loaded.
    EXPECT_EQ(app.returns, (std::vector<int>{1}));
    // Every one of the sound's ten voices must be silent, not just the one that played.
    EXPECT_EQ(app.Sound("ui_button_up.wav")->playing, std::vector<int>(10, 0));
    // Loaded again, the music starts again.
    for (int i = 0; i < kPreloadUpdates + 1; ++i) game.Update(kFrame);
    EXPECT_EQ(app.music.size(), 2u);
}

TEST_F(GameFixture, PointersOutsideTheTableOrNotFirstReachNoScreen)
{
    Start();
    game.OnPointerDown(16, 300, 300);
    game.OnPointerDown(-1, 300, 300);
    game.Update(kFrame);
    // Ids 16 and -1 must neither mark a point nor write past the table.
    for (const CKibTouchPoint& p : g_TouchPoints.m_points) EXPECT_EQ(p.down, 0);
    game.OnPointerDown(1, 5, 6);
    EXPECT_EQ(g_TouchPoints.m_points[1].position.x, 5.0f);
    game.Resume(); // a touch begun under the platform's menu is forgotten
    EXPECT_EQ(g_TouchPoints.m_points[1].down, 0);
}

TEST_F(GameFixture, GameStartChoosesTheSidesAndReplacesTheScreens)
{
    Start();
    // Set by hand so that the check below shows the start of a match dropping a clock request left
    // open.
    game.GetPeerLink().m_requestPending = 1;
    game.GameStart(1);
    EXPECT_EQ(game.GetLocalSide(), 1); // player 200 is the second record
    EXPECT_EQ(game.GetPeerLink().m_ownPlayerId, 200);
    EXPECT_EQ(game.GetPeerLink().m_opponentPlayerId, 100);
    EXPECT_EQ(game.GetPeerLink().m_requestPending, 0);
    EXPECT_EQ(game.GetPeerLink().NextObjectId(0), -2);
    // The menu that Start left is gone, and the match screen is the only one.
    EXPECT_EQ(game.GetStateCount(), 1);
}

TEST_F(GameFixture, ClockAnswersReachThePeerLinkAndOrdersWaitForAPlayScreen)
{
    Start();
    game.GetPeerLink().RequestClockSync();
    // The request counts as open although nothing could be sent without a play screen.
    EXPECT_EQ(game.GetPeerLink().m_requestPending, 1);
    EXPECT_TRUE(app.session->relayed.empty()); // no play screen: nothing is sent
    // The ten bytes not listed are zero. Neither this order nor the null message after it may
    // close the open clock request; only the answer further down does.
    const uint8_t order[20] = {0x10, 2, 3, 0, 0x88, 0x13, 0, 0, 0x88, 0x13};
    game.GameDataReceived(order, sizeof order);
    game.GameDataReceived(nullptr, 8);
    EXPECT_EQ(game.GetPeerLink().m_requestPending, 1);
    const uint8_t answer[8] = {0x40, 0, 0, 0, 1, 0, 0, 0};
    game.GameDataReceived(answer, sizeof answer);
    EXPECT_EQ(game.GetPeerLink().m_requestPending, 0);
}

TEST_F(GameFixture, DataSentThroughThePeerLinkGoesToThePlatform)
{
    const uint8_t bytes[3] = {1, 2, 3};
    static_cast<IKibPeerHost&>(game).SendGameData(bytes, sizeof bytes);
    ASSERT_EQ(app.session->relayed.size(), 1u);
    EXPECT_EQ(app.session->relayed[0], (std::vector<uint8_t>{1, 2, 3}));
    int id = 0;
    EXPECT_EQ(game.GetPlayerId(1, &id), TE_OK);
    EXPECT_EQ(id, 200);
    // Indexes run from 0 to 1 for the two players of the fixture, so 2 is the first one refused.
    EXPECT_EQ(game.GetPlayerId(2, &id), TE_ERR_ARGUMENT);
}

TEST_F(GameFixture, TheMenuBackgroundIsDrawnThroughTheCamera)
{
    Start();
    Frame();
    // Layers 0, 2 (empty), 3 and 1, then the title.
    ASSERT_GE(app.gc.calls.size(), 3u);
    EXPECT_EQ(app.gc.calls[0].image, app.Surface("slime1.png"));
    EXPECT_EQ(app.gc.calls[1].image,
              app.Surface(Narrow(g_GameUnitPictures[game.GetUnitPicture()])));
    EXPECT_EQ(app.gc.calls[2].image, app.Surface("slime2.png"));
    // The unit picture: half size 0.5 board units (120 px) about (-0.1, 0.4), breathing 5 %.
    const CRectF& r = app.gc.calls[1].rectF;
    EXPECT_NEAR((r.left + r.right) / 2 * 800, 400 - 24, 1.0f);
    EXPECT_NEAR((r.top + r.bottom) / 2 * 480, 240 - 96, 1.0f);
    // Breathing by 5 % changes the width of 240 by up to 12 pixels; the tolerance of 13 leaves one
    // for rounding.
    EXPECT_NEAR((r.right - r.left) * 800, 240, 13.0f);
}
// The platform asks the game to load its resources again after every login and every change
// of the player's items, whatever the game shows: a match or the help under way goes on, the
// other screens start over at the main menu.
TEST_F(PlayFixture, LoadingResourcesAgainKeepsAMatchOrTheHelpUnderWay)
{
    struct Case {
        const char* name;
        // The state to show; the negated play state stands for a match started by the server
        // instead of from the menu.
        int screen;
        bool kept;
    };
    const Case cases[] = {
        {"match against the computer", KIB_STATE_PLAY, true},
        {"online match", -KIB_STATE_PLAY, true},
        {"help", KIB_STATE_HELP, true},
        {"main menu", KIB_STATE_MAIN_MENU, false},
        {"connecting", KIB_STATE_CONNECTING, false},
    };
    // One game object serves all the cases, so each starts from what the last one left; the set-up
    // below replaces or deletes those screens first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKibState* before = nullptr;
        if (c.screen == KIB_STATE_PLAY) {
            before = StartSingle(0);
        } else if (c.screen == -KIB_STATE_PLAY) {
            Start();
            game.GameStart(0);
            before = game.GetPlayScreen();
        } else {
            Start();
            game.DeleteAllStates();
            before = game.CreateState(c.screen);
        }
        ASSERT_NE(before, nullptr);
        StepFor(5.0f); // past the countdown of a match
        // Only a play screen has a simulator; for the other screens the time stays 0 and is not
        // compared.
        const uint32_t matchTime =
            game.GetPlayScreen() ? game.GetPlayScreen()->GetSimulator()->m_matchTime : 0;
        const int opens = game.languageOpens;
        // Emptied after the set-up, which loads resources itself, so the list below shows the
        // packs of the repeated load alone.
        app.packs.clear();

        game.LoadResources();
        StepFor(1.0f);

        EXPECT_EQ(app.packs, (std::vector<std::string>{"gamegfx for the screen", "gamesfx.tvp"}));
        EXPECT_EQ(game.GetStateCount(), 1);
        if (c.kept) {
            // The very same screen object must survive, not a new one of the same type. A kept
            // screen also means the language is not opened again.
            EXPECT_EQ(Top(), before);
            EXPECT_FALSE(Top()->IsFinished());
            EXPECT_EQ(game.languageOpens, opens);
            if (CKibPlayState* play = game.GetPlayScreen()) {
                EXPECT_GT(play->GetSimulator()->m_matchTime, matchTime) << "the match stood still";
            }
        } else {
            ASSERT_NE(Top(), nullptr);
            EXPECT_EQ(Top()->GetType(), KIB_STATE_MAIN_MENU);
            EXPECT_EQ(game.languageOpens, opens + 1);
        }
        EXPECT_EQ(game.IsLoaded(), 1);
        EXPECT_TRUE(app.returns.empty()) << "the platform was asked for its menu";
    }
}

// A match the server starts before the game was first told to load: a later call loads the
// game under it, with its texts, and keeps the match.
TEST_F(PlayFixture, AMatchStartedBeforeTheFirstLoadIsKeptAndTheGameLoadsUnderIt)
{
    game.GameStart(0);
    CKibState* play = game.GetPlayScreen();
    ASSERT_NE(play, nullptr);
    // Starting a match does not by itself begin the preload; that waits for LoadResources.
    EXPECT_EQ(game.IsPreloadEnabled(), 0);
    game.LoadResources();
    // Unlike a repeated load under a match, this first one does open the language, because the
    // texts have not been opened before.
    EXPECT_EQ(game.languageOpens, 1);
    EXPECT_EQ(game.IsPreloadEnabled(), 1);
    for (int i = 0; i < kPreloadUpdates + 1; ++i) StepFrame();
    EXPECT_EQ(game.IsLoaded(), 1);
    EXPECT_EQ(Top(), play);
}

} // namespace
