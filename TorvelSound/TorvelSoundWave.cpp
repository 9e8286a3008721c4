/*
 * Turns RIFF wave or Ogg data from memory, a file or a media pack into playable voices. The
 * loading paths meet in LoadBytes, which picks the decoder by the first four bytes and adds voice
 * 0 with its own copy of the samples. AddVoices then makes the sharing voices and fills in the
 * length and format, so it must run after a load even when no extra voices are wanted. A load that
 * fails while decoding releases all the voices of the source.
 */
#include "TorvelSound/TorvelSoundWave.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/runtime/TorvelDataScrambler.h"
#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelTypes.h"
#include "TorvelSound/TorvelSoundEngine.h"
#include "TorvelSound/TorvelWaveReader.h"

namespace {

constexpr int kTagPcm = 1;
constexpr int kTagImaAdpcm = 17;
constexpr size_t kMaxLabelText = 1023;

// Wave fields are little-endian. Building them byte by byte needs no alignment: 44 AC in hex gives
// 0xAC44, or 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t U32(const uint8_t* p)
{
    // The top byte is widened first, since shifting a value of 0x80 or more by 24 would overflow a
    // signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Compares exactly four bytes, because ids carry no terminator; shorter names need their trailing
// space, as in "cue ".
bool Is(const char* id, const char* name) { return std::memcmp(id, name, 4) == 0; }

// A zero-terminated text read byte by byte; false past the longest text or the end.
bool SkipText(TorvelWaveReader* r, size_t* length)
{
    size_t n = 0;
    for (;;) {
        uint8_t c;
        if (r->Read(&c, 1) != 1) return false;
        if (c == 0) break;
        if (++n > kMaxLabelText) return false;
    }
    *length = n;
    return true;
}

// The body of an "adtl" list: labels and notes whose texts are not kept.
[[nodiscard]] int ScanAssociatedData(TorvelWaveReader* r, uint32_t size)
{
    // Starts at 4 because the list's size includes the type id that ScanChunks has already read.
    uint64_t count = 4;
    while (count < size) {
        char id[4];
        // A list cut short is not an error here; whether a data chunk was found decides the
        // outcome.
        if (!r->ReadId(id)) return TE_OK;
        const bool label = Is(id, "labl");
        if (label || Is(id, "note")) {
            uint32_t sub;
            uint32_t cue;
            size_t text = 0;
            if (!r->ReadU32(&sub) || !r->ReadU32(&cue)) return TE_OK;
            if (!SkipText(r, &text)) return TE_ERR_DEVICE;
            if (label) {
                // The 13 is id, two 32-bit fields and the terminator: 4 + 4 + 4 + 1. A label "abc"
                // takes 16 bytes and moves count from 4 to 20. A note has one more byte after its
                // text, hence 14.
                count += text + 13;
            } else {
                r->Skip(1);
                count += text + 14;
            }
        } else {
            // An unknown entry ends the scan and the rest of the list is skipped. With size 100
            // and count 20, the id brings the used part to 24 and 76 bytes remain. The test keeps
            // the subtraction from wrapping.
            const uint64_t used = count + 4;
            r->Skip(size > used ? size - used : 0);
            return TE_OK;
        }
    }
    return TE_OK;
}

} // namespace

CTorvelSoundWave* CTorvelSoundWave::Create() { return new (std::nothrow) CTorvelSoundWave; }

void CTorvelSoundWave::Release() { ITorvelSoundSource::Release(); }

// Walks the chunks until no further id can be read. A chunk cut off in its header also ends the
// walk, and data found before it still counts.
int CTorvelSoundWave::ScanChunks(TorvelWaveReader* r)
{
    bool data = false;
    char id[4];
    while (r->ReadId(id)) {
        uint32_t size = 0;
        if (Is(id, "PrMr")) {
            // No size is read for this id, just four bytes passed over.
            r->Skip(4);
        } else if (Is(id, "data")) {
            if (!r->ReadU32(&size)) break;
            // The position is now at the first sample byte. A later data chunk would replace this
            // offset and size.
            r->dataOffset = r->position;
            // A chunk that claims more than the sound holds keeps what is there.
            r->dataSize = size < r->Remaining() ? size : r->Remaining();
            r->Skip(size);
            data = true;
        } else if (Is(id, "LIST")) {
            char type[4];
            if (!r->ReadU32(&size) || !r->ReadId(type)) break;
            if (Is(type, "adtl")) {
                const int result = ScanAssociatedData(r, size);
                if (result != TE_OK) return result;
            } else {
                // The type id just read is part of size; a size below 4 would wrap round without
                // the test.
                r->Skip(size >= 4 ? size - 4 : 0);
            }
        } else if (Is(id, "cue ")) {
            uint32_t points = 0;
            if (!r->ReadU32(&size) || !r->ReadU32(&points)) break;
            // Each cue point takes 24 bytes. The product is made in 64 bits, as a large count
            // would overflow 32.
            r->Skip(uint64_t{points} * 24);
        } else {
            // "fact" and every chunk this reader does not know.
            if (!r->ReadU32(&size)) break;
            r->Skip(size);
        }
    }
    return data ? TE_OK : TE_ERR_DEVICE;
}

// Fills the reader with the stored format, the output format, the codec if one is needed and the
// place of the data. LoadWave depends on all of these and clears them when done.
int CTorvelSoundWave::ReadWaveHeader(TorvelWaveReader* r)
{
    if (!r) return TE_ERR_ARGUMENT;
    r->Clear();
    const size_t start = r->position;
    uint8_t head[20];
    // The 20 bytes reach through the size of the format block, which must follow directly after
    // "WAVE".
    if (r->Read(head, sizeof head) != sizeof head) return TE_ERR_ARGUMENT;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 ||
        std::memcmp(head + 12, "fmt ", 4) != 0)
        return TE_ERR_UNSUPPORTED;
    const uint32_t fmtSize = U32(head + 16);
    // The format block is taken as long as it says, and no longer than the sound.
    const size_t body = fmtSize < r->Remaining() ? fmtSize : r->Remaining();
    // The fields read below end at byte 16, so a shorter block cannot be used.
    if (body < 16) return TE_ERR_DEVICE;
    r->fmt.assign(r->bytes + r->position, r->bytes + r->position + body);
    const uint8_t* f = r->fmt.data();
    r->formatTag = U16(f);
    r->storedFormat = new (std::nothrow) TorvelSoundFormat;
    if (!r->storedFormat) {
        r->Clear();
        return TE_ERR_MEMORY;
    }
    r->storedFormat->channels = U16(f + 2);
    // A stored rate above the signed range turns negative here; the ADPCM branch refuses rates
    // that are not positive.
    r->storedFormat->rate = static_cast<int32_t>(U32(f + 4));
    r->storedFormat->blockAlign = U16(f + 12);
    r->storedFormat->bits = U16(f + 14);

