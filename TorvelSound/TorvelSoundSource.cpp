/*
 * Passes each playback call on to one voice, chosen by index through GetVoice, which is the single
 * place where an index is checked. Pan, volume and rate are brought into range on the way. A
 * missing voice gives an error status or, for most getters, 0. The format and length kept here
 * describe the loaded sound as a whole and are filled in by the derived loader.
 */
#include "TorvelSound/TorvelSoundSource.h"

#include "engine/runtime/TorvelTypes.h"
#include "TorvelSound/TorvelSoundMix.h"

ITorvelSoundSource::ITorvelSoundSource() = default;

ITorvelSoundSource::~ITorvelSoundSource() { m_voices.Clear(); }

void ITorvelSoundSource::Release()
{
    // The first voice owns the samples that the later ones share: release those first, so
    // the mixer never reads a shared voice whose data has gone.
    for (int i = m_voices.Count() - 1; i >= 0; --i) {
        auto* voice = m_voices.At(i);
        voice->Release();
        delete voice;
    }
    // The pointers are already deleted and must not stay in the list. m_format keeps its last
    // value.
    m_voices.Clear();
    m_length = 0;
}

CTorvelSoundBuffer* ITorvelSoundSource::GetVoice(int voice)
{
    // The unsigned compare covers both ends at once: -1 turns into 4294967295 and fails like an
    // index past the end.
    if (static_cast<unsigned>(voice) >= static_cast<unsigned>(m_voices.Count())) return nullptr;
    return m_voices.At(voice);
}

int ITorvelSoundSource::Play(int loop, int voice, int flags)
{
    // The flag overrides the voice argument. With every voice busy this picks voice 0, and with no
    // voices the lookup below fails.
    if (flags & TE_SOUND_FREE_VOICE) voice = GetFreeVoice();
    CTorvelSoundBuffer* v = GetVoice(voice);
    if (!v) return TE_ERR_ARGUMENT;
    return v->Play(loop);
}

int ITorvelSoundSource::Restart(int loop, int voice, int flags)
{
    // The voice is chosen once and its index reused for the rewind and the play. When all are
    // busy, voice 0 is cut off and starts over.
    if (flags & TE_SOUND_FREE_VOICE) voice = GetFreeVoice();
    CTorvelSoundBuffer* v = GetVoice(voice);
    if (!v) return TE_ERR_ARGUMENT;
    // A voice that was found stops and rewinds; the play below gives the answer.
    (void)StopAndRewind(voice);
    return v->Play(loop);
}

int ITorvelSoundSource::StopAndRewind(int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    if (!v) return TE_ERR_NOTHING;
    // Stopping a voice cannot fail; the rewind's status is the answer.
    (void)v->Stop();
    return v->SetPosition(0);
}

int ITorvelSoundSource::Stop(int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    return v ? v->Stop() : TE_ERR_NOTHING;
}

int ITorvelSoundSource::SetPosition(int bytes, int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    return v ? v->SetPosition(bytes) : TE_ERR_NOTHING;
}

int ITorvelSoundSource::GetPosition(int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    return v ? v->GetPosition() : TE_ERR_NOTHING;
}

int ITorvelSoundSource::SetPan(int pan, int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    if (!v) return TE_ERR_NOTHING;
    // 150 becomes 100 and -150 becomes -100.
    return v->SetPan(pan < -100 ? -100 : (pan > 100 ? 100 : pan));
}

int ITorvelSoundSource::GetPan(int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    // A missing voice reads the same as a pan of 0.
    return v ? v->GetPan() : 0;
}

int ITorvelSoundSource::SetVolume(int volume, int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    if (!v) return TE_ERR_NOTHING;
    return v->SetVolume(volume < 0 ? 0 : (volume > 100 ? 100 : volume));
}

int ITorvelSoundSource::GetVolume(int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    return v ? v->GetVolume() : 0;
}

int ITorvelSoundSource::SetFrequency(int rate, int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    return v ? v->SetFrequency(TorvelSoundClampRate(rate)) : TE_ERR_NOTHING;
}

int ITorvelSoundSource::GetFrequency(int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    return v ? v->GetFrequency() : 0;
}

int ITorvelSoundSource::IsPlaying(int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    return v ? v->IsPlaying() : 0;
}

const TorvelSoundFormat* ITorvelSoundSource::GetFormat() { return &m_format; }

int ITorvelSoundSource::GetLength() { return m_length; }

int ITorvelSoundSource::GetLastVoiceIndex()
{
    // Three voices give 2, but one voice and none both give 0; GetVoiceCount tells those apart.
    return m_voices.Count() > 0 ? m_voices.Count() - 1 : 0;
}

// Takes the lowest index that is not playing. The 0 at the end also stands for all busy or no
// voices, so it does not prove that voice 0 is free.
int ITorvelSoundSource::GetFreeVoice()
{
    for (int i = 0; i < m_voices.Count(); ++i)
        if (!m_voices.At(i)->IsPlaying()) return i;
    return 0;
}

// The rate of the loaded format, which SetFrequency on a voice does not change.
int ITorvelSoundSource::GetSampleRate() { return m_format.rate; }

int ITorvelSoundSource::Set3D(const CTorvelVector3* sourceVelocity,
                              const CTorvelMatrix4* sourceTransform,
                              const CTorvelVector3* listenerVelocity,
                              const CTorvelMatrix4* listenerTransform, int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    if (!v) return TE_ERR_NOTHING;
    return v->Set3D(sourceVelocity, sourceTransform, listenerVelocity, listenerTransform);
}

int ITorvelSoundSource::Set3DParams(const TorvelSound3DParams* params, int voice)
{
    CTorvelSoundBuffer* v = GetVoice(voice);
    if (!v) return TE_ERR_NOTHING;
    v->Set3DParams(params);
    return TE_OK;
}
