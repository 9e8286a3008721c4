// The Ogg Vorbis path of the wave source: every logical stream of the data, chained streams
// one after another, decoded into 16-bit PCM.
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/runtime/TorvelTypes.h"
#include "TorvelSound/TorvelSoundWave.h"

namespace {

constexpr size_t kChunk = 4096;
// Sets both the room LoadOggVorbis reserves before decoding and the step by which DrainPcm
// enlarges it, so a long sound does not reallocate for each small portion.
constexpr size_t kGrowth = 1048576;
// Voices hold a signed 32-bit length.
constexpr size_t kMaxDecoded = 0x7FFF0000u;

// Cuts the sound's bytes into Ogg pages. The bytes are borrowed, not copied, so they must outlive
// the feed. A page handed out points into the sync buffer and holds only until the next NextPage
// call, so pass it to ogg_stream_pagein before asking for another.
class OggFeed {
public:
    OggFeed(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size)
    {
        ogg_sync_init(&m_sync);
    }
    ~OggFeed() { ogg_sync_clear(&m_sync); }

    // The next whole page; damaged stretches are skipped. False when the data is exhausted.
    bool NextPage(ogg_page* page)
    {
        for (;;) {
            // Above zero is a whole page, below zero means bytes were skipped to regain sync, and
            // zero asks for more data.
            const int got = ogg_sync_pageout(&m_sync, page);
            if (got > 0) return true;
            if (got < 0) continue;
            if (!Feed()) return false;
        }
    }

private:
    bool Feed()
    {
        if (m_used >= m_size) return false;
        // The last piece is shorter: 10000 bytes go in as 4096, 4096 and 1808.
        const size_t n = m_size - m_used < kChunk ? m_size - m_used : kChunk;
        char* buffer = ogg_sync_buffer(&m_sync, static_cast<long>(n));
        if (!buffer) return false;
        std::memcpy(buffer, m_bytes + m_used, n);
        ogg_sync_wrote(&m_sync, static_cast<long>(n));
        m_used += n;
        return true;
    }

    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_used = 0;
    ogg_sync_state m_sync;
};

// One logical stream's decoder state, cleared in reverse order of setting up.
struct VorbisStream {
    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    // These flags record which setups succeeded, so the destructor clears only those. The info and
    // comment need none, because the constructor always sets them up.
    bool hasStream = false;
    bool hasDsp = false;
    bool hasBlock = false;

