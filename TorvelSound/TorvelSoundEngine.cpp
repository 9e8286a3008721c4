/*
 * Mixes the listed voices one period at a time and hands the result to the playback device.
 * Initialize chooses a format, creates m_primary for the output bytes and opens the device; then
 * either the thread in Run or the caller's Update drives the turns. In each turn Mix adds the
 * voices into m_acc, converts the sums into m_primary and writes them, and NotifyVoices then lets
 * the marks fire. Both voice lists are guarded by m_lock. The thread has to be stopped before
 * m_acc or the device goes away.
 */
#include "TorvelSound/TorvelSoundEngine.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelTimer.h"
#include "engine/runtime/TorvelTypes.h"
#include "TorvelSound/TorvelSoundDeviceAlsa.h"
#include "TorvelSound/TorvelSoundMix.h"

namespace {

constexpr int kMixerPriority = 252;
constexpr int kDefaultPriority = 251;

// Which way a 3-D voice is heard and how loud, and the Doppler shift of its rate.
void Gains3D(const TorvelSound3DParams& p, int gain, int* rate, int* left, int* right)
{
    const float x = p.position.x;
    const float y = p.position.y;
    float z = p.position.z;
    // Keeps the division below defined for a source level with the listener.
    if (z == 0.0f) z = 0.00001f;
    double angle = std::atan(x / z);
    // With this turn the sine takes its sign from x alone, being -x / sqrt(x * x + z * z). For x =
    // 3, z = 4 it is -0.6, so the left side gets 0.4 * 32767 = 13106 and the right stays full.
    if (z > 0.0f) angle -= M_PI;
    const double s = std::sin(angle);
    int lf;
    int rf;
    if (s > 0) {
        lf = 32767;
        rf = static_cast<int>((1.0 - s) * 32767.0);
    } else {
        lf = static_cast<int>((1.0 + s) * 32767.0);
        rf = 32767;
    }
    const float minimum = p.minDistance;
    double d = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                         static_cast<double>(p.position.z) * p.position.z);
    if (d < minimum) d = minimum;
    if (d > p.maxDistance) d = p.maxDistance;
    // The level halves for each further minDistance: with a minimum of 20, a distance of 40 gives
    // 16383 and 60 gives 8191. Beyond maxDistance it stops falling but does not become silent. A
    // minimum of 0 or less would break the division, so it means no attenuation.
    const int attenuation =
        minimum > 0 ? static_cast<int>(32767.0 / std::pow(2.0, (d - minimum) / minimum)) : 32767;
    lf = static_cast<int>(static_cast<unsigned>(lf) * static_cast<unsigned>(attenuation) / 32767u);
    rf = static_cast<int>(static_cast<unsigned>(rf) * static_cast<unsigned>(attenuation) / 32767u);

    auto normalised = [](float vx, float vy, float vz, double out[3]) {
        const double len = std::sqrt(static_cast<double>(vx) * vx + static_cast<double>(vy) * vy +
                                     static_cast<double>(vz) * vz);
        out[0] = vx;
        out[1] = vy;
        out[2] = vz;
        // A vector of almost no length is left as it is, which avoids dividing by zero.
        if (len >= 0.0001) {
            out[0] /= len;
            out[1] /= len;
            out[2] /= len;
        }
        return len;
    };
    double np[3];
    double nv[3];
    normalised(p.position.x, p.position.y, p.position.z, np);
    const double speed = normalised(p.velocity.x, p.velocity.y, p.velocity.z, nv);
    // Positive when the source moves away, which lowers the rate: 44100 at speed 34 straight away
    // with a factor of 1 becomes 44100 * 306 / 340 = 39690.
    const double dot = np[0] * nv[0] + np[1] * nv[1] + np[2] * nv[2];
    *rate = static_cast<int>(*rate * (340.0 - dot * speed * p.dopplerFactor) / 340.0);
    *left = (gain * lf) >> 15;
    *right = (gain * rf) >> 15;
}

} // namespace

