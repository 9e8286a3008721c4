/*
 * Checks how a translation source becomes the text of a language pack, first on the reader class
 * and then on the langpack program. Read takes the whole source, refuses it with a message or
 * keeps its header and texts; a source that was read can then be compared with a reference by
 * MatchPlaceholders and turned into pack bytes by ToPackText. The program tests write their
 * sources into the working directory, run the tool through the shell and look at its exit status,
 * its error output and the pack it leaves. Their last step ties both halves together by finding
 * ToPackText's bytes inside the written pack.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "tools/langpack/LanguageSource.h"

namespace {

// The smallest header Read accepts: four lines in this order, with FLAGS allowed to be empty.
// Cases about texts append to it, so that the header cannot be what is refused.
const std::string kHeader = "NAME=English\nCODE=en\nFLAGS=\nSPECIAL_CHARS=0\n";

struct Refusal {
    const char* what;
    // A std::string because most rows build it from kHeader or a repeated character.
    std::string source;
    const char* message; // part of the error
};

TEST(LanguageSource, RefusesWhatThePackReaderWouldMisread)
{
    // Rows depart from a sound source in one point, so the expected message names the rule that
    // was broken. Texts must count up from 0 without gaps, which is why a repeated 0 is reported
    // as "text 0 where 1" comes next. In the UTF-8 rows, C3 opens a two-byte sequence that the
    // newline breaks off, and C0 AF is a two-byte spelling of "/", a character that fits in one.
    const Refusal cases[] = {
        {"no header", "0=Hello\n", "expected NAME="},
        {"header out of order", "CODE=en\nNAME=English\nFLAGS=\nSPECIAL_CHARS=0\n0=a\n",
         "expected NAME="},
        {"header cut short", "NAME=English\nCODE=en\n", "header is incomplete"},
        {"empty name", "NAME=\nCODE=en\nFLAGS=\nSPECIAL_CHARS=0\n0=a\n", "NAME is empty"},
        {"empty code", "NAME=English\nCODE=\nFLAGS=\nSPECIAL_CHARS=0\n0=a\n", "CODE is empty"},
        {"code with a path", "NAME=English\nCODE=../en\nFLAGS=\nSPECIAL_CHARS=0\n0=a\n",
         "CODE holds"},
        {"unknown flag", "NAME=English\nCODE=en\nFLAGS=TE_TEXT_LEFT\nSPECIAL_CHARS=0\n0=a\n",
         "unknown flag"},
        {"special chars not a number", "NAME=English\nCODE=en\nFLAGS=\nSPECIAL_CHARS=x\n0=a\n",
         "SPECIAL_CHARS"},
        {"name too long for the reader",
         "NAME=" + std::string(4096, 'a') + "\nCODE=en\nFLAGS=\nSPECIAL_CHARS=0\n0=a\n",
         "too long"},
        {"no texts", kHeader, "no texts"},
        {"not starting at 0", kHeader + "1=a\n", "text 1 where 0 comes next"},
        {"a gap", kHeader + "0=a\n1=b\n3=d\n", "text 3 where 2 comes next"},
        {"out of order", kHeader + "0=a\n2=c\n1=b\n", "text 2 where 1"},
        {"repeated", kHeader + "0=a\n0=b\n", "text 0 where 1"},
        {"leading zero", kHeader + "0=a\n01=b\n", "expected a text number"},
        {"no equals", kHeader + "0=a\n1 b\n", "expected a text number"},
        {"letters for a number", kHeader + "x=a\n", "expected a text number"},
        {"huge number", kHeader + "0=a\n99999999999=b\n", "expected a text number"},
        {"empty text", kHeader + "0=a\n1=\n", "text 1 is empty"},
        {"placeholder %x", kHeader + "0=%x apples\n", "placeholder other than"},
        {"placeholder %i", kHeader + "0=%i apples\n", "placeholder other than"},
        {"width in a placeholder", kHeader + "0=%5d apples\n", "placeholder other than"},
        {"lone % at the end", kHeader + "0=100%\n", "placeholder other than"},
        {"carriage return inside", kHeader + "0=a\rb\n", "carriage return"},
        {"bad UTF-8", kHeader + "0=caf\xC3\n", "not UTF-8"},
        {"overlong UTF-8", kHeader + "0=\xC0\xAF\n", "not UTF-8"},
    };
    for (const Refusal& c : cases) {
        CLanguageSource source;
        std::string error;
        EXPECT_FALSE(source.Read(c.source, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(LanguageSource, RefusesPlaceholdersOtherThanTheReferences)
{
    CLanguageSource reference;
    std::string error;
    // The pattern to match: one %d in text 0, two %s in text 1 and none in text 2.
    ASSERT_TRUE(reference.Read(kHeader + "0=%d left\n1=%s and %s\n2=Hi\n", &error)) << error;
    struct Case {
        const char* what;
        std::string texts;
        bool accepted;
    };
    // Words may differ freely but each text needs its reference's placeholders in number and kind.
    // "100%%" is accepted against "Hi" because a doubled percent sign stands for the sign itself.
    // The count of texts has to agree as well, in both directions.
    const Case cases[] = {
        {"same placeholders", "0=noch %d\n1=%s und %s\n2=Hallo 100%%\n", true},
        {"one missing", "0=noch\n1=%s und %s\n2=Hallo\n", false},
        {"swapped kinds", "0=%s left\n1=%s and %s\n2=Hi\n", false},
        {"one too many", "0=%d left\n1=%s and %s %s\n2=Hi\n", false},
        {"an extra in a plain text", "0=%d left\n1=%s and %s\n2=Hi %d\n", false},
        {"a text fewer", "0=%d left\n1=%s and %s\n", false},
        {"a text more", "0=%d left\n1=%s and %s\n2=Hi\n3=More\n", false},
    };
    for (const Case& c : cases) {
        CLanguageSource source;
        // Each translation is valid by itself and must be read without error; the mismatch shows
        // only in the comparison below.
        ASSERT_TRUE(
            source.Read("NAME=Deutsch\nCODE=de\nFLAGS=\nSPECIAL_CHARS=0\n" + c.texts, &error))
            << c.what << ": " << error;
        EXPECT_EQ(source.MatchPlaceholders(reference, &error), c.accepted) << c.what;
    }
}

TEST(LanguageSource, WritesUtf16LittleEndianLinesWithCrLf)
{
    CLanguageSource source;
    std::string error;
    // The input mixes what Read tolerates: a comment, a blank line, and one line ending in CR LF
    // among plain LF ones. The doubled backslash puts a backslash and an n into the source, not a
    // line break.
    ASSERT_TRUE(source.Read("# a comment\n\nNAME=Français\r\nCODE=fr\nFLAGS=TE_TEXT_RIGHT | "
                            "TE_BLT_CENTER_Y\nSPECIAL_CHARS=1\n0=Déjà\\nvu\n1=\xF0\x9F\x99\x82\n",
                            &error))
        << error;
    const std::string text = source.ToPackText();
    // Comment and blank line are gone, each line ends in CR LF, and the backslash with its n is
    // passed on as two characters. No byte order mark comes first. U+1F642 lies beyond 16 bits, so
    // it becomes the pair D83D DE42, in bytes 3D D8 42 DE.
    std::u16string expected = u"NAME=Français\r\nCODE=fr\r\nFLAGS=TE_TEXT_RIGHT | TE_BLT_CENTER_Y"
                              u"\r\nSPECIAL_CHARS=1\r\n0=Déjà\\nvu\r\n1=\U0001F642\r\n";
    std::string bytes;
    // Splits each unit by hand, low byte first, so the expected bytes do not depend on the byte
    // order of the machine running the test.
    for (char16_t u : expected) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    EXPECT_EQ(text, bytes);
    EXPECT_EQ(source.Texts().size(), 2u);
}

} // namespace

namespace {

// A file that cannot be opened reads as an empty string, so callers see a missing file as missing
// text, not as an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before a tool is started on the file.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Returns the tool's exit status, or -1 when it did not exit by itself, as after a signal. The
// arguments go through the shell unquoted. Each run overwrites run.out and run.err, so they must
// be read before the next run.
int RunLangPack(const std::string& arguments)
{
    const std::string tool = std::string(THORNET_BINARY_DIR) + "/bin/langpack";
    const int status = std::system((tool + " " + arguments + " > run.out 2> run.err").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LangPackTool, WritesAPackOnlyForASoundSource)
{
    WriteFile("good.txt", kHeader + "0=Hello %s\n1=Bye\n");
    WriteFile("bad.txt", kHeader + "0=Hello %x\n");
    WriteFile("other.txt", "NAME=Suomi\nCODE=fi\nFLAGS=\nSPECIAL_CHARS=0\n0=Hei\n1=Moi\n");
    // Packs left by an earlier run would make the existence check below pass or fail wrongly.
    std::remove("good.tvp");
    std::remove("bad.tvp");
    std::remove("other.tvp");
    struct Case {
        const char* what;
        std::string arguments;
        const char* output;
        int status;
    };
    // Status 1 is a source that was refused or not found, 2 a command line that is incomplete.
    // other.txt is sound alone but its "Hei" lacks the %s of good.txt's text 0, so it fails only
    // through --reference.
    const Case cases[] = {
        {"a sound source", "good.txt good.tvp", "good.tvp", 0},
        {"a bad placeholder", "bad.txt bad.tvp", "bad.tvp", 1},
        {"placeholders other than the reference's", "other.txt other.tvp --reference good.txt",
         "other.tvp", 1},
        {"a missing source", "missing.txt missing.tvp", "missing.tvp", 1},
        {"no output named", "good.txt", nullptr, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunLangPack(c.arguments), c.status) << c.what << ": " << ReadFile("run.err");
        // The usage case names no pack, and a null name must not reach the stream below.
        if (!c.output) continue;
        const bool exists = std::ifstream(c.output).good();
        EXPECT_EQ(exists, c.status == 0) << c.what;
        if (c.status != 0) {
            EXPECT_NE(ReadFile("run.err").find("langpack:"), std::string::npos) << c.what;
        }
    }
    // The pack's first entry is the source's text as the reader wants it.
    CLanguageSource source;
    std::string error;
    ASSERT_TRUE(source.Read(kHeader + "0=Hello %s\n1=Bye\n", &error));
    // Finding the text as one unbroken run of bytes also shows that the pack stores it
    // uncompressed.
    const std::string pack = ReadFile("good.tvp");
    EXPECT_NE(pack.find(source.ToPackText()), std::string::npos);
}

} // namespace
