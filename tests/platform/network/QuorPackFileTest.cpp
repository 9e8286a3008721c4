// Names from the server before they become paths, server addresses before a connect, and
// packs written through a verified temporary file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/runtime/TorvelTypes.h"
#include "platform/network/QuorPackFile.h"
#include "platform/network/QuorServerAddress.h"
#include "server/LobbyServer.h"
#include "tests/support/session/FakeSessionHost.h"

namespace {

CTorvelString T(const std::string& s) { return CFakeSessionHost::Text(s); }

TEST(QuorPackFile, OnlyPlainNamesAreSafe)
{
    // The length rows sit on the limit: 32 characters pass and 33 fail. The others try what could
    // change a path or a format string: separators of both kinds, dots, a percent sign, a space
    // and a letter outside ASCII.
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"en", true},    {"pt_BR", true},     {"theme-2", true}, {std::string(32, 'a'), true},
        {"../x", false}, {"a/b", false},      {"", false},       {std::string(33, 'a'), false},
        {"..", false},   {"\xC3\xA9", false}, {"%s", false},     {"a b", false},
        {"a\\b", false}, {".hidden", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CQuorPackFile::IsSafeName(T(c.name)), c.safe) << c.name;
}

TEST(QuorServerAddress, OnlyAPlainHostAndAPortConnect)
{
    // Ports run from 1 to 65535, with 0 and 65536 as the nearest refusals, and a host may have up
    // to 250 characters. "host:80x" shows that the port must be digits to the end; reading the
    // leading 80 is not enough.
    const struct {
        std::string text;
        bool valid;
        std::string host;
        int port;
    } cases[] = {
        {"127.0.0.1:6000", true, "127.0.0.1", 6000},
        {"lobby-2.example.org:1", true, "lobby-2.example.org", 1},
        {"host:65535", true, "host", 65535},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:-1", false, "", 0},
        {"host", false, "", 0},
        {":80", false, "", 0},
        {"host:", false, "", 0},
        {"ho st:80", false, "", 0},
        {"host;rm:80", false, "", 0},
        {"host:80x", false, "", 0},
        {std::string(250, 'h') + ":6000", true, std::string(250, 'h'), 6000},
        {std::string(251, 'h') + ":6000", false, "", 0},
    };
    for (const auto& c : cases) {
        CTorvelString host;
        int port = 0;
        EXPECT_EQ(CQuorServerAddress::Parse(T(c.text), &host, &port), c.valid) << c.text;
        // The outputs are compared only for a valid address; for a refused one the test asks
        // nothing of them.
        if (c.valid) {
            EXPECT_EQ(CFakeSessionHost::Utf8(host), c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, which then fails the comparison with the expected pack.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the direct entries of the folder, whatever their kind, so a leftover temporary file shows
// up under any name.
int FilesIn(const std::string& folder)
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++n;
    }
    return n;
}

TEST(QuorPackFile, ABadPackLeavesTheOldFileAndAGoodOneReplacesIt)
{
    CFakeSessionHost host;
    // With an empty folder the path below would start at the root of the file system, so the test
    // stops here.
    ASSERT_FALSE(host.folder.empty());
    const std::string path = host.folder + "/quortheme_blue.tvp";
    const std::string old = CLobbyServer::MakePack({{"theme_blue.xml", "<old/>"}});
    const std::string good = CLobbyServer::MakePack({{"theme_blue.xml", "<new/>"}});
    const std::string noEntry = CLobbyServer::MakePack({{"other.xml", "<x/>"}});
    {
        // The temporary stream closes at the end of this statement, so the old pack is on disk
        // before the reader opens it.
        std::ofstream(path, std::ios::binary) << old;
    }
    // A reader of the old file keeps reading it after the replacement.
    std::ifstream reader(path, std::ios::binary);
    ASSERT_TRUE(reader.good());
    // The rows share one target file and run in order, each relying on the one before to have left
    // it alone. The third pairs the good pack with the digest of the old one, so the digest is at
    // fault there and not the bytes.
    const struct {
        const char* name;
        std::string bytes;
        std::string digest;
        std::string entry;
        int result;
    } cases[] = {
        {"not a pack", "garbage bytes", "", "theme_blue.xml", TE_ERR_MALFORMED},
        {"no theme entry", noEntry, "", "theme_blue.xml", TE_ERR_MALFORMED},
        {"wrong digest", good, CLobbyServer::Md5Hex(old), "", TE_ERR_MALFORMED},
        {"empty", "", "", "", TE_ERR_MALFORMED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CQuorPackFile::WriteVerified(T(host.folder), T("quortheme_blue.tvp"),
                                               c.bytes.data(), static_cast<int>(c.bytes.size()),
                                               T(c.digest), T(c.entry)),
                  c.result);
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_EQ(FilesIn(host.folder), 1); // no temporary file is left
    }
    EXPECT_EQ(CQuorPackFile::WriteVerified(T(host.folder), T("quortheme_blue.tvp"), good.data(),
                                           static_cast<int>(good.size()),
                                           T(CLobbyServer::Md5Hex(good)), T("theme_blue.xml")),
              TE_OK);
    EXPECT_EQ(ReadFile(path), good);
    std::stringstream still;
    // The reader was opened before the replacement and is read only now. It still yields the old
    // bytes because the new pack takes over the name and does not overwrite the open file.
    still << reader.rdbuf();
    EXPECT_EQ(still.str(), old);
    EXPECT_EQ(FilesIn(host.folder), 1);
    // A missing folder is not created, and it gives an error of its own, distinct from that of a
    // malformed pack.
    EXPECT_EQ(CQuorPackFile::WriteVerified(T(host.folder + "/missing"), T("x.tvp"), good.data(),
                                           static_cast<int>(good.size()), T(""), T("")),
              TE_ERR_OPEN);
}

} // namespace