CTorvelSoundEngine::CTorvelSoundEngine() = default;

CTorvelSoundEngine::~CTorvelSoundEngine()
{
    // The thread mixes into m_acc, so it has to end before the array is freed.
    Stop();
    delete[] m_acc;
    m_acc = nullptr;
}

CTorvelSoundEngine* CTorvelSoundEngine::Create() { return new (std::nothrow) CTorvelSoundEngine; }

// A change is ignored while the current device is open. With a null device, OpenDevice falls back
// on the engine's own ALSA device.
void CTorvelSoundEngine::SetDevice(ITorvelSoundDevice* device)
{
    if (m_device && m_device->IsOpen()) return;
    m_device = device;
}

// The list receives the allocated format and its user has to delete it, as SetupOutput does. When
// memory runs out the entry is left out.
void CTorvelSoundEngine::AddFormat(CTorvelPtrArrayOf<TorvelSoundFormat>* out, int rate, int bits,
                                   int channels)
{
    auto* format = new (std::nothrow) TorvelSoundFormat;
    if (!format || !out) {
        delete format;
        return;
    }
    TorvelSoundSetFormat(rate, bits, channels, format);
    out->Add(format);
}

void CTorvelSoundEngine::GetSupportedFormats(CTorvelPtrArrayOf<TorvelSoundFormat>* out)
{
    static const int channels[] = {2, 2, 1, 1};
    static const int bits[] = {16, 8, 16, 8};
    static const int rates[] = {44100, 22050, 11025};
    for (int kind = 0; kind < 4; ++kind)
        for (int rate : rates) AddFormat(out, rate, bits[kind], channels[kind]);
}

void CTorvelSoundEngine::GetDeviceNames(CTorvelPtrArrayOf<CTorvelString>* out)
{
    if (!out) return;
    auto* name = new (std::nothrow) CTorvelString("ALSA TorvelSound device for Linux");
    if (name) out->Add(name);
}

// Picks the supported format closest to the request and writes the outcome back to format, which
// may be m_format itself. After an early failure the primary buffer can still exist; Initialize
// clears it through Shutdown.
int CTorvelSoundEngine::SetupOutput(TorvelSoundFormat* format, int bytes)
{
    if (!format) return TE_ERR_ARGUMENT;
    CTorvelPtrArrayOf<TorvelSoundFormat> formats;
    GetSupportedFormats(&formats);
    if (formats.Count() == 0) return TE_ERR_UNSUPPORTED;
    auto ratio = [](int a, int b) {
        const float fa = static_cast<float>(a);
        const float fb = static_cast<float>(b);
        if (fa <= 0 || fb <= 0) return 1000.0f;
        return fa > fb ? fa / fb : fb / fa;
    };
    float best = 10000.0f;
    TorvelSoundFormat chosen = *formats.At(0);
    for (int i = 0; i < formats.Count(); ++i) {
        const auto* f = formats.At(i);
        // Each ratio is 1 for a match and grows with the difference, so the smallest product wins.
        // A request for 48000, 16 bits, stereo scores 1.09 against 44100 and 2.18 against 22050.
        // On a tie the earlier entry stays.
        const float score = ratio(f->rate, format->rate) * ratio(f->bits, format->bits) *
                            ratio(f->channels, format->channels);
        if (score < best) {
            best = score;
            chosen = *f;
        }
    }
    for (int i = 0; i < formats.Count(); ++i) delete formats.At(i);
    formats.Clear();
    TorvelSoundSetFormat(chosen.rate, chosen.bits, chosen.channels, format);
    m_format = *format;

    // For 44100, 16 bits, stereo this is 4 * 44100 / 24 + 1024 = 8374, rounded up to 8384 below. A
    // multiple of 16 holds whole frames in each supported format.
    if (bytes <= 0) bytes = m_format.blockAlign * m_format.rate / 24 + 1024;
    bytes = (bytes + 15) & ~15;

    int result = m_primary.Create(this, &m_format, bytes, 0);
    if (result != TE_OK) return result;
    // The device may change m_format.rate, and the voices are then mixed to that rate.
    result = OpenDevice(&m_format, bytes);
    if (result != TE_OK) return result;
    *format = m_format;
    m_periodBytes = bytes;
    // Two entries per frame whatever the output: 8384 bytes of 16-bit stereo give 4192 entries for
    // 2096 frames, and the same bytes in mono give 8384 entries for 4192 frames.
    m_accEntries = bytes * (3 - m_format.channels) / (m_format.bits / 8);
    m_accBytes = m_accEntries * static_cast<int>(sizeof(int32_t));
    delete[] m_acc;
    m_acc = new (std::nothrow) int32_t[m_accEntries];
    if (!m_acc) {
        CloseDevice();
        m_primary.Release();
        return TE_ERR_MEMORY;
    }
    return TE_OK;
}

