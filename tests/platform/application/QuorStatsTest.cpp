/*
 * Checks the settings store against files spelled out byte by byte. Small helpers append
 * little-endian fields to a vector, which is then either compared with what Save wrote or written
 * to disk as input for Load. The layout is a version of 1, a record count, and for each record a
 * name, a 16-bit type and a value. Damaged, foreign and missing files pin down the error codes and
 * what the store holds afterwards.
 */
#include "platform/application/QuorStats.h"

#include "engine/runtime/TorvelTypes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
// Without the variable the files go to the current directory, so these tests also run on their
// own.
std::string Scratch(const char* name)
{
    const char* dir = std::getenv("THORNET_SCRATCH");
    return std::string(dir ? dir : ".") + "/" + name;
}

// A file that cannot be opened gives an empty vector, which then fails the comparison with the
// expected bytes.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// Little-endian builders for expected files.
void I32(std::vector<uint8_t>& b, int32_t v)
{
    // The cast to unsigned keeps the shifts well defined for negative values: -2 becomes FE FF FF
    // FF.
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)((uint32_t)v >> (8 * i)));
}
void I16(std::vector<uint8_t>& b, int16_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)((uint16_t)v >> 8));
}
// The length counts 16-bit units, not bytes: "hi" becomes 02 00 00 00 68 00 69 00.
void Units(std::vector<uint8_t>& b, const char* ascii)
{
    I32(b, (int32_t)std::strlen(ascii));
    for (const char* p = ascii; *p; ++p) I16(b, *p);
}
} // namespace

TEST(QuorStats, WritesEveryTypeByteForByteAndSkipsEmptyNames)
{
    CQuorStats stats;
    stats.SetPath(Scratch("every-type.dat").c_str());
    stats.Add("a")->SetInt(-2);
    stats.Add("")->SetInt(7); // never written
    // A bool keeps the number it was given; 5 is written and read back as 5, not as 1.
    stats.Add("b")->SetBool(5);
    stats.Add("s")->SetString("hi");
    stats.Add("e")->SetString("");
    stats.Add("r")->SetRaw(0xA1B2C3D4u);
    ASSERT_EQ(TE_OK, stats.Save());

    std::vector<uint8_t> want;
    I32(want, 1);
    // Six values were added but the count is 5, so the nameless one must be left out of the count
    // as well as of the records.
    I32(want, 5);
    Units(want, "a"), I16(want, 0), I32(want, -2);
    Units(want, "b"), I16(want, 1), I32(want, 5);
    Units(want, "s"), I16(want, 2), Units(want, "hi");
    Units(want, "e"), I16(want, 2), I32(want, 0);
    Units(want, "r"), I16(want, 3), I32(want, (int32_t)0xA1B2C3D4u);
    EXPECT_EQ(want, ReadAll(Scratch("every-type.dat")));

    struct stat st {};
    ASSERT_EQ(0, ::stat(Scratch("every-type.dat").c_str(), &st));
    // Only the owner may read or write the saved file.
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    CQuorStats back;
    back.SetPath(Scratch("every-type.dat").c_str());
    ASSERT_EQ(TE_OK, back.Load());
    ASSERT_EQ(5, back.Count());
    EXPECT_EQ(5, back.Find("b")->boolValue);
    EXPECT_TRUE(back.Find("s")->stringValue == CTorvelString("hi"));
    EXPECT_EQ(0xA1B2C3D4u, back.Find("r")->rawValue);
}

TEST(QuorStats, DuplicatesAreKeptAndTheFirstIsFound)
{
    // Two records share a name. Loading must not merge them, a lookup gives the first, and saving
    // writes both back in the same order.
    std::vector<uint8_t> file;
    I32(file, 1);
    I32(file, 2);
    Units(file, "k"), I16(file, 0), I32(file, 1);
    Units(file, "k"), I16(file, 0), I32(file, 2);
    WriteAll(Scratch("dup.dat"), file);
    CQuorStats stats;
    stats.SetPath(Scratch("dup.dat").c_str());
    ASSERT_EQ(TE_OK, stats.Load());
    EXPECT_EQ(2, stats.Count());
    EXPECT_EQ(1, stats.Find("k")->intValue);
    ASSERT_EQ(TE_OK, stats.Save());
    EXPECT_EQ(file, ReadAll(Scratch("dup.dat")));
}

