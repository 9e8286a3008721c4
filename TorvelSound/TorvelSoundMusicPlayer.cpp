#include "TorvelSound/TorvelSoundMusicPlayer.h"

#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/runtime/TorvelTypes.h"

namespace {

std::atomic<bool> g_gstReady{false};

// How long a state change may take to finish (preroll of the first buffers).
constexpr GstClockTime kStateWait = 5 * GST_SECOND;

int Clamp100(int v) { return v < 0 ? 0 : (v > 100 ? 100 : v); }

// Makes a named element; null when the element does not exist here.
GstElement* Make(const char* factory, const char* name = nullptr)
{
    return gst_element_factory_make(factory, name);
}

// Brings an element that is not yet in a pipeline to READY and back, to learn whether it can
// work here at all (a sound server that answers, a device that opens).
bool Works(GstElement* element)
{
    const GstStateChangeReturn r = gst_element_set_state(element, GST_STATE_READY);
    bool ok = r != GST_STATE_CHANGE_FAILURE;
    if (ok && r == GST_STATE_CHANGE_ASYNC)
        ok = gst_element_get_state(element, nullptr, nullptr, kStateWait) !=
             GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(element, GST_STATE_NULL);
    return ok;
}

// Adds the chain to the pipeline and links it in order; the head of the chain, or null (the
// elements are then released).
GstElement* AddChain(GstElement* pipeline, std::vector<GstElement*> chain)
{
    for (GstElement* e : chain) {
        if (!e) {
            for (GstElement* other : chain)
                if (other) gst_object_unref(other);
            return nullptr;
        }
    }
    for (GstElement* e : chain) gst_bin_add(GST_BIN(pipeline), e);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        if (!gst_element_link(chain[i], chain[i + 1]))
            return nullptr; // the pipeline owns them now and releases them with itself
    return chain.front();
}

// Samples in one MPEG audio frame, from its 4-byte header; 0 when it is not a frame header.
guint64 SamplesPerFrame(const guint8* h, gsize size)
{
    constexpr guint8 kSync = 0xFF, kSyncLow = 0xE0;
    constexpr guint8 kLayer1 = 3, kLayer2 = 2, kLayer3 = 1, kMpeg1 = 3, kMpegReserved = 1;
    constexpr guint64 kLayer1Samples = 384, kSamples = 1152, kHalfRateLayer3Samples = 576;
    if (size < 4 || h[0] != kSync || (h[1] & kSyncLow) != kSyncLow) return 0;
    const guint8 version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3;
    if (version == kMpegReserved) return 0;
    if (layer == kLayer1) return kLayer1Samples;
    if (layer == kLayer2) return kSamples;
    if (layer == kLayer3) return version == kMpeg1 ? kSamples : kHalfRateLayer3Samples;
    return 0;
}

// The parser trims the encoder's start delay and end padding through clipping metadata. At
// 576 samples a frame (MPEG-2, as at 22050 Hz) the delay covers the whole first frame of audio,
// and the mpg123 decoder then asks for an empty output buffer, which GStreamer refuses with a
// critical. Such a frame keeps one sample: the length differs by one sample, and every frame
// still reaches the decoder, whose bit reservoir needs them all.
GstPadProbeReturn KeepASampleOfEachFrame(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer) return GST_PAD_PROBE_OK;
    GstAudioClippingMeta* clip = gst_buffer_get_audio_clipping_meta(buffer);
    if (!clip || clip->format != GST_FORMAT_DEFAULT) return GST_PAD_PROBE_OK;
    guint8 header[4] = {};
    const guint64 samples = SamplesPerFrame(header, gst_buffer_extract(buffer, 0, header, 4));
    if (samples == 0 || clip->start + clip->end < samples) return GST_PAD_PROBE_OK;
    buffer = gst_buffer_make_writable(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    clip = gst_buffer_get_audio_clipping_meta(buffer);
    clip->end = clip->end < samples ? clip->end : samples - 1;
    clip->start = samples - 1 - clip->end;
    return GST_PAD_PROBE_OK;
}

void KeepASampleOfEachFrameAfter(GstElement* parser)
{
    if (GstPad* pad = gst_element_get_static_pad(parser, "src")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, KeepASampleOfEachFrame, nullptr, nullptr);
        gst_object_unref(pad);
    }
}

} // namespace

