/*
 * Builds packs from small folders and reads them back, to check that the writer and the engine's
 * pack reader agree. Collect gathers a folder's files under a prefix, Write turns them into a
 * pack, and CheckNames refuses names that the engine's lookup by partial name could confuse. The
 * same is then tried through the tvp program, run by the shell, with its exit status and printed
 * text. The tests work in the current directory and clear their input folders first, since
 * leftovers would become entries. The final test opens a pack made before the tests run and
 * compares it with the folder it came from.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/runtime/TorvelMediaPack.h"
#include "tools/tvp/TvpPackWriter.h"
#include "tests/support/TestText.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = std::string(THORNET_BINARY_DIR) + "/bin/tvp";

// The parent check is needed because a plain file name has an empty parent path, which
// create_directories does not accept. The temporary stream closes at the end of its statement, so
// the file can be read right after.
void WriteAll(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a shell command line of fixed text; the exit status and what it printed.
int RunTool(const std::string& command, std::string* output)
{
    // Output and errors go to separate files and are joined afterwards, errors last. A test that
    // compares the joined text exactly therefore also requires that nothing was printed as an
    // error.
    const int status = std::system((command + " > run.out 2> run.err").c_str());
    *output = ReadAll("run.out") + ReadAll("run.err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A small content folder: nested files, an empty file and a pack description.
void MakeFolder(const fs::path& dir)
{
    // Starts from nothing, because a file added by an earlier run would be packed too.
    fs::remove_all(dir);
    WriteAll(dir / "menu/bg.png", "PNG-BYTES");
    WriteAll(dir / "menu/font.fnt", "<font/>");
    WriteAll(dir / "tvp.meta", "<meta><image><original_size value=\"480\"/></image></meta>");
    // 70000 bytes do not fit a 16-bit size, whose limit is 65535.
    WriteAll(dir / "sounds/click.wav", std::string(70000, 'w'));
    WriteAll(dir / "empty.txt", "");
}

// Write runs only if Collect succeeded, so a folder that cannot be collected leaves no pack. The
// error comes from whichever step failed.
bool Build(const fs::path& dir, const std::string& prefix, const std::string& out,
           std::string* error)
{
    std::vector<TvpSource> sources;
    return CTvpPackWriter::Collect(dir.string(), prefix, &sources, error) &&
           CTvpPackWriter::Write(out, sources, error);
}

TEST(TvpPackWriter, PacksAFolderThatTheEngineReads)
{
    MakeFolder("content");
    std::string error;
    ASSERT_TRUE(Build("content", "ui", "ui.tvp", &error)) << error;

    CTorvelMediaPack pack;
    ASSERT_EQ(pack.Open(CTorvelString("ui.tvp"), CTorvelString()), TE_OK);
    std::vector<std::string> names;
    for (int i = 0; i < pack.GetEntryCount(); ++i) names.push_back(Narrow(pack.GetEntry(i)->name));
    // Entries come in the byte order of their full names, not in the order MakeFolder wrote them.
    EXPECT_EQ(names, (std::vector<std::string>{"ui/empty.txt", "ui/menu/bg.png", "ui/menu/font.fnt",
                                               "ui/sounds/click.wav", "ui/tvp.meta"}));
    struct {
        const char* lookup;
        std::string bytes;
    } cases[] = {
        {"/bg.png", "PNG-BYTES"},
        {"/font.fnt", "<font/>"},
        {"/click.wav", std::string(70000, 'w')},
        {"/tvp.meta", ReadAll("content/tvp.meta")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lookup);
        // Locate returns the entry's size and leaves the pack's file at the entry's first byte, so
        // the Read below must follow it directly. The lookup gives only the tail of a name, from
        // its slash: "/bg.png" finds "ui/menu/bg.png".
        const uint32_t size = pack.Locate(CTorvelString(c.lookup), 0);
        ASSERT_EQ(size, c.bytes.size());
        std::string got(size, '\0');
        ASSERT_EQ(pack.GetFile()->Read(got.data(), static_cast<int>(size)), static_cast<int>(size));
        EXPECT_EQ(got, c.bytes);
    }
    // The empty file has no bytes to read back, so its size of 0 is what can be compared.
    EXPECT_EQ(pack.LocateBaseName(CTorvelString("empty.txt")), 0u);
}

TEST(TvpPackWriter, SameFolderGivesTheSameBytes)
{
    MakeFolder("content");
    std::string error;
    ASSERT_TRUE(Build("content", "", "first.tvp", &error)) << error;
    // Touch the files in another order; names and bytes decide, not the folder's order.
    fs::rename("content/sounds/click.wav", "content/sounds/tmp");
    fs::rename("content/sounds/tmp", "content/sounds/click.wav");
    // The folder is named with a trailing slash this time, which must not get into the entry
    // names.
    ASSERT_TRUE(Build("content/", "", "second.tvp", &error)) << error;
    EXPECT_EQ(ReadAll("first.tvp"), ReadAll("second.tvp"));
    // Without a prefix every name still starts with "/".
    CTorvelMediaPack pack;
    ASSERT_EQ(pack.Open(CTorvelString("first.tvp"), CTorvelString()), TE_OK);
    // "/empty.txt" sorts before "/menu/..." and "/sounds/...", which puts it at index 0.
    EXPECT_EQ(Narrow(pack.GetEntry(0)->name), "/empty.txt");
}

TEST(TvpPackWriter, AmbiguousNamesAreRefusedNamingBothEntries)
{
    struct {
        std::vector<std::string> names;
        // The names the message must quote.
        std::vector<std::string> mentioned; // empty: accepted
    } cases[] = {
        {{"p/a/x.png", "p/b/x.png"}, {"p/a/x.png", "p/b/x.png"}},
        {{"p/bg.png", "p/bg.png.bak"}, {"p/bg.png", "p/bg.png.bak"}},
        {{"p/menu", "p/menu/bg.png"}, {"p/menu", "p/menu/bg.png"}},
        {{"p/ui/tvp.meta", "p/old/tvp.meta"}, {"p/ui/tvp.meta", "p/old/tvp.meta"}},
        {{"p/a\\b.png"}, {"p/a\\b.png"}},
        {{"p/"}, {"p/"}},
        {{"p/bg.png", "p/xbg.png", "p/bg.png2/y"}, {"p/bg.png2/y", "p/bg.png"}},
        {{"p/bg.png", "p/big/bg2.png", "p/menu.xml", "p/menus/x.xml"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.front());
        // An empty message means the names are accepted. A lookup such as "/bg.png" matches inside
        // a longer name too, so "p/bg.png.bak" and "p/bg.png2/y" both clash with "p/bg.png".
        // "p/xbg.png" does not, having an x after its slash, and "p/menu.xml" beside
        // "p/menus/x.xml" is fine. A backslash or an empty last part is refused even in a single
        // name.
        const std::string message = CTvpPackWriter::CheckNames(c.names);
        if (c.mentioned.empty()) {
            EXPECT_EQ(message, "");
            continue;
        }
        EXPECT_NE(message, "");
        // The quotes belong to the search: without them "p/bg.png" would be found inside
        // "p/bg.png.bak" and prove nothing.
        for (const std::string& name : c.mentioned)
            EXPECT_NE(message.find("\"" + name + "\""), std::string::npos) << message;
    }
}

TEST(TvpPackWriter, EmptyOrMissingFoldersAreRefused)
{
    fs::remove_all("nothing");
    // A folder that holds just another folder still counts as having no files.
    fs::create_directories("nothing/sub");
    std::string error;
    EXPECT_FALSE(Build("nothing", "p", "nothing.tvp", &error));
    EXPECT_NE(error.find("no files"), std::string::npos) << error;
    EXPECT_FALSE(Build("no-such-folder", "p", "nothing.tvp", &error));
    EXPECT_FALSE(fs::exists("nothing.tvp"));
}

TEST(TvpTool, CreateListExtractAndRefuse)
{
    MakeFolder("cli");
    std::string out;
    ASSERT_EQ(RunTool(kTool + " create cli.tvp cli game", &out), 0) << out;
    ASSERT_EQ(RunTool(kTool + " list cli.tvp", &out), 0) << out;
    EXPECT_NE(out.find("game/menu/bg.png\t"), std::string::npos) << out;
    // The content "PNG-BYTES" is 9 bytes long; the tab and line end keep 9 from matching inside a
    // longer number.
    EXPECT_NE(out.find("\t9\n"), std::string::npos) << "the size of bg.png: " << out;
    EXPECT_EQ(RunTool(kTool + " extract cli.tvp game/sounds/click.wav", &out), 0);
    EXPECT_EQ(out, std::string(70000, 'w'));
    EXPECT_EQ(RunTool(kTool + " extract cli.tvp click.wav", &out), 1)
        << "extract takes the whole name";

    // A second bg.png in another folder makes "/bg.png" ambiguous, so the folder that packed above
    // is now refused.
    WriteAll("cli/other/bg.png", "again");
    EXPECT_EQ(RunTool(kTool + " create clash.tvp cli game", &out), 1);
    EXPECT_NE(out.find("\"game/menu/bg.png\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"game/other/bg.png\""), std::string::npos) << out;
    EXPECT_FALSE(fs::exists("clash.tvp"));

    WriteAll("junk.tvp", "not a pack");
    EXPECT_EQ(RunTool(kTool + " list junk.tvp", &out), 1);
    // An unknown command is a usage error with status 2, apart from the 1 of a command that
    // failed.
    EXPECT_EQ(RunTool(kTool + " frobnicate", &out), 2);
}

TEST(TvpTool, PackCutShortOnDiskIsAFailure)
{
    // A file size limit of 1 KiB makes the last, buffered bytes fail when the pack is
    // closed; the tool must say so and leave no pack behind.
    fs::remove_all("limited");
    fs::remove("limited.tvp");
    WriteAll("limited/big.txt", std::string(1500, 'a'));
    std::string out;
    // Going over the limit normally kills the process with SIGXFSZ. The empty trap ignores that
    // signal and exec passes this on to the tool, so its write returns an error that it can
    // report.
    const std::string limited =
        "bash -c 'trap \"\" XFSZ; ulimit -f 1; exec " + kTool + " create limited.tvp limited p'";
    EXPECT_EQ(RunTool(limited, &out), 1) << out;
    EXPECT_NE(out.find("cannot write"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists("limited.tvp"));
    // The temporary file that the pack is written to must be removed as well.
    EXPECT_FALSE(fs::exists("limited.tvp.part"));
    // Without the limit the same folder packs.
    EXPECT_EQ(RunTool(kTool + " create limited.tvp limited p", &out), 0) << out;
    // The name "p/big.txt" has 9 characters, so the sum is 8 + 2 + 9 + 4 + 8 + 1500 = 1531 bytes,
    // above the 1024 allowed before.
    EXPECT_EQ(fs::file_size("limited.tvp"),
              8u + 2 + std::string("p/big.txt").size() + 4 + 8 + 1500);
}

} // namespace

namespace {

TEST(TvpBuildStep, FixturePackHoldsItsFolder)
{
    CTorvelMediaPack pack;
    ASSERT_EQ(pack.Open(CTorvelString(TVP_FIXTURE_PACK), CTorvelString()), TE_OK);
    // An exact count, so a stray file in the folder or a lost one is noticed.
    ASSERT_EQ(pack.GetEntryCount(), 2);
    EXPECT_EQ(Narrow(pack.GetEntry(0)->name), "fx/layouts/page.xml");
    EXPECT_EQ(Narrow(pack.GetEntry(1)->name), "fx/settings.txt");
    // Positions the pack's file for the Read below and gives the length to expect.
    const uint32_t size = pack.Locate(CTorvelString("/page.xml"), 0);
    std::string bytes(size, '\0');
    ASSERT_EQ(pack.GetFile()->Read(bytes.data(), static_cast<int>(size)), static_cast<int>(size));
    // Compared with the file in the source tree, so a pack that was not rebuilt after an edit
    // fails here.
    EXPECT_EQ(bytes, ReadAll(std::string(THORNET_SOURCE_DIR) +
                             "/tests/tools/tvp/fixture/layouts/page.xml"));
}

} // namespace