TEST(QuorStats, SetterResetsTheOtherFields)
{
    CQuorStats::Value v;
    v.SetString("text");
    // A setter changes the type and clears what the earlier one left: the text goes here, and the
    // 3 goes with SetRaw.
    v.SetInt(3);
    EXPECT_EQ(CQuorStats::kInt, v.type);
    EXPECT_TRUE(v.stringValue.IsEmpty());
    v.SetRaw(9);
    EXPECT_EQ(0, v.intValue);
}

// Damaged files: the records before the damage survive, the file is set aside, and
// nothing reads past the data.
TEST(QuorStats, DamagedFilesKeepWhatCameBefore)
{
    std::vector<uint8_t> good;
    I32(good, 1);
    // The header promises three records and only one whole record follows, so even the case with
    // an empty tail runs into damage.
    I32(good, 3);
    Units(good, "first"), I16(good, 0), I32(good, 11);
    struct Case {
        const char* what;
        std::vector<uint8_t> tail;
        int kept;
    };
    std::vector<uint8_t> hugeName;
    // At two bytes a unit this length exceeds a signed 32-bit byte count, so it has to be checked
    // before it is multiplied.
    I32(hugeName, 0x7FFFFFFF);
    std::vector<uint8_t> negativeText;
    Units(negativeText, "s"), I16(negativeText, 2), I32(negativeText, -1);
    std::vector<uint8_t> cutValue;
    Units(cutValue, "x"), I16(cutValue, 0), cutValue.push_back(1);
    std::vector<uint8_t> longText;
    // The text claims 1000 units, or 2000 bytes, and none follow.
    Units(longText, "s"), I16(longText, 2), I32(longText, 1000);
    const Case cases[] = {
        {"file ends after the first record", {}, 1}, {"absurd name length", hugeName, 1},
        {"negative text length", negativeText, 1},   {"value cut short", cutValue, 1},
        {"text longer than the file", longText, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = good;
        file.insert(file.end(), c.tail.begin(), c.tail.end());
        const std::string path = Scratch("damaged.dat");
        // A copy left by the previous case would otherwise satisfy the comparison at the end of
        // the loop.
        std::remove((path + ".bad").c_str());
        WriteAll(path, file);
        CQuorStats stats;
        stats.SetPath(path.c_str());
        EXPECT_EQ(TE_ERR_MALFORMED, stats.Load());
        ASSERT_EQ(c.kept, stats.Count());
        EXPECT_EQ(11, stats.Find("first")->intValue);
        EXPECT_EQ(file, ReadAll(path + ".bad"));
    }
}

TEST(QuorStats, OtherVersionOrMissingFileLeavesTheStoreUnchanged)
{
    std::vector<uint8_t> file;
    // Apart from its version of 2 this is a complete, empty file, so the version alone causes the
    // refusal.
    I32(file, 2);
    I32(file, 0);
    WriteAll(Scratch("v2.dat"), file);
    CQuorStats stats;
    stats.Add("kept")->SetInt(1);
    stats.SetPath(Scratch("v2.dat").c_str());
    EXPECT_EQ(TE_ERR_UNSUPPORTED, stats.Load());
    EXPECT_EQ(1, stats.Count());
    // The directory does not exist either, so Save fails with the same code as Load and does not
    // create it.
    stats.SetPath(Scratch("missing/nothing.dat").c_str());
    EXPECT_EQ(TE_ERR_OPEN, stats.Load());
    EXPECT_EQ(1, stats.Count());
    EXPECT_EQ(TE_ERR_OPEN, stats.Save());
}
