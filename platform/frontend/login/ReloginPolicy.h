#pragma once
// How long the login controller waits before each automatic relogin: one second after the
// first drop, ten times longer after each relogin up to the longest wait, and one second again
// once a connection is accepted. A controller keeps its own; a test hands it another.
#include <algorithm>

class CReloginPolicy {
public:
    static constexpr float kFirstDelay = 1.0f;
    static constexpr float kGrowth = 10.0f;
    static constexpr float kMaxDelay = 10.0f;

    virtual ~CReloginPolicy() = default;
    // The wait before the next relogin, in seconds.
    virtual float GetDelay() const { return m_delay; }
    // A timed relogin, connect or disconnect ran.
    virtual void OnTimerFired() { m_delay = std::min(m_delay * kGrowth, kMaxDelay); }
    // The lobby accepted a connection.
    virtual void OnAccepted() { m_delay = kFirstDelay; }

private:
    float m_delay = kFirstDelay;
};
