#pragma once
// The seam between the device and the system services behind it. Every operation is
// synchronous on the main thread, bounded in time, and silent on failure: the device has
// no way to report one to the player, and the game goes on without it.
#include <string>

class IQuorDeviceBackend {
public:
    virtual ~IQuorDeviceBackend() = default;
    // One short vibration; nothing where the system has no vibrator.
    virtual void Vibrate() = 0;
    // Hands a checked web address (http or https, UTF-8, non-ASCII already percent-encoded)
    // to the system's browser as one argument.
    virtual void OpenUrl(const std::string& url) = 0;
    // The device identifier in its own bytes, empty when the system reports none.
    virtual std::string QueryImei() = 0;
};

// The backend the application runs on, picked when the project is configured.
IQuorDeviceBackend* QuorMakeDeviceBackend();
