/*
 * Encodes samples into complete files held in memory: RIFF waves with PCM or IMA ADPCM, Ogg Vorbis
 * through libvorbis, and MP3 through LAME. QuantizeSamples prepares the 16-bit values for the wave
 * and MP3 writers, while the Ogg writer works from the floats. The wave writers call WaveStart,
 * append their own chunks and call WaveFinish last, since it fills in a size known only then.
 * Samples are interleaved throughout, so sample counts are divided by the channel count to get
 * frames, and the description must already have passed the parser's checks.
 */
#include "SoundWriters.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <ctime>

#include "TorvelSound/TorvelSoundCodec.h"

namespace {

// Appends the low byte first whatever the host's byte order: 0x1234 becomes 34 12. Bits above the
// sixteenth are dropped.
void Put16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Takes exactly four characters and writes no terminator, so id must have at least four.
void PutId(std::vector<uint8_t>& out, const char* id)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

// RIFF header and format chunk; the caller appends the rest and Finish fixes the size.
std::vector<uint8_t> WaveStart(int tag, int channels, int rate, int blockAlign, int bits,
                               const std::vector<uint8_t>& extra)
{
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    // Holds the place of the RIFF size at offset 4 until WaveFinish knows it.
    Put32(out, 0);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    // PCM has the plain 16-byte format. Other tags add a 2-byte length and the extra bytes, so IMA
    // ADPCM with its 2 extra bytes gives 20.
    Put32(out, static_cast<uint32_t>(tag == 1 ? 16 : 18 + extra.size()));
    Put16(out, static_cast<unsigned>(tag));
    Put16(out, static_cast<unsigned>(channels));
    Put32(out, static_cast<uint32_t>(rate));
    // For PCM a block is one frame: 22050 Hz in 16-bit stereo gives 22050 * 4 = 88200. A
    // compressed block holds many frames, so the product is divided by their number, after
    // multiplying to lose less to integer division.
    const int bytesPerSecond =
        tag == 1
            ? rate * blockAlign
            : rate * blockAlign / CTorvelSoundCodecImaAdpcm::SamplesPerBlock(blockAlign, channels);
    Put32(out, static_cast<uint32_t>(bytesPerSecond));
    Put16(out, static_cast<unsigned>(blockAlign));
    Put16(out, static_cast<unsigned>(bits));
    if (tag != 1) {
        Put16(out, static_cast<unsigned>(extra.size()));
        out.insert(out.end(), extra.begin(), extra.end());
    }
    return out;
}

void WaveFinish(std::vector<uint8_t>& out)
{
    // The RIFF size leaves out the tag and the size field itself, 8 bytes in all. Anything
    // appended after this call would not be counted.
    const uint32_t size = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(&out[4], &size, 4);
}

// The code that takes the decoder closest to target, tracked through the decoder itself so
// that encoder and decoder never drift apart.
int EncodeNibble(int target, int* predictor, int* index)
{
    const int step = kTorvelImaStepTable[*index];
    int diff = target - *predictor;
    int code = 0;
    // Bit 8 of the code is the sign; the lower three bits describe the size of the difference.
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    // The size is built from the step, its half and its quarter. With step 16 and a difference of
    // 21, 16 fits and sets 4, 8 does not fit in the remaining 5, and 4 fits and sets 1: code 5, or
    // 13 for -21.
    int s = step;
    if (diff >= s) {
        code |= 4;
        diff -= s;
    }
    s >>= 1;
    if (diff >= s) {
        code |= 2;
        diff -= s;
    }
    s >>= 1;
    if (diff >= s) code |= 1;
    // Moves predictor and index to what a decoder will have after this code, so the next
    // difference also makes up for this one's rounding error.
    TorvelImaDecodeNibble(code, predictor, index);
    return code;
}

} // namespace

std::vector<int16_t> QuantizeSamples(const std::vector<float>& samples)
{
    std::vector<int16_t> out(samples.size());
    // Clamping first keeps the cast in range. Full scale is symmetric: 1 gives 32767 and -1 gives
    // -32767, so -32768 does not occur.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>(
            std::lrint(std::max(-1.0f, std::min(1.0f, samples[i])) * 32767.0f));
    return out;
}