    // Chunks begin after the declared length of the format block, which may be more than the 16
    // bytes used.
    r->position = start + 20;
    r->Skip(fmtSize);
    int result = ScanChunks(r);
    if (result != TE_OK) {
        r->Clear();
        return result;
    }
    const TorvelSoundFormat& stored = *r->storedFormat;
    if (r->formatTag == kTagPcm) {
        // PCM plays as stored and gets no codec, which LoadWave takes as the sign to copy the
        // bytes directly.
        r->outputFormat = TorvelSoundCopyFormat(&stored);
        if (!r->outputFormat)
            result = TE_ERR_MEMORY;
        else if (!TorvelSoundFormatIsMixable(stored))
            result = TE_ERR_DEVICE; // no mixer could play it
    } else if (r->formatTag == kTagImaAdpcm) {
        TorvelSoundFormat output;
        // ADPCM comes out as 16-bit samples at the same rate and channel count.
        TorvelSoundSetFormat(stored.rate, 16, stored.channels, &output);
        r->outputFormat = TorvelSoundCopyFormat(&output);
        auto* codec = new (std::nothrow) CTorvelSoundCodecImaAdpcm;
        r->codec = codec;
        if (!r->outputFormat || !codec)
            result = TE_ERR_MEMORY;
        else if (!CTorvelSoundCodecImaAdpcm::CanDecode(stored) || stored.rate <= 0)
            result = TE_ERR_DEVICE;
        else
            result = codec->Init(r->outputFormat, r->storedFormat);
    } else {
        result = TE_ERR_DEVICE;
    }
    if (result != TE_OK) r->Clear();
    return result;
}

