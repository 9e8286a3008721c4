// The settings page of the real layout, tapped as a player taps it: what each switch and
// slider shows when the page opens, what a press changes, and what reaches the preference
// store.
#include "platform/application/QuorStats.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "tests/platform/frontend/MenuFixture.h"

using namespace menu_fixture;

namespace {
// Taps the switches of the settings page and moves its sliders, then compares what the widgets,
// the application's getters and the preference store say. The tests here start once the login page
// has loaded and then change pages by name or by tapping. Widget lookups are bound to the settings
// page, and the typed ones record a failure when the widget is missing or of another kind. Frames
// have to run between a tap or page change and the check that follows, because clicks and
// transitions finish later. Within one test the presses add up, so their order matters.
class SettingsPage : public MenuFixture {
protected:
    void Open()
    {
        // The login page has to be up and done loading before another page is shown, so that the
        // page change does not run into the loading.
        ASSERT_TRUE(Run([&] { return Page() == "loginscreen_root" && !Menu()->IsLoading(); }));
        Menu()->ShowPage(CTorvelString("settings_root"), 1);
        Frames(40); // the page's transition
        ASSERT_EQ("settings_root", Page());
    }
    CWidget* Widget(const std::string& name)
    {
        // The path starts at the settings page, so a widget of the same name on another page is
        // not picked up.
        return Menu()->FindInPages(("//settings_root//" + name).c_str());
    }
    // Gives the typed widget, or null with a recorded failure. ASSERT needs a function that
    // returns nothing, so this one can only use EXPECT and the test goes on; a caller that could
    // meet null has to check.
    CToggleButton* Toggle(const std::string& name)
    {
        CToggleButton* toggle = CToggleButton::Cast(Widget(name));
        EXPECT_NE(nullptr, toggle) << name;
        return toggle;
    }
    CSlider* Slider(const std::string& name)
    {
        CSlider* slider = CSlider::Cast(Widget(name));
        EXPECT_NE(nullptr, slider) << name;
        return slider;
    }
    // Looks the entry up again on every call, so a test sees it as it stands after the latest
    // change. The tests assert that the entry exists before they first read it.
    CQuorStats::Value* Stored(const char* key) { return app->GetStats()->Find(CTorvelString(key)); }
    // A button's click comes a moment after the finger lifts.
    void Press() { Frames(40); }
    // The page shown again, so that every switch and slider reads its value anew.
    void Reopen()
    {
        // Going to another page first makes the second call a real page change, which is what
        // makes the widgets read their values again.
        Menu()->ShowPage(CTorvelString("startscreen_root"), 1);
        Frames(40);
        Menu()->ShowPage(CTorvelString("settings_root"), 1);
        Frames(40);
    }
};
} // namespace

TEST_F(SettingsPage, TheDefaultFilterShowsInGameNotificationsOffAndTheOthersOn)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The filter's flags name what is held back: with the in-game flag alone set, the in-game
    // switch shows 0 and the other two show 1.
    EXPECT_EQ(CQuorHallixApplication::kFilterInGame, app->GetNotificationFilter());
    EXPECT_EQ(0, Toggle("toggle_notifications_ingame")->GetState());
    EXPECT_EQ(1, Toggle("toggle_notifications_usertriggered")->GetState());
    EXPECT_EQ(1, Toggle("toggle_notifications_challenges")->GetState());
    EXPECT_EQ(1, Toggle("toggle_sound_effects")->GetState()) << "sound on";
    // This switch and the one above show the same mute value the other way round, so a mute of 0
    // reads as 1 on both.
    EXPECT_EQ(1, Toggle("setting_mute")->GetState());
    EXPECT_EQ(1, Toggle("toggle_music")->GetState());
    // The default for vibration is not fixed by this test, so the switch is only compared with the
    // getter.
    EXPECT_EQ(app->GetVibration(), Toggle("toggle_vibration")->GetState());
}

