#pragma once
// One engine for every input: mixing on demand into a device that drops what it is given.
#include "TorvelSound/TorvelSoundDevice.h"
#include "TorvelSound/TorvelSoundEngine.h"

class CDroppingSoundDevice : public ITorvelSoundDevice {
public:
    int Open(TorvelSoundFormat*, int periodBytes) override
    {
        m_open = true;
        m_period = periodBytes;
        return 1;
    }
    bool IsOpen() const override { return m_open; }
    int Write(const uint8_t*, int frames) override { return frames; }
    int Pause(int) override { return 1; }
    void Close() override { m_open = false; }
    int GetPeriodFrames() const override { return m_period / 4; }
    int GetBufferFrames() const override { return m_period / 4 * 6; }

private:
    bool m_open = false;
    int m_period = 0;
};

inline CTorvelSoundEngine* FuzzEngine()
{
    static CDroppingSoundDevice device;
    static CTorvelSoundEngine* engine = [] {
        auto* e = new CTorvelSoundEngine;
        e->SetDevice(&device);
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)e->Initialize(nullptr, 22050, 16, 2, 0, TE_SOUND_NO_THREAD, 2048);
        return e;
    }();
    return engine;
}
