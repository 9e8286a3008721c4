#pragma once
// The one clock the game's timers read: the game object, the play and help screens and the
// simulator. Real runs read the monotonic process clock; a test installs a source it steps,
// so a whole match runs headless far faster than real time.
#include <cstdint>

class IKibClockSource {
public:
    virtual ~IKibClockSource() = default;
    virtual uint32_t GetTimeMs() = 0;
};

// Milliseconds of the installed source, else of the monotonic clock.
uint32_t KibClockMs();
// Installs a source (null: the monotonic clock again); the caller keeps it alive meanwhile.
void KibSetClockSource(IKibClockSource* source);

// A clock that moves only when told.
class CKibSteppedClock : public IKibClockSource {
public:
    explicit CKibSteppedClock(uint32_t start = 0) : m_now(start) {}
    uint32_t GetTimeMs() override { return m_now; }
    void Step(uint32_t ms) { m_now += ms; }

    uint32_t m_now;
};
