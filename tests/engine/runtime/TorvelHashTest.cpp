/*
 * Pins down the string hash, the keys built on it and the MD5 digest with fixed expected values,
 * so a change in the byte order or tail handling shows up at once. The hash tests go from raw
 * values to CTorvelHashedString and then to its order inside a sorted map. The MD5 tests feed the
 * same kinds of message as one buffer, in pieces, as strings and from a file, and compare the
 * hexadecimal text. Md5Hex is the one-shot reference for the other routes, and is itself checked
 * against known digests.
 */
#include "engine/runtime/MD5.h"
#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelHashedString.h"
#include "engine/runtime/TorvelSortedMap.h"
#include "engine/runtime/TorvelString.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Digests the message in one call and returns lowercase hex. The length is passed explicitly, so
// zero bytes within a message are hashed too.
std::string Md5Hex(const std::string& message)
{
    CMD5 md5;
    md5.DigestBuffer(message.data(), static_cast<unsigned>(message.size()));
    CTorvelString hex;
    CMD5::DigestToHex(md5.Digest(), hex);
    return Narrow(hex);
}
} // namespace

TEST(TorvelHashedString, KnownHashes)
{
    struct Case {
        const wchar_t* text;
        uint32_t hash;
    };
    const Case cases[] = {
        {L"", 0x811C1CD9u}, {L"a", 0x3F2855D4u}, {L"abc", 0x96D1D4A8u}, {L"button", 0x6BDEA976u}};
    for (const Case& c : cases) {
        EXPECT_EQ(CTorvelString(c.text).Hash(), c.hash) << Narrow(CTorvelString(c.text));
        EXPECT_EQ(CTorvelHashedString(CTorvelString(c.text)).GetHash(), c.hash);
    }
    EXPECT_EQ(CTorvelHashedString().GetHash(), 0x811C1CD9u);
    // A null pointer hashes like an empty input whatever length is given, so the 5 is never used
    // to read.
    EXPECT_EQ(TorvelHashBytes(nullptr, 5), 0x811C1CD9u);
}

TEST(TorvelHashedString, EveryTailLengthIsHashed)
{
    // Texts of 1..9 units cover the 8-byte steps and the 4, 2 and 1 byte tails: each added
    // unit must change the hash.
    std::vector<uint32_t> hashes;
    CTorvelString text;
    for (int k = 0; k < 9; ++k) {
        text.AppendChar(static_cast<char16_t>('a' + k));
        hashes.push_back(text.Hash());
    }
    for (size_t i = 0; i < hashes.size(); ++i)
        for (size_t j = i + 1; j < hashes.size(); ++j) EXPECT_NE(hashes[i], hashes[j]);
    // Text units are two bytes wide, so the texts above have even byte lengths from 2 to 18; this
    // raw array reaches an odd length, 3 = 2 + 1.
    const unsigned char odd[3] = {1, 2, 3};
    EXPECT_NE(TorvelHashBytes(odd, 3), TorvelHashBytes(odd, 2));
}

TEST(TorvelHashedString, MapsOrderByHashThenText)
{
    CTorvelSortedMap<CTorvelHashedString, int> types;
    types.Add(CTorvelHashedString(L"abc"), 1);
    types.Add(CTorvelHashedString(L"button"), 2);
    types.Add(CTorvelHashedString(L"a"), 3);
    // Adding a key that is already present returns 0, and the value 3 stored first stays in place.
    EXPECT_EQ(types.Add(CTorvelHashedString(L"a"), 4), 0);
    // 0x3F2855D4 < 0x6BDEA976 < 0x96D1D4A8: hash order, not letter order.
    ASSERT_EQ(types.Count(), 3);
    EXPECT_EQ(types.At(0).value, 3);
    EXPECT_EQ(types.At(1).value, 2);
    EXPECT_EQ(types.At(2).value, 1);
    EXPECT_EQ(types.Get(CTorvelHashedString(L"button")), 2);
    EXPECT_EQ(types.Find(CTorvelHashedString(L"missing")), -1);
    EXPECT_EQ(CTorvelHashedString(L"abc"), CTorvelHashedString(CTorvelString(L"abc")));
    EXPECT_EQ(types.At(0).key.GetText(), CTorvelString(L"a"));
}

