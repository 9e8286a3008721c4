// WAVE and Ogg data that is damaged, strange or hostile: a status code, never a hang or a read
// past the sound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "SoundTestEngine.h"
#include "SoundTestFiles.h"
#include "TorvelSound/TorvelSoundWave.h"

namespace {

// Builds a RIFF/WAVE file chunk by chunk.
class WaveBuilder {
public:
    // Appends the characters without a terminator, so a chunk id takes exactly four bytes.
    WaveBuilder& Raw(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    WaveBuilder& U16(unsigned v)
    {
        // Low byte first, as RIFF requires: 0x1234 is stored as 34 12.
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    WaveBuilder& U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        return U16(v >> 16);
    }
    WaveBuilder& Bytes(size_t n, uint8_t value)
    {
        bytes.insert(bytes.end(), n, value);
        return *this;
    }
    // "RIFF", size, "WAVE", "fmt " and a format block of fmtSize bytes (16 standard bytes, the
    // extra-bytes count when there is room, then zeros).
    WaveBuilder& Header(int tag, int channels, int rate, int blockAlign, int bits,
                        uint32_t fmtSize = 16)
    {
        // The RIFF size stays 0 even in the files that must load, so the loader may not depend on
        // it.
        Raw("RIFF").U32(0).Raw("WAVE").Raw("fmt ").U32(fmtSize);
        const size_t start = bytes.size();
        // These 16 bytes are written whatever fmtSize says. With a claimed size of 12, the last
        // four lie outside the format block and stand where the next chunk should begin.
        U16(tag).U16(channels).U32(rate).U32(rate * blockAlign).U16(blockAlign).U16(bits);
        // The count covers what follows the first 18 bytes: 2 for a block of 20, 22 for one of 40.
        // The bytes themselves are zeros.
        if (fmtSize >= 18) U16(fmtSize - 18);
        while (bytes.size() < start + fmtSize) bytes.push_back(0);
        return *this;
    }
    WaveBuilder& Data(const std::vector<uint8_t>& body)
    {
        // No pad byte is added, so a body should have an even length if another chunk is to follow
        // it.
        Raw("data").U32(static_cast<uint32_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return *this;
    }
    // The chained calls return a reference to the builder, so reading this at the end of a chain
    // copies the bytes out before the temporary builder is destroyed.
    std::vector<uint8_t> bytes;
};

// Four 16-bit samples, 1 to 4, low byte first; the loaded data is compared with these bytes
// directly.
const std::vector<uint8_t> kPcm = {1, 0, 2, 0, 3, 0, 4, 0};

class SoundWaveMalformedTest : public SoundEngineFixture {
protected:
    void TearDown() override
    {
        // The voice is released before the base class takes the engine down.
        wave.Release();
        SoundEngineFixture::TearDown();
    }
    int Load(const std::vector<uint8_t>& bytes)
    {
        // A copy of exactly the sound's size, so AddressSanitizer catches any read past it.
        std::vector<uint8_t> exact(bytes);
        // The last argument is the highest voice index, so a good file gives one voice.
        const int result =
            wave.LoadFromMemory(&engine, exact.data(), static_cast<int>(exact.size()), 0, 0);
        if (result != 1) {
            EXPECT_EQ(wave.GetVoiceCount(), 0) << "a failed load keeps no voice";
        }
        return result;
    }
    CTorvelSoundWave wave;
};

} // namespace

TEST_F(SoundWaveMalformedTest, BrokenFilesAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Only the three-byte input, too short for even a four-byte id, answers 2; every other
        // case answers 9.
        int expected;
    } cases[] = {
        {"three bytes", {'R', 'I', 'F'}, 2},
        {"unknown kind", WaveBuilder().Raw("JUNKJUNKJUNKJUNK").bytes, 9},
        {"no WAVE", WaveBuilder().Raw("RIFF").U32(0).Raw("AVIfmt ").U32(16).Bytes(16, 0).bytes, 9},
        {"no fmt",
         WaveBuilder().Raw("RIFF").U32(0).Raw("WAVE").Raw("data").U32(8).Bytes(16, 0).bytes, 9},
        {"header cut short", WaveBuilder().Raw("RIFF").U32(0).Raw("WAVE").bytes, 9},
        {"no data chunk", WaveBuilder().Header(1, 1, 22050, 2, 16).Raw("fact").U32(4).U32(0).bytes,
         9},
        {"empty data", WaveBuilder().Header(1, 1, 22050, 2, 16).Data({}).bytes, 9},
        {"fmt too short", WaveBuilder().Header(1, 1, 22050, 2, 16, 12).Data(kPcm).bytes, 9},
        {"float samples", WaveBuilder().Header(3, 1, 22050, 4, 32).Data(kPcm).bytes, 9},
        {"24-bit PCM", WaveBuilder().Header(1, 1, 22050, 3, 24).Data({1, 2, 3, 4, 5, 6}).bytes, 9},
        {"no channels", WaveBuilder().Header(1, 0, 22050, 2, 16).Data(kPcm).bytes, 9},
        {"three channels",
         WaveBuilder().Header(1, 3, 22050, 6, 16).Data(std::vector<uint8_t>(12, 0)).bytes, 9},
        {"block align 0", WaveBuilder().Header(1, 1, 22050, 0, 16).Data(kPcm).bytes, 9},
        {"ADPCM block align 0",
         WaveBuilder().Header(17, 1, 22050, 0, 4, 20).Data(std::vector<uint8_t>(64, 0)).bytes, 9},
        {"ADPCM mono block of 2",
         WaveBuilder().Header(17, 1, 22050, 2, 4, 20).Data(std::vector<uint8_t>(64, 0)).bytes, 9},
        {"ADPCM stereo block of 4",
         WaveBuilder().Header(17, 2, 22050, 4, 4, 20).Data(std::vector<uint8_t>(64, 0)).bytes, 9},
        {"ADPCM no channels",
         WaveBuilder().Header(17, 0, 22050, 256, 4, 20).Data(std::vector<uint8_t>(256, 0)).bytes,
         9},
        {"ADPCM five channels",
         WaveBuilder().Header(17, 5, 22050, 260, 4, 20).Data(std::vector<uint8_t>(260, 0)).bytes,
         9},
        {"ADPCM less than a block",
         WaveBuilder().Header(17, 1, 22050, 256, 4, 20).Data(std::vector<uint8_t>(100, 0)).bytes,
         9},
        {"label text too long",
         WaveBuilder()
             .Header(1, 1, 22050, 2, 16)
             .Raw("LIST")
             .U32(3000)
             .Raw("adtl")
             .Raw("labl")
             .U32(2000)
             .U32(1)
             .Bytes(1500, 'a')
             .U16(0)
             .Data(kPcm)
             .bytes,
         9},
        {"Ogg without a page", WaveBuilder().Raw("OggS").Bytes(100, 0x41).bytes, 9},
        {"Ogg cut inside its first page", WaveBuilder().Raw("OggS").U16(2).U32(0).U32(0).bytes, 9},
    };
    // Some cases are valid WAVE that the loader does not take, such as 24-bit, float or
    // three-channel sound. Others are too small for their own structure: an IMA block starts with
    // 4 bytes per channel, so 2 bytes in mono or 4 in stereo cannot hold the header, and the cut
    // Ogg file has 14 bytes where a page header needs 27. No release is needed between cases, as a
    // failed load keeps no voice.
    for (const Case& c : cases) EXPECT_EQ(Load(c.bytes), c.expected) << c.what;
}

// Chunk sizes that would send a signed seek backwards or back onto the same chunk end the scan
// at the end of the data instead.
TEST_F(SoundWaveMalformedTest, HostileChunkSizesEndQuickly)
{
    // Read as signed numbers these are -8, -1, the lowest value and the highest. With -8, a reader
    // that has just passed an eight-byte chunk header would step back onto it and go round for
    // ever; the highest overflows once an offset is added.
    const uint32_t sizes[] = {0xFFFFFFF8u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu};
    for (uint32_t size : sizes) {
        // The "adtl" that follows the size makes the LIST case enter the label list with a hostile
        // size; for the other ids it is just content.
        for (const char* id : {"junk", "fact", "LIST", "cue "}) {
            const auto bytes = WaveBuilder()
                                   .Header(1, 1, 22050, 2, 16)
                                   .Raw(id)
                                   .U32(size)
                                   .Raw("adtl")
                                   .Data(kPcm)
                                   .bytes;
            const auto start = std::chrono::steady_clock::now();
            // A valid data chunk does follow, but the claimed size reaches past it, so the scan
            // runs out of bytes without finding any sound.
            EXPECT_EQ(Load(bytes), 9) << id << " " << size;
            // Checked once Load has returned, so it catches a slow scan; an endless one would show
            // as a test that never finishes.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        }
        // The same in the format block's own size.
        const auto bytes = WaveBuilder().Header(1, 1, 22050, 2, 16).bytes;
        std::vector<uint8_t> patched(bytes);
        // Offset 16 is the size field of the format block: 12 bytes of RIFF header, then the four
        // of "fmt ". The copy uses the machine's byte order, which has to be little-endian to
        // match the file.
        std::memcpy(&patched[16], &size, 4);
        // A complete data chunk of 8 bytes, so only the patched size can be the cause of the
        // refusal.
        patched.insert(patched.end(), {'d', 'a', 't', 'a', 8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
        EXPECT_EQ(Load(patched), 9) << size;
    }
}

TEST_F(SoundWaveMalformedTest, ChunksAroundTheDataAreSkipped)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"long fmt block", WaveBuilder().Header(1, 1, 22050, 2, 16, 40).Data(kPcm).bytes},
        {"LIST INFO", WaveBuilder()
                          .Header(1, 1, 22050, 2, 16)
                          .Raw("LIST")
                          .U32(12)
                          .Raw("INFO")
                          .Raw("ISFT")
                          .U32(0)
                          .Data(kPcm)
                          .bytes},
        {"adtl labels and notes", WaveBuilder()
                                      .Header(1, 1, 22050, 2, 16)
                                      .Raw("LIST")
                                      .U32(4 + 16 + 18)
                                      .Raw("adtl")
                                      .Raw("labl")
                                      .U32(8)
                                      .U32(1)
                                      .Raw("one")
                                      .Bytes(1, 0)
                                      .Raw("note")
                                      .U32(10)
                                      .U32(2)
                                      .Raw("four")
                                      .U16(0)
                                      .Data(kPcm)
                                      .bytes},
        {"cue points", WaveBuilder()
                           .Header(1, 1, 22050, 2, 16)
                           .Raw("cue ")
                           .U32(28)
                           .U32(1)
                           .Bytes(24, 7)
                           .Data(kPcm)
                           .bytes},
        {"PrMr and fact", WaveBuilder()
                              .Header(1, 1, 22050, 2, 16)
                              .Raw("PrMr")
                              .U32(0)
                              .Raw("fact")
                              .U32(4)
                              .U32(4)
                              .Data(kPcm)
                              .bytes},
        {"data claims more than there is", WaveBuilder()
                                               .Header(1, 1, 22050, 2, 16)
                                               .Raw("data")
                                               .U32(4000)
                                               .Bytes(0, 0)
                                               .U16(1)
                                               .U16(2)
                                               .U16(3)
                                               .U16(4)
                                               .bytes},
    };
    // The chunk sizes in the table are exact, so the scan lands on the data: the label list is 4
    // for "adtl", 16 for the label and 18 for the note, each with its 8-byte header, and the cue
    // chunk is a count of 4 plus one point of 24. Only the last case is untrue: it claims 4000
    // bytes and has 8.
    for (const Case& c : cases) {
        ASSERT_EQ(Load(c.bytes), 1) << c.what;
        CTorvelSoundBuffer* voice = wave.GetVoice(0);
        // Holds for the last case too, where the length is cut to the bytes that are there.
        ASSERT_EQ(voice->GetLength(), 8) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(voice->Data(), voice->Data() + 8), kPcm) << c.what;
        // These loads succeed, so the voice is released before the next file is loaded.
        wave.Release();
    }
}

