/*
 * Declares the ALSA device that the engine falls back on when it is given no other.
 */
#pragma once
// ALSA playback on the device "default".
#include "TorvelSound/TorvelSoundDevice.h"

// Repeats ALSA's own type names so that users of this header need not include the ALSA headers.
typedef struct _snd_pcm snd_pcm_t;
typedef struct _snd_pcm_hw_params snd_pcm_hw_params_t;

class CTorvelSoundDeviceAlsa : public ITorvelSoundDevice {
public:
    explicit CTorvelSoundDeviceAlsa(const char* name = "default");
    ~CTorvelSoundDeviceAlsa() override;

    [[nodiscard]] int Open(TorvelSoundFormat* format, int periodBytes) override;
    bool IsOpen() const override { return m_pcm != nullptr; }
    int Write(const uint8_t* data, int frames) override;
    [[nodiscard]] int Pause(int pause) override;
    void Close() override;
    int GetPeriodFrames() const override { return m_periodFrames; }
    int GetBufferFrames() const override { return m_bufferFrames; }

private:
    // The pointer is kept, not the text, so the string must outlive the device.
    const char* m_name;
    snd_pcm_t* m_pcm = nullptr;
    snd_pcm_hw_params_t* m_hw = nullptr;
    int m_periodFrames = 0;
    int m_bufferFrames = 0;
};
