/*
 * Drives one stream class over its two backings, a block of memory and a file on disk, and checks
 * that both obey the same rules for positions and byte counts. A table of seek, read and write
 * steps runs against each backing, and single tests cover what differs: private copies,
 * truncation, appending and attached streams. Later tests cover strings, matrices and object names
 * stored through a stream, and file operations that need no open stream. The disk tests create
 * their files in the working directory and read them back through the standard library, so the
 * class is not checked against itself.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelMatrix4.h"
#include "engine/runtime/TorvelString.h"

namespace {

// A missing file also reads as an empty string, so a test that expects no contents has to check
// separately that the file exists.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::string& path)
{
    std::ifstream in(path);
    return in.good();
}

// One step of a table-driven stream script.
struct Step {
    enum Kind { SEEK, READ, WRITE } kind;
    int a;      // seek offset, or byte count
    int origin; // seek origin
    int expect; // new position, or bytes moved
    int positionAfter;
};

struct StreamCase {
    const char* name;
    int flags;
    std::vector<Step> steps;
};

// The same script runs on a memory stream and a file stream over "0123456789".
class StreamTable : public ::testing::TestWithParam<StreamCase> {};

void RunSteps(CTorvelFile& f, const StreamCase& c, const char* kind)
{
    // Read and write counts in the table must not exceed these 64 bytes; the largest now is 30.
    char buffer[64];
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        SCOPED_TRACE(std::string(kind) + " step " + std::to_string(i));
        int got = 0;
        switch (s.kind) {
        case Step::SEEK: got = f.Seek(s.a, s.origin); break;
        case Step::READ: got = f.Read(buffer, s.a); break;
        case Step::WRITE:
            std::memset(buffer, 'x', sizeof(buffer));
            got = f.Write(buffer, s.a);
            break;
        }
        EXPECT_EQ(got, s.expect);
        EXPECT_EQ(f.Tell(), s.positionAfter);
    }
}

TEST_P(StreamTable, MemoryStream)
{
    const StreamCase& c = GetParam();
    // The eleventh byte is the literal's terminator and lies outside the ten bytes given to the
    // stream.
    char block[11] = "0123456789";
    CTorvelFile f;
    ASSERT_EQ(f.OpenMemory(block, 10, c.flags), TE_OK);
    RunSteps(f, c, "memory");
    EXPECT_EQ(f.GetSize(), 10) << "a memory stream never grows";
}

TEST_P(StreamTable, FileStream)
{
    const StreamCase& c = GetParam();
    // A file stream cannot both read and write; reads need the file as it was.
    bool writes = false;
    // Only writes expected to move bytes exclude a script. The read-only case, whose writes all
    // expect 0, therefore runs on the file as well.
    for (const Step& s : c.steps) writes |= s.kind == Step::WRITE && s.expect > 0;
    if (writes) GTEST_SKIP() << "writing scripts are for memory streams";
    WriteAll("table.bin", "0123456789");
    CTorvelFile f;
    ASSERT_EQ(f.Open(CTorvelString("table.bin"), TE_FILE_READ), TE_OK);
    RunSteps(f, c, "file");
}

// Origin 0 counts from the start, 2 from the current position, and 1 backwards from the last byte:
// in ten bytes, offset 0 gives 9 and offset 2 gives 7. An unknown origin leaves the position
// alone. Positions outside the data are kept as they are, but nothing moves there: reading 30
// bytes from -23 gives 0, although the range would reach into the data.
const StreamCase kStreamCases[] = {
    {"SeekOrigins",
     TE_FILE_READ,
     {{Step::SEEK, 4, 0, 4, 4},
      {Step::SEEK, 0, 1, 9, 9},
      {Step::SEEK, 3, 2, 12, 12},
      {Step::SEEK, -5, 2, 7, 7},
      {Step::SEEK, 2, 1, 7, 7},
      {Step::SEEK, 99, 7, 7, 7}}},
    {"ReadsAreCutAtTheEnd",
     TE_FILE_READ,
     {{Step::READ, 4, 0, 4, 4}, {Step::READ, 20, 0, 6, 10}, {Step::READ, 1, 0, 0, 10}}},
    {"PositionsOutsideMoveNoBytes",
     TE_FILE_READ,
     {{Step::SEEK, 3, 2, 3, 3},
      {Step::SEEK, 0, 1, 9, 9},
      {Step::SEEK, 3, 2, 12, 12},
      {Step::READ, 4, 0, 0, 12},
      {Step::SEEK, -20, 0, -20, -20},
      {Step::READ, 4, 0, 0, -20},
      {Step::SEEK, -3, 2, -23, -23},
      {Step::READ, 30, 0, 0, -23}}},
    {"ReadOnlyRefusesWrites",
     TE_FILE_READ,
     {{Step::WRITE, 3, 0, 0, 0}, {Step::SEEK, 5, 0, 5, 5}, {Step::WRITE, 1, 0, 0, 5}}},
    {"NegativeAndZeroCounts", TE_FILE_READ, {{Step::READ, 0, 0, 0, 0}, {Step::READ, -4, 0, 0, 0}}},
    {"MemoryWritesAreCut",
     TE_FILE_READ | TE_FILE_WRITE,
     {{Step::WRITE, 3, 0, 3, 3},
      {Step::SEEK, 8, 0, 8, 8},
      {Step::WRITE, 5, 0, 2, 10},
      {Step::WRITE, 1, 0, 0, 10},
      {Step::SEEK, -1, 0, -1, -1},
      {Step::WRITE, 4, 0, 0, -1},
      {Step::WRITE, -2, 0, 0, -1}}},
};

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, StreamTable, ::testing::ValuesIn(kStreamCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(TorvelFile, MemoryWritesLandInTheCallersBlock)
{
    char block[5] = "abcd";
    CTorvelFile f;
    // Without the copy flag the stream works on the caller's block itself, which must outlive it.
    // Append mode makes it writable, yet a seek still decides where the bytes land.
    ASSERT_EQ(f.OpenMemory(block, 4, TE_FILE_APPEND), TE_OK);
    EXPECT_TRUE(f.IsWritable());
    f.Seek(1, 0);
    EXPECT_EQ(f.Write("XY", 2), 2);
    EXPECT_STREQ(block, "aXYd");
}

TEST(TorvelFile, PrivateCopyIsIndependentAndFreedOnClose)
{
    char block[4] = {'a', 'b', 'c', 'd'};
    CTorvelFile f;
    ASSERT_EQ(f.OpenMemory(block, 4, TE_FILE_COPY | TE_FILE_WRITE), TE_OK);
    // Changing the source after the open shows that the stream reads from its own copy.
    block[0] = 'z';
    char out[4];
    EXPECT_EQ(f.Read(out, 4), 4);
    EXPECT_EQ(out[0], 'a');
    f.Close(); // frees the copy; the sanitizer reports a leak otherwise
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetSize(), 0);
}

TEST(TorvelFile, MemoryOpenRefusesNullAndEmptyBlocks)
{
    char block[2] = {1, 2};
    CTorvelFile f;
    ASSERT_EQ(f.OpenMemory(block, 2, TE_FILE_READ), TE_OK);
    // The arguments are checked before the current stream is given up, so the earlier block stays
    // open through all three refusals.
    EXPECT_EQ(f.OpenMemory(nullptr, 2, TE_FILE_READ), TE_ERR_ARGUMENT);
    EXPECT_EQ(f.OpenMemory(block, 0, TE_FILE_READ), TE_ERR_ARGUMENT);
    EXPECT_EQ(f.OpenMemory(block, -3, TE_FILE_READ), TE_ERR_ARGUMENT);
    EXPECT_EQ(f.GetSize(), 2) << "a refused open changes nothing";
}

TEST(TorvelFile, OpenMissingFileFailsClosed)
{
    CTorvelFile f;
    EXPECT_EQ(f.Open(CTorvelString("no/such/file.bin"), TE_FILE_READ), TE_ERR_OPEN);
    EXPECT_FALSE(f.IsOpen());
    char c;
    // A closed stream answers reads and writes with 0 bytes, so callers need no separate check
    // before using it.
    EXPECT_EQ(f.Read(&c, 1), 0);
    EXPECT_EQ(f.Write("x", 1), 0);
}

TEST(TorvelFile, WriteTruncatesAndSizeFollowsThePosition)
{
    WriteAll("w.bin", "old contents");
    CTorvelFile f;
    ASSERT_EQ(f.Open(CTorvelString("w.bin"), TE_FILE_WRITE), TE_OK);
    EXPECT_EQ(f.GetSize(), 0);
    EXPECT_EQ(f.Write("hello", 5), 5);
    EXPECT_EQ(f.GetSize(), 5);
    // Writing at 8 in a file of 5 bytes leaves a gap at 5 to 7, which reads back as zeros, and the
    // size becomes 9.
    f.Seek(8, 0);
    EXPECT_EQ(f.Write("!", 1), 1);
    EXPECT_EQ(f.GetSize(), 9);
    f.Seek(-1, 0);
    EXPECT_EQ(f.Write("?", 1), 0) << "a negative position writes nothing";
    f.Close();
    // The length is given because the text contains zeros; without it the string would end after
    // hello.
    EXPECT_EQ(ReadAll("w.bin"), std::string("hello\0\0\0!", 9));
}

TEST(TorvelFile, WritesThatTheDiskRefusesCountNothing)
{
    // A device that is always full: every write fails, and the stream must say so at once
    // rather than report bytes that never reach the file.
    if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (int flags : {TE_FILE_WRITE, TE_FILE_APPEND}) {
        SCOPED_TRACE(flags);
        CTorvelFile f;
        // Opening this device succeeds, so the failure first shows at the write. Neither the
        // position nor the size may count the five lost bytes.
        ASSERT_EQ(f.Open(CTorvelString("/dev/full"), flags), TE_OK);
        EXPECT_EQ(f.Write("hello", 5), 0);
        EXPECT_EQ(f.Tell(), 0);
        EXPECT_EQ(f.GetSize(), 0);
    }
}

TEST(TorvelFile, AppendStartsAtTheEndAndHonoursSeeks)
{
    WriteAll("a.bin", "0123");
    CTorvelFile f;
    ASSERT_EQ(f.Open(CTorvelString("a.bin"), TE_FILE_APPEND), TE_OK);
    EXPECT_EQ(f.Tell(), 4);
    EXPECT_EQ(f.Write("45", 2), 2);
    EXPECT_EQ(f.GetSize(), 6);
    // A chunk written again at its own offset replaces itself instead of growing the file.
    f.Seek(2, 0);
    EXPECT_EQ(f.Write("23", 2), 2);
    EXPECT_EQ(f.Tell(), 4);
    EXPECT_EQ(f.GetSize(), 6);
    f.Close();
    EXPECT_EQ(ReadAll("a.bin"), "012345");

    // A missing file is created.
    std::remove("new.bin");
    // The same object is opened again after Close, so nothing of the earlier file's position may
    // remain.
    ASSERT_EQ(f.Open(CTorvelString("new.bin"), TE_FILE_APPEND), TE_OK);
    EXPECT_EQ(f.Tell(), 0);
    f.Seek(0, 0);
    EXPECT_EQ(f.Write("ab", 2), 2);
    f.Close();
    EXPECT_EQ(ReadAll("new.bin"), "ab");
}

TEST(TorvelFile, ChunksReceivedTwiceStillGiveTheFile)
{
    // Chunks arrive out of order and one twice; each is written by its own append stream
    // at its offset.
    std::remove("pack.part");
    const std::string whole = "AAAABBBBCCCC";
    const int order[] = {0, 1, 1, 2, 0};
    for (int chunk : order) {
        CTorvelFile f;
        ASSERT_EQ(f.Open(CTorvelString("pack.part"), TE_FILE_APPEND), TE_OK);
        // Append mode keeps the existing contents and the seek picks the place. Chunk 1 written
        // twice at offset 4 leaves 8 bytes, and the last chunk 0 replaces the first four of
        // twelve.
        f.Seek(chunk * 4, 0);
        ASSERT_EQ(f.Write(whole.data() + chunk * 4, 4), 4);
    }
    EXPECT_EQ(ReadAll("pack.part"), whole);
}

TEST(TorvelFile, AttachedStreamsKeepTheirOwnPositions)
{
    WriteAll("shared.bin", "abcdefgh");
    CTorvelFile owner;
    ASSERT_EQ(owner.Open(CTorvelString("shared.bin"), TE_FILE_READ), TE_OK);
    owner.Seek(2, 0);
    CTorvelFile view;
    // The attached stream starts at the owner's position and then moves by itself, so both read cd
    // from offset 2.
    ASSERT_EQ(view.Attach(&owner), TE_OK);
    EXPECT_EQ(view.Tell(), 2);
    // The third, zeroed byte keeps each two-byte read a terminated string.
    char a[3] = {}, b[3] = {};
    EXPECT_EQ(view.Read(a, 2), 2);
    EXPECT_EQ(owner.Read(b, 2), 2);
    EXPECT_STREQ(a, "cd");
    EXPECT_STREQ(b, "cd");
    view.Close();
    EXPECT_EQ(owner.Read(b, 2), 2) << "closing the attached stream leaves the file open";
    EXPECT_STREQ(b, "ef");

    char block[4] = {'w', 'x', 'y', 'z'};
    CTorvelFile copy;
    ASSERT_EQ(copy.OpenMemory(block, 4, TE_FILE_COPY), TE_OK);
    {
        CTorvelFile shared;
        ASSERT_EQ(shared.Attach(&copy), TE_OK);
        // The flag marks who frees the block. Attaching drops it, so the block is freed once, by
        // its owner.
        EXPECT_EQ(shared.GetFlags() & TE_FILE_COPY, 0u);
    } // the attached stream must not free the copy
    EXPECT_EQ(copy.Read(a, 2), 2);
    EXPECT_EQ(a[0], 'w');
}

TEST(TorvelFile, ReadStringStopsAtZeroAndAtTheLimit)
{
    // The explicit length keeps the zero inside the literal. The first string and its terminator
    // end at 6, the second at 13, and the 600 letters after that have no terminator, so only the
    // limit can stop the third read.
    std::string bytes =
        std::string("first\0second", 12) + std::string(1, '\0') + std::string(600, 'q');
    CTorvelFile f;
    ASSERT_EQ(f.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), TE_FILE_READ), TE_OK);
    CTorvelString s;
    f.ReadString(&s);
    EXPECT_EQ(s.Compare(CTorvelString("first")), 0);
    EXPECT_EQ(f.Tell(), 6);
    f.ReadString(&s);
    EXPECT_EQ(s.Compare(CTorvelString("second")), 0);
    f.ReadString(&s);
    EXPECT_EQ(s.Length(), TE_FILE_STRING_MAX);
    EXPECT_EQ(f.Tell(), 13 + TE_FILE_STRING_MAX) << "nothing is read past the limit";
}

TEST(TorvelFile, MatrixRowsRoundTripWithIdentityColumn)
{
    float values[12];
    for (int i = 0; i < 12; ++i) values[i] = static_cast<float>(i + 1);
    CTorvelFile f;
    // Twelve floats of 4 bytes make 48: four rows of three values.
    ASSERT_EQ(f.OpenMemory(values, 48, TE_FILE_READ), TE_OK);
    CTorvelMatrix4 m;
    EXPECT_EQ(f.ReadMatrixRows(&m), 48);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) EXPECT_EQ(m.m[row * 4 + col], values[row * 3 + col]);
        // The fourth column is not in the stream. Reading fills it with 0, 0, 0, 1 and writing
        // leaves it out, so the bytes come back unchanged.
        EXPECT_EQ(m.m[row * 4 + 3], row == 3 ? 1.0f : 0.0f);
    }
    float out[12] = {};
    CTorvelFile w;
    ASSERT_EQ(w.OpenMemory(out, 48, TE_FILE_WRITE), TE_OK);
    EXPECT_EQ(w.WriteMatrixRows(&m), 48);
    EXPECT_EQ(std::memcmp(out, values, 48), 0);

    CTorvelFile shortStream;
    // 20 bytes are five floats, so the read ends inside the second row and returns the bytes it
    // got instead of 48.
    ASSERT_EQ(shortStream.OpenMemory(values, 20, TE_FILE_READ), TE_OK);
    EXPECT_EQ(shortStream.ReadMatrixRows(&m), 20);
}

TEST(TorvelFile, ExistsAndClear)
{
    WriteAll("data.tvp", "damaged bytes");
    CTorvelString path("data.tvp");
    EXPECT_EQ(path.FileExists(), 1);
    // Clearing empties the file without removing it, and a missing file is reported rather than
    // created.
    EXPECT_EQ(path.ClearFile(), TE_OK);
    EXPECT_TRUE(Exists("data.tvp"));
    EXPECT_EQ(ReadAll("data.tvp"), "");

    CTorvelString missing("missing.tvp");
    EXPECT_EQ(missing.FileExists(), 0);
    EXPECT_EQ(missing.ClearFile(), TE_ERR_NOT_FOUND);
    EXPECT_FALSE(Exists("missing.tvp"));
}

TEST(TorvelFile, ClearFileTakesNamesLiterally)
{
    // Characters a shell would act on are part of the name and nothing else is touched.
    WriteAll("keep.txt", "keep");
    const std::string odd = "a b;rm -f keep.txt;$(x)*.tvp";
    WriteAll(odd, "contents");
    EXPECT_EQ(CTorvelString(odd.c_str()).ClearFile(), TE_OK);
    EXPECT_EQ(ReadAll(odd), "");
    EXPECT_EQ(ReadAll("keep.txt"), "keep");
}

} // namespace

#include "engine/runtime/TorvelID.h"

namespace {

TEST(TorvelFile, ObjectNamesAreWrittenZeroTerminated)
{
    CTorvelID named;
    named.SetName(CTorvelString("font"));
    char out[16];
    // The filler shows how far the writes reach: font with its zero takes 5 bytes, the null object
    // a single zero, and the byte after them is still x.
    std::memset(out, 'x', sizeof(out));
    CTorvelFile f;
    ASSERT_EQ(f.OpenMemory(out, sizeof(out), TE_FILE_WRITE), TE_OK);
    EXPECT_EQ(f.WriteObjectName(&named), 5);
    EXPECT_EQ(f.WriteObjectName(nullptr), 1);
    EXPECT_EQ(std::memcmp(out, "font\0\0x", 7), 0);

    CTorvelFile readOnly;
    ASSERT_EQ(readOnly.OpenMemory(out, sizeof(out), TE_FILE_READ), TE_OK);
    EXPECT_EQ(readOnly.WriteObjectName(&named), 0);
}

TEST(TorvelFile, DefaultNameIsTheWholeAddress)
{
    CTorvelID object;
    object.SetName(CTorvelString("renamed"));
    TorvelSetDefaultName(object);
    char expect[32];
    // Eight digits are the minimum width, not a limit, so a longer address is printed in full.
    std::snprintf(expect, sizeof(expect), "0x%08lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&object)));
    EXPECT_EQ(TorvelNameOf(object).Compare(CTorvelString(expect)), 0);
}

TEST(TorvelFile, FreeSpaceIsTheFileSystemsRoomOrMinusOne)
{
    WriteAll("room.bin", "x");
    const int64_t room = CTorvelFile::FreeSpace(CTorvelString("room.bin"));
    EXPECT_GT(room, 0);
    // The folder's file system is the file's; other programs writing to the same disk
    // between the two readings move its room by some blocks.
    const int64_t folder = CTorvelFile::FreeSpace(CTorvelString("."));
    // The two readings may differ by up to 256 MiB, that is 256 shifted left by 20 bits.
    EXPECT_LE(std::llabs(folder - room), int64_t(256) << 20) << folder << " against " << room;
    EXPECT_EQ(CTorvelFile::FreeSpace(CTorvelString("no-such-folder/x")), -1);
    EXPECT_EQ(CTorvelFile::FreeSpace(CTorvelString()), -1);
}

} // namespace
