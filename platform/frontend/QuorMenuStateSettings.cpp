// The settings page: toggles and sliders bound to the application's sound, music and
// vibration preferences and its notification filter, which store what they are given.
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/frontend/QuorMenuHandlers.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/ToggleButton.h"

namespace {
using H = CQuorMenuState::Handlers;
constexpr float kVolumeScale = 100.0f;

// A mute flag shown as a toggle's state, or a toggle's state applied as a mute flag.
int Flip(int value) { return value == 0 || value == 1 ? 1 - value : 0; }

int Volume(const CSlider* slider) { return static_cast<int>(slider->GetValue() * kVolumeScale); }

// Shows a volume without applying it: the slider reports every move of its knob, and a
// volume read back through a float (or the 0 of a missing sound device) would otherwise be
// stored over the player's choice each time the page shows.
void ShowVolume(CSlider* slider, int volume)
{
    const UICallback changed = slider->GetOnValueChanged();
    slider->SetOnValueChanged(UICallback());
    slider->SetValue(static_cast<float>(volume) / kVolumeScale);
    slider->SetOnValueChanged(changed);
}
} // namespace

int H::InitSounds(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Menu(context)->m_application;
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        toggle->SetState(Flip(app->GetSoundMute()));
    return 1;
}

int H::ToggleSounds(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Menu(context)->m_application;
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        app->SetSoundMute(Flip(toggle->GetState()));
    return 1;
}

int H::ToggleSoundEffects(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    if (!CToggleButton::Cast(sender) || !menu->m_application) return 1;
    ToggleSounds(sender, context);
    // The page's other sound switch shows the same preference.
    CWidget* mute =
        menu->m_tree ? menu->m_tree->FindChild(CTorvelString("setting_mute"), -1) : nullptr;
    if (mute) InitSounds(mute, context);
    return 1;
}

int H::InitMusic(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Menu(context)->m_application;
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        toggle->SetState(Flip(app->GetMusicMute()));
    return 1;
}

int H::ToggleMusic(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Menu(context)->m_application;
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        app->SetMusicMute(Flip(toggle->GetState()));
    return 1;
}

int H::InitVibration(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Menu(context)->m_application;
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        toggle->SetState(app->GetVibration());
    return 1;
}

int H::ToggleVibration(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Menu(context)->m_application;
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        app->SetVibration(toggle->GetState());
    return 1;
}

int H::InitSoundsSlider(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Menu(context)->m_application;
    if (CSlider* slider = CSlider::Cast(sender); slider && app)
        ShowVolume(slider, app->GetSoundVolume());
    return 1;
}

int H::SoundsSliderChanged(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Menu(context)->m_application;
    if (CSlider* slider = CSlider::Cast(sender); slider && app) app->SetSoundVolume(Volume(slider));
    return 1;
}

int H::InitMusicSlider(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Menu(context)->m_application;
    if (CSlider* slider = CSlider::Cast(sender); slider && app)
        ShowVolume(slider, app->GetMusicVolume());
    return 1;
}

int H::MusicSliderChanged(CWidget* sender, TorvelContext context)
{
    CQuorApplication* app = Menu(context)->m_application;
    if (CSlider* slider = CSlider::Cast(sender); slider && app) app->SetMusicVolume(Volume(slider));
    return 1;
}

// A notification toggle is on while its bit of the filter is clear; a press flips the bit
// whatever the toggle shows.
template <int Bit>
int H::InitNotificationFilter(CWidget* sender, TorvelContext context)
{
    CQuorHallixApplication* app = Menu(context)->Hallix();
    if (CToggleButton* toggle = CToggleButton::Cast(sender); toggle && app)
        toggle->SetState((app->GetNotificationFilter() & Bit) == 0 ? 1 : 0);
    return 1;
}

template <int Bit>
int H::ToggleNotifications(CWidget* sender, TorvelContext context)
{
    CQuorHallixApplication* app = Menu(context)->Hallix();
    if (CToggleButton::Cast(sender) && app)
        app->SetNotificationFilter(app->GetNotificationFilter() ^ Bit);
    return 1;
}

template int H::InitNotificationFilter<CQuorHallixApplication::kFilterInGame>(CWidget*,
                                                                              TorvelContext);
template int H::InitNotificationFilter<CQuorHallixApplication::kFilterUserTriggered>(CWidget*,
                                                                                     TorvelContext);
template int H::InitNotificationFilter<CQuorHallixApplication::kFilterChallenges>(CWidget*,
                                                                                  TorvelContext);
template int H::ToggleNotifications<CQuorHallixApplication::kFilterInGame>(CWidget*, TorvelContext);
template int H::ToggleNotifications<CQuorHallixApplication::kFilterUserTriggered>(CWidget*,
                                                                                  TorvelContext);
template int H::ToggleNotifications<CQuorHallixApplication::kFilterChallenges>(CWidget*,
                                                                               TorvelContext);
