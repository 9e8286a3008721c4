/*
 * Holds the PCM data of one voice, its play state and the marks that call handlers as it plays.
 * Create allocates and owns the bytes, Duplicate borrows them from another voice, and both end by
 * listing the voice with the engine, after which the mixer may touch it. Callers change atomics or
 * take Lock; the mixer takes a snapshot with TakeMixState, mixes, and writes back through Advance.
 * The mixer's thread also walks the marks, so AddMark and RemoveMark change them inside the
 * process-wide section, and Unregister delists the voice before deleting them.
 */
#include "TorvelSound/TorvelSoundBuffer.h"

#include <cstring>
#include <new>

#include "engine/runtime/TorvelCriticalSection.h"
#include "engine/runtime/TorvelMatrix4.h"
#include "engine/runtime/TorvelTypes.h"
#include "TorvelSound/TorvelSoundEngine.h"
#include "TorvelSound/TorvelSoundMix.h"

ITorvelSoundNotifyHandler::~ITorvelSoundNotifyHandler() { DeleteMarks(); }

// Takes no lock itself, so the voice has to be off the engine's lists before this runs.
void ITorvelSoundNotifyHandler::DeleteMarks()
{
    for (int i = 0; i < m_marks.Count(); ++i) delete m_marks.At(i);
    m_marks.Clear();
}

// Ids come from the engine's counter; a mark added with a null engine gets id 0. The mark is
// filled in before it enters the array, so the mixer's thread cannot meet a half-set one.
int ITorvelSoundNotifyHandler::AddMark(CTorvelSoundEngine* engine,
                                       ITorvelSoundNotifyHandler* handler, int kind,
                                       unsigned position, int userValue)
{
    m_engine = engine;
    auto* mark = new (std::nothrow) TorvelSoundMark;
    if (!mark) return -1;
    mark->kind = static_cast<uint32_t>(kind);
    mark->id = engine ? static_cast<uint32_t>(engine->NextMarkId()) : 0;
    mark->handler = handler;
    mark->position = position;
    mark->userValue = userValue;
    // The mixer's thread walks the marks inside the process-wide section after every period.
    {
        CTorvelCriticalSectionLock lock;
        m_marks.Add(mark);
    }
    return static_cast<int>(mark->id);
}

void ITorvelSoundNotifyHandler::RemoveMark(int id)
{
    // Only the unlinking needs the section. Once the mark is out of the array no dispatch can
    // reach it, so it is deleted afterwards. An unknown id leaves this null, and deleting null
    // does nothing.
    TorvelSoundMark* found = nullptr;
    {
        CTorvelCriticalSectionLock lock;
        for (int i = 0; i < m_marks.Count(); ++i) {
            auto* mark = m_marks.At(i);
            if (mark->id == static_cast<uint32_t>(id)) {
                m_marks.RemoveAt(i);
                found = mark;
                break;
            }
        }
    }
    delete found;
}

// Must run on a voice, since the handler is passed this object cast to CTorvelSoundBuffer.
int ITorvelSoundNotifyHandler::DispatchMarks(int kind, unsigned value)
{
    for (int i = 0; i < m_marks.Count(); ++i) {
        auto* mark = m_marks.At(i);
        if (mark->kind != static_cast<uint32_t>(kind)) continue;
        if (mark->handler) {
            bool fire = true;
            // For a mark at 1000, a step from 900 to 1200 fires as approaching and the next step
            // to 1500 does not. After a loop, 9000 to 1100 fires as wrapped; 9000 to 500 does not
            // yet, but it leaves lastValue at 500, so a later 1100 fires.
            if (kind == static_cast<int>(TE_SOUND_MARK_POSITION)) {
                // A looping voice that wrapped comes back below the mark from far above it.
                const bool approaching = mark->lastValue < mark->position;
                const bool wrapped = mark->lastValue >= 2000 && value < 2000;
                fire = (approaching || wrapped) && value >= mark->position;
            }
            if (fire)
                mark->handler->Notify(static_cast<CTorvelSoundBuffer*>(this), kind,
                                      static_cast<int>(mark->id), value, mark->userValue);
        }
        mark->lastValue = value;
    }
    return TE_OK;
}

CTorvelSoundBuffer::CTorvelSoundBuffer() = default;

CTorvelSoundBuffer::~CTorvelSoundBuffer()
{
    if (!m_shared) delete[] m_data;
    m_data = nullptr;
}

CTorvelSoundBuffer* CTorvelSoundBuffer::NewVoice() { return new (std::nothrow) CTorvelSoundBuffer; }

void CTorvelSoundBuffer::Unregister()
{
    // Off the engine's lists first: once they no longer hold the voice, the mixer's thread is
    // not dispatching its marks and never will again, so they can go.
    if (m_engine) {
        // A voice that was never listed is not found there, which is fine when it goes.
        (void)m_engine->RemoveNotifyVoice(this);
        (void)m_engine->RemoveVoice(this);
    }
    DeleteMarks();
}

