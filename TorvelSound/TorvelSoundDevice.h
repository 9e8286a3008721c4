#pragma once
// The playback device under the mixer. The engine talks to ALSA through this seam, so the
// mixer can also run against a recording device or none.
#include <cstdint>

#include "TorvelSound/TorvelSoundFormat.h"

class ITorvelSoundDevice {
public:
    virtual ~ITorvelSoundDevice() = default;
    // Opens for the format (its rate may be changed to what the device grants) with periods of
    // periodBytes. TE_OK, or TE_ERR_DEVICE on any failure. An open device answers TE_OK at once.
    [[nodiscard]] virtual int Open(TorvelSoundFormat* format, int periodBytes) = 0;
    virtual bool IsOpen() const = 0;
    // Blocks until frames frames are queued; negative on failure (the period is then lost and
    // the device is made ready again).
    virtual int Write(const uint8_t* data, int frames) = 0;
    // Pauses or resumes in place. 1 when done, 0 when the device cannot (the caller then closes
    // it on pausing, or lets the next write recover on resuming).
    [[nodiscard]] virtual int Pause(int pause) = 0;
    virtual void Close() = 0;
    virtual int GetPeriodFrames() const = 0;
    virtual int GetBufferFrames() const = 0;
};