CTorvelSoundMusicPlayer::CTorvelSoundMusicPlayer()
{
    if (g_gstReady.load()) return;
    // The elements' inner loops are compiled at run time into a file mapped from the runtime
    // folder, HOME or /tmp; on a full disk the first write into that mapping ends the process
    // with SIGBUS on the streaming thread. Their plain C versions are fast enough for music.
    setenv("ORC_CODE", "backup", 0);
    if (gst_init_check(nullptr, nullptr, nullptr)) g_gstReady.store(true);
}

CTorvelSoundMusicPlayer::~CTorvelSoundMusicPlayer()
{
    // Owners close the player first; a pipeline left behind is still not leaked.
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }
}

CTorvelSoundMusicPlayer* CTorvelSoundMusicPlayer::Create()
{
    return new (std::nothrow) CTorvelSoundMusicPlayer;
}

GstElement* CTorvelSoundMusicPlayer::MakeSilentOutput(GstElement* pipeline, GstElement** volume)
{
    GstElement* level = Make("volume");
    GstElement* sink = Make("fakesink");
    if (sink) g_object_set(sink, "sync", TRUE, nullptr); // play in real time, so positions advance
    GstElement* head = AddChain(pipeline, {level, sink});
    *volume = head ? level : nullptr;
    return head;
}

GstElement* CTorvelSoundMusicPlayer::MakeOutput(GstElement* pipeline, GstElement** volume)
{
    if (GstElement* pulse = Make("pulsesink")) {
        if (Works(pulse)) {
            GstElement* head = AddChain(pipeline, {pulse});
            *volume = head;
            return head;
        }
        gst_object_unref(pulse);
    }
    if (GstElement* automatic = Make("autoaudiosink")) {
        if (Works(automatic)) {
            GstElement* level = Make("volume");
            GstElement* head = AddChain(pipeline, {level, automatic});
            *volume = head ? level : nullptr;
            return head;
        }
        gst_object_unref(automatic);
    }
    return MakeSilentOutput(pipeline, volume);
}

int CTorvelSoundMusicPlayer::SetPipelineState(int state)
{
    if (!m_pipeline) return TE_ERR_NOTHING;
    GstStateChangeReturn r = gst_element_set_state(m_pipeline, static_cast<GstState>(state));
    if (r == GST_STATE_CHANGE_ASYNC)
        r = gst_element_get_state(m_pipeline, nullptr, nullptr, kStateWait);
    return r == GST_STATE_CHANGE_FAILURE ? TE_ERR_MALFORMED : TE_OK;
}

int CTorvelSoundMusicPlayer::Open(ITorvelRunnableHost* application, const CTorvelString& path)
{
    if (m_pipeline) return TE_ERR_MALFORMED; // open already: the owner closes first
    m_application = application;
    m_endOfStream = 0;
    m_loop = 0;
    if (application) application->AddRunnable(this);
    if (!g_gstReady.load()) return TE_ERR_MALFORMED;

    GstElement* pipeline = gst_pipeline_new(nullptr);
    if (!pipeline) return TE_ERR_MALFORMED;
    gst_object_ref_sink(pipeline);
    GstElement* source = Make("filesrc", "file-source");
    GstElement* parser = Make("mpegaudioparse");
    GstElement* decoder = Make("mpg123audiodec");
    if (!decoder) decoder = Make("mad");
    GstElement* convert = Make("audioconvert");
    GstElement* resample = Make("audioresample");
    if (source) {
        std::vector<char> narrow(static_cast<size_t>(path.Length()) + 1, 0);
        path.ToNarrow(narrow.data(), static_cast<int>(narrow.size()));
        g_object_set(source, "location", narrow.data(), nullptr);
    }
    GstElement* volume = nullptr;
    GstElement* head = AddChain(pipeline, {source, parser, decoder, convert, resample});
    if (head) KeepASampleOfEachFrameAfter(parser);
    GstElement* output = head ? MakeOutput(pipeline, &volume) : nullptr;
    bool ok = output && gst_element_link(resample, output);
    if (ok) {
        m_pipeline = pipeline;
        // Prerolling finds a missing file or data that is not MP3 here, not as silence later.
        ok = SetPipelineState(GST_STATE_PAUSED) == TE_OK;
        m_pipeline = nullptr;
    }
    if (!ok) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        return TE_ERR_MALFORMED;
    }
    m_pipeline = pipeline;
    m_sink = volume;
    m_volumeAtOpen = GetVolume();
    m_state = STATE_STOPPED;
    return TE_OK;
}