TEST_F(SettingsPage, EachPressChangesItsPreferenceAndTheStoreKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // One press and what it must leave behind. The value is read through a function so that it is
    // fetched after the press, not when the table is built.
    struct Case {
        const char* toggle;
        const char* key;
        std::function<int()> value;
        int after; // the value after one press
    };
    const int vibration = app->GetVibration();
    // The rows run in order on one open page. The filter begins with only the in-game flag: the
    // first press clears it and gives 0, the second gives 2, the third adds 4 and gives 6. The
    // first sound switch mutes, giving 1, and the second works on the same mute value and brings
    // it back to 0. Moving or adding a row changes the values expected after it.
    const Case cases[] = {
        {"toggle_notifications_ingame", "__Quor_NotificationFilter",
         [&] { return app->GetNotificationFilter(); }, 0},
        {"toggle_notifications_usertriggered", "__Quor_NotificationFilter",
         [&] { return app->GetNotificationFilter(); }, 2},
        {"toggle_notifications_challenges", "__Quor_NotificationFilter",
         [&] { return app->GetNotificationFilter(); }, 6},
        {"toggle_sound_effects", "__Quor_Sounds_Mute", [&] { return app->GetSoundMute(); }, 1},
        {"setting_mute", "__Quor_Sounds_Mute", [&] { return app->GetSoundMute(); }, 0},
        {"toggle_music", "__Quor_Music_Mute", [&] { return app->GetMusicMute(); }, 1},
        {"toggle_vibration", "__Quor_Vibrations", [&] { return app->GetVibration(); },
         1 - vibration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        // A failed ASSERT inside Tap only leaves Tap; the wrapper makes it end this test too.
        ASSERT_NO_FATAL_FAILURE(Tap(Toggle(c.toggle)));
        Press();
        EXPECT_EQ(c.after, c.value());
        CQuorStats::Value* stored = Stored(c.key);
        ASSERT_NE(nullptr, stored);
        // A preference is kept as an int or as a bool, so the field is chosen by its type before
        // both are compared with the same number.
        EXPECT_EQ(c.after, stored->type == CQuorStats::kInt ? stored->intValue : stored->boolValue);
    }
    // Sound effects off also turns the page's other sound switch off.
    Reopen();
    // The table muted the sound and unmuted it again, so both switches must be back at 1. From any
    // other start the next press would not be the one that mutes.
    ASSERT_EQ(1, Toggle("toggle_sound_effects")->GetState());
    ASSERT_EQ(1, Toggle("setting_mute")->GetState());
    ASSERT_NO_FATAL_FAILURE(Tap(Toggle("toggle_sound_effects")));
    Press();
    EXPECT_EQ(1, app->GetSoundMute());
    EXPECT_EQ(0, Toggle("setting_mute")->GetState());
    // Pressing the challenges switch twice leaves the filter as it was.
    const int filter = app->GetNotificationFilter();
    // The filter stands at 6 here: one press takes it to 2 and the next back to 6, so the switch
    // touches its own flag and keeps the other.
    ASSERT_NO_FATAL_FAILURE(Tap(Toggle("toggle_notifications_challenges")));
    Press();
    ASSERT_NO_FATAL_FAILURE(Tap(Toggle("toggle_notifications_challenges")));
    Press();
    EXPECT_EQ(filter, app->GetNotificationFilter());
    // Shown again, the page reads what was stored.
    Reopen();
    EXPECT_EQ(0, Toggle("toggle_sound_effects")->GetState());
    EXPECT_EQ(0, Toggle("toggle_music")->GetState());
    // The flag and the switch are opposites, so a clear flag must go with a switch at 1. The first
    // row of the table cleared the in-game flag and its switch was not pressed since.
    EXPECT_EQ((filter & CQuorHallixApplication::kFilterInGame) == 0,
              Toggle("toggle_notifications_ingame")->GetState() == 1);
}

TEST_F(SettingsPage, SlidersStoreTruncatedVolumesAndShowingThePageStoresNothing)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // Without a sound device the stored sound volume is still the one the page shows.
    for (const char* name : {"slider_music_volume", "slider_sound_volume"}) {
        SCOPED_TRACE(name);
        CSlider* slider = Slider(name);
        ASSERT_NE(nullptr, slider);
        // The name is turned into a string for this test because comparing two char pointers would
        // compare addresses, not letters.
        const char* key = std::string(name) == "slider_music_volume" ? "__Quor_Music_Volume"
                                                                     : "__Quor_Sounds_Volume";
        struct Case {
            float value;
            int stored;
        };
        // 0.555 tells truncating from rounding: times 100 it is 55.5, which must be stored as 55
        // and not 56. The values 1 and 0 cover both ends, and 0.555 comes last so that 55 is what
        // the reopened page finds.
        for (const Case& c : {Case{0.555f, 55}, Case{1.0f, 100}, Case{0.0f, 0}, Case{0.555f, 55}}) {
            slider->SetValue(c.value);
            ASSERT_NE(nullptr, Stored(key));
            EXPECT_EQ(c.stored, Stored(key)->intValue) << c.value;
        }
        Reopen();
        // Filling the slider from the store must not count as a change by the player, so the entry
        // still holds 55.
        EXPECT_EQ(55, Stored(key)->intValue) << "after showing the page";
        // The slider returns at 0.55 and not at 0.555, since only whole hundredths were kept.
        EXPECT_NEAR(0.55f, Slider(name)->GetValue(), 0.001f) << "the stored volume shown";
    }
    Slider("slider_music_volume")->SetValue(0.555f);
    EXPECT_EQ(55, app->GetMusicVolume());
}

