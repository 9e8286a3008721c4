/*
 * Tests language packs from raw text to looked-up strings: table and header parsing, placeholder
 * filling, and then finding, choosing, replacing and sorting whole packs. Parsing and formatting
 * work on plain strings, with no files. The pack tests build real packs in two scratch folders,
 * one per user and one beside the executable, and CTestLanguage points the language object at them
 * and at a store of its own. Init searches the folders and loads the stored language, so both must
 * be ready before it; a pack that arrives later needs ReloadPackHeader and LoadStrings.
 */
#include "platform/application/QuorLanguage.h"

#include "ResourceFixture.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorStats.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {
// The UTF-16LE bytes of an ASCII text.
std::string Utf16(const std::string& ascii)
{
    std::string out;
    // Each character becomes its own byte and a zero byte, low byte first: "0=" gives 30 00 3D 00.
    // This holds for ASCII only, as a multi-byte character would be split into several wrong ones.
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// A language pack of that text in folder/base_code.tvp.
void MakeLanguagePack(const std::string& folder, const std::string& base, const std::string& code,
                      const std::string& text)
{
    ::mkdir(ScratchPath(folder).c_str(), 0755);
    // For folder en-exe, base quorlanguage and code en, the text goes to
    // en-exe/quorlanguage_en.txt and the pack to quorlanguage_en.tvp beside it. The code in the
    // file name is independent of the CODE= line in the text.
    const std::string source = folder + "/" + base + "_" + code + ".txt";
    WriteScratch(source, Utf16(text));
    ASSERT_TRUE(
        MakePack(folder + "/" + base + "_" + code + ".tvp", {{"lang/strings.txt", source}}));
}

std::string Header(const std::string& name, const std::string& code, const std::string& flags = "")
{
    // Ends with a line break, so numbered lines can be appended directly.
    return "NAME=" + name + "\r\nCODE=" + code + "\r\nFLAGS=" + flags + "\r\nSPECIAL_CHARS=0\r\n";
}

// Replaces the three places where the language object asks for its surroundings: the per-user
// folder, the executable's folder and the preference store.
class CTestLanguage : public CQuorLanguage {
public:
    // The tag names the folders and the store file, so each test needs its own; a shared one would
    // wipe the packs of the other.
    explicit CTestLanguage(const std::string& tag) : m_user(tag + "-user"), m_exe(tag + "-exe")
    {
        // Each test starts from empty folders, whatever an earlier run left.
        std::filesystem::remove_all(ScratchPath(m_user));
        std::filesystem::remove_all(ScratchPath(m_exe));
        std::filesystem::remove(ScratchPath(tag + "-stats.dat"));
        ::mkdir(ScratchPath(m_user).c_str(), 0755);
        ::mkdir(ScratchPath(m_exe).c_str(), 0755);
        // The store starts empty because its old file was removed above. A test that wants a
        // stored language adds it before Init.
        m_stats.SetPath(CTorvelString(ScratchPath(tag + "-stats.dat").c_str()));
    }
    CTorvelString UserPath(const CTorvelString& f) override
    {
        return CTorvelString(ScratchPath(m_user + "/" + Narrow(f)).c_str());
    }
    CTorvelString ExePath(const CTorvelString& f) override
    {
        return CTorvelString(ScratchPath(m_exe + "/" + Narrow(f)).c_str());
    }
    // The store is a member, so the pointer is good only while this object lives.
    CQuorStats* Stats() override { return &m_stats; }

    std::string m_user, m_exe;
    CQuorStats m_stats;
};

std::string StoredCode(CTestLanguage& l)
{
    // Looks in the store object and not in its file. The text for a missing key tells it apart
    // from a stored code that is empty.
    CQuorStats::Value* v = l.m_stats.Find(Name("__Quor_Language_quorlanguage"));
    return v ? Narrow(v->stringValue) : "(none)";
}
} // namespace