// Adds one voice holding a copy of pcm. CreateSilent passes null, and then nothing is copied into
// the buffer.
int CTorvelSoundWave::MakeVoice(CTorvelSoundEngine* engine, const TorvelSoundFormat& format,
                                const uint8_t* pcm, int bytes, int flags)
{
    CTorvelSoundBuffer* voice = CTorvelSoundBuffer::NewVoice();
    if (!voice) return TE_ERR_MEMORY;
    int result = voice->Create(engine, &format, bytes, flags);
    uint8_t* data = nullptr;
    int length = 0;
    if (result == TE_OK) result = voice->Lock(0, 0, &data, &length, 1);
    if (result != TE_OK) {
        voice->Release();
        // The voice is not yet in m_voices, so the source's own Release would not reach it.
        delete voice;
        return result;
    }
    if (pcm && bytes > 0) std::memcpy(data, pcm, static_cast<size_t>(bytes));
    voice->Unlock();
    m_voices.Add(voice);
    return TE_OK;
}

int CTorvelSoundWave::LoadWave(CTorvelSoundEngine* engine, TorvelWaveReader* r, int flags)
{
    int result = ReadWaveHeader(r);
    if (result != TE_OK) return result;
    const TorvelSoundFormat& stored = *r->storedFormat;
    // Checked before the divisions below, which would otherwise divide by zero.
    if (stored.blockAlign <= 0) {
        r->Clear();
        return TE_ERR_DEVICE;
    }
    // Only whole blocks are used: 1003 bytes with a block of 4 give 250 blocks and 1000 bytes, and
    // the last 3 are dropped.
    const size_t frames = r->dataSize / static_cast<size_t>(stored.blockAlign);
    const size_t encoded = frames * static_cast<size_t>(stored.blockAlign);
    // The sizes go on to the codec and the voice as int, hence the upper limit.
    if (frames == 0 || encoded > static_cast<size_t>(INT32_MAX)) {
        r->Clear();
        return TE_ERR_DEVICE;
    }
    const int decoded =
        r->codec ? r->codec->GetDecodedSize(static_cast<int>(encoded)) : static_cast<int>(encoded);
    CTorvelSoundBuffer* voice = CTorvelSoundBuffer::NewVoice();
    if (!voice) {
        r->Clear();
        return TE_ERR_MEMORY;
    }
    result = voice->Create(engine, r->outputFormat, decoded, flags);
    uint8_t* data = nullptr;
    int length = 0;
    if (result == TE_OK) result = voice->Lock(0, 0, &data, &length, 1);
    if (result == TE_OK) {
        const uint8_t* source = r->bytes + r->dataOffset;
        // The codec writes straight into the locked buffer. Without one, decoded equals encoded,
        // so the copy fits the size the voice was created with.
        if (r->codec)
            result = r->codec->Decode(source, static_cast<int>(encoded),
                                      reinterpret_cast<int16_t*>(data), length);
        else
            std::memcpy(data, source, encoded);
        // Runs after a failed decode too, so a lock that succeeded is always undone.
        voice->Unlock();
    }
    // The source bytes, formats and codec are finished with only now; do not use stored below this
    // point.
    r->Clear();
    if (result != TE_OK) {
        voice->Release();
        delete voice;
        return result;
    }
    m_voices.Add(voice);
    return TE_OK;
}

int CTorvelSoundWave::LoadBytes(CTorvelSoundEngine* engine, const uint8_t* bytes, size_t size,
                                int flags)
{
    // The signature tests read four bytes, so less is refused first. This exit leaves existing
    // voices alone, unlike the failures below.
    if (!bytes || size < 4) return TE_ERR_ARGUMENT;
    int result = TE_ERR_DEVICE;
    if (std::memcmp(bytes, "OggS", 4) == 0) {
        result = LoadOggVorbis(engine, bytes, size, flags);
    } else if (std::memcmp(bytes, "RIFF", 4) == 0) {
        TorvelWaveReader reader;
        reader.Attach(bytes, size);
        result = LoadWave(engine, &reader, flags);
    }
    if (result != TE_OK) {
        Release();
        // Out of memory is told apart; every other failure is a sound that cannot be played.
        return result == TE_ERR_MEMORY ? TE_ERR_MEMORY : TE_ERR_DEVICE;
    }
    return TE_OK;
}

int CTorvelSoundWave::LoadFromMemory(CTorvelSoundEngine* engine, const void* bytes, int size,
                                     int flags, int extraVoices)
{
    if (!bytes || size <= 0) {
        Release();
        return TE_ERR_ARGUMENT;
    }
    const int result =
        LoadBytes(engine, static_cast<const uint8_t*>(bytes), static_cast<size_t>(size), flags);
    // Called even for zero extra voices, because AddVoices also sets m_length and m_format.
    return result == TE_OK ? AddVoices(extraVoices) : result;
}

