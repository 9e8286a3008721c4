#pragma once
// A counted sound of the resource manager as the action sequences see it.
#include "platform/ui/UISound.h"

class ITorvelSoundSource;

class CQuorUISound : public IUISound {
public:
    explicit CQuorUISound(ITorvelSoundSource* sound) : m_sound(sound) {}
    int Restart(int loop, int voice, int flags) override;
    ITorvelSoundSource* GetSound() const { return m_sound; }

private:
    ITorvelSoundSource* m_sound;
};
