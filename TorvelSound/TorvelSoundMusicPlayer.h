#pragma once
// Streams one MP3 file through a GStreamer pipeline, outside the mixer: play with looping,
// pause, stop, seeking, position and duration, volume, mute and timed fades. Every call comes
// from the main thread; GStreamer decodes and plays on threads of its own.
#include "engine/runtime/TorvelRunnable.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelRunnableHost.h"

typedef struct _GstElement GstElement;

class CTorvelSoundMusicPlayer : public ITorvelRunnable {
public:
    enum State { STATE_CLOSED = 0, STATE_STOPPED = 1, STATE_PLAYING = 2, STATE_PAUSED = 3 };

    CTorvelSoundMusicPlayer();
    ~CTorvelSoundMusicPlayer() override;
    static CTorvelSoundMusicPlayer* Create();

    void Run(float seconds) override;

    // TE_OK; TE_ERR_MALFORMED when the pipeline cannot be made, linked or made ready for the
    // file.
    [[nodiscard]] int Open(ITorvelRunnableHost* application, const CTorvelString& path);
    // TE_OK; TE_ERR_NOTHING when closed; TE_ERR_MALFORMED when the pipeline refuses to play.
    [[nodiscard]] int Play(int loop);
    [[nodiscard]] int Pause();
    [[nodiscard]] int Stop();
    void Close();
    void Seek(float seconds);
    float GetPosition();
    float GetDuration();
    void SetVolume(int volume);
    int GetVolume() const;
    void SetMute(int muted);
    void SetLoop(int loop);
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    int PollEndOfStream();

    int GetState() const { return m_state; }
    // The volume the output element carries, 0..1; -1 without one.
    double GetOutputVolume() const;

protected:
    // Makes the output end of the pipeline, adds it to the pipeline and answers the element the
    // decoded audio goes into; *volume is the element whose "volume" property is set. The
    // default takes "pulsesink" when a sound server answers, else a "volume" element before
    // "autoaudiosink", else before a silent sink.
    virtual GstElement* MakeOutput(GstElement* pipeline, GstElement** volume);
    static GstElement* MakeSilentOutput(GstElement* pipeline, GstElement** volume);

private:
    void ApplyVolume(int volume);
    void EndFade();
    void StopPipeline();
    [[nodiscard]] int SetPipelineState(int state);
    float QueryTime(bool duration);

    GstElement* m_pipeline = nullptr;
    GstElement* m_sink = nullptr;
    ITorvelRunnableHost* m_application = nullptr;
    int m_state = STATE_CLOSED;
    int m_volume = 100;
    int m_volumeAtOpen = 100;
    int m_muted = 0;
    int m_keptVolume = 100;
    int m_fadeTarget = 100;
    float m_fadeLevel = 100.0f;
    float m_fadeSpeed = 0.0f;
    int m_endOfStream = 0;
    int m_loop = 0;
};
