#pragma once
// Decoders of encoded WAVE data into 16-bit PCM.
#include <cstdint>

#include "TorvelSound/TorvelSoundFormat.h"

class ITorvelSoundCodec {
public:
    virtual ~ITorvelSoundCodec();
    virtual int GetCodecCode() const = 0;
    virtual int GetEncodedSize(int decodedBytes) const = 0;
    // Decodes the whole blocks of source into output (at most outputBytes bytes). 1, or the
    // failure.
    [[nodiscard]] virtual int Decode(const uint8_t* source, int sourceBytes, int16_t* output,
                                     int outputBytes) = 0;
    virtual int GetDecodedSize(int sourceBytes) const = 0;

    // Keeps copies of both formats; 2 when either is null.
    [[nodiscard]] int Init(const TorvelSoundFormat* output, const TorvelSoundFormat* stored);
    void FreeFormats();

protected:
    TorvelSoundFormat* m_stored = nullptr;
    TorvelSoundFormat* m_output = nullptr;
};

// IMA ADPCM as WAVE stores it (format tag 17): per block and channel a 4-byte header with the
// first sample and the step index, then 4-byte words of eight 4-bit codes, channel by channel.
class CTorvelSoundCodecImaAdpcm : public ITorvelSoundCodec {
public:
    int GetCodecCode() const override { return 6; }
    int GetEncodedSize(int decodedBytes) const override { return decodedBytes / 4; }
    [[nodiscard]] int Decode(const uint8_t* source, int sourceBytes, int16_t* output,
                             int outputBytes) override;
    int GetDecodedSize(int sourceBytes) const override;

    // True when blocks of this format can be decoded: 1 or 2 channels and a block that holds
    // at least every channel's header.
    static bool CanDecode(const TorvelSoundFormat& stored);
    // Samples per channel in one block.
    static int SamplesPerBlock(int blockAlign, int channels);
};

// The IMA tables, shared with the encoder of the content tools.
extern const int16_t kTorvelImaStepTable[89];
extern const int8_t kTorvelImaIndexTable[16];

// One IMA step: decodes code against the running predictor and step index.
inline int TorvelImaDecodeNibble(int code, int* predictor, int* index)
{
    const int step = kTorvelImaStepTable[*index];
    int diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    if (code & 8) diff = -diff;
    int next = *predictor + diff;
    next = next < -32768 ? -32768 : (next > 32767 ? 32767 : next);
    *predictor = next;
    int i = *index + kTorvelImaIndexTable[code & 15];
    *index = i < 0 ? 0 : (i > 88 ? 88 : i);
    return next;
}