TEST(QuorLanguageTable, LinesGiveTheirNumberedTexts)
{
    // The table is as long as the highest accepted number plus one, with empty texts in the gaps:
    // 0, 1 and 3 give four entries, and 11 gives twelve. A number counts only at the very start of
    // a line, and those too large, such as 70000, are dropped without growing the table.
    const struct {
        const char* what;
        const char* text;
        std::vector<std::string> want;
    } cases[] = {
        {"well formed", "NAME=x\r\n0=zero\r\n1=one\r\n", {"zero", "one"}},
        {"a missing number is empty", "0=a\r\n1=b\r\n3=d\r\n", {"a", "b", "", "d"}},
        {"backslash n is a line break", "0=A\\nB\r\n", {"A\nB"}},
        {"last line without its line end", "0=a\r\n1=value 42", {"a", "value 42"}},
        {"1= is not found inside 11=",
         "11=eleven\r\n1=one\r\n",
         {"", "one", "", "", "", "", "", "", "", "", "", "eleven"}},
        {"out of order", "1=b\r\n0=a\r\n", {"a", "b"}},
        {"first of a repeated number wins", "0=a\r\n0=b\r\n", {"a"}},
        {"a huge number does not size the table", "0=a\r\n99999999999=x\r\n70000=y\r\n", {"a"}},
        {"header and junk lines are ignored", "NAME=1=2\r\nx0=q\r\n 1=s\r\n-1=t\r\n0=ok", {"ok"}},
        {"bare line ends", "0=a\n1=b\n", {"a", "b"}},
        {"empty text", "", {}},
    };
    for (const auto& c : cases) {
        CTorvelStringArray table;
        CQuorLanguage::ParseTable(Name(c.text), table);
        std::vector<std::string> got;
        for (int i = 0; i < table.Count(); ++i) got.push_back(Narrow(table.At(i)));
        EXPECT_EQ(c.want, got) << c.what;
    }
}

TEST(QuorLanguageTable, HeaderFlagsAndBounds)
{
    // Expected flags and special are 0 where the header sets nothing, including the row that
    // fails. SPECIAL_CHARS=3 is reported as 1: the number is reduced to a yes or no.
    const struct {
        const char* what;
        std::string text;
        int result, flags, special;
    } cases[] = {
        {"right to left names both bits", Header("Arabic", "ar-sa", "TE_TEXT_RIGHT_TO_LEFT"), TE_OK,
         CQuorLanguage::TE_TEXT_RIGHT | CQuorLanguage::TE_TEXT_RIGHT_TO_LEFT, 0},
        {"centre", Header("x", "y", "TE_BLT_CENTER_Y"), TE_OK, CQuorLanguage::TE_BLT_CENTER_Y, 0},
        {"special characters", "NAME=n\r\nSPECIAL_CHARS=3\r\n", TE_OK, 0, 1},
        {"no NAME= is no pack", "CODE=en\r\n", TE_ERR_MALFORMED, 0, 0},
    };
    for (const auto& c : cases) {
        CQuorLanguage::Pack pack;
        EXPECT_EQ(c.result, CQuorLanguage::ParseHeader(Name(c.text.c_str()), pack)) << c.what;
        EXPECT_EQ(c.flags, pack.flags) << c.what;
        EXPECT_EQ(c.special, pack.specialChars) << c.what;
    }
    CQuorLanguage::Pack pack;
    const std::string huge = "NAME=" + std::string(10000, 'n') + "\r\nCODE=en\r\n";
    ASSERT_EQ(TE_OK, CQuorLanguage::ParseHeader(Name(huge.c_str()), pack));
    // The name of 10000 characters is cut at the limit, and the rest of its line is skipped, so
    // CODE on the next line is still read.
    EXPECT_EQ(CQuorLanguage::kMaxHeaderValue, pack.name.Length());
    EXPECT_EQ("en", Narrow(pack.code));
}

