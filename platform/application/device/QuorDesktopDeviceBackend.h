#pragma once
// A desktop stands in for the handset: no vibrator and no identifier (the installation id
// serves), and web pages open in the desktop's default handler for their scheme, started by
// GIO with the address as one argument, never through a shell.
#include "platform/application/QuorDeviceBackend.h"

class CQuorDesktopDeviceBackend : public IQuorDeviceBackend {
public:
    void Vibrate() override {}
    void OpenUrl(const std::string& url) override;
    std::string QueryImei() override { return std::string(); }
};