int CTorvelSoundMusicPlayer::Play(int loop)
{
    if (m_state == STATE_CLOSED) return TE_ERR_NOTHING;
    if (m_state == STATE_PLAYING) return TE_OK;
    m_endOfStream = 0;
    if (m_application) m_loop = loop;
    if (SetPipelineState(GST_STATE_PLAYING) != TE_OK) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        m_state = STATE_STOPPED;
        return TE_ERR_MALFORMED;
    }
    m_state = STATE_PLAYING;
    return TE_OK;
}

int CTorvelSoundMusicPlayer::Pause()
{
    if (m_state == STATE_CLOSED) return TE_ERR_NOTHING;
    if (m_state == STATE_PLAYING) {
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        m_state = STATE_PAUSED;
    }
    return TE_OK;
}

void CTorvelSoundMusicPlayer::StopPipeline()
{
    if (m_state != STATE_STOPPED) {
        m_endOfStream = 0;
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        m_state = STATE_STOPPED;
    }
}

int CTorvelSoundMusicPlayer::Stop()
{
    if (m_state == STATE_CLOSED) return TE_ERR_NOTHING;
    EndFade();
    StopPipeline();
    return TE_OK;
}

void CTorvelSoundMusicPlayer::Close()
{
    if (m_pipeline) {
        if (m_state != STATE_CLOSED) {
            EndFade();
            StopPipeline();
            ApplyVolume(Clamp100(m_volumeAtOpen));
        }
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        m_sink = nullptr;
    }
    if (m_application) {
        m_application->RemoveRunnable(this);
        m_application = nullptr;
    }
    m_state = STATE_CLOSED;
    m_endOfStream = 0;
    m_loop = 0;
    m_fadeTarget = 100;
    m_fadeLevel = 100.0f;
    m_fadeSpeed = 0.0f;
}

void CTorvelSoundMusicPlayer::Seek(float seconds)
{
    if (m_state == STATE_CLOSED) return;
    m_endOfStream = 0;
    const gint64 ns = static_cast<gint64>(static_cast<double>(seconds) * 1000000000.0);
    gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, ns);
}

float CTorvelSoundMusicPlayer::QueryTime(bool duration)
{
    if (m_state == STATE_CLOSED) return 0.0f;
    gint64 ns = 0;
    const gboolean ok = duration ? gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &ns)
                                 : gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &ns);
    if (!ok || ns < 0) return 0.0f;
    return static_cast<float>(static_cast<double>(ns / 1000000) / 1000.0);
}

float CTorvelSoundMusicPlayer::GetPosition() { return QueryTime(false); }

float CTorvelSoundMusicPlayer::GetDuration() { return QueryTime(true); }

void CTorvelSoundMusicPlayer::ApplyVolume(int volume)
{
    m_volume = volume;
    if (m_muted) {
        m_keptVolume = volume;
        return;
    }
    if (m_sink && g_object_class_find_property(G_OBJECT_GET_CLASS(m_sink), "volume"))
        g_object_set(m_sink, "volume", volume / 100.0, nullptr);
}

double CTorvelSoundMusicPlayer::GetOutputVolume() const
{
    if (!m_sink || !g_object_class_find_property(G_OBJECT_GET_CLASS(m_sink), "volume")) return -1.0;
    gdouble volume = 0;
    g_object_get(m_sink, "volume", &volume, nullptr);
    return volume;
}

void CTorvelSoundMusicPlayer::SetVolume(int volume)
{
    if (m_state != STATE_CLOSED) ApplyVolume(Clamp100(volume));
}