TEST_F(SettingsPage, AnActionBoundToAWidgetOfTheWrongKindDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    CToggleButton* music = Toggle("toggle_music");
    CSlider* volume = Slider("slider_music_volume");
    // The lookups only record a missing widget, so the test has to stop here before it uses a null
    // one.
    ASSERT_TRUE(music && volume);
    // The values are taken before the calls, so the test holds whatever the defaults are.
    const int mute = app->GetMusicMute();
    const int level = app->GetMusicVolume();
    const int filter = app->GetNotificationFilter();
    // The toggles' press actions with the slider as the sender, and the reverse.
    for (const char* name : {"toggle_music", "toggle_sound_effects", "toggle_vibration",
                             "toggle_notifications_challenges", "setting_mute"}) {
        // Calling the stored function directly is what allows a wrong sender, since a tap passes
        // on the widget that was tapped. The context must be the one registered with the function.
        const UICallback& press = Toggle(name)->GetOnClick();
        ASSERT_NE(nullptr, press.function) << name;
        EXPECT_EQ(1, press.function(volume, press.context)) << name;
    }
    const UICallback& changed = volume->GetOnValueChanged();
    ASSERT_NE(nullptr, changed.function);
    EXPECT_EQ(1, changed.function(music, changed.context));
    // No sender at all is treated like one of the wrong kind: the action reports 1 and changes
    // nothing.
    EXPECT_EQ(1, changed.function(nullptr, changed.context));
    EXPECT_EQ(mute, app->GetMusicMute());
    EXPECT_EQ(level, app->GetMusicVolume());
    EXPECT_EQ(filter, app->GetNotificationFilter());
    EXPECT_EQ(1, music->GetState());
}

// The start page leads to the settings, which show the language in use and lead to the
// chooser; the choice there applies and goes back to the settings, not to a login.
TEST_F(SettingsPage, TheStartPageLeadsHereAndHereToTheLanguageChooser)
{
    // Open is not used here, because the settings have to be reached through the start page's own
    // button.
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_root" && !Menu()->IsLoading(); }));
    Menu()->ShowPage(CTorvelString("startscreen_root"), 1);
    Frames(40);
    CWidget* settings = Menu()->FindInPages("//startscreen_root//startscreen_settings");
    ASSERT_NE(nullptr, settings);
    ASSERT_NO_FATAL_FAILURE(Tap(settings));
    ASSERT_TRUE(Run([&] { return Page() == "settings_root"; })) << Page();
    // These frames let the transition end, so that the widgets are in place for the next tap.
    Frames(40);
    CTextWidget* name = CTextWidget::Cast(Widget("settings_language_name"));
    ASSERT_NE(nullptr, name);
    EXPECT_EQ("English", Narrow(name->GetText()));
    Capture("settings_root.png");
    ASSERT_NO_FATAL_FAILURE(Tap(Widget("settings_language_button")));
    ASSERT_TRUE(Run([&] { return Page() == "settings_language_chooser"; })) << Page();
    Frames(40);
    Capture("settings_language_chooser.png");
    CInfiniteList* list = CInfiniteList::Cast(
        Menu()->FindInPages("//settings_language_chooser//settings_language_list"));
    ASSERT_NE(nullptr, list);
    EXPECT_GE(list->GetItemCount(), 1) << "the installed packs are listed";
    // The login state is noted before the continue button is tapped; finding it unchanged on the
    // settings page shows that the choice did not go on to a login.
    const int state = Menu()->Login().GetLoginState();
    ASSERT_NO_FATAL_FAILURE(
        Tap(Menu()->FindInPages("//settings_language_chooser//settings_language_continue")));
    ASSERT_TRUE(Run([&] { return Page() == "settings_root"; })) << Page();
    EXPECT_EQ(state, Menu()->Login().GetLoginState()) << "no login started";
}

// The language chooser reached from the settings goes back to them without choosing.
TEST_F(SettingsPage, TheLanguageChooserFromTheSettingsHasABack)
{
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_root" && !Menu()->IsLoading(); }));
    Menu()->ShowPage(CTorvelString("settings_root"), 1);
    Frames(40);
    ASSERT_NO_FATAL_FAILURE(Tap(Widget("settings_language_button")));
    ASSERT_TRUE(Run([&] { return Page() == "settings_language_chooser"; })) << Page();
    Frames(40);
    CWidget* back = Menu()->FindInPages("//settings_language_chooser//settings_language_back");
    ASSERT_NE(nullptr, back);
    // Visibility is checked apart from the lookup, because a hidden widget is also found by its
    // path.
    EXPECT_TRUE(back->IsVisible());
    const int state = Menu()->Login().GetLoginState();
    ASSERT_NO_FATAL_FAILURE(Tap(back));
    ASSERT_TRUE(Run([&] { return Page() == "settings_root"; })) << Page();
    EXPECT_EQ(state, Menu()->Login().GetLoginState()) << "no login started";
}