// Release has to come before a second Create, because AddVoice refuses a voice that is still
// listed. A null format means the engine's output format, and a negative size counts as 0.
int CTorvelSoundBuffer::Create(CTorvelSoundEngine* engine, const TorvelSoundFormat* format,
                               int bytes, int flags)
{
    if (!engine) return TE_ERR_ARGUMENT;
    m_engine = engine;
    const TorvelSoundFormat& from = format ? *format : *engine->GetOutputFormat();
    TorvelSoundSetFormat(from.rate, from.bits, from.channels, &m_format);
    if (bytes < 0) bytes = 0;
    if (!m_shared) delete[] m_data;
    // At least one byte is allocated, so an empty voice still has non-null data for Lock to hand
    // out.
    m_data = new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1];
    if (!m_data) {
        Unregister();
        return TE_ERR_MEMORY;
    }
    m_locked.store(1);
    m_position.store(0);
    m_fraction.store(0);
    // Cleared only after the old pointer was dealt with above: a former duplicate must not free
    // borrowed bytes, but it does own the new ones.
    m_shared = 0;
    TorvelSoundFillSilence(m_data, bytes, m_format.bits);
    m_locked.store(0);
    m_rate.store(m_format.rate);
    // Resetting the 3D parameters cannot fail.
    if (flags & TE_SOUND_3D) (void)Reset3D();
    // Everything the mixer may read is in place before the voice is listed.
    m_length = bytes;
    m_flags = flags;
    m_lastPlaying = 0;
    const int added = engine->AddVoice(this);
    if (added != TE_OK) {
        Unregister();
        delete[] m_data;
        m_data = nullptr;
        m_length = 0;
        return added;
    }
    // Listing a voice for its marks cannot fail.
    if (flags & TE_SOUND_NOTIFY) (void)engine->AddNotifyVoice(this);
    return TE_OK;
}

// The source must outlive the duplicate, whose m_data points at the source's bytes. The copy
// starts at position 0 with the rate of the format, not one given to SetFrequency, and volume and
// pan are not copied.
int CTorvelSoundBuffer::Duplicate(CTorvelSoundBuffer* source)
{
    if (!source) return TE_ERR_ARGUMENT;
    if (!m_shared) delete[] m_data;
    m_format = source->m_format;
    m_engine = source->m_engine;
    m_length = source->m_length;
    m_data = source->m_data;
    m_locked.store(source->m_locked.load());
    m_flags = source->m_flags;
    m_position.store(0);
    m_fraction.store(0);
    m_rate.store(source->m_format.rate);
    m_shared = 1;
    // Resetting the 3D parameters cannot fail.
    if (m_flags & TE_SOUND_3D) (void)Reset3D();
    if (!m_engine) return TE_ERR_ARGUMENT;
    const int added = m_engine->AddVoice(this);
    if (added != TE_OK) {
        Unregister();
        return added;
    }
    m_lastPlaying = 0;
    // Listing a voice for its marks cannot fail.
    if (m_flags & TE_SOUND_NOTIFY) (void)m_engine->AddNotifyVoice(this);
    return TE_OK;
}

// Unregister comes first: RemoveVoice takes the lock that the mixer holds while it walks the
// voices, so once it returns no mix is reading m_data.
void CTorvelSoundBuffer::Release()
{
    Unregister();
    SetPlaying(false);
    if (!m_shared) delete[] m_data;
    m_data = nullptr;
}

// Does not wait: a caller that finds the flag set gets TE_ERR_LOCKED, and one that gets TE_OK owes
// an Unlock. The mixer takes the same lock, so a voice held by another thread is left out of that
// period. Without whole, offset and bytes are used as given and have to lie inside the buffer.
int CTorvelSoundBuffer::Lock(int offset, int bytes, uint8_t** data, int* length, int whole)
{
    if (!data || !length) return TE_ERR_ARGUMENT;
    if (m_locked.exchange(1, std::memory_order_acquire)) {
        *data = nullptr;
        *length = 0;
        return TE_ERR_LOCKED;
    }
    if (whole) {
        *data = m_data;
        *length = m_length;
    } else {
        *data = m_data ? m_data + offset : nullptr;
        *length = bytes;
    }
    return TE_OK;
}

// The release store pairs with the acquire in Lock, so the next holder sees the bytes written
// under this one.
void CTorvelSoundBuffer::Unlock() { m_locked.store(0, std::memory_order_release); }

void CTorvelSoundBuffer::SetPlaying(bool playing)
{
    uint32_t was = m_play.load();
    // Each call adds 2 to the count above bit 0, even when the flag stays the same: 5 becomes 7 on
    // a play, then 8 on a stop. The changed count tells Advance that its snapshot is out of date.
    // A failed exchange reloads was and tries again.
    while (!m_play.compare_exchange_weak(was, ((was & ~1u) + 2u) | (playing ? 1u : 0u))) {}
}

int CTorvelSoundBuffer::Play(int loop)
{
    // Stored before the playing flag, so a mixer that sees this play also sees its loop mode. The
    // position is not rewound.
    m_loop.store(loop);
    SetPlaying(true);
    return TE_OK;
}

