/*
 * Checks that digesting an open file stream gives the same MD5 as digesting its bytes in memory.
 * Each case writes its bytes to a file, opens it, moves the position away from the start and
 * digests the stream. The result is compared as hex text with a known digest or with the one-shot
 * digest of the same bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/runtime/MD5.h"
#include "engine/runtime/MD5File.h"
#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelString.h"

namespace {

// The buffer holds 32 digits and the terminator; the resize then drops the terminator so that the
// strings compare equal.
std::string Hex(const CMD5& md5)
{
    CTorvelString hex;
    CMD5::DigestToHex(md5.Digest(), hex);
    std::string out(33, '\0');
    hex.ToNarrow(out.data(), 33);
    out.resize(32);
    return out;
}

TEST(MD5File, DigestsTheWholeStreamFromItsStart)
{
    std::string big;
    for (int i = 0; i < 1000; ++i) big += char(i * 31);
    struct {
        std::string bytes;
        const char* hex; // null: compare with the one-shot digest
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {std::string(256, 'a'), nullptr},
        {big, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before it is opened below.
        std::ofstream("digest.bin", std::ios::binary | std::ios::trunc) << c.bytes;
        CTorvelFile file;
        ASSERT_EQ(file.Open(CTorvelString("digest.bin"), TE_FILE_READ), TE_OK);
        file.Seek(3, 0); // the digest starts from the first byte whatever the position
        CMD5 md5;
        EXPECT_EQ(TorvelMD5DigestFile(md5, file), static_cast<int>(c.bytes.size()));
        if (c.hex) {
            EXPECT_EQ(Hex(md5), c.hex);
        } else {
            CMD5 whole;
            whole.DigestBuffer(c.bytes.data(), static_cast<unsigned>(c.bytes.size()));
            EXPECT_EQ(Hex(md5), Hex(whole));
        }
    }
}

} // namespace
