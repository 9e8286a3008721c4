#pragma once
// The process clock and the millisecond sleep. Every wait of the engine is given in
// milliseconds; every clock reading is monotonic and counts from the whole second of the
// first reading of its kind in the process.
#include <cstdint>

void TorvelSleep(int ms);

class CTorvelTimer {
public:
    CTorvelTimer();
    virtual ~CTorvelTimer();

    void Init(int unused = 0);
    void Stop() {}

    int64_t NowNs() const;
    uint32_t GetTimeMs() const;
    uint32_t NowUs() const;

    void Start();
    void Update();

    float GetSeconds() const { return elapsedSeconds; }
    int GetMilliseconds() const { return (int)elapsedMs; }
    int GetMicroseconds() const { return (int)elapsedUs; }

    // Which process-wide base the readings count from (0 the common one, 1 the second).
    void SetClockKind(int kind) { clockKind = kind; }

private:
    double secondsPerNs = 0;
    double msPerNs = 0;
    double usPerNs = 0;
    float elapsedSeconds = 0;
    float elapsedMs = 0;
    float elapsedUs = 0;
    int clockKind = 0;
    int64_t start = 0;
};
