/*
 * Plays interleaved PCM through an ALSA device. Open configures the device and leaves it prepared,
 * Write then blocks until the frames are queued, and Close returns the object to its unopened
 * state so that Open can run again. The hardware parameters are kept while the device is open
 * because Pause asks them what it can do.
 */
#include "TorvelSound/TorvelSoundDeviceAlsa.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <mutex>

#include "engine/runtime/TorvelTypes.h"

namespace {

// ALSA reports every failed probe on the standard error stream; a machine without a sound card
// runs silent instead, so those lines are dropped.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The ALSA error handler is global to the process, so one installation serves every device object.
void InstallQuietHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(QuietAlsaErrors); });
}

} // namespace

CTorvelSoundDeviceAlsa::CTorvelSoundDeviceAlsa(const char* name) : m_name(name) {}

CTorvelSoundDeviceAlsa::~CTorvelSoundDeviceAlsa() { Close(); }

int CTorvelSoundDeviceAlsa::Open(TorvelSoundFormat* format, int periodBytes)
{
    if (m_pcm) return TE_OK;
    if (!format || format->channels <= 0 || format->bits < 8 || periodBytes <= 0)
        return TE_ERR_DEVICE;
    InstallQuietHandler();
    snd_pcm_t* pcm = nullptr;
    // Opened non-blocking so that a busy device fails here instead of making the caller wait; the
    // chain below turns blocking back on for Write.
    if (snd_pcm_open(&pcm, m_name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0 || !pcm)
        return TE_ERR_DEVICE;
    // Stored before the setup so that Close can release the handle if a step fails.
    m_pcm = pcm;
    snd_pcm_sw_params_t* sw = nullptr;
    unsigned int rate = static_cast<unsigned int>(format->rate);
    // For 8384 bytes of 16-bit stereo this is 8384 / 2 / 2 = 2096 frames, and the buffer asked for
    // is six times that, 12576.
    const int periodFrames = periodBytes / format->channels / (format->bits / 8);
    snd_pcm_uframes_t buffer = static_cast<snd_pcm_uframes_t>(periodFrames) * 6;
    // The chain stops at the first failure. The order matters: the software parameters can be read
    // and set only once the hardware parameters are installed.
    bool ok =
        snd_pcm_hw_params_malloc(&m_hw) >= 0 && snd_pcm_hw_params_any(pcm, m_hw) >= 0 &&
        snd_pcm_hw_params_set_access(pcm, m_hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
        snd_pcm_hw_params_set_format(
            pcm, m_hw, format->bits == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8) >= 0 &&
        snd_pcm_hw_params_set_rate_near(pcm, m_hw, &rate, nullptr) >= 0 &&
        snd_pcm_hw_params_set_channels(pcm, m_hw, static_cast<unsigned>(format->channels)) >= 0 &&
        snd_pcm_hw_params_set_buffer_size_near(pcm, m_hw, &buffer) >= 0 &&
        snd_pcm_hw_params_set_rate_resample(pcm, m_hw, 1) >= 0 &&
        snd_pcm_hw_params(pcm, m_hw) >= 0 && snd_pcm_nonblock(pcm, 0) >= 0 &&
        snd_pcm_sw_params_malloc(&sw) >= 0 && snd_pcm_sw_params_current(pcm, sw) >= 0 &&
        snd_pcm_sw_params_set_avail_min(pcm, sw, static_cast<snd_pcm_uframes_t>(periodFrames)) >=
            0 &&
        snd_pcm_sw_params_set_start_threshold(pcm, sw, 0) >= 0 && snd_pcm_sw_params(pcm, sw) >= 0 &&
        snd_pcm_prepare(pcm) >= 0;
    if (sw) snd_pcm_sw_params_free(sw);
    if (!ok) {
        Close();
        return TE_ERR_DEVICE;
    }
    // The caller gets the granted rate, which may differ from the one asked for.
    format->rate = static_cast<int>(rate);
    m_periodFrames = periodFrames;
    m_bufferFrames = static_cast<int>(buffer);
    return TE_OK;
}

int CTorvelSoundDeviceAlsa::Write(const uint8_t* data, int frames)
{
    if (!m_pcm) return -1;
    const snd_pcm_sframes_t written =
        snd_pcm_writei(m_pcm, data, static_cast<snd_pcm_uframes_t>(frames));
    if (written < 0) {
        // After an underrun ALSA refuses further writes until the device is prepared again.
        snd_pcm_prepare(m_pcm);
        return -1;
    }
    return static_cast<int>(written);
}

// TE_FAILED tells the caller that nothing was changed on the device.
int CTorvelSoundDeviceAlsa::Pause(int pause)
{
    if (!m_pcm || !m_hw) return TE_FAILED;
    const int able = pause ? snd_pcm_hw_params_can_pause(m_hw) : snd_pcm_hw_params_can_resume(m_hw);
    if (!able) return TE_FAILED;
    snd_pcm_pause(m_pcm, pause ? 1 : 0);
    return TE_OK;
}

void CTorvelSoundDeviceAlsa::Close()
{
    if (m_pcm) {
        // Drop discards the frames still queued, so closing does not wait for them to play.
        snd_pcm_drop(m_pcm);
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
    }
    if (m_hw) {
        snd_pcm_hw_params_free(m_hw);
        m_hw = nullptr;
    }
    m_periodFrames = 0;
    m_bufferFrames = 0;
}