TEST_F(SoundWaveMalformedTest, MonoImaBlockOf1024BytesGives2041Samples)
{
    // Every code is 1, as both halves of 0x11 are. The block has 4 header bytes, which carry the
    // first sample, and 1020 bytes of two codes each: 1 + 2040 = 2041 samples, or 4082 bytes.
    std::vector<uint8_t> block(1024, 0x11);
    block[0] = 0x10; // first sample 16
    block[1] = 0;
    block[2] = 100; // a step index past the table is taken as 88
    // The format block's extra bytes are zeros, so no count of samples per block is given and the
    // loader has to work it out from the block size of 1024.
    const auto bytes = WaveBuilder().Header(17, 1, 22050, 1024, 4, 20).Data(block).bytes;
    ASSERT_EQ(Load(bytes), 1);
    EXPECT_EQ(wave.GetLength(), 4082);
    const auto* s = reinterpret_cast<const int16_t*>(wave.GetVoice(0)->Data());
    // The first sample comes straight from the header, without decoding. In the next one each
    // share of the step is rounded down by itself, 4095 + 8191 = 12286; three eighths taken at
    // once would give 12287.
    EXPECT_EQ(s[0], 16);
    // Code 1 at step 32767: 32767 / 8 + 32767 / 4 = 12286 up, then the index falls by one.
    EXPECT_EQ(s[1], 16 + 4095 + 8191);
}

