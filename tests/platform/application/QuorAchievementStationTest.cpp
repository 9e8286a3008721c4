// The achievement station over definitions in packs made by the pack tool's writer and a
// progress file in the test's own home folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ApplicationFixture.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorAchievementStation.h"

namespace {

// Narrows each character to one char, which is enough for the ASCII names and paths compared here.
std::string Str(const CTorvelString& s)
{
    std::string out;
    for (int i = 0; i < s.Length(); ++i) out += static_cast<char>(s.Data()[i]);
    return out;
}

// Widens ASCII to two bytes per character, low byte first; mark puts the bytes FF FE in front.
std::string Utf16(const std::string& text, bool mark = false)
{
    std::string out = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// Low byte first, whatever the machine's own order. The cast to unsigned gives negative values a
// defined shift: -5 becomes FB FF FF FF.
std::string Int32(int v)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
    return out;
}

// One progress record of 16 bytes: a four-byte id, then six two-byte fields from year to second.
// The time is fixed at 10:20:30, and the year 2020 is stored as E4 07.
std::string Entry(int id, int year, int month, int day)
{
    std::string out = Int32(id);
    for (int v : {year, month, day, 10, 20, 30}) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    }
    return out;
}

// Two shapes of definition: 3 is spread over lines and has all the fields, 4 has just a name on
// one line. The lines end in plain line feeds, as carriage returns would hide the braces.
const char* const kTwo =
    "achievement 3 {\n name \"First blood\"\n description \"Win once\"\n surfaceName \"a3.png\"\n}\n"
    "achievement 4 { name \"Second\" }\n";

class CStationApplication : public CTestApplication {
public:
    using CTestApplication::CTestApplication;
    CQuorAchievementStation* GetAchievementStation() override { return station; }
    // Borrowed, and null until a test sets it, which is how a platform without achievements is
    // played.
    CQuorAchievementStation* station = nullptr;
};

class AchievementStationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp and the test body does not run, so nothing is written when
        // no scratch folder is set.
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        std::filesystem::create_directories(ScratchPath("ach"));
        CTorvelString dat = Progress();
        std::filesystem::create_directories(std::filesystem::path(Str(dat)).parent_path());
        // The tests share one progress path, so a file left by an earlier test would make
        // achievements start out unlocked.
        std::filesystem::remove(Str(dat));
    }
    CTorvelString Progress()
    {
        CTorvelString path;
        app.GetSettingsPath(path, CTorvelString("ach.dat"));
        return path;
    }
    // A pack holding the definitions text; returns its path.
    std::string Pack(const std::string& text, bool mark = true,
                     const char* entry = "data/ach_EN.txt")
    {
        // Each call overwrites the same pack, so a path returned earlier leads to the newest text.
        WriteScratch("ach/ach_EN.txt", Utf16(text, mark));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(MakePack("ach/ach.tvp", {{entry, "ach/ach_EN.txt"}}));
        return ScratchPath("ach/ach.tvp");
    }
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before a station opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    CStationApplication app{"ach"};
};