    VorbisStream()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~VorbisStream()
    {
        if (hasBlock) vorbis_block_clear(&block);
        if (hasDsp) vorbis_dsp_clear(&dsp);
        if (hasStream) ogg_stream_clear(&stream);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

// Appends the decoded samples ready in the synthesis state; false when the sound grows past
// what a voice can hold.
bool DrainPcm(VorbisStream& v, std::vector<uint8_t>& pcm)
{
    const int channels = v.info.channels;
    float** samples = nullptr;
    int ready;
    // vorbis_synthesis_pcmout reports the frames ready per channel without consuming them.
    while ((ready = vorbis_synthesis_pcmout(&v.dsp, &samples)) > 0) {
        // A portion is at most 4096 mono or 2048 stereo frames, so stereo adds at most 2048 * 2 *
        // 2 = 8192 bytes per pass.
        const int portion = static_cast<int>(kChunk) / channels;
        const int take = ready < portion ? ready : portion;
        const size_t bytes = static_cast<size_t>(take) * channels * 2;
        // Tested before anything grows, so pcm never exceeds the limit and its size always fits an
        // int.
        if (pcm.size() + bytes > kMaxDecoded) return false;
        while (pcm.size() + bytes >= pcm.capacity()) pcm.reserve(pcm.capacity() + kGrowth);
        const size_t at = pcm.size();
        pcm.resize(at + bytes);
        uint8_t* out = pcm.data() + at;
        for (int i = 0; i < take; ++i) {
            for (int c = 0; c < channels; ++c) {
                // Rounds to the nearest step: 0.5 becomes 16383.5 + 0.5 = 16384. Decoded floats
                // may pass 1.0, so the value is clamped before the cast: 1.2 gives 39320 and is
                // held at 32767.
                double s = std::floor(samples[c][i] * 32767.0 + 0.5);
                s = s < -32768.0 ? -32768.0 : (s > 32767.0 ? 32767.0 : s);
                const int16_t value = static_cast<int16_t>(s);
                std::memcpy(out, &value, 2);
                out += 2;
            }
        }
        // Marks the frames as used; without it the loop would get the same ones again.
        vorbis_synthesis_read(&v.dsp, take);
    }
    return true;
}

// Decodes one logical stream that begins with page; answers 1, or the failure.
[[nodiscard]] int DecodeStream(OggFeed& feed, ogg_page* page, std::vector<uint8_t>& pcm,
                               TorvelSoundFormat* format)
{
    VorbisStream v;
    if (ogg_stream_init(&v.stream, ogg_page_serialno(page)) != 0) return TE_ERR_MEMORY;
    v.hasStream = true;
    ogg_packet packet;
    // The first page must yield the Vorbis identification header. A stream of another kind fails
    // here, and with it the whole load.
    if (ogg_stream_pagein(&v.stream, page) < 0 || ogg_stream_packetout(&v.stream, &packet) != 1 ||
        vorbis_synthesis_headerin(&v.info, &v.comment, &packet) < 0)
        return TE_ERR_DEVICE;
    if (v.info.channels < 1 || v.info.channels > 2 || v.info.rate <= 0)
        return TE_ERR_DEVICE; // nothing the mixer could play
    TorvelSoundSetFormat(static_cast<int>(v.info.rate), 16, v.info.channels, format);

    // Vorbis has three header packets and the first was read above. The decoder cannot be set up
    // before all three are in.
    int headers = 1;
    while (headers < 3) {
        const int got = ogg_stream_packetout(&v.stream, &packet);
        // A gap among the headers is fatal, while one among the audio packets below is only
        // stepped over.
        if (got < 0) return TE_ERR_DEVICE;
        if (got == 0) {
            if (!feed.NextPage(page)) return TE_ERR_DEVICE;
            if (ogg_page_serialno(page) == v.stream.serialno &&
                ogg_stream_pagein(&v.stream, page) < 0)
                return TE_ERR_DEVICE;
            continue;
        }
        if (vorbis_synthesis_headerin(&v.info, &v.comment, &packet) < 0) return TE_ERR_DEVICE;
        ++headers;
    }

    if (vorbis_synthesis_init(&v.dsp, &v.info) != 0) return TE_ERR_DEVICE;
    v.hasDsp = true;
    if (vorbis_block_init(&v.dsp, &v.block) != 0) return TE_ERR_MEMORY;
    v.hasBlock = true;

    bool last = false;
    for (;;) {
        for (;;) {
            const int got = ogg_stream_packetout(&v.stream, &packet);
            if (got == 0) break;
            if (got < 0) continue; // a hole in the data
            // A packet that does not decode is left out and the stream goes on.
            if (vorbis_synthesis(&v.block, &packet) == 0)
                vorbis_synthesis_blockin(&v.dsp, &v.block);
            if (!DrainPcm(v, pcm)) return TE_ERR_MEMORY;
        }
        // The last flag is tested only after the packets of the final page have been decoded. Data
        // that ends without an end-of-stream page still counts as a success.
        if (last || !feed.NextPage(page)) break;
        if (ogg_page_serialno(page) != v.stream.serialno) continue;
        ogg_stream_pagein(&v.stream, page);
        last = ogg_page_eos(page) != 0;
    }
    return TE_OK;
}

} // namespace

int CTorvelSoundWave::LoadOggVorbis(CTorvelSoundEngine* engine, const uint8_t* bytes, size_t size,
                                    int flags)
{
    if (!bytes || size == 0) return TE_ERR_ARGUMENT;
    std::vector<uint8_t> pcm;
    pcm.reserve(kGrowth);
    TorvelSoundFormat format{};
    int streams = 0;
    {
        OggFeed feed(bytes, size);
        ogg_page page;
        // DecodeStream uses up the pages through its stream's end, so the page found here starts
        // the next chained stream.
        while (feed.NextPage(&page)) {
            const int result = DecodeStream(feed, &page, pcm, &format);
            if (result != TE_OK) return result;
            ++streams;
        }
    }
    // Data that only looks like Ogg holds no sound at all.
    if (streams == 0 || pcm.empty()) return TE_ERR_DEVICE;
    // MakeVoice copies the samples, so pcm may go when this returns.
    return MakeVoice(engine, format, pcm.data(), static_cast<int>(pcm.size()), flags);
}
