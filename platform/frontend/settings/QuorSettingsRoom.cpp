// The settings page: toggles and sliders bound to the application's sound, music and
// vibration preferences and its notification filter, which store what they are given.
#include "platform/frontend/settings/QuorSettingsRoom.h"

#include "platform/application/QuorApplication.h"
#include "platform/application/QuorMenuHost.h"
#include "platform/frontend/QuorActionTable.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/ToggleButton.h"

namespace {
// Slider values and stored volumes differ by this factor: a slider at 0.5 stands for volume 50.
// ShowVolume divides by it and Volume multiplies, so both directions have to use the same
// constant.
constexpr float kVolumeScale = 100.0f;

// A mute flag shown as a toggle's state, or a toggle's state applied as a mute flag.
int Flip(int value) { return value == 0 || value == 1 ? 1 - value : 0; }

// The cast drops the fraction instead of rounding, so a slider at 0.559 gives 55, not 56. A volume
// that has gone through a float and back can therefore come out one lower.
int Volume(const CSlider* slider) { return static_cast<int>(slider->GetValue() * kVolumeScale); }

// Shows a volume without applying it: the slider reports every move of its knob, and a
// volume read back through a float (or the 0 of a missing sound device) would otherwise be
// stored over the player's choice each time the page shows.
void ShowVolume(CSlider* slider, int volume)
{
    // The handler is held here while the value is set, because the layout's own callback has to be
    // back in place afterwards.
    const UICallback changed = slider->GetOnValueChanged();
    // This has to come before SetValue; otherwise the change handler would run for a move the
    // player did not make and store the volume again.
    slider->SetOnValueChanged(UICallback());
    slider->SetValue(static_cast<float>(volume) / kVolumeScale);
    // From here on the player's own moves of the knob reach the change handler again.
    slider->SetOnValueChanged(changed);
}
} // namespace

// The handlers are static, so each finds its room through the context that RegisterActions bound
// to the action. They use the result without a null test, so they must be called with that
// context.
CQuorSettingsRoom* CQuorSettingsRoom::Room(TorvelContext context)
{
    return quor_actions::OwnerOf<CQuorSettingsRoom>(context);
}

// The preference is a mute flag while the toggle shows "sound on", so the value is flipped: mute 1
// gives state 0. It serves two init actions, and OnToggleSoundEffects also calls it directly to
// refresh another widget. A sender that is not a toggle, or a missing application, changes
// nothing.
int CQuorSettingsRoom::OnInitSounds(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Room(context)->App();
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        toggle->SetState(Flip(app->GetSoundMute()));
    return UI_HANDLED;
}

// The reverse of OnInitSounds: a toggle in state 1 stores mute 0. Flip turns a state other than 0
// or 1 into 0, which means not muted.
int CQuorSettingsRoom::OnToggleSounds(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Room(context)->App();
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        app->SetSoundMute(Flip(toggle->GetState()));
    return UI_HANDLED;
}

// Applies the change through OnToggleSounds, then has the "setting_mute" widget read the stored
// preference again, so that the two switches agree.
int CQuorSettingsRoom::OnToggleSoundEffects(CWidget* sender, TorvelContext context)
{
    CQuorSettingsRoom* room = Room(context);
    // Tested up front so that the other switch is not refreshed when there was nothing to apply.
    if (!CToggleButton::Cast(sender) || !room->App()) return UI_HANDLED;
    // The preference must be stored before the refresh below, since OnInitSounds reads it back
    // from the application.
    OnToggleSounds(sender, context);
    // The page's other sound switch shows the same preference.
    CWidget* mute =
        room->Tree() ? room->Tree()->FindChild(CTorvelString("setting_mute"), -1) : nullptr;
    // The found widget is passed as the sender. OnInitSounds casts it itself, so a widget of that
    // name that is not a toggle is left alone.
    if (mute) OnInitSounds(mute, context);
    return UI_HANDLED;
}

// Flipped like the sound switch: music mute 0 is shown as state 1.
int CQuorSettingsRoom::OnInitMusic(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Room(context)->App();
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        toggle->SetState(Flip(app->GetMusicMute()));
    return UI_HANDLED;
}

// State 0 stores music mute 1. The music volume is a separate preference and is not touched here.
int CQuorSettingsRoom::OnToggleMusic(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Room(context)->App();
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        app->SetMusicMute(Flip(toggle->GetState()));
    return UI_HANDLED;
}

// Vibration is kept as an "on" flag, not as a mute flag, so the state is taken over without Flip.
int CQuorSettingsRoom::OnInitVibration(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Room(context)->App();
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        toggle->SetState(app->GetVibration());
    return UI_HANDLED;
}

// Stores the state unflipped, as OnInitVibration shows it; the two must stay in the same sense.
int CQuorSettingsRoom::OnToggleVibration(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Room(context)->App();
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        app->SetVibration(toggle->GetState());
    return UI_HANDLED;
}

// Goes through ShowVolume rather than SetValue, so that showing the page does not store the
// volume. A stored 75 puts the slider at 0.75.
int CQuorSettingsRoom::OnInitSoundsSlider(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Room(context)->App();
    if (CSlider* slider = CSlider::Cast(sender); slider && app)
        ShowVolume(slider, app->GetSoundVolume());
    return UI_HANDLED;
}