int CTorvelSoundEngine::OpenDevice(TorvelSoundFormat* format, int bytes)
{
    if (!m_device) {
        if (!m_alsa) m_alsa = std::make_unique<CTorvelSoundDeviceAlsa>("default");
        m_device = m_alsa.get();
    }
    return m_device->Open(format, bytes) == TE_OK ? TE_OK : TE_ERR_DEVICE;
}

void CTorvelSoundEngine::CloseDevice()
{
    if (m_device) m_device->Close();
}

// The mixing thread must already be stopped, since it uses the device and m_acc.
void CTorvelSoundEngine::CloseOutput()
{
    CloseDevice();
    m_primary.Release();
    delete[] m_acc;
    m_acc = nullptr;
    m_accEntries = 0;
    m_accBytes = 0;
    m_periodBytes = 0;
}

void CTorvelSoundEngine::EmptyLists()
{
    CTorvelCriticalSectionLock lock(m_lock);
    m_notifyVoices.Clear();
    m_voices.Clear();
}

int CTorvelSoundEngine::Initialize(void* window, int rate, int bits, int channels, int, int flags,
                                   int bytes)
{
    m_window = window;
    m_flags = flags;
    TorvelSoundSetFormat(rate, bits, channels, &m_format);
    const int result = SetupOutput(&m_format, bytes);
    if (result == TE_OK) {
        {
            CTorvelCriticalSectionLock lock(m_lock);
            // Creating m_primary listed it like any other voice. It is dropped before the thread
            // starts, so it is neither counted nor walked as a source.
            m_voices.Clear();
        }
        // Without a mixing thread the engine stays silent; sound is optional and the device is open.
        if (!(flags & TE_SOUND_NO_THREAD)) (void)Start(kMixerPriority);
        return TE_OK;
    }
    Shutdown();
    return result;
}

void CTorvelSoundEngine::Shutdown()
{
    Stop();
    CloseOutput();
    EmptyLists();
    m_window = nullptr;
}

// The list is walked by index under the lock; a handler that removed a voice would shift the later
// ones and make the walk skip one.
void CTorvelSoundEngine::NotifyVoices()
{
    CTorvelCriticalSectionLock lock(m_lock);
    for (int i = 0; i < m_notifyVoices.Count(); ++i)
        m_notifyVoices.At(i)->Notify(nullptr, 0, 0, 0, 0);
}

void CTorvelSoundEngine::MixAndNotify()
{
    // While paused, neither mixing nor notification takes place.
    if (m_paused.load() || !m_acc) return;
    // A block that cannot be mixed is silence for this turn; the next turn tries again.
    (void)Mix(0);
    NotifyVoices();
}

void CTorvelSoundEngine::Run()
{
    while (KeepRunning()) {
        MixAndNotify();
        TorvelSleep(5);
        // The pause is polled, so a resume or a stop takes effect only after the current sleep
        // ends.
        while (m_paused.load()) {
            TorvelSleep(500);
            if (!KeepRunning()) return;
        }
    }
}

// Does nothing when the thread is in use, so two threads do not mix into m_acc at once.
void CTorvelSoundEngine::Update()
{
    if (m_flags & TE_SOUND_NO_THREAD) MixAndNotify();
}

