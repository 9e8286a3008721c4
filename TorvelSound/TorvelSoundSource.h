#pragma once
// A loaded sound held in one or more voices: voice 0 owns the decoded data and every further
// voice shares it, so one effect can sound several times at once.
#include "engine/runtime/TorvelID.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "TorvelSound/TorvelSoundBuffer.h"
#include "TorvelSound/TorvelSoundFormat.h"

struct CTorvelVector3;
struct CTorvelMatrix4;

// Play flag: take the first voice that is not playing.
enum : int {
    TE_SOUND_FREE_VOICE = 8,
};

class ITorvelSoundSource : public CTorvelID {
public:
    ITorvelSoundSource();
    ~ITorvelSoundSource() override;

    virtual void Release();
    [[nodiscard]] virtual int Play(int loop, int voice, int flags);
    [[nodiscard]] virtual int Restart(int loop, int voice, int flags);
    [[nodiscard]] virtual int StopAndRewind(int voice);
    virtual int Stop(int voice);
    virtual int SetPosition(int bytes, int voice);
    virtual int GetPosition(int voice);
    [[nodiscard]] virtual int SetPan(int pan, int voice);
    virtual int GetPan(int voice);
    [[nodiscard]] virtual int SetVolume(int volume, int voice);
    virtual int GetVolume(int voice);
    virtual int SetFrequency(int rate, int voice);
    virtual int GetFrequency(int voice);
    virtual int IsPlaying(int voice);
    virtual int GetStreamState(int what) = 0;
    virtual const TorvelSoundFormat* GetFormat();
    virtual int GetLength();
    virtual int GetLastVoiceIndex();
    virtual int GetFreeVoice();
    virtual int GetSampleRate();
    virtual CTorvelSoundBuffer* GetVoice(int voice);
    [[nodiscard]] virtual int Set3D(const CTorvelVector3* sourceVelocity,
                                    const CTorvelMatrix4* sourceTransform,
                                    const CTorvelVector3* listenerVelocity,
                                    const CTorvelMatrix4* listenerTransform, int voice);

    [[nodiscard]] int Set3DParams(const TorvelSound3DParams* params, int voice);
    int GetVoiceCount() const { return m_voices.Count(); }

protected:
    TorvelSoundFormat m_format{};
    CTorvelPtrArrayOf<CTorvelSoundBuffer> m_voices;
    int32_t m_length = 0;
};