// Runs on the slider's value changes, except while ShowVolume has the callback removed.
int CQuorSettingsRoom::OnSoundsSliderChanged(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Room(context)->App();
    if (CSlider* slider = CSlider::Cast(sender); slider && app) app->SetSoundVolume(Volume(slider));
    return UI_HANDLED;
}

// The music slider follows the same rule as the sound slider: the volume is shown with the
// callback taken off.
int CQuorSettingsRoom::OnInitMusicSlider(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Room(context)->App();
    if (CSlider* slider = CSlider::Cast(sender); slider && app)
        ShowVolume(slider, app->GetMusicVolume());
    return UI_HANDLED;
}

int CQuorSettingsRoom::OnMusicSliderChanged(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Room(context)->App();
    if (CSlider* slider = CSlider::Cast(sender); slider && app) app->SetMusicVolume(Volume(slider));
    return UI_HANDLED;
}

// A notification toggle is on while its bit of the filter is clear; a press flips the bit
// whatever the toggle shows.
template <int Bit>
int CQuorSettingsRoom::OnInitNotificationFilter(CWidget* sender, TorvelContext context)
{
    // The filter belongs to the menu host, not to the application as the other preferences do.
    // With a filter of 2, the toggle for bit 2 shows 0 and the one for bit 1 shows 1.
    IQuorMenuHost* host = Room(context)->Host();
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && host)
        toggle->SetState((host->GetNotificationFilter() & Bit) == 0 ? 1 : 0);
    return UI_HANDLED;
}

// The exclusive or changes this one bit and keeps the others: a filter of 3 with bit 2 becomes 1,
// and a second press makes it 3 again. The sender is only checked to be a toggle; its state is not
// read.
template <int Bit>
int CQuorSettingsRoom::OnToggleNotifications(CWidget* sender, TorvelContext context)
{
    IQuorMenuHost* host = Room(context)->Host();
    if (CToggleButton::Cast(sender) && host)
        host->SetNotificationFilter(host->GetNotificationFilter() ^ Bit);
    return UI_HANDLED;
}

// The template bodies stand in this file, so these instantiations make them available to code that
// sees only the header. A new filter bit needs its own pair here and its rows in the action table.
template int
CQuorSettingsRoom::OnInitNotificationFilter<IQuorMenuHost::kFilterInGame>(CWidget*, TorvelContext);
template int
CQuorSettingsRoom::OnInitNotificationFilter<IQuorMenuHost::kFilterUserTriggered>(CWidget*,
                                                                                 TorvelContext);
template int
CQuorSettingsRoom::OnInitNotificationFilter<IQuorMenuHost::kFilterChallenges>(CWidget*,
                                                                              TorvelContext);
template int CQuorSettingsRoom::OnToggleNotifications<IQuorMenuHost::kFilterInGame>(CWidget*,
                                                                                    TorvelContext);
template int
CQuorSettingsRoom::OnToggleNotifications<IQuorMenuHost::kFilterUserTriggered>(CWidget*,
                                                                              TorvelContext);
template int
CQuorSettingsRoom::OnToggleNotifications<IQuorMenuHost::kFilterChallenges>(CWidget*, TorvelContext);

// The left column holds the action names, which must match those used to invoke them. Both sound
// switches share OnInitSounds but differ in their toggle handler, as only "toggle_sound_effects"
// refreshes the other switch.
void CQuorSettingsRoom::RegisterActions(UIActionRegistry& registry)
{
    static const SQuorAction kActions[] = {
        {"toggle_sounds", OnToggleSounds},
        {"toggle_vibration", OnToggleVibration},
        {"init_sounds", OnInitSounds},
        {"init_vibration", OnInitVibration},
        {"init_sounds_slider", OnInitSoundsSlider},
        {"sounds_slider_changed", OnSoundsSliderChanged},
        {"init_music_slider", OnInitMusicSlider},
        {"music_slider_changed", OnMusicSliderChanged},
        {"init_sound_effects", OnInitSounds},
        {"toggle_sound_effects", OnToggleSoundEffects},
        {"init_music", OnInitMusic},
        {"toggle_music", OnToggleMusic},
        {"toggle_notifications_ingame", OnToggleNotifications<IQuorMenuHost::kFilterInGame>},
        {"init_notification_filter_ingame", OnInitNotificationFilter<IQuorMenuHost::kFilterInGame>},
        {"toggle_notifications_usertriggered",
         OnToggleNotifications<IQuorMenuHost::kFilterUserTriggered>},
        {"init_notification_filter_usertriggered",
         OnInitNotificationFilter<IQuorMenuHost::kFilterUserTriggered>},
        {"toggle_notifications_challenges",
         OnToggleNotifications<IQuorMenuHost::kFilterChallenges>},
        {"init_notification_filter_challenges",
         OnInitNotificationFilter<IQuorMenuHost::kFilterChallenges>},
    };
    quor_actions::Register(registry, this, kActions);
}