int CTorvelSoundMusicPlayer::GetVolume() const
{
    if (m_state == STATE_CLOSED) return 100;
    if (m_fadeSpeed != 0.0f) return m_fadeTarget;
    return m_muted ? m_keptVolume : m_volume;
}

void CTorvelSoundMusicPlayer::SetMute(int muted)
{
    if (muted == m_muted || m_state == STATE_CLOSED) return;
    if (muted) {
        m_keptVolume = m_fadeSpeed != 0.0f ? m_fadeTarget : m_volume;
        m_volume = 0;
        if (m_sink && g_object_class_find_property(G_OBJECT_GET_CLASS(m_sink), "volume"))
            g_object_set(m_sink, "volume", 0.0, nullptr);
        m_muted = 1;
    } else {
        m_muted = 0;
        ApplyVolume(Clamp100(m_keptVolume));
    }
}

void CTorvelSoundMusicPlayer::SetLoop(int loop)
{
    if (m_application) m_loop = loop;
}

void CTorvelSoundMusicPlayer::EndFade()
{
    if (m_fadeSpeed != 0.0f) {
        ApplyVolume(Clamp100(m_fadeTarget));
        m_fadeSpeed = 0.0f;
        m_fadeLevel = 100.0f;
    }
}

void CTorvelSoundMusicPlayer::FadeIn(float seconds)
{
    if (!m_application || m_fadeSpeed != 0.0f || GetDuration() == 0.0f || seconds <= 0.0f) return;
    m_fadeTarget = GetVolume();
    m_fadeLevel = 0.0f;
    if (m_state != STATE_CLOSED) {
        if (m_muted) {
            m_keptVolume = 0;
        } else {
            m_volume = 0;
            ApplyVolume(0);
        }
    }
    m_fadeSpeed = (200 - m_fadeTarget) / seconds;
}

void CTorvelSoundMusicPlayer::FadeOut(float seconds)
{
    if (!m_application || m_fadeSpeed != 0.0f || GetDuration() == 0.0f || seconds <= 0.0f) return;
    m_fadeTarget = GetVolume();
    m_fadeLevel = static_cast<float>(m_fadeTarget);
    m_fadeSpeed = (200 - m_fadeTarget) / -seconds;
}

void CTorvelSoundMusicPlayer::Run(float seconds)
{
    if (m_fadeSpeed != 0.0f) {
        m_fadeLevel += m_fadeSpeed * seconds;
        const bool open = m_state != STATE_CLOSED;
        if (m_fadeLevel < 0.0f) {
            m_fadeLevel = 100.0f;
            m_fadeSpeed = 0.0f;
            if (open) {
                if (m_state == STATE_PLAYING) {
                    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
                    m_state = STATE_PAUSED;
                }
                ApplyVolume(Clamp100(m_fadeTarget));
            }
        } else if (m_fadeLevel > static_cast<float>(m_fadeTarget)) {
            m_fadeSpeed = 0.0f;
            m_fadeLevel = 100.0f;
            if (open) ApplyVolume(Clamp100(m_fadeTarget));
        } else if (open) {
            ApplyVolume(Clamp100(static_cast<int>(m_fadeLevel)));
        }
    }
    if (m_loop && PollEndOfStream() && m_state != STATE_CLOSED) {
        EndFade();
        StopPipeline();
        m_endOfStream = 0;
        gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
        // A loop that cannot start again leaves the music stopped; a poll has no caller to tell.
        if (m_state != STATE_CLOSED && m_state != STATE_PLAYING) (void)Play(m_loop);
    }
}

int CTorvelSoundMusicPlayer::PollEndOfStream()
{
    if (m_state != STATE_PLAYING) return 0;
    if (m_endOfStream) return 1;
    GstBus* bus = gst_element_get_bus(m_pipeline);
    if (!bus) return 0;
    if (gst_bus_have_pending(bus)) {
        if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_EOS)) {
            m_endOfStream = 1;
            gst_message_unref(message);
        }
    }
    gst_object_unref(bus);
    return 0;
}
