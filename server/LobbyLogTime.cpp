/*
 * Formats the current UTC time in two steps, the calendar part to the second and then the
 * milliseconds.
 */
#include "server/LobbyLogTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

std::string LobbyLogTime()
{
    // Both parts come from this one reading; two readings could straddle a second and mismatch.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long millis = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    char line[48];
    std::snprintf(line, sizeof line, "%s.%03ldZ", stamp, millis);
    return line;
}
