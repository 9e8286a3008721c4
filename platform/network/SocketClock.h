#pragma once
// The clock the socket engine measures its receive time-out on. The engine uses the
// monotonic clock; a test gives one that it moves itself, so that minutes of silence take
// no time.
#include <cstdint>

class ISocketClock {
public:
    virtual ~ISocketClock() = default;
    // Milliseconds from an arbitrary start; never goes back. Called from the receive thread.
    virtual int64_t NowMs() = 0;
};

// The system's monotonic clock; one instance serves every engine.
class CSocketMonotonicClock : public ISocketClock {
public:
    int64_t NowMs() override;
    static CSocketMonotonicClock& Instance();
};
