#pragma once
// The one way the tests wait for something another thread, process or timer brings: ask until it
// holds or the deadline passes, then ask once more, so that a condition met at the deadline counts.
#include <chrono>
#include <thread>

template <class Predicate>
bool WaitUntil(std::chrono::steady_clock::time_point deadline, Predicate&& holds,
               std::chrono::milliseconds poll = std::chrono::milliseconds(5))
{
    while (std::chrono::steady_clock::now() < deadline) {
        if (holds()) return true;
        std::this_thread::sleep_for(poll);
    }
    return holds();
}

template <class Predicate>
bool WaitFor(std::chrono::milliseconds limit, Predicate&& holds,
             std::chrono::milliseconds poll = std::chrono::milliseconds(5))
{
    return WaitUntil(std::chrono::steady_clock::now() + limit, static_cast<Predicate&&>(holds),
                     poll);
}
