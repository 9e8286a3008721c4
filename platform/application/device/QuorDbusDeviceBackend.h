#pragma once
// The handset's services on the system D-Bus: the mode-control vibrator, the browser and the
// SIM's identifier. Each call opens its own connection and waits a bounded time for the reply,
// so a service that hangs costs the frame a fraction of a second, never the library's 25 s.
#include "platform/application/QuorDeviceBackend.h"

class CQuorDbusDeviceBackend : public IQuorDeviceBackend {
public:
    static constexpr int kReplyTimeoutMs = 500;

    void Vibrate() override;
    void OpenUrl(const std::string& url) override;
    std::string QueryImei() override;
};
