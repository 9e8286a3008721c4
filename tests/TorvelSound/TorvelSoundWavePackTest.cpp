// Sounds from files and media packs: entries are read within their own size, keyed packs are
// descrambled first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "SoundTestEngine.h"
#include "SoundTestFiles.h"
#include "engine/runtime/TorvelDataScrambler.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "engine/runtime/TorvelString.h"
#include "TorvelSound/TorvelSoundWave.h"

namespace {

// The bytes are held unscrambled here. WritePack takes the entries by value, so scrambling with a
// key changes its own copy and leaves the caller's fixture bytes as they were.
struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Appends v lowest byte first, whatever the host's byte order: 5000 is 0x1388 and goes out as 88
// 13 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes a pack of the entries, scrambling each with the key when one is given.
std::string WritePack(const std::string& file, std::vector<Entry> entries,
                      const char* key = nullptr)
{
    std::vector<uint8_t> table;
    table.insert(table.end(), {'T', 'V', 'P', '2'});
    Put32(table, static_cast<uint32_t>(entries.size()));
    // The whole table must be measured before the first offset can be written, since records
    // follow it. The tag and the count take 8 bytes; each entry takes a length byte, a zero byte,
    // its name and a 4-byte offset. One entry "beep.wav" gives 8 + 2 + 8 + 4 = 22, where its
    // record starts.
    size_t headers = 0;
    for (const Entry& e : entries) headers += 2 + e.name.size() + 4;
    uint32_t offset = static_cast<uint32_t>(8 + headers);
    std::vector<uint8_t> records;
    for (Entry& e : entries) {
        // The length goes into one byte, so a name may have at most 255 characters.
        table.push_back(static_cast<uint8_t>(e.name.size()));
        table.push_back(0);
        table.insert(table.end(), e.name.begin(), e.name.end());
        Put32(table, offset);
        if (key) {
            CTorvelDataScrambler scrambler;
            // Scrambles in place and keeps the size, so offsets are the same with or without a
            // key. The check is an EXPECT because a fatal assertion cannot be used in a function
            // that returns a value.
            EXPECT_EQ(scrambler.Scramble(CTorvelString(key), e.bytes.data(),
                                         static_cast<int>(e.bytes.size())),
                      TE_OK);
        }
        // A record is a zero word, the entry's size and then its bytes. These 8 leading bytes are
        // what the offset step below adds to each entry's size.
        Put32(records, 0);
        Put32(records, static_cast<uint32_t>(e.bytes.size()));
        records.insert(records.end(), e.bytes.begin(), e.bytes.end());
        offset += static_cast<uint32_t>(8 + e.bytes.size());
    }
    const std::string path =
        std::string(std::getenv("THORNET_SCRATCH") ? std::getenv("THORNET_SCRATCH") : ".") + "/" +
        file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(table.data()),
              static_cast<std::streamsize>(table.size()));
    out.write(reinterpret_cast<const char*>(records.data()),
              static_cast<std::streamsize>(records.size()));
    return path;
}

// A PCM WAVE whose data chunk claims far more than the eight bytes it holds.
std::vector<uint8_t> OverclaimingWave()
{
    // Mono 16-bit PCM at 22050 Hz: 0x22 0x56 is 0x5622, and 0x44 0xAC is 44100 bytes a second.
    std::vector<uint8_t> w = {'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                              't',  ' ',  16,  0,   0, 0, 1,  0, 1,   0,   0x22, 0x56, 0,   0,
                              0x44, 0xAC, 0,   0,   2, 0, 16, 0, 'd', 'a', 't',  'a'};
    Put32(w, 4000);
    w.insert(w.end(), {1, 0, 2, 0, 3, 0, 4, 0});
    return w;
}

class SoundWavePackTest : public SoundEngineFixture {
protected:
    void TearDown() override
    {
        // The wave is loaded through the fixture's engine and from the pack, so it goes first and
        // the fixture's own teardown last. This also runs when an ASSERT has ended a test early.
        wave.Release();
        pack.Close();
        SoundEngineFixture::TearDown();
    }
    CTorvelSoundWave wave;
    CTorvelMediaPack pack;
};

} // namespace