TEST(QuorLanguageFormat, FillsOnlyTheNamedPlaceholders)
{
    using A = CQuorLanguage::Arg;
    // A placeholder takes an argument only if the types agree. In "%d %s" with one text, %d stays
    // as written and does not use the text up, so %s still gets it. Inserted text is not scanned
    // again, and %% becomes a single percent sign even without arguments.
    const struct {
        const char* what;
        const char* pattern;
        std::initializer_list<A> args;
        const char* want;
    } cases[] = {
        {"countdown", "Close in %d s", {A(5)}, "Close in 5 s"},
        {"two texts", "%s version %s", {A("Thornet"), A("1.0")}, "Thornet version 1.0"},
        {"percent sign", "100%% sure", {}, "100% sure"},
        {"no argument leaves the placeholder", "%d and %s", {}, "%d and %s"},
        {"a text argument does not fill %d", "%d %s", {A("x")}, "%d x"},
        {"other conversions stand as they are", "%x %n %08d %", {A(1)}, "%x %n %08d %"},
        {"surplus arguments are ignored", "plain", {A(1), A("y")}, "plain"},
        {"an argument's own percent is not read", "%s", {A("%d%s")}, "%d%s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, Narrow(CQuorLanguage::FormatText(Name(c.pattern), c.args))) << c.what;
}

TEST(QuorLanguagePacks, EnglishLoadsAndIsStored)
{
    CTestLanguage l("en");
    ASSERT_NO_FATAL_FAILURE(MakeLanguagePack(l.m_exe, "quorlanguage", "en",
                                             Header("English", "en") + "0=Hello\r\n1=Bye\r\n"));
    // Nothing is stored yet, so English is chosen and its code is written to the store.
    ASSERT_EQ(TE_OK, l.Init(nullptr, Name("quorlanguage")));
    EXPECT_EQ("Hello", Narrow(l.GetString(0)));
    // The table holds numbers 0 and 1; a number on either side of it gives a fixed marker text and
    // not an error.
    EXPECT_EQ("X-X", Narrow(l.GetString(-1)));
    EXPECT_EQ("X-X", Narrow(l.GetString(2)));
    EXPECT_EQ("en", StoredCode(l));
    // A language can be asked for by its display name as well as its code, in any case of letters.
    EXPECT_EQ(TE_OK, l.LoadStrings(Name("ENGLISH"))); // already current
}

TEST(QuorLanguagePacks, OnlyFinnishFailsWithNotFound)
{
    CTestLanguage l("fi");
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_exe, "quorlanguage", "fi", Header("Suomi", "fi") + "0=Hei\r\n"));
    // A Finnish pack alone does not make up for the missing English one. The store is still set to
    // en, although nothing was loaded.
    EXPECT_EQ(TE_ERR_NOT_FOUND, l.Init(nullptr, Name("quorlanguage")));
    EXPECT_EQ("en", StoredCode(l));
    // With no pack at all the result is the same.
    CTestLanguage none("none");
    EXPECT_EQ(TE_ERR_NOT_FOUND, none.Init(nullptr, Name("quorlanguage")));
}

TEST(QuorLanguagePacks, PerUserPackWinsAndDownloadedCodesAreListed)
{
    CTestLanguage l("user");
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_exe, "quorlanguage", "en", Header("English", "en") + "0=old\r\n"));
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_user, "quorlanguage", "en", Header("English", "en") + "0=new\r\n"));
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_user, "quorlanguage", "de", Header("Deutsch", "de") + "0=Hallo\r\n"));
    // The stored code decides which language Init loads, so it is set first. The German pack
    // exists only in the per-user folder.
    l.m_stats.Add(Name("__Quor_Language_quorlanguage"))->SetString(Name("de"));
    ASSERT_EQ(TE_OK, l.Init(nullptr, Name("quorlanguage")));
    EXPECT_EQ("Hallo", Narrow(l.GetString(0)));
    ASSERT_EQ(TE_OK, l.LoadStrings(Name("en")));
    // English is in both folders, and the per-user text wins over "old".
    EXPECT_EQ("new", Narrow(l.GetString(0)));
    EXPECT_EQ(1, l.HasPack(Name("deutsch")));
    // The two English files count as one pack, which makes two with German.
    EXPECT_EQ(2, l.GetPackCount());
}

TEST(QuorLanguagePacks, CodesThatLeaveTheFolderAreRefused)
{
    CTestLanguage l("unsafe");
    // The code becomes part of a file name, so one with a slash, a backslash or two dots could
    // point outside the pack folder. AddPack refuses it and leaves the list as it was.
    for (const char* code : {"../en", "a/b", "a\\b", "..", ""}) {
        EXPECT_EQ(TE_ERR_ARGUMENT, l.AddPack(Name(code))) << code;
        EXPECT_EQ(0, l.IsPackKnown(Name(code))) << code;
    }
}