std::vector<uint8_t> EncodePcmWave(const SoundDescription& d, const std::vector<int16_t>& samples)
{
    const int blockAlign = d.channels * d.bits / 8;
    std::vector<uint8_t> out = WaveStart(1, d.channels, d.rate, blockAlign, d.bits, {});
    PutId(out, "data");
    const size_t bytes = samples.size() * static_cast<size_t>(d.bits / 8);
    Put32(out, static_cast<uint32_t>(bytes));
    for (int16_t s : samples) {
        // 16-bit wave samples are signed, 8-bit ones unsigned with silence at 128. The shift keeps
        // the high byte, so 32767 becomes 127 + 128 = 255 and -32767 becomes 0.
        if (d.bits == 16)
            Put16(out, static_cast<uint16_t>(s));
        else
            out.push_back(static_cast<uint8_t>((s >> 8) + 128));
    }
    // RIFF chunks start at even offsets. The pad byte is counted in the RIFF size but not in the
    // data chunk's own, which was written above.
    if (bytes & 1) out.push_back(0);
    WaveFinish(out);
    return out;
}

std::vector<uint8_t> EncodeImaAdpcmWave(const SoundDescription& d,
                                        const std::vector<int16_t>& samples)
{
    const int channels = d.channels;
    const int blockAlign = d.blockAlign > 0 ? d.blockAlign : 256 * channels;
    // Must agree with the layout written below, one header sample plus 8 per group, or blocks
    // would overlap or skip frames. A mono block of 256 bytes has 63 groups and so 505 samples.
    const int perBlock = CTorvelSoundCodecImaAdpcm::SamplesPerBlock(blockAlign, channels);
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    // Rounded up, so a started block is written whole: 1000 frames at 505 per block need 2 blocks.
    const size_t blocks =
        (frames + static_cast<size_t>(perBlock) - 1) / static_cast<size_t>(perBlock);
    std::vector<uint8_t> extra;
    Put16(extra, static_cast<unsigned>(perBlock));
    std::vector<uint8_t> out = WaveStart(17, channels, d.rate, blockAlign, 4, extra);
    // Records the real frame count, because the last block is filled up with silence that a player
    // could not otherwise tell from sound.
    PutId(out, "fact");
    Put32(out, 4);
    Put32(out, static_cast<uint32_t>(frames));
    PutId(out, "data");
    Put32(out, static_cast<uint32_t>(blocks * static_cast<size_t>(blockAlign)));

    // Frames past the end read as silence, which lets the last block be encoded like the others.
    auto sample = [&](size_t frame, int c) -> int {
        return frame < frames
                   ? samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(c)]
                   : 0;
    };
    // The step index runs on from block to block, so the step size stays adapted to the sound,
    // whereas the predictor starts afresh in each block.
    int index[2] = {0, 0};
    // Each channel has a 4-byte header and then 4 bytes per group; the 1 taken off is the header's
    // share. Stereo with 512 bytes gives 512 / 8 - 1 = 63.
    const int groups = blockAlign / (4 * channels) - 1;
    for (size_t b = 0; b < blocks; ++b) {
        const size_t base = b * static_cast<size_t>(perBlock);
        const size_t blockStart = out.size();
        int predictor[2];
        for (int c = 0; c < channels; ++c) {
            // The first sample is stored exactly and becomes the predictor, so errors do not carry
            // over from the block before. With the index beside it, a block can be decoded without
            // its predecessors.
            predictor[c] = sample(base, c);
            Put16(out, static_cast<uint16_t>(static_cast<int16_t>(predictor[c])));
            out.push_back(static_cast<uint8_t>(index[c]));
            out.push_back(0);
        }
        for (int g = 0; g < groups; ++g) {
            for (int c = 0; c < channels; ++c) {
                // Eight samples fill 4 bytes of one channel before the next channel's 4 bytes
                // follow.
                for (int k = 0; k < 8; k += 2) {
                    // The 1 skips the sample already held in the block header: group 2 with k = 4
                    // reads from base + 21.
                    const size_t at = base + 1 + static_cast<size_t>(8 * g + k);
                    // The low nibble holds the earlier sample and must be encoded first, since
                    // each call changes the predictor and index that the next one uses.
                    const int lo = EncodeNibble(sample(at, c), &predictor[c], &index[c]);
                    const int hi = EncodeNibble(sample(at + 1, c), &predictor[c], &index[c]);
                    out.push_back(static_cast<uint8_t>(lo | (hi << 4)));
                }
            }
        }
        // Fills a block whose size does not divide evenly: mono with 258 bytes uses 4 + 63 * 4 =
        // 256, and 2 zeros follow.
        out.resize(blockStart + static_cast<size_t>(blockAlign), 0);
    }
    WaveFinish(out);
    return out;
}