// Adds only the first voice. LoadFromFile calls AddVoices afterwards to set the length and format.
int CTorvelSoundWave::Load(CTorvelSoundEngine* engine, CTorvelFile* stream, int size, int flags)
{
    if (!stream || size < 4) {
        Release();
        return TE_ERR_ARGUMENT;
    }
    // The sound is taken whole, never more than its size, so no reader can run into the bytes
    // that follow it in a pack.
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (...) {
        Release();
        return TE_ERR_MEMORY;
    }
    // A short read is accepted, and only the bytes that arrived are passed on.
    const int read = stream->Read(bytes.data(), size);
    if (read < 4) {
        Release();
        return TE_ERR_ARGUMENT;
    }
    return LoadBytes(engine, bytes.data(), static_cast<size_t>(read), flags);
}

int CTorvelSoundWave::LoadFromFile(CTorvelSoundEngine* engine, const CTorvelString& path, int flags,
                                   int extraVoices)
{
    CTorvelFile file;
    if (file.Open(path, 1) != TE_OK) {
        Release();
        return TE_ERR_OPEN;
    }
    const int result = Load(engine, &file, file.GetSize(), flags);
    // The whole sound is in memory by now, so the further voices do not need the file.
    file.Close();
    return result == TE_OK ? AddVoices(extraVoices) : result;
}

int CTorvelSoundWave::LoadFromMediaPack(CTorvelSoundEngine* engine, CTorvelMediaPack* pack,
                                        const CTorvelString& name, unsigned index, int flags,
                                        int extraVoices)
{
    if (!pack) {
        Release();
        return TE_ERR_ARGUMENT;
    }
    const uint32_t size = pack->Locate(name, index);
    // Zero stands for not found, so an entry of zero length is reported the same way.
    if (size == 0) {
        Release();
        return TE_ERR_NOT_FOUND;
    }
    if (size > static_cast<uint32_t>(INT32_MAX)) {
        Release();
        return TE_ERR_DEVICE;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (...) {
        Release();
        return TE_ERR_MEMORY;
    }
    // No seek is made between Locate and this read, so keep other use of the pack's file out of
    // the gap.
    const int read = pack->GetFile()->Read(bytes.data(), static_cast<int>(size));
    // Must come before LoadBytes, which looks at the first four bytes to choose the decoder. Only
    // the bytes really read are changed, in place.
    if (pack->GetKey() && read > 0) {
        CTorvelDataScrambler scrambler;
        // A key that is refused leaves the bytes as read, and they fail to load below.
        (void)scrambler.Scramble(*pack->GetKey(), bytes.data(), read);
    }
    const int result = read >= 4 ? LoadBytes(engine, bytes.data(), static_cast<size_t>(read), flags)
                                 : TE_ERR_ARGUMENT;
    if (result != TE_OK) {
        // Needed for a read of under four bytes, which never reaches LoadBytes. After a failure in
        // LoadBytes the list is already empty and this does no harm.
        Release();
        return result;
    }
    return AddVoices(extraVoices);
}

// All or nothing: if one voice cannot be made, voice 0 and the rest go as well. A count of zero or
// less adds none but still sets the length and format.
int CTorvelSoundWave::AddVoices(int count)
{
    CTorvelSoundBuffer* first = GetVoice(0);
    if (!first) {
        Release();
        return TE_ERR_NOTHING;
    }
    for (int i = 0; i < count; ++i) {
        CTorvelSoundBuffer* voice = CTorvelSoundBuffer::NewVoice();
        if (!voice) {
            Release();
            return TE_ERR_MEMORY;
        }
        const int result = voice->Duplicate(first);
        if (result != TE_OK) {
            delete voice;
            Release();
            return result;
        }
        m_voices.Add(voice);
    }
    m_length = first->GetLength();
    m_format = *first->GetFormat();
    return TE_OK;
}

int CTorvelSoundWave::CreateSilent(CTorvelSoundEngine* engine, const TorvelSoundFormat* format,
                                   int bytes, int flags, int extraVoices)
{
    // The engine supplies the format when none is given, so it is needed before MakeVoice is
    // called.
    if (!engine) return TE_ERR_ARGUMENT;
    const int result =
        MakeVoice(engine, format ? *format : *engine->GetOutputFormat(), nullptr, bytes, flags);
    if (result != TE_OK) return result;
    // Saved because AddVoices overwrites both from voice 0. They are put back even when it fails,
    // so GetLength does not tell the size of the silent buffer.
    const int length = m_length;
    const TorvelSoundFormat kept = m_format;
    const int added = AddVoices(extraVoices);
    // A silent source keeps the length and format it had.
    m_length = length;
    m_format = kept;
    return added;
}