int CTorvelSoundBuffer::Stop()
{
    SetPlaying(false);
    return TE_OK;
}

int CTorvelSoundBuffer::SetPosition(int bytes)
{
    // The last byte is the highest position: with a length of 1000, 5000 becomes 999. An empty
    // buffer gives 0.
    const int last = m_length > 0 ? m_length - 1 : 0;
    m_position.store(bytes < 0 ? 0 : (bytes > last ? last : bytes));
    m_fraction.store(0);
    return TE_OK;
}

CTorvelSoundBuffer::MixState CTorvelSoundBuffer::TakeMixState() const
{
    MixState state;
    // Read before the position: if SetPosition and Play come in between, the old count is kept
    // here and Advance cannot clear the new play.
    state.play = m_play.load();
    state.position = m_position.load();
    state.fraction = m_fraction.load();
    return state;
}

void CTorvelSoundBuffer::Advance(const MixState& from, int position, uint32_t fraction,
                                 bool playing)
{
    // If the snapshot said 400 and SetPosition has since stored 0, the exchange fails and both the
    // 0 and its fraction stay.
    int expected = from.position;
    if (m_position.compare_exchange_strong(expected, position)) m_fraction.store(fraction);
    if (!playing) {
        uint32_t play = from.play;
        m_play.compare_exchange_strong(play, play & ~1u);
    }
}

int CTorvelSoundBuffer::SetVolume(int volume)
{
    m_volume.store(volume);
    return TE_OK;
}

int CTorvelSoundBuffer::SetPan(int pan)
{
    m_pan.store(pan);
    return TE_OK;
}

int CTorvelSoundBuffer::SetFrequency(int rate)
{
    // The format keeps the sound's own rate; the mixer reads only this field.
    m_rate.store(rate);
    return TE_OK;
}

int CTorvelSoundBuffer::Set3D(const CTorvelVector3* sourceVelocity,
                              const CTorvelMatrix4* sourceTransform,
                              const CTorvelVector3* listenerVelocity,
                              const CTorvelMatrix4* listenerTransform)
{
    if (!sourceVelocity || !sourceTransform || !listenerVelocity || !listenerTransform)
        return TE_ERR_ARGUMENT;
    const float* s = sourceTransform->m;
    const float* l = listenerTransform->m;
    // The mixer reads the placement inside the process-wide section for its whole pass.
    CTorvelCriticalSectionLock lock;
    m_3d.position.x = s[12] - l[12];
    m_3d.position.y = s[13] - l[13];
    m_3d.position.z = s[14] - l[14];
    // The velocity difference is projected on the listener's axes, the rows starting at l[0], l[4]
    // and l[8]; an identity transform leaves it unchanged.
    const float vx = sourceVelocity->x - listenerVelocity->x;
    const float vy = sourceVelocity->y - listenerVelocity->y;
    const float vz = sourceVelocity->z - listenerVelocity->z;
    m_3d.velocity.x = vx * l[0] + vy * l[1] + vz * l[2];
    m_3d.velocity.y = vx * l[4] + vy * l[5] + vz * l[6];
    m_3d.velocity.z = vx * l[8] + vy * l[9] + vz * l[10];
    return TE_OK;
}

int CTorvelSoundBuffer::Reset3D()
{
    Store3D(TorvelSound3DParams{});
    return TE_OK;
}

void CTorvelSoundBuffer::Get3DParams(TorvelSound3DParams* out) const
{
    if (out) *out = m_3d;
}

void CTorvelSoundBuffer::Set3DParams(const TorvelSound3DParams* in)
{
    if (in) Store3D(*in);
}

// The copy is made inside the section so that the mixer cannot read a mix of old and new
// parameters.
void CTorvelSoundBuffer::Store3D(const TorvelSound3DParams& params)
{
    CTorvelCriticalSectionLock lock;
    m_3d = params;
}

int CTorvelSoundBuffer::FillSilence()
{
    uint8_t* data = nullptr;
    int length = 0;
    const int locked = Lock(0, 0, &data, &length, 1);
    if (locked != TE_OK) return locked;
    TorvelSoundFillSilence(data, length, m_format.bits);
    Unlock();
    return TE_OK;
}

int CTorvelSoundBuffer::CheckNotifications()
{
    if (!(m_flags & TE_SOUND_NOTIFY)) return TE_OK;
    // Starts and stops are found by comparing the flag with the previous check, so a stop and
    // restart between two checks goes unnoticed. On the first check after a play, position marks
    // fire before the started mark.
    const int playing = IsPlaying();
    // The marks fire into their handlers; there is nothing to pass up from the mixer.
    if (playing) (void)DispatchMarks(TE_SOUND_MARK_POSITION, static_cast<unsigned>(GetPosition()));
    if (playing != m_lastPlaying)
        (void)DispatchMarks(playing ? TE_SOUND_MARK_STARTED : TE_SOUND_MARK_STOPPED, 0);
    m_lastPlaying = playing;
    return TE_OK;
}

int CTorvelSoundBuffer::Notify(CTorvelSoundBuffer*, int, int, unsigned, int)
{
    return CheckNotifications();
}