void CTorvelSoundEngine::MixVoice(CTorvelSoundBuffer* voice, bool* mixed)
{
    const CTorvelSoundBuffer::MixState state = voice->TakeMixState();
    if (!state.Playing()) return;
    const TorvelSoundFormat& format = *voice->GetFormat();
    if (!TorvelSoundFormatIsMixable(format)) return; // nothing the arithmetic below can read
    const int gain = TorvelSoundVolumeGain(voice->GetVolume());
    // The Doppler shift works on this local copy and can take it below zero for a fast source, so
    // it passes through TorvelSoundClampRate before mixing.
    int rate = voice->GetFrequency();
    int left;
    int right;
    if (voice->GetFlags() & TE_SOUND_3D)
        Gains3D(voice->Params3D(), gain, &rate, &left, &right);
    else
        TorvelSoundPanGains(gain, voice->GetPan(), &left, &right);

    uint8_t* data = nullptr;
    int length = 0;
    // A voice that someone else has locked is skipped and does not advance; it continues from the
    // same place next period.
    if (voice->Lock(0, 0, &data, &length, 1) != TE_OK) return;
    TorvelSoundMixVoice v;
    v.data = data;
    v.length = length;
    v.format = format;
    v.rate = TorvelSoundClampRate(rate);
    v.leftGain = left;
    v.rightGain = right;
    v.loop = voice->GetLoop() != 0;
    v.playing = true;
    v.position = state.position;
    v.fraction = state.fraction;
    TorvelSoundMixVoiceInto(m_acc, m_accEntries / 2, m_format.rate, v);
    // Written back before the unlock, against the snapshot taken at the start.
    voice->Advance(state, v.position, v.fraction, v.playing);
    voice->Unlock();
    *mixed = true;
}

int CTorvelSoundEngine::Mix(int block)
{
    if (!m_acc) return TE_ERR_NOTHING;
    // Voices are added on top of each other, so the sums have to start at zero.
    std::memset(m_acc, 0, static_cast<size_t>(m_accBytes));
    bool mixed = false;
    if (!m_paused.load()) {
        // Held only for the walk. The device write below can block, and other threads must be able
        // to add and remove voices meanwhile.
        CTorvelCriticalSectionLock lock(m_lock);
        for (int i = 0; i < m_voices.Count(); ++i) MixVoice(m_voices.At(i), &mixed);
    }
    uint8_t* out = nullptr;
    int length = 0;
    const int locked =
        m_primary.Lock(block * m_primary.GetLength(), m_primary.GetLength(), &out, &length, 0);
    if (locked != TE_OK) return locked;
    if (!out) {
        m_primary.Unlock();
        return TE_FAILED;
    }
    const int frames = length / m_format.blockAlign;
    // Silence is written too, which keeps the device supplied when no voice plays. Voices have
    // already advanced by now, so muting does not hold them back.
    if (mixed && !m_muted.load()) {
        int left;
        int right;
        TorvelSoundMasterGains(m_primary.GetVolume(), m_primary.GetPan(), &left, &right);
        TorvelSoundConvert(m_acc, frames, m_format, left, right, out);
    } else {
        TorvelSoundFillSilence(out, length, m_format.bits);
    }
    if (m_device && m_device->IsOpen()) m_device->Write(out, frames);
    m_primary.Unlock();
    return TE_OK;
}

