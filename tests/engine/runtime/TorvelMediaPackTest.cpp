/*
 * Tests the pack reader and the data scrambler with pack files assembled byte by byte. MakePack
 * lays out a valid pack, WriteAll puts it on disk, and CTorvelMediaPack opens it and finds entries
 * by name, base name or index. A successful Locate returns the entry's size and leaves the pack's
 * stream at its data, so reads must follow it directly. Broken variants of the same layout check
 * that opening fails and what remains of a pack opened before. The scrambler tests cover its
 * symmetry, the inputs it refuses and the way a key is stretched.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/TorvelDataScrambler.h"
#include "engine/runtime/TorvelMediaPack.h"

namespace {

// Builds pack bytes by hand, so malformed variants are easy to make.
struct PackBytes {
    // The pack so far; its size is also the offset at which the next field lands.
    std::string bytes;
    // Writes the low byte first and drops anything above 16 bits.
    void U16(uint32_t v) { bytes += char(v & 0xFF), bytes += char(v >> 8 & 0xFF); }
    // Writes four bytes, lowest first, matching U16.
    void U32(uint32_t v)
    {
        for (int k = 0; k < 4; ++k) bytes += char(v >> (8 * k) & 0xFF);
    }
    void Raw(const std::string& s) { bytes += s; }
};

// A well-formed pack of the given entries, data records after the table.
std::string MakePack(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The header takes 8 bytes, 4 of magic and 4 of count, and each table row a 2-byte name
    // length, the name and a 4-byte offset. For the single name "a/x.bin" the data therefore
    // starts at 8 + 2 + 7 + 4 = 21.
    uint32_t offset = 8;
    for (const auto& e : entries) offset += 2 + static_cast<uint32_t>(e.first.size()) + 4;
    PackBytes p;
    p.Raw("TVP2");
    p.U32(static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) {
        p.U16(static_cast<uint32_t>(e.first.size()));
        p.Raw(e.first);
        p.U32(offset);
        // A record is an 8-byte head followed by its data, so this sum must match what the second
        // loop writes or later offsets would point into the wrong record.
        offset += 8 + static_cast<uint32_t>(e.second.size());
    }
    for (const auto& e : entries) {
        // The record head is a zero word and then the data size; the table itself holds no sizes.
        p.U32(0);
        p.U32(static_cast<uint32_t>(e.second.size()));
        p.Raw(e.second);
    }
    return p.bytes;
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test opens it. Old content is truncated.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads from wherever the pack's stream stands, so a successful locate call must come right before
// it.
std::string ReadEntry(CTorvelMediaPack& pack, uint32_t size)
{
    std::string out(size, '\0');
    EXPECT_EQ(pack.GetFile()->Read(out.data(), static_cast<int>(size)), static_cast<int>(size));
    return out;
}

TEST(TorvelMediaPack, OpensAndLocatesEntries)
{
    WriteAll(
        "good.tvp",
        MakePack({{"ui/menu/bg.png", "PNGDATA"}, {"bg.png", "plain"}, {"ui/tvp.meta", "<m/>"}}));
    CTorvelMediaPack pack;
    ASSERT_EQ(pack.Open(CTorvelString("good.tvp"), CTorvelString()), TE_OK);
    ASSERT_EQ(pack.GetEntryCount(), 3);
    EXPECT_EQ(pack.GetEntry(2)->name.Compare(CTorvelString("ui/tvp.meta")), 0);
    EXPECT_EQ(pack.GetEntry(3), nullptr);
    EXPECT_EQ(pack.GetEntry(-1), nullptr);
    // An empty key means that the pack has none, and that is reported as null.
    EXPECT_EQ(pack.GetKey(), nullptr);

    // The exact name wins over an earlier entry that merely contains it.
    uint32_t size = pack.Locate(CTorvelString("bg.png"), 0);
    ASSERT_EQ(size, 5u);
    EXPECT_EQ(ReadEntry(pack, size), "plain");
    // Containment still finds entries by "/" + base name, the way resources are asked for.
    size = pack.Locate(CTorvelString("/bg.png"), 0);
    ASSERT_EQ(size, 7u);
    EXPECT_EQ(ReadEntry(pack, size), "PNGDATA");
    EXPECT_EQ(pack.Locate(CTorvelString("/tvp.meta"), 0), 4u);
    // The base name picks the first entry whose last part is equal.
    size = pack.LocateBaseName(CTorvelString("bg.png"));
    ASSERT_EQ(size, 7u);
    EXPECT_EQ(ReadEntry(pack, size), "PNGDATA");
    // "menu" is only a directory within a path, not a last part, so it does not match; 0 is the
    // answer for not found.
    EXPECT_EQ(pack.LocateBaseName(CTorvelString("menu")), 0u);
    EXPECT_EQ(pack.LocateBaseName(CTorvelString()), 0u);

    // By index, and the index bound holds for names too.
    EXPECT_EQ(pack.Locate(CTorvelString(), 2), 4u);
    EXPECT_EQ(pack.Locate(CTorvelString(), 3), 0u);
    EXPECT_EQ(pack.Locate(CTorvelString("bg.png"), 3), 0u);
    EXPECT_EQ(pack.Locate(CTorvelString("nothing"), 0), 0u);

    // An attached stream reads the entry without moving the pack's own.
    size = pack.Locate(CTorvelString("bg.png"), 0);
    CTorvelFile view;
    ASSERT_EQ(view.Attach(pack.GetFile()), TE_OK);
    // The second, zeroed element terminates the single character read, so it can be compared as a
    // string.
    char first[2] = {};
    EXPECT_EQ(view.Read(first, 1), 1);
    EXPECT_STREQ(first, "p");
    pack.Close();
    EXPECT_FALSE(pack.IsOpen());
    EXPECT_EQ(pack.Locate(CTorvelString("bg.png"), 0), 0u);
}

TEST(TorvelMediaPack, MalformedPacksAreRefused)
{
    // This pack is 34 bytes long: 21 of header and table, an 8-byte record head and 5 of data. The
    // truncated cases below cut into it.
    const std::string good = MakePack({{"a/x.bin", "12345"}});
    PackBytes zeroCount;
    zeroCount.Raw("TVP2");
    zeroCount.U32(0);
    // The first row is complete, so the reader has to get as far as the second row to meet the
    // zero length.
    PackBytes zeroName;
    zeroName.Raw("TVP2");
    zeroName.U32(2);
    zeroName.U16(1);
    zeroName.Raw("a");
    zeroName.U32(0);
    zeroName.U16(0);
    // The table is intact, but the offset 1000 points far beyond a file of 15 bytes.
    PackBytes pastEnd;
    pastEnd.Raw("TVP2");
    pastEnd.U32(1);
    pastEnd.U16(1);
    pastEnd.Raw("a");
    pastEnd.U32(1000);
    // Header and row take 8 + 2 + 1 + 4 = 15 bytes, so offset 15 is a valid record start. Its head
    // claims 100 bytes where only 3 follow.
    PackBytes sizePastEnd;
    sizePastEnd.Raw("TVP2");
    sizePastEnd.U32(1);
    sizePastEnd.U16(1);
    sizePastEnd.Raw("a");
    sizePastEnd.U32(15);
    sizePastEnd.U32(0);
    sizePastEnd.U32(100);
    sizePastEnd.Raw("xyz");
    // A file of 15 bytes cannot hold this many rows, so the count has to be checked against the
    // data present and not taken as given.
    PackBytes hugeCount;
    hugeCount.Raw("TVP2");
    hugeCount.U32(0xFFFFFFFF);
    hugeCount.U16(1);
    hugeCount.Raw("a");
    hugeCount.U32(0);

    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", "TVP"},
        {"wrong magic", "TVP1" + good.substr(4)},
        {"no count", "TVP2"},
        {"zero entries", zeroCount.bytes},
        {"zero name length", zeroName.bytes},
        {"table cut short", good.substr(0, 12)},
        {"record past the end", pastEnd.bytes},
        {"size past the end", sizePastEnd.bytes},
        {"count beyond the file", hugeCount.bytes},
        {"data cut short", good.substr(0, good.size() - 1)},
    };
    // Each failure gives the same error code and leaves a pack without entries, on which Locate
    // returns 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll("bad.tvp", c.bytes);
        CTorvelMediaPack pack;
        EXPECT_EQ(pack.Open(CTorvelString("bad.tvp"), CTorvelString()), TE_ERR_MALFORMED);
        EXPECT_EQ(pack.GetEntryCount(), 0);
        EXPECT_EQ(pack.Locate(CTorvelString(), 0), 0u);
    }
}

TEST(TorvelMediaPack, FailedOpenKeepsOrClosesThePackAsDocumented)
{
    WriteAll("one.tvp", MakePack({{"/one.txt", "1"}}));
    WriteAll("magic.tvp", "JUNKJUNKJUNK");
    // Ten bytes keep a valid header and the name length but lose the name, so the failure comes
    // after the magic has been accepted.
    WriteAll("cut.tvp", MakePack({{"/two.txt", "22"}}).substr(0, 10));
    CTorvelMediaPack pack;
    ASSERT_EQ(pack.Open(CTorvelString("one.tvp"), CTorvelString()), TE_OK);
    // A missing file and a wrong magic are detected before the open pack is given up, so its entry
    // can still be located.
    EXPECT_EQ(pack.Open(CTorvelString("missing.tvp"), CTorvelString()), TE_ERR_OPEN);
    EXPECT_EQ(pack.Locate(CTorvelString("/one.txt"), 0), 1u);
    EXPECT_EQ(pack.Open(CTorvelString("magic.tvp"), CTorvelString()), TE_ERR_MALFORMED);
    EXPECT_EQ(pack.Locate(CTorvelString("/one.txt"), 0), 1u);
    // Once the header is accepted the old pack is gone, so a broken table leaves nothing open.
    EXPECT_EQ(pack.Open(CTorvelString("cut.tvp"), CTorvelString()), TE_ERR_MALFORMED);
    EXPECT_FALSE(pack.IsOpen());
}

TEST(TorvelMediaPack, KeysMustBeUsableByTheScrambler)
{
    WriteAll("keyed.tvp", MakePack({{"/k.bin", "xyz"}}));
    CTorvelMediaPack pack;
    // Keys shorter than three characters are refused when opening, before the scrambler would
    // reject them; three are enough.
    EXPECT_EQ(pack.Open(CTorvelString("keyed.tvp"), CTorvelString("ab")), TE_ERR_ARGUMENT);
    EXPECT_FALSE(pack.IsOpen());
    ASSERT_EQ(pack.Open(CTorvelString("keyed.tvp"), CTorvelString("abc")), TE_OK);
    ASSERT_NE(pack.GetKey(), nullptr);
    EXPECT_EQ(pack.GetKey()->Compare(CTorvelString("abc")), 0);
}

TEST(TorvelDataScrambler, IsItsOwnInverse)
{
    CTorvelDataScrambler scrambler;
    std::string original;
    for (int i = 0; i < 300; ++i) original += char(i * 7);
    std::string data = original;
    ASSERT_EQ(
        scrambler.Scramble(CTorvelString("secret"), data.data(), static_cast<int>(data.size())),
        TE_OK);
    // Rules out a scrambler that passes the round trip by doing nothing.
    EXPECT_NE(data, original);
    ASSERT_EQ(
        scrambler.Scramble(CTorvelString("secret"), data.data(), static_cast<int>(data.size())),
        TE_OK);
    EXPECT_EQ(data, original);
}

TEST(TorvelDataScrambler, RefusesShortKeysAndEmptyBuffers)
{
    CTorvelDataScrambler scrambler;
    std::string data = "unchanged";
    // A key under three characters, a null buffer and a size of zero or less are each refused, and
    // the buffer must stay as it was.
    EXPECT_EQ(scrambler.Scramble(CTorvelString("ab"), data.data(), 9), TE_ERR_ARGUMENT);
    EXPECT_EQ(scrambler.Scramble(CTorvelString(), data.data(), 9), TE_ERR_ARGUMENT);
    EXPECT_EQ(scrambler.Scramble(CTorvelString("abc"), nullptr, 9), TE_ERR_ARGUMENT);
    EXPECT_EQ(scrambler.Scramble(CTorvelString("abc"), data.data(), 0), TE_ERR_ARGUMENT);
    EXPECT_EQ(scrambler.Scramble(CTorvelString("abc"), data.data(), -1), TE_ERR_ARGUMENT);
    EXPECT_EQ(data, "unchanged");
}

TEST(TorvelDataScrambler, WorkingKeyMirrorsShortKeysAndRepeats)
{
    CTorvelDataScrambler scrambler;
    CTorvelString working;
    // A short key is followed by its own reverse, so "abc" becomes six characters.
    scrambler.MakeWorkingKey(CTorvelString("abc"), &working);
    EXPECT_EQ(working.Compare(CTorvelString("abccba")), 0);
    std::string longKey(63, 'k');
    scrambler.MakeWorkingKey(CTorvelString(longKey.c_str()), &working);
    // A key of 63 characters is not mirrored. The length also shows that the output string is
    // replaced rather than appended to.
    EXPECT_EQ(working.Length(), 63);

    // The seventh byte uses the first key character again: equal input bytes at positions
    // 0 and 6 come out equal, and so do those of one key against its mirror's start.
    std::string zeros(13, '\0');
    ASSERT_EQ(scrambler.Scramble(CTorvelString("abc"), zeros.data(), 13), TE_OK);
    EXPECT_EQ(zeros[0], zeros[6]);
    EXPECT_EQ(zeros[0], zeros[12]);
    EXPECT_EQ(zeros[0], zeros[5]); // 'a' ... 'a' at the mirror's end
    EXPECT_EQ(zeros[1], zeros[4]);
    EXPECT_NE(zeros[0], zeros[1]);
}

} // namespace