TEST_F(AchievementStationTest, DefinitionsAreReadAsTheTokensSay)
{
    struct Row {
        const char* name;
        const char* text;
        std::vector<std::string> defined; // "id|name|description|image"
    };
    // Together the rows pin the reading rules: an entry needs a name and a brace after its id, a
    // missing description or image stays empty, an id that is no number reads as 0, and repeated
    // ids are both kept.
    const Row rows[] = {
        {"spaces",
         "achievement 3 { name \"First blood\" description \"Win once\" surfaceName \"a3.png\" }",
         {"3|First blood|Win once|a3.png"}},
        {"line feeds",
         "achievement\n3\n{\nname\n\"First blood\"\ndescription\n\"Win once\"\nsurfaceName\n"
         "\"a3.png\"\n}\n",
         {"3|First blood|Win once|a3.png"}},
        {"carriage returns hide the braces",
         "achievement 3\r\n{\r\nname \"First blood\"\r\n}\r\n",
         {}},
        {"no name", "achievement 5 { description \"d\" }", {}},
        {"the same id twice",
         "achievement 6 { name \"a\" } achievement 6 { name \"b\" }",
         {"6|a||", "6|b||"}},
        {"nested braces are skipped",
         "achievement 7 { { name \"inner\" } name \"outer\" }",
         {"7|outer||"}},
        {"not a number", "achievement x { name \"n\" }", {"0|n||"}},
        {"no brace after the id", "achievement 8 name \"n\"", {}},
        {"inside other braces", "{ achievement 9 { name \"n\" } }", {}},
        {"an unclosed quote runs to the end", "achievement 10 { name \"runs on", {"10|runs on||"}},
        {"other tokens are ignored",
         "junk achievement 11 { colour \"red\" name \"n\" } tail",
         {"11|n||"}},
        {"empty", "", {}},
    };
    for (const Row& row : rows) {
        CQuorAchievementStation station;
        // Init must succeed even for rows that define nothing, and without a progress file, which
        // SetUp removed.
        ASSERT_EQ(TE_OK, station.Init(&app, 72, CTorvelString(Pack(row.text).c_str()))) << row.name;
        CQuorAchievementGroup* group = station.FindGroup(72);
        ASSERT_NE(nullptr, group);
        std::vector<std::string> defined;
        for (int i = 0; i < group->GetCount(); ++i) {
            const CQuorAchievement* a = group->GetAchievement(i);
            defined.push_back(std::to_string(a->GetId()) + "|" + Str(a->GetName()) + "|" +
                              Str(a->GetDescription()) + "|" + Str(a->GetImageName()));
            EXPECT_EQ(0, a->IsAchieved());
        }
        // Comparing whole vectors checks number, order and contents together.
        EXPECT_EQ(row.defined, defined) << row.name;
        if (!row.defined.empty()) {
            // Compares addresses: with id 6 defined twice, Find has to return the first entry,
            // "a", and not "b".
            EXPECT_EQ(group->GetAchievement(0), group->Find(group->GetAchievement(0)->GetId()));
        }
    }
}

TEST_F(AchievementStationTest, PacksThatCannotServeFailInit)
{
    CQuorAchievementStation missing;
    EXPECT_EQ(TE_ERR_OPEN,
              missing.Init(&app, 72, CTorvelString(ScratchPath("ach/none.tvp").c_str())));
    // The group exists, though empty, even after a failed Init.
    ASSERT_NE(nullptr, missing.FindGroup(72));
    EXPECT_EQ(0, missing.FindGroup(72)->GetCount());
    CQuorAchievementStation other;
    // Here the pack opens but lacks the expected entry, which gives a different error from a pack
    // that cannot be opened.
    EXPECT_EQ(TE_ERR_NOT_FOUND,
              other.Init(&app, 72, CTorvelString(Pack(kTwo, true, "data/other.txt").c_str())));
    // Without the byte-order mark the text reads the same.
    CQuorAchievementStation plain;
    EXPECT_EQ(TE_OK, plain.Init(&app, 72, CTorvelString(Pack(kTwo, false).c_str())));
    EXPECT_EQ(2, plain.FindGroup(72)->GetCount());
}

TEST_F(AchievementStationTest, ProgressIsSavedWholeAndReadBack)
{
    const std::string pack = Pack(kTwo);
    CQuorAchievementStation station;
    ASSERT_EQ(TE_OK, station.Init(&app, 72, CTorvelString(pack.c_str())));
    CQuorAchievementGroup* group = station.FindGroup(72);
    CTorvelDateTime date;
    // Month and day differ, so swapped fields would show when the date is read back.
    date.Set(2026, 11, 19, 9, 5, 3);
    for (int id : {3, 4}) {
        group->Find(id)->SetAchieved(1);
        group->Find(id)->SetDate(date);
    }
    ASSERT_EQ(TE_OK, station.SaveProgress());
    // Eight bytes of header, version and count, plus 16 for each of two entries: 40 in all.
    EXPECT_EQ(8u + 2u * 16u, std::filesystem::file_size(Str(Progress())));
    EXPECT_FALSE(std::filesystem::exists(Str(Progress()) + ".tmp"));

    // A second station starts with nothing achieved, so what it reports below must come from the
    // file.
    CQuorAchievementStation again;
    ASSERT_EQ(TE_OK, again.Init(&app, 72, CTorvelString(pack.c_str())));
    const CQuorAchievement* a = again.FindGroup(72)->Find(3);
    EXPECT_EQ(1, a->IsAchieved());
    EXPECT_EQ(2026, a->GetDate().year);
    EXPECT_EQ(11, a->GetDate().month);
    EXPECT_EQ(19, a->GetDate().day);
    EXPECT_EQ(3, a->GetDate().second);
}