// Damaged copies of a real Ogg Vorbis file: whatever is cut or flipped, a status code.
TEST_F(SoundWaveMalformedTest, DamagedOggVorbisNeverCrashes)
{
    const std::vector<uint8_t> good = ReadFixture("vorbis_mono.ogg");
    // Keeps the longest cut below, 3000 bytes, inside the file.
    ASSERT_GT(good.size(), 4000u);
    // From just past the "OggS" mark, through the end of the first page header at 27 bytes, to
    // cuts far into the file.
    for (size_t cut : {5ul, 28ul, 60ul, 200ul, 1000ul, 3000ul}) {
        std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<long>(cut));
        const int result = Load(part);
        // A long enough start of the file may still decode, so success is allowed; what matters is
        // that Load returns one of its codes.
        EXPECT_TRUE(result == 9 || result == 1) << cut;
        wave.Release();
    }
    // Starts beyond the first page header, so the file is still recognised as Ogg, then spreads
    // about 13 positions over the rest.
    for (size_t at = 30; at < good.size(); at += good.size() / 13) {
        // A fresh copy each time, so each run has a single damaged byte.
        std::vector<uint8_t> flipped(good);
        // The exclusive or with a value other than zero changes the byte whatever it held.
        flipped[at] ^= 0x5A;
        const int result = Load(flipped);
        EXPECT_TRUE(result == 9 || result == 1) << at;
        wave.Release();
    }
}