TEST(QuorLanguagePacks, AReplacedCurrentPackIsReadAgain)
{
    CTestLanguage l("update");
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_exe, "quorlanguage", "en", Header("English", "en") + "0=first\r\n"));
    ASSERT_EQ(TE_OK, l.Init(nullptr, Name("quorlanguage")));
    // Copied as text now, because the entry itself is changed by the reload below.
    const std::string oldMd5 = Narrow(l.GetCurrentPack()->md5);
    // The same checksum means no download is needed, whatever the case of the code; a different
    // checksum or an unknown code means it is.
    EXPECT_EQ(0, l.NeedsPack(Name("EN"), l.GetCurrentPack()->md5));
    EXPECT_EQ(1, l.NeedsPack(Name("en"), Name("0123")));
    EXPECT_EQ(1, l.NeedsPack(Name("xx"), Name("")));

    // The server's copy lands in the per-user folder.
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_user, "quorlanguage", "en", Header("English", "en") + "0=second\r\n"));
    ASSERT_EQ(1, l.IsPackKnown(Name("en")));
    // Reads the header again for an entry already in the list. Its checksum changes, and its path
    // moves from the executable's folder to the per-user one.
    l.ReloadPackHeader(Name("en"));
    EXPECT_NE(oldMd5, Narrow(l.GetPack(0)->md5));
    EXPECT_EQ(ScratchPath(l.m_user + "/quorlanguage_en.tvp"), Narrow(l.GetPack(0)->path));
    // English is already the current language, so the call must notice the changed pack and not
    // return early.
    ASSERT_EQ(TE_OK, l.LoadStrings(Name("en")));
    EXPECT_EQ("second", Narrow(l.GetString(0)));
}

// Sorting by name alone would give Arabic, English, Suomi, Zarabic. Zarabic in second place shows
// that the reading direction is compared before the name. None of these headers sets a flag, so
// the direction cannot come from FLAGS.
TEST(QuorLanguagePacks, SortPutsRightToLeftFirstThenTheKey)
{
    CTestLanguage l("sort");
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_exe, "quorlanguage", "fi", Header("Suomi", "fi") + "0=a\r\n"));
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_exe, "quorlanguage", "en", Header("English", "en") + "0=a\r\n"));
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_exe, "quorlanguage", "ar-sa", Header("Arabic", "ar-sa") + "0=a\r\n"));
    // The code differs from the one above only in case, and both packs stay in the list.
    ASSERT_NO_FATAL_FAILURE(MakeLanguagePack(l.m_user, "quorlanguage", "ar-SA",
                                             Header("Zarabic", "AR-SA") + "0=a\r\n"));
    ASSERT_EQ(TE_OK, l.Init(nullptr, Name("quorlanguage")));
    l.SortPacks(CQuorLanguage::kSortByName);
    CTorvelStringArray names;
    l.GetPackNames(names);
    std::vector<std::string> got;
    for (int i = 0; i < names.Count(); ++i) got.push_back(Narrow(names.At(i)));
    // Both right-to-left packs keep their order (probed, then listed from the per-user folder).
    EXPECT_EQ((std::vector<std::string>{"Arabic", "Zarabic", "English", "Suomi"}), got);
}

TEST(QuorLanguagePacks, PacksBesideTheExecutableOutsideTheProbeListAreOfferedOnce)
{
    CTestLanguage l("installed");
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_exe, "quorlanguage", "en", Header("English", "en") + "0=Hello\r\n"));
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_exe, "quorlanguage", "de", Header("Deutsch", "de") + "0=alt\r\n"));
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_exe, "quorlanguage", "es", Header("Espanol", "es") + "0=Hola\r\n"));
    // The server's newer German, and a pack of another base name beside it.
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_user, "quorlanguage", "de", Header("Deutsch", "de") + "0=neu\r\n"));
    ASSERT_NO_FATAL_FAILURE(
        MakeLanguagePack(l.m_exe, "thornetlanguage", "it", Header("Italiano", "it") + "0=x\r\n"));
    // German is not among the probed codes, so the folders must be searched before the stored
    // language is loaded.
    l.m_stats.Add(Name("__Quor_Language_quorlanguage"))->SetString(Name("de"));
    ASSERT_EQ(TE_OK, l.Init(nullptr, Name("quorlanguage")));
    CTorvelStringArray codes;
    l.GetPackCodes(codes);
    std::vector<std::string> got;
    for (int i = 0; i < codes.Count(); ++i) got.push_back(Narrow(codes.At(i)));
    // The probed codes first, then the others found in either folder, each once.
    EXPECT_EQ((std::vector<std::string>{"en", "es", "de"}), got);
    // The newer German text in the per-user folder is used, although the installed one was there
    // as well.
    EXPECT_EQ("neu", Narrow(l.GetString(0)));
    EXPECT_EQ(ScratchPath(l.m_user + "/quorlanguage_de.tvp"), Narrow(l.GetCurrentPack()->path));
    // The Italian pack has another base name, so this language object does not offer it.
    EXPECT_EQ(0, l.HasPack(Name("Italiano")));
}
