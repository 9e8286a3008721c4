/*
 * Decodes IMA ADPCM blocks into interleaved 16-bit PCM. Init must come first, because Decode and
 * GetDecodedSize take the channel count and block size from the stored format it copies. Each
 * block carries its own starting state, so blocks decode independently of one another.
 */
#include "TorvelSound/TorvelSoundCodec.h"

#include <new>

#include "engine/runtime/TorvelTypes.h"

// The index has to stay within 0 to 88; Decode limits the one from the header and
// TorvelImaDecodeNibble limits each later one.
const int16_t kTorvelImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int8_t kTorvelImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

ITorvelSoundCodec::~ITorvelSoundCodec() { FreeFormats(); }

// Either both copies are kept or neither: if one allocation fails, the other is freed too.
int ITorvelSoundCodec::Init(const TorvelSoundFormat* output, const TorvelSoundFormat* stored)
{
    if (!output || !stored) return TE_ERR_ARGUMENT;
    FreeFormats();
    m_output = TorvelSoundCopyFormat(output);
    m_stored = TorvelSoundCopyFormat(stored);
    if (!m_output || !m_stored) {
        FreeFormats();
        return TE_ERR_MEMORY;
    }
    return TE_OK;
}

void ITorvelSoundCodec::FreeFormats()
{
    delete m_stored;
    delete m_output;
    m_stored = nullptr;
    m_output = nullptr;
}

bool CTorvelSoundCodecImaAdpcm::CanDecode(const TorvelSoundFormat& stored)
{
    return (stored.channels == 1 || stored.channels == 2) &&
           stored.blockAlign >= 4 * stored.channels;
}

// The header gives one sample and each further 4-byte word gives eight: a mono block of 256 bytes
// holds 1 + 8 * 63 = 505.
int CTorvelSoundCodecImaAdpcm::SamplesPerBlock(int blockAlign, int channels)
{
    return 1 + 8 * (blockAlign / (4 * channels) - 1);
}

int CTorvelSoundCodecImaAdpcm::GetDecodedSize(int sourceBytes) const
{
    if (!m_stored || !CanDecode(*m_stored) || sourceBytes <= 0) return 0;
    // A trailing partial block is not counted. One mono block of 256 bytes gives 4 * 256 - 14 =
    // 1010 bytes, which is 505 samples. The 64-bit product keeps large inputs from overflowing
    // before the limit below.
    const int64_t blocks = sourceBytes / m_stored->blockAlign;
    const int64_t size =
        (m_stored->channels == 2 ? 2 : 0) + blocks * (4 * int64_t{m_stored->blockAlign} - 14);
    return size > INT32_MAX ? INT32_MAX : static_cast<int>(size);
}

int CTorvelSoundCodecImaAdpcm::Decode(const uint8_t* source, int sourceBytes, int16_t* output,
                                      int outputBytes)
{
    if (!m_stored) return TE_ERR_NOTHING;
    if (!CanDecode(*m_stored)) return TE_ERR_UNSUPPORTED;
    if (!source || !output || sourceBytes < 0 || outputBytes < 0) return TE_ERR_ARGUMENT;
    const int channels = m_stored->channels;
    const int align = m_stored->blockAlign;
    const int groups = align / (4 * channels) - 1;
    const int perBlock = SamplesPerBlock(align, channels) * channels;
    const int blocks = sourceBytes / align;
    const int64_t room = outputBytes / 2;
    int64_t written = 0;
    // Here written and room count 16-bit values over all channels. A block that does not fit whole
    // is not started, the rest of the output stays untouched, and the result is still TE_OK.
    for (int b = 0; b < blocks && written + perBlock <= room; ++b) {
        const uint8_t* block = source + static_cast<size_t>(b) * align;
        int16_t* out = output + written;
        int predictor[2];
        int index[2];
        for (int c = 0; c < channels; ++c) {
            const uint8_t* h = block + 4 * c;
            predictor[c] = static_cast<int16_t>(h[0] | (h[1] << 8));
            // The header byte can be as high as 255, which would read past the step table.
            index[c] = h[2] > 88 ? 88 : h[2];
            out[c] = static_cast<int16_t>(predictor[c]);
        }
        const uint8_t* word = block + 4 * channels;
        for (int g = 0; g < groups; ++g) {
            for (int c = 0; c < channels; ++c, word += 4) {
                for (int k = 0; k < 8; ++k) {
                    // The low half of each byte comes first: k = 0 reads the low bits of word[0],
                    // k = 7 the high bits of word[3]. Words alternate between channels, so in
                    // stereo g = 2, k = 3, c = 1 is sample 20 and lands in out[41].
                    const int code = (word[k >> 1] >> ((k & 1) * 4)) & 15;
                    const int sample = 1 + 8 * g + k;
                    out[sample * channels + c] =
                        static_cast<int16_t>(TorvelImaDecodeNibble(code, &predictor[c], &index[c]));
                }
            }
        }
        written += perBlock;
    }
    return TE_OK;
}
