/*
 * Exercises the application services that need no window: the per-title settings folder, paths
 * beside the executable, the palette and its lookup, the random helpers and the small format
 * tables. The fixture drops DISPLAY before each case, and results held in CTorvelString are
 * narrowed by Text for comparison. Several cases depend on call order, as when the palette appears
 * only after the lookup is asked for. The settings case also changes HOME for the whole process.
 */
#include "engine/runtime/shell/TorvelServices.h"
#include "tests/engine/runtime/shell/support/RecordingShellApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Narrows each character to its low byte, so a wide 0x141 would read as 'A' here; the comparison
// is exact only for characters below 256.
std::string Text(const CTorvelString& s)
{
    std::string out;
    for (int i = 0; i < s.Length(); ++i) {
        out += (char)s.Data()[i];
    }
    return out;
}

bool IsFolder(const std::string& path)
{
    // Filled only when stat succeeds, so the mode must not be read before the result is checked.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class Services : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("DISPLAY"); }
};
} // namespace

TEST_F(Services, TheUserFolderIsMadeFromTheTitleWithItsParents)
{
    const char* scratch = getenv("THORNET_SCRATCH");
    ASSERT_NE(scratch, nullptr);
    // Two levels below the scratch folder, so the call has to make the parents too when they are
    // absent.
    std::string home = std::string(scratch) + "/home/deep";
    setenv("HOME", home.c_str(), 1);
    // Letters and digits stay and each other character becomes '_' behind a leading dot: "My
    // Game-1!" gives ".My_Game_1_". Slashes and dots are replaced as well, so "a/b" is one folder
    // and ".." does not climb above home.
    struct Case {
        const char* title;
        const char* folder;
    } cases[] = {
        {"My Game-1!", ".My_Game_1_"},
        {"", "."},
        {"a/b", ".a_b"},
        {"..", ".__"},
    };
    CRecordingShellApplication app;
    for (const Case& c : cases) {
        app.SetTitle(CTorvelString(c.title));
        CTorvelString path;
        app.GetSettingsPath(path, CTorvelString("stats.dat"));
        std::string folder = home + "/" + c.folder;
        EXPECT_EQ(Text(path), folder + "/stats.dat") << c.title;
        EXPECT_TRUE(IsFolder(folder)) << c.title;
    }
    // characters above 8 bits keep their low byte when that is a letter or digit
    CTorvelString wide;
    wide.AppendChar(0x141); // low byte 'A'
    // The low byte 0xAC is no ASCII letter or digit, so this one turns into '_' and the folder is
    // ".A_".
    wide.AppendChar(0x20AC);
    app.SetTitle(wide);
    CTorvelString path;
    app.GetSettingsPath(path, CTorvelString("x"));
    EXPECT_EQ(Text(path), home + "/.A_/x");
    setenv("HOME", scratch, 1);
}

TEST_F(Services, ExecutablePathsEndWithTheFolderSlash)
{
    // readlink writes no terminator; the zero fill and the size less one supply it.
    char self[1024] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string folder(self);
    folder = folder.substr(0, folder.rfind('/') + 1);
    CTorvelString result;
    ASSERT_EQ(ITorvelApplication::GetExecutableFolder(result), 1);
    EXPECT_EQ(Text(result), folder);
    // One leading backslash is dropped, and the old content of path is replaced.
    for (const char* name : {"settings.txt", "\\settings.txt"}) {
        CTorvelString path("ignored");
        ITorvelApplication::MakeExePath(path, CTorvelString(name));
        EXPECT_EQ(Text(path), folder + "settings.txt") << name;
    }
}

