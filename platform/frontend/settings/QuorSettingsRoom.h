#pragma once
// The settings page: toggles and sliders bound to the application's sound, music and
// vibration preferences and its notification filter. The page keeps no state of its own.
#include "platform/frontend/QuorMenuRoom.h"

class UIActionRegistry;

class CQuorSettingsRoom : public CQuorMenuRoom {
public:
    explicit CQuorSettingsRoom(IQuorRoomHost& host) : CQuorMenuRoom(host) {}
    // Registers the room's actions with the room as their context.
    void RegisterActions(UIActionRegistry& registry);

    // Each "init" action shows the current value, each change applies it.
    static Handler OnInitSounds, OnToggleSounds, OnToggleSoundEffects, OnInitMusic, OnToggleMusic,
        OnInitVibration, OnToggleVibration, OnInitSoundsSlider, OnSoundsSliderChanged,
        OnInitMusicSlider, OnMusicSliderChanged;
    // A notification toggle of one filter bit.
    template <int Bit>
    static Handler OnInitNotificationFilter;
    template <int Bit>
    static Handler OnToggleNotifications;

private:
    static CQuorSettingsRoom* Room(TorvelContext context);
};