TEST_F(AchievementStationTest, DamagedOrForeignProgressFiles)
{
    const std::string pack = Pack(kTwo);
    const std::string three = Entry(3, 2020, 1, 2);
    const std::string four = Entry(4, 2021, 3, 4);
    struct Row {
        const char* name;
        std::string bytes;
        int result;
        int achieved3, achieved4;
    };
    // Whole entries before a cut are kept and the load still succeeds, while a short header or
    // another version is refused. The huge count shows that reading must end with the data: only
    // one entry follows it, and 3 is still unlocked.
    const Row rows[] = {
        {"an unknown id before known ones", Int32(1) + Int32(3) + Entry(99, 1, 1, 1) + three + four,
         TE_OK, 1, 1},
        {"version 2", Int32(2) + Int32(1) + three, TE_ERR_UNSUPPORTED, 0, 0},
        {"cut inside the second entry", Int32(1) + Int32(2) + three + four.substr(0, 7), TE_OK, 1,
         0},
        {"a count far beyond the data", Int32(1) + Int32(0x7FFFFFFF) + three, TE_OK, 1, 0},
        {"a negative count", Int32(1) + Int32(-5) + three, TE_OK, 0, 0},
        {"cut inside the header", Int32(1) + "\x02", TE_ERR_UNSUPPORTED, 0, 0},
        {"empty", "", TE_ERR_UNSUPPORTED, 0, 0},
    };
    for (const Row& row : rows) {
        // Written before Init, since that is where the progress is read.
        WriteFile(Str(Progress()), row.bytes);
        CQuorAchievementStation station;
        EXPECT_EQ(row.result, station.Init(&app, 72, CTorvelString(pack.c_str()))) << row.name;
        // The definitions are present even when Init reports an unsupported file, so Find gives an
        // entry that is simply not achieved.
        EXPECT_EQ(row.achieved3, station.FindGroup(72)->Find(3)->IsAchieved()) << row.name;
        EXPECT_EQ(row.achieved4, station.FindGroup(72)->Find(4)->IsAchieved()) << row.name;
    }
}

TEST_F(AchievementStationTest, TheGameUnlocksThroughThePlatformsServices)
{
    // Declared before the game, and so destroyed after it, because the game's destructor still
    // writes to the log.
    Log log;
    CRecordingGame game(&log);
    app.SetGame(&game);
    // The test calls Init itself to hand over the services; without it Platform() would be null.
    game.Init(&app.GetGameServices());
    EXPECT_EQ(0, game.Platform()->UnlockAchievement(3)); // no station
    CQuorAchievementStation station;
    ASSERT_EQ(TE_OK, station.Init(&app, 72, CTorvelString(Pack(kTwo).c_str())));
    app.station = &station;
    EXPECT_EQ(0, game.Platform()->UnlockAchievement(99));
    EXPECT_EQ(0, game.Platform()->IsAchievementUnlocked(3));
    EXPECT_EQ(1, game.Platform()->UnlockAchievement(3));
    EXPECT_EQ(1, game.Platform()->IsAchievementUnlocked(3));
    // The unlock saved at once, with no call to SaveProgress here. The file is 24 bytes, one
    // entry, so the locked achievement 4 is not written.
    EXPECT_EQ(8u + 16u, std::filesystem::file_size(Str(Progress())));
    // Unlocking again is no error and answers 1 as the first time.
    EXPECT_EQ(1, game.Platform()->UnlockAchievement(3));
    EXPECT_EQ(0, game.Platform()->IsAchievementUnlocked(4));
    // The application belongs to the fixture and outlives this function's locals, so both pointers
    // are cleared before the station and the game are destroyed.
    app.station = nullptr;
    app.SetGame(nullptr);
}

} // namespace