TEST_F(SoundWavePackTest, EntriesLoadWithinTheirOwnBytes)
{
    const std::vector<uint8_t> effect = ReadFixture("pcm16_mono.wav");
    const std::string path =
        WritePack("sounds.tvp", {{"short.wav", OverclaimingWave()},
                                 {"filler.bin", std::vector<uint8_t>(5000, 0xEE)},
                                 {"fx/boom.wav", effect},
                                 {"tune.ogg", ReadFixture("vorbis_mono.ogg")}});
    ASSERT_EQ(pack.Open(CTorvelString(path.c_str()), CTorvelString()), 1);

    ASSERT_EQ(wave.LoadFromMediaPack(&engine, &pack, CTorvelString("short.wav"), 0, 0, 0), 1);
    EXPECT_EQ(wave.GetLength(), 8); // not the filler that follows it in the pack
    wave.Release();

    // The last argument asks for voices beyond voice 0, so 10 makes the last index 10.
    ASSERT_EQ(wave.LoadFromMediaPack(&engine, &pack, CTorvelString("fx/boom.wav"), 0, 0, 10), 1);
    EXPECT_EQ(wave.GetLastVoiceIndex(), 10);
    EXPECT_EQ(wave.GetLength(), static_cast<int>(ReadRawSamples("pcm16_mono.raw").size() * 2));
    wave.Release();

    ASSERT_EQ(wave.LoadFromMediaPack(&engine, &pack, CTorvelString("tune.ogg"), 0, 0, 0), 1);
    EXPECT_EQ(wave.GetFormat()->rate, 22050);
    wave.Release();

    // Each kind of failure has its own code: 8 for a name the pack lacks, 9 for an entry that is
    // no sound, 2 for a null pack. None of them leaves a voice behind.
    EXPECT_EQ(wave.LoadFromMediaPack(&engine, &pack, CTorvelString("missing.wav"), 0, 0, 0), 8);
    EXPECT_EQ(wave.LoadFromMediaPack(&engine, &pack, CTorvelString("filler.bin"), 0, 0, 0), 9);
    EXPECT_EQ(wave.LoadFromMediaPack(&engine, nullptr, CTorvelString("tune.ogg"), 0, 0, 0), 2);
    EXPECT_EQ(wave.GetVoiceCount(), 0);
}

TEST_F(SoundWavePackTest, KeyedPacksAreDescrambledBeforeDecoding)
{
    const std::vector<uint8_t> effect = ReadFixture("pcm8_mono.wav");
    const std::string path = WritePack("keyed.tvp", {{"beep.wav", effect}}, "secret-key");
    ASSERT_EQ(pack.Open(CTorvelString(path.c_str()), CTorvelString("secret-key")), 1);
    ASSERT_EQ(wave.LoadFromMediaPack(&engine, &pack, CTorvelString("beep.wav"), 0, 0, 0), 1);
    EXPECT_EQ(wave.GetFormat()->bits, 8);
    const std::vector<int16_t> raw = ReadRawSamples("pcm8_mono.raw");
    ASSERT_EQ(wave.GetLength(), static_cast<int>(raw.size()));
    // Eight-bit WAVE samples are unsigned with silence at 128: a raw 0 becomes 128, -32768 becomes
    // 0 and 32767 becomes 255.
    EXPECT_EQ(wave.GetVoice(0)->Data()[100], (raw[100] >> 8) + 128);
}

TEST_F(SoundWavePackTest, FilesLoadByPath)
{
    const std::string fixture = std::string(SOUND_FIXTURES) + "/adpcm_mono.wav";
    EXPECT_EQ(wave.LoadFromFile(&engine, CTorvelString(fixture.c_str()), 0, 2), 1);
    EXPECT_EQ(wave.GetLastVoiceIndex(), 2);
    wave.Release();
    // A missing file gives 10, unlike the 8 for a name missing from a pack.
    EXPECT_EQ(wave.LoadFromFile(&engine, CTorvelString("no/such/sound.wav"), 0, 0), 10);
}
