/*
 * Holds the mixer's state and the calls that drive it. Voices are kept as pointers in two separate
 * lists, one for mixing and one for notification, and their samples are summed in a 32-bit
 * accumulator before they become device output. Pause and mute are atomics, so IsPaused and
 * IsMuted read them without taking the lock. The output is reached through a single raw device
 * pointer, whichever object owns the device.
 */
#pragma once
// The software mixer: every registered voice is mixed, in 32-bit integers, into one period of
// output on the engine's own thread, and the period is written to the playback device.
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/runtime/TorvelCriticalSection.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelThread.h"
#include "TorvelSound/TorvelSoundBuffer.h"
#include "TorvelSound/TorvelSoundDevice.h"
#include "TorvelSound/TorvelSoundFormat.h"

class CTorvelString;

// Initialize flags.
enum : int {
    TE_SOUND_NO_THREAD = 4, // the owner calls Update to mix
};

class CTorvelSoundEngine : public ITorvelThread {
public:
    CTorvelSoundEngine();
    ~CTorvelSoundEngine() override;

    static CTorvelSoundEngine* Create();

    void Run() override;
    virtual void Update();

    [[nodiscard]] int Initialize(void* window, int rate, int bits, int channels, int reserved,
                                 int flags, int bytes);
    void Shutdown();

    void SetPaused(int paused);
    int IsPaused() const { return m_paused.load(); }
    [[nodiscard]] int SetVolume(int volume);
    int GetVolume() const;
    void SetMute(int muted);
    int IsMuted() const { return m_muted.load(); }
    void SetPan(int pan);
    int GetPan() const;
    int GetBufferBytes() const;

    [[nodiscard]] int AddVoice(CTorvelSoundBuffer* voice);
    [[nodiscard]] int RemoveVoice(CTorvelSoundBuffer* voice);
    [[nodiscard]] int AddNotifyVoice(CTorvelSoundBuffer* voice);
    [[nodiscard]] int RemoveNotifyVoice(CTorvelSoundBuffer* voice);

    [[nodiscard]] int Mix(int block);
    void MixAndNotify();

    static void GetSupportedFormats(CTorvelPtrArrayOf<TorvelSoundFormat>* out);
    static void AddFormat(CTorvelPtrArrayOf<TorvelSoundFormat>* out, int rate, int bits,
                          int channels);
    [[nodiscard]] int SetupOutput(TorvelSoundFormat* format, int bytes);
    int OpenDevice(TorvelSoundFormat* format, int bytes);
    void CloseOutput();
    void CloseDevice();
    static void GetDeviceNames(CTorvelPtrArrayOf<CTorvelString>* out);

    // Points into the engine itself, so the pointer lasts as long as the engine and shows later
    // changes to the format; copy the struct to keep a snapshot.
    const TorvelSoundFormat* GetOutputFormat() const { return &m_format; }
    CTorvelSoundBuffer* GetPrimaryBuffer() { return &m_primary; }
    // Increments before returning, so the first id is 1 and the second 2. The counter is a plain
    // int, so calls must not overlap between threads.
    int NextMarkId() { return ++m_nextMarkId; }
    int GetPeriodBytes() const { return m_periodBytes; }
    int GetPeriodFrames() const;
    int GetAccumulatorEntries() const { return m_accEntries; }
    int GetVoiceCount();
    ITorvelSoundDevice* GetDevice() { return m_device; }

    // Plays through the given device instead of ALSA (not owned; null goes back to ALSA). Only
    // while no device is open.
    void SetDevice(ITorvelSoundDevice* device);

private:
    void NotifyVoices();
    void EmptyLists();
    void MixVoice(CTorvelSoundBuffer* voice, bool* mixed);

    CTorvelSoundBuffer m_primary;
    TorvelSoundFormat m_format{};
    int m_nextMarkId = 0;
    CTorvelPtrArrayOf<CTorvelSoundBuffer> m_voices;
    CTorvelPtrArrayOf<CTorvelSoundBuffer> m_notifyVoices;
    std::atomic<int> m_paused{0};
    CTorvelCriticalSection m_lock;
    std::atomic<int> m_muted{0};
    std::atomic<int> m_keptVolume{0};
    // Sums need more room than a 16-bit sample: two voices at 30000 give 60000, which fits here
    // and is clamped only on conversion to the output format.
    int32_t* m_acc = nullptr;
    int m_periodBytes = 0;
    int m_accEntries = 0;
    int m_accBytes = 0;
    int m_flags = 0;
    void* m_window = nullptr;
    std::unique_ptr<ITorvelSoundDevice> m_alsa;
    // Does not own what it points to, unlike m_alsa: a device passed to SetDevice still belongs to
    // its caller, so never delete through this pointer.
    ITorvelSoundDevice* m_device = nullptr;
};