// Voices are stopped on pausing and on resuming alike, so they have to be played again afterwards.
// A device that cannot pause is closed instead, and resuming then reopens it and restarts the
// thread.
void CTorvelSoundEngine::SetPaused(int paused)
{
    if (paused == m_paused.load()) return;
    m_paused.store(paused);
    {
        CTorvelCriticalSectionLock lock(m_lock);
        // Stopping a voice cannot fail.
        for (int i = 0; i < m_voices.Count(); ++i) (void)m_voices.At(i)->Stop();
    }
    const bool open = m_device && m_device->IsOpen();
    if (!paused) {
        if (!open) {
            // Existing primary data shows that the output was set up before, so there is a format
            // and a size to reopen with.
            if (m_primary.Data() && OpenDevice(&m_format, m_primary.GetLength()) == TE_OK &&
                !(m_flags & TE_SOUND_NO_THREAD)) {
                // Without a mixing thread the engine stays silent; sound is optional.
                (void)Start(kDefaultPriority);
                SetPriority(kMixerPriority);
            }
        } else {
            // Sound is optional: a voice that does not follow stays as it was.
            (void)m_device->Pause(0);
        }
    } else if (open) {
        if (!m_device->Pause(1)) {
            // The thread writes to the device, so it ends before the device is closed.
            Stop();
            CloseDevice();
        }
    }
}

int CTorvelSoundEngine::SetVolume(int volume)
{
    volume = volume < 0 ? 0 : (volume > 100 ? 100 : volume);
    if (m_muted.load())
        m_keptVolume.store(volume);
    else
        // The primary buffer takes any volume.
        (void)m_primary.SetVolume(volume);
    return TE_OK;
}

int CTorvelSoundEngine::GetVolume() const
{
    return m_muted.load() ? m_keptVolume.load() : m_primary.GetVolume();
}

// Only sets the flag; Mix reads it once per period.
void CTorvelSoundEngine::SetMute(int muted) { m_muted.store(muted); }

// The primary buffer takes any pan.
void CTorvelSoundEngine::SetPan(int pan) { (void)m_primary.SetPan(pan); }

int CTorvelSoundEngine::GetPan() const { return m_primary.GetPan(); }

int CTorvelSoundEngine::GetBufferBytes() const
{
    // Four periods, but at least 50000: periods of 8384 bytes make 33536 and give 50000, while
    // 16000 gives 64000.
    const int bytes = m_periodBytes * 4;
    return bytes < 50000 ? 50000 : bytes;
}

int CTorvelSoundEngine::GetPeriodFrames() const
{
    // The block size can be 0 before a format is set, and the result is then 0.
    return m_format.blockAlign > 0 ? m_periodBytes / m_format.blockAlign : 0;
}

int CTorvelSoundEngine::GetVoiceCount()
{
    CTorvelCriticalSectionLock lock(m_lock);
    return m_voices.Count();
}

// A voice already listed is refused with TE_FAILED, since a second entry would mix it twice per
// period.
int CTorvelSoundEngine::AddVoice(CTorvelSoundBuffer* voice)
{
    if (!voice) return TE_ERR_ARGUMENT;
    CTorvelCriticalSectionLock lock(m_lock);
    if (m_voices.IndexOf(voice) >= 0) return TE_FAILED;
    m_voices.Add(voice);
    return TE_OK;
}

// Waits for a walk in progress to finish. After it returns the mixer no longer holds the pointer,
// which is what lets a voice free its data.
int CTorvelSoundEngine::RemoveVoice(CTorvelSoundBuffer* voice)
{
    if (!voice) return TE_ERR_ARGUMENT;
    CTorvelCriticalSectionLock lock(m_lock);
    const int index = m_voices.IndexOf(voice);
    if (index < 0) return TE_ERR_NOT_FOUND;
    m_voices.RemoveAt(index);
    return TE_OK;
}

// Does not look for duplicates: Create and Duplicate call it only after AddVoice has accepted the
// voice.
int CTorvelSoundEngine::AddNotifyVoice(CTorvelSoundBuffer* voice)
{
    CTorvelCriticalSectionLock lock(m_lock);
    m_notifyVoices.Add(voice);
    return TE_OK;
}

int CTorvelSoundEngine::RemoveNotifyVoice(CTorvelSoundBuffer* voice)
{
    CTorvelCriticalSectionLock lock(m_lock);
    const int index = m_notifyVoices.IndexOf(voice);
    if (index < 0) return TE_ERR_NOT_FOUND;
    m_notifyVoices.RemoveAt(index);
    return TE_OK;
}
