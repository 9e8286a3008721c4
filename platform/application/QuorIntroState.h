#pragma once
// The first state: two seconds of the platform's animated logo, twelve pictures blended
// into each other, a welcome sound and a fade to black; then it starts the platform and
// asks to be closed.
#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorState.h"

class CTorvelSurface;
class ITorvelSoundSource;

class CQuorIntroState : public IQuorState {
public:
    static constexpr int kPictureCount = 12;
    static constexpr int kFramesToSkip = 5;
    static constexpr float kSeconds = 2.0f;
    static constexpr float kFadeStart = 1.5f;

    [[nodiscard]] int Init(CQuorApplication* application) override;
    void Release() override {}
    [[nodiscard]] int Enter() override;
    void Leave() override;
    int Update(float seconds) override;
    void Render() override;

    float GetTime() const { return m_time; }
    int IsSoundPlayed() const { return m_soundPlayed; }

    // Whether the picture was decoded (or tried), for tests.
    int IsPictureLoaded(int index) const { return m_pictures[index] != nullptr; }

private:
    static CTorvelString PictureName(int index);
    // The picture, decoded the first time it is asked for; null when it could not be.
    CTorvelSurface* Picture(int index);

    CQuorApplication* m_application = nullptr;
    float m_time = 0.0f;
    int m_framesToSkip = kFramesToSkip;
    ITorvelSoundSource* m_sound = nullptr;
    int m_soundPlayed = 0;
    int m_platformStarted = 0;
    CTorvelSurface* m_pictures[kPictureCount] = {};
    int m_pictureTried[kPictureCount] = {};
    int m_rendered = 0;
};