TEST(TorvelHashedString, EqualHashesFallBackToText)
{
    // A map comparing hashes alone would take the second key for a duplicate. The text decides
    // instead, 'A' before 'B', so a sorts first although it is added last.
    const CTorvelHashedString b(L"BaQa"), a(L"Aa1a"); // two texts of one hash
    ASSERT_EQ(a.GetHash(), b.GetHash());
    EXPECT_EQ(a.Compare(b), -1);
    EXPECT_EQ(b.Compare(a), 1);
    CTorvelSortedMap<CTorvelHashedString, int> m;
    EXPECT_EQ(m.Add(b, 2), 1);
    EXPECT_EQ(m.Add(a, 1), 1);
    ASSERT_EQ(m.Count(), 2);
    EXPECT_EQ(m.At(0).value, 1);
    EXPECT_EQ(m.Get(b), 2);
}

TEST(CMD5, Rfc1321Suite)
{
    struct Case {
        const char* message;
        const char* digest;
    };
    // The 62-byte message leaves no room in its 64-byte block for the marker byte and 8-byte
    // length, so padding spills into a second block. The 80-byte message fills one block and
    // leaves 16 bytes over.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.message), c.digest) << c.message;
}

TEST(CMD5, PiecesGiveTheOneShotDigest)
{
    std::string message;
    for (int k = 0; k < 1000; ++k) message.push_back(static_cast<char>(k * 7));
    const std::string whole = Md5Hex(message);
    // The sizes sit around the 64-byte block and its 56-byte padding limit, so buffered
    // remainders, exact blocks and inputs longer than a block are all exercised.
    for (unsigned piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 256u}) {
        CMD5 md5;
        // Piecewise use needs this order: Init, any number of Update calls, Final, and only then
        // Digest.
        md5.Init();
        // The last piece is cut to what remains: with pieces of 256, the final one holds 1000 -
        // 768 = 232 bytes.
        for (size_t at = 0; at < message.size(); at += piece)
            md5.Update(message.data() + at,
                       static_cast<unsigned>(std::min<size_t>(piece, message.size() - at)));
        md5.Final();
        CTorvelString hex;
        CMD5::DigestToHex(md5.Digest(), hex);
        EXPECT_EQ(Narrow(hex), whole) << piece;
    }
    // Lengths around the padding boundary.
    for (size_t n : {55u, 56u, 57u, 63u, 64u, 119u, 120u})
        EXPECT_EQ(Md5Hex(std::string(n, 'a')).size(), 32u);
    EXPECT_EQ(Md5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
}

TEST(CMD5, StringForms)
{
    CTorvelString s(L"abc");
    // HashMD5 replaces the string's own text with the 32 hex digits of its digest.
    s.HashMD5();
    EXPECT_EQ(Narrow(s), "900150983cd24fb0d6963f7d28e17f72");
    // 0x161, 0x162 and 0x163 cut to 0x61, 0x62 and 0x63, which are "abc", hence the same digest as
    // above.
    CTorvelString wide(L"\x161\x162\x163"); // only the low bytes count
    wide.HashMD5();
    EXPECT_EQ(Narrow(wide), "900150983cd24fb0d6963f7d28e17f72");
    CTorvelString empty;
    empty.HashMD5();
    EXPECT_EQ(Narrow(empty), "d41d8cd98f00b204e9800998ecf8427e");

    CMD5 md5;
    // Unlike HashMD5, DigestString takes both bytes of each unit, low byte first, so "a" is hashed
    // as 61 00. The comparison string needs its explicit length of 2 to keep the zero.
    md5.DigestString(CTorvelString(L"a"));
    CTorvelString hex;
    CMD5::DigestToHex(md5.Digest(), hex);
    EXPECT_EQ(Narrow(hex), Md5Hex(std::string("a\0", 2)));
    CTorvelString bytes(L"x");
    // Two lowercase digits are appended to the existing text, and the leading zero of 05 is kept.
    CMD5::AppendHexByte(0xA7, bytes);
    CMD5::AppendHexByte(0x05, bytes);
    EXPECT_EQ(Narrow(bytes), "xa705");
}

TEST(CMD5, FileDigestEqualsTheBufferDigest)
{
    std::string message;
    for (int k = 0; k < 1000; ++k) message.push_back(static_cast<char>(k * 13));
    CTorvelFile file;
    ASSERT_EQ(file.OpenMemory(message.data(), static_cast<int>(message.size()), 1), TE_OK);
    file.Seek(10, 0); // the digest starts from the first byte wherever the stream stands
    CMD5 md5;
    // The return value is the number of bytes digested; starting at the current position would
    // have given 990.
    EXPECT_EQ(md5.DigestFile(file), 1000);
    CTorvelString hex;
    CMD5::DigestToHex(md5.Digest(), hex);
    EXPECT_EQ(Narrow(hex), Md5Hex(message));
}