std::vector<uint8_t> EncodeOggVorbis(const SoundDescription& d, const std::vector<float>& samples,
                                     std::string* error)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Quality drives a variable bit rate here. On refusal info is the one object set up so far, so
    // it alone is cleared.
    if (vorbis_encode_init_vbr(&info, d.channels, d.rate, static_cast<float>(d.quality)) != 0) {
        vorbis_info_clear(&info);
        *error = "the Vorbis encoder refuses this rate, channel count or quality";
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "soundgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the output the same from build to build.
    ogg_stream_init(&stream, static_cast<int>(d.seed * 2654435761u & 0x7FFFFFFF));
    // The page points into memory owned by the stream, so its bytes are copied out before the next
    // call on the stream.
    auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet id;
    ogg_packet comments;
    ogg_packet codebooks;
    // Vorbis requires these three header packets first, in this order. The flush that follows
    // closes their page even if it is not full, so that audio begins on a new one.
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) append(page);

    const size_t frames = samples.size() / static_cast<size_t>(d.channels);
    size_t done = 0;
    bool finished = false;
    // Feeds up to 1024 frames a turn and then one empty turn: 2500 frames go in as 1024, 1024, 452
    // and 0.
    while (!finished) {
        const size_t take = std::min<size_t>(1024, frames - done);
        if (take > 0) {
            // The encoder owns this buffer and wants one array per channel, so the interleaved
            // samples are split here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(take));
            for (size_t i = 0; i < take; ++i)
                for (int c = 0; c < d.channels; ++c)
                    buffer[c][i] = samples[(done + i) * static_cast<size_t>(d.channels) +
                                           static_cast<size_t>(c)];
        }
        // Writing nothing marks the end of the sound.
        vorbis_analysis_wrote(&dsp, static_cast<int>(take));
        done += take;
        // Set before the packets are fetched, so the empty turn still runs the loop below and
        // collects what the encoder held back.
        finished = take == 0;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is passed because the bitrate calls below hand out the finished packets.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            // Pages come out here once they are full enough; packets still waiting at the end are
            // written by the last flush.
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) append(page);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page)) append(page);
    // The block and the analysis state refer to info, so info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> EncodeMp3(const SoundDescription& d, const std::vector<int16_t>& samples,
                               std::string* error)
{
    std::vector<uint8_t> out;
    lame_global_flags* lame = lame_init();
    if (!lame) {
        *error = "the MP3 encoder could not start";
        return out;
    }
    lame_set_in_samplerate(lame, d.rate);
    // Set to the input rate so that LAME does not pick another one and resample.
    lame_set_out_samplerate(lame, d.rate);
    lame_set_num_channels(lame, d.channels);
    lame_set_mode(lame, d.channels == 2 ? JOINT_STEREO : MONO);
    lame_set_brate(lame, d.bitrate);
    // LAME's scale runs from 0, slowest and best, to 9, fastest.
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        *error = "the MP3 encoder refuses this rate, channel count or bit rate";
        return out;
    }
    const int frames = static_cast<int>(samples.size() / static_cast<size_t>(d.channels));
    // LAME's worst case is 1.25 bytes per frame plus 7200, and the flush below reuses the same
    // buffer. For 22050 frames this makes 27562 + 15392 = 42954 bytes.
    std::vector<unsigned char> buffer(static_cast<size_t>(frames) * 5 / 4 + 7200 + 8192);
    // The interleaved call takes a pointer to non-const samples, so it gets a copy.
    std::vector<int16_t> copy(samples);
    int n;
    if (d.channels == 2)
        n = lame_encode_buffer_interleaved(lame, copy.data(), frames, buffer.data(),
                                           static_cast<int>(buffer.size()));
    else
        n = lame_encode_buffer(lame, copy.data(), copy.data(), frames, buffer.data(),
                               static_cast<int>(buffer.size()));
    // n is a byte count, or negative on an error. It is reused by the flush, so a failure of
    // either step reaches the one test at the end.
    if (n >= 0) {
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        n = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
        if (n >= 0) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
    // The first frame was kept free for the tag that tells players the exact length.
    if (n >= 0) {
        // Asked for after the flush, when the totals are final, and before lame_close frees the
        // encoder. It overwrites the start of the output in place, so the length stays the same; 0
        // means there is no tag.
        const size_t tag = lame_get_lametag_frame(lame, buffer.data(), buffer.size());
        if (tag > 0 && tag <= out.size()) std::memcpy(out.data(), buffer.data(), tag);
    }
    lame_close(lame);
    // Bytes gathered before the failure are dropped, because an empty result is what tells the
    // caller of an error.
    if (n < 0) {
        out.clear();
        *error = "the MP3 encoder failed";
    }
    return out;
}