TEST_F(Services, ThePaletteAndItsLookup)
{
    CRecordingShellApplication app;
    EXPECT_EQ(app.GetPalette(), nullptr);
    const uint8_t* lookup = app.GetColourLookup();
    ASSERT_NE(lookup, nullptr);
    const uint32_t* palette = app.GetPalette();
    ASSERT_NE(palette, nullptr);
    // The index packs red, green and blue as 3, 3 and 2 bits. 0x24 is 001 001 00, one step of
    // seven in red and green: 255 / 7 is 36, or 0x24.
    EXPECT_EQ(palette[0xE0], 0xFF0000u);
    EXPECT_EQ(palette[0xFF], 0xFFFFFFu);
    EXPECT_EQ(palette[0x1F], 0x00FFFFu);
    EXPECT_EQ(palette[0x24], 0x242400u) << "red and green 36";
    EXPECT_EQ(lookup[0xFFF], 0xFF);
    EXPECT_EQ(lookup[0x000], 0x00);
    EXPECT_EQ(ITorvelApplication::NearestPaletteIndex(palette, 0x00FF0000), 0xE0);
    EXPECT_EQ(ITorvelApplication::NearestPaletteIndex(nullptr, 0x00FF0000), 0);
    // equal distance to two entries: the lower index
    uint32_t two[256] = {};
    // Grey filler lies far from the probes, leaving entries 3 and 9 to compete; 0x20 is 0x10 away
    // from both.
    for (int i = 0; i < 256; ++i) {
        two[i] = 0x808080;
    }
    two[3] = 0x000010;
    two[9] = 0x000030;
    EXPECT_EQ(ITorvelApplication::NearestPaletteIndex(two, 0x000020), 3);
    EXPECT_EQ(ITorvelApplication::NearestPaletteIndex(two, 0xFF000030), 9) << "alpha ignored";
    EXPECT_EQ(app.BuildPalette(two), 1);
    EXPECT_EQ(app.GetPalette()[9], 0x000030u);
}

TEST_F(Services, RandomHelpersStayInTheirRanges)
{
    CRecordingShellApplication app;
    app.SeedRandom(42);
    for (int i = 0; i < 1000; ++i) {
        // The integer range includes both ends, so equal bounds leave one answer. The float range
        // excludes its upper end.
        EXPECT_EQ(app.RandomInt(5, 5), 5);
        int r = app.RandomInt(-3, 3);
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 3);
        float f = app.RandomFloat(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LT(f, 2.0f);
        double d = app.RandomDouble(-1.0, 1.0);
        EXPECT_GE(d, -1.0);
        EXPECT_LE(d, 1.0);
    }
    app.SeedRandom(7);
    int a = app.RandomInt(0, 1000000);
    app.SeedRandom(7);
    EXPECT_EQ(app.RandomInt(0, 1000000), a);
}

TEST_F(Services, SmallTablesAndTheEmptyMessageBox)
{
    struct Case {
        int format, bits;
    } formats[] = {{1, 8}, {2, 16}, {3, 16}, {4, 16}, {5, 24}, {6, 32}, {7, 32}, {0, 0}, {8, 0}};
    for (const Case& c : formats) {
        EXPECT_EQ(TorvelBitsPerPixel(c.format), c.bits) << c.format;
    }
    // Not the inverse of the table above: 24 and 32 bits both choose format 7, though formats 5
    // and 6 have those sizes.
    struct Back {
        int bits, format;
    } depths[] = {{8, 1}, {14, 2}, {15, 3}, {16, 4}, {24, 7}, {32, 7}, {12, -1}, {0, -1}};
    for (const Back& c : depths) {
        EXPECT_EQ(TorvelFormatFromBits(c.bits), c.format) << c.bits;
    }
    CTorvelString error;
    TorvelFormatError(-9, error);
    EXPECT_EQ(Text(error), "Error: -9");
    ITorvelApplication::MessageBox(CTorvelString("t"), CTorvelString("")); // shows nothing
    CRecordingShellApplication app;
    CTorvelPtrArrayOf<TorvelDisplayMode> modes;
    EXPECT_EQ(app.GetDisplayModes(modes), 2);
    EXPECT_EQ(modes.At(0)->width, 800);
    EXPECT_EQ(modes.At(0)->height, 480);
    EXPECT_EQ(modes.At(1)->pixelFormat, 7);
    // The list holds plain pointers and the caller owns the modes.
    for (int i = 0; i < modes.Count(); ++i) {
        delete modes.At(i);
    }
}
