/*
 * Stands in for a sound card: Open settles the format, Write appends each period's bytes to one
 * growing buffer, and the counters and the pauses list record what the engine asked for. Samples16
 * and Periods take the same mutex as Write, so a test can read results while another thread mixes.
 * The failOpen, canPause and grantRate fields choose how the device answers, so set them before
 * the call they affect.
 */
#pragma once
// A playback device that keeps every period the mixer writes, for tests without a sound card.
#include <cstdint>
#include <cstring>
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/runtime/TorvelTypes.h"
#include "TorvelSound/TorvelSoundDevice.h"

class CRecordingSoundDevice : public ITorvelSoundDevice {
public:
    int Open(TorvelSoundFormat* format, int periodBytes) override
    {
        std::lock_guard<std::mutex> hold(mutex);
        // Counted before the early returns, so failed and repeated opens are included.
        ++opens;
        if (failOpen) return TE_ERR_DEVICE;
        if (open) return TE_OK;
        // A nonzero grantRate overwrites the caller's rate, and openFormat then keeps the granted
        // one.
        if (grantRate) format->rate = grantRate;
        open = true;
        openFormat = *format;
        periodFrames = periodBytes / format->blockAlign;
        return TE_OK;
    }
    bool IsOpen() const override { return open; }
    int Write(const uint8_t* data, int frames) override
    {
        std::lock_guard<std::mutex> hold(mutex);
        const size_t bytes = static_cast<size_t>(frames) * openFormat.blockAlign;
        written.insert(written.end(), data, data + bytes);
        ++periods;
        return frames;
    }
    int Pause(int pause) override
    {
        pauses.push_back(pause);
        return canPause ? 1 : 0;
    }
    void Close() override
    {
        open = false;
        ++closes;
    }
    int GetPeriodFrames() const override { return periodFrames; }
    int GetBufferFrames() const override { return periodFrames * 6; }

    // 16-bit samples written so far.
    std::vector<int16_t> Samples16()
    {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<int16_t> out(written.size() / 2);
        if (!out.empty()) std::memcpy(out.data(), written.data(), out.size() * 2);
        return out;
    }
    int Periods()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return periods;
    }

    bool failOpen = false;
    bool canPause = true;
    int grantRate = 0;
    int opens = 0;
    int closes = 0;
    std::vector<int> pauses;
    TorvelSoundFormat openFormat{};
    int periodFrames = 0;

private:
    std::mutex mutex;
    // Atomic because IsOpen reads it without taking the mutex.
    std::atomic<bool> open{false};
    int periods = 0;
    std::vector<uint8_t> written;
};
