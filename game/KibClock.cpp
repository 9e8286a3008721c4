/*
 * Answers from the installed source if there is one, else from a timer set up once, on the first
 * such call.
 */
#include "game/KibClock.h"

#include "engine/runtime/TorvelTimer.h"

namespace {
IKibClockSource* g_clockSource = nullptr;
} // namespace

uint32_t KibClockMs()
{
    if (g_clockSource) return g_clockSource->GetTimeMs();
    static const CTorvelTimer timer = [] {
        CTorvelTimer t;
        t.Init();
        return t;
    }();
    return timer.GetTimeMs();
}

void KibSetClockSource(IKibClockSource* source) { g_clockSource = source; }
