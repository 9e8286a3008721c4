#pragma once
// A server address the platform names (a redirect, a room's game server): "host:port".
// Only a host of letters, digits, dots and hyphens and a port of 1 to 65535 are taken, so
// text from the server never picks anything else to connect to.
#include "engine/runtime/TorvelString.h"

class CQuorServerAddress {
public:
    static constexpr int kMaxLength = 255;
    static constexpr int kMaxPort = 65535;

    // Splits at the first colon: true with host and port when both are valid.
    static bool Parse(const CTorvelString& text, CTorvelString* host, int* port);
    static bool IsValidHost(const CTorvelString& host);
};
