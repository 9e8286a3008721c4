#pragma once
// A voice: one playable instance of PCM data with its own playing flag, position, loop flag,
// volume, pan, rate and 3-D placement, and the notification marks that report its progress.
#include <atomic>
#include <cstdint>

#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelVector.h"
#include "TorvelSound/TorvelSoundFormat.h"

class CTorvelSoundEngine;
class CTorvelSoundBuffer;
struct CTorvelMatrix4;

// Voice flags.
enum : int {
    TE_SOUND_3D = 1,
    TE_SOUND_NOTIFY = 2,
};

// Mark kinds.
enum : uint32_t {
    TE_SOUND_MARK_POSITION = 0,
    TE_SOUND_MARK_STOPPED = 1,
    TE_SOUND_MARK_STARTED = 2,
};

class ITorvelSoundNotifyHandler;

struct TorvelSoundMark {
    uint32_t kind = 0;
    uint32_t id = 0;
    ITorvelSoundNotifyHandler* handler = nullptr;
    uint32_t lastValue = 0;
    uint32_t position = 0; // byte position, position marks only
    int32_t userValue = 0;
};

struct TorvelSound3DParams {
    float minDistance = 20.0f;
    float maxDistance = 100.0f;
    float dopplerFactor = 1.0f;
    int insideConeAngle = 360;
    int outsideConeAngle = 360;
    int outsideConeVolume = 0;
    CTorvelVector3 position{0, 0, 0};
    CTorvelVector3 velocity{0, 0, 0};
    CTorvelVector3 coneOrientation{0, 0, 1};
};

class ITorvelSoundNotifyHandler {
public:
    virtual ~ITorvelSoundNotifyHandler();
    // For a voice: the per-period notification check (the arguments are not looked at). For a
    // handler named in a mark: the callback, on the mixer's thread inside the process-wide
    // section, so it may play, stop or move voices but not add or remove marks or release one.
    virtual int Notify(CTorvelSoundBuffer* voice, int kind, int markId, unsigned value,
                       int userValue) = 0;

    // Returns the new mark's id, -1 when memory runs out.
    int AddMark(CTorvelSoundEngine* engine, ITorvelSoundNotifyHandler* handler, int kind,
                unsigned position, int userValue);
    void RemoveMark(int id);
    [[nodiscard]] int DispatchMarks(int kind, unsigned value);
    void DeleteMarks();

protected:
    CTorvelSoundEngine* m_engine = nullptr;
    CTorvelPtrArrayOf<TorvelSoundMark> m_marks;
};

class CTorvelSoundBuffer : public ITorvelSoundNotifyHandler {
public:
    CTorvelSoundBuffer();
    ~CTorvelSoundBuffer() override;

    static CTorvelSoundBuffer* NewVoice();

    [[nodiscard]] int Create(CTorvelSoundEngine* engine, const TorvelSoundFormat* format, int bytes,
                             int flags);
    [[nodiscard]] int Duplicate(CTorvelSoundBuffer* source);
    void Release();

    [[nodiscard]] int Lock(int offset, int bytes, uint8_t** data, int* length, int whole);
    void Unlock();

    [[nodiscard]] int Play(int loop);
    [[nodiscard]] int Stop();
    [[nodiscard]] int SetPosition(int bytes);
    int GetPosition() const { return m_position.load(std::memory_order_relaxed); }
    int GetLength() const { return m_length; }
    int IsPlaying() const { return static_cast<int>(m_play.load(std::memory_order_relaxed) & 1u); }
    int GetLoop() const { return m_loop.load(std::memory_order_relaxed); }
    const TorvelSoundFormat* GetFormat() const { return &m_format; }
    int GetFlags() const { return m_flags; }

    [[nodiscard]] int SetVolume(int volume);
    int GetVolume() const { return m_volume.load(std::memory_order_relaxed); }
    [[nodiscard]] int SetPan(int pan);
    int GetPan() const { return m_pan.load(std::memory_order_relaxed); }
    [[nodiscard]] int SetFrequency(int rate);
    int GetFrequency() const { return m_rate.load(std::memory_order_relaxed); }

    [[nodiscard]] int Set3D(const CTorvelVector3* sourceVelocity,
                            const CTorvelMatrix4* sourceTransform,
                            const CTorvelVector3* listenerVelocity,
                            const CTorvelMatrix4* listenerTransform);
    [[nodiscard]] int Reset3D();
    void Get3DParams(TorvelSound3DParams* out) const;
    void Set3DParams(const TorvelSound3DParams* in);

    [[nodiscard]] int FillSilence();
    [[nodiscard]] int CheckNotifications();
    int Notify(CTorvelSoundBuffer* voice, int kind, int markId, unsigned value,
               int userValue) override;

    // The mixer's view: a lock-free snapshot of the fields it advances, and their write-back,
    // which leaves alone whatever Play, Stop or SetPosition changed since the snapshot, so a
    // restart made while a period is mixed is not undone by it.
    struct MixState {
        int position = 0;
        uint32_t fraction = 0;
        uint32_t play = 0; // the playing flag in bit 0, a count of plays and stops above it
        bool Playing() const { return (play & 1u) != 0; }
    };
    MixState TakeMixState() const;
    void Advance(const MixState& from, int position, uint32_t fraction, bool playing);
    const uint8_t* Data() const { return m_data; }
    const TorvelSound3DParams& Params3D() const { return m_3d; }
    int IsShared() const { return m_shared; }

private:
    void Unregister();
    void SetPlaying(bool playing);
    void Store3D(const TorvelSound3DParams& params);

    uint8_t* m_data = nullptr;
    TorvelSoundFormat m_format{};
    int32_t m_length = 0;
    int m_flags = 0;
    int m_lastPlaying = 0;
    TorvelSound3DParams m_3d{};
    std::atomic<int> m_volume{100};
    std::atomic<int> m_pan{0};
    std::atomic<uint32_t> m_play{0};
    std::atomic<int> m_position{0};
    std::atomic<uint32_t> m_fraction{0};
    std::atomic<int> m_loop{0};
    std::atomic<int> m_rate{0};
    std::atomic<int> m_locked{0};
    int m_shared = 0;
};
