/*
 * Exercises the settings reader on text held in memory, from single lines up to typed lookups by
 * section and key. A lookup finds a section header, reads on from there and stops at the next
 * header, returning the caller's fallback when the key is absent. The reader's position is shared
 * state: a section search moves it, and an empty section name depends on the section found before.
 * The fixture opens one sample text for the lookup tests, while the later tests build their own
 * input to reach line-end, length and unopened cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/TorvelIniFile.h"
#include "tests/support/TestText.h"

namespace {

// Shortens the conversion of literals in the tables below.
CTorvelString S(const char* text) { return CTorvelString(text); }

// A settings file in the shape the system ships, with comments and mixed line ends.
const char kSettings[] = "; display\r\n"
                         "[GRAPHICS]\r\n"
                         "resx=800\r\n"
                         "resy = 480\r\n"
                         "// fullscreen=0\r\n"
                         "fullscreen=1\r\n"
                         "\r\n"
                         "[AUDIO]\n"
                         "frequency  =  22050\n"
                         ";bps=8\n"
                         "bps=16\n"
                         "channels=2\n"
                         "\n\n"
                         "[NETWORK]\n"
                         "server=\"support.example.net\"\n"
                         "port=5000\n"
                         "title=\"[beta] build\"\n"
                         "motd=\"no closing quote\n"
                         "plain=text\n"
                         "[XAUDIO]\n"
                         "only_here=7\n"
                         "label=\"later\"\n";

class IniFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text is a member declared before the reader, so the bytes are still alive when the
        // reader is destroyed.
        text = kSettings;
        ASSERT_EQ(ini.OpenMemory(text.data(), static_cast<int>(text.size()), TE_FILE_READ), TE_OK);
    }
    std::string text;
    CTorvelIniFile ini;
};

TEST_F(IniFixture, IntegerLookups)
{
    // Where a key should be found, the fallback differs from the expected value, so a failed
    // lookup cannot pass by accident. For fullscreen, 9 is neither the commented 0 nor the active
    // 1.
    struct {
        const char* section;
        const char* key;
        int fallback;
        int expect;
    } cases[] = {
        {"GRAPHICS", "resx", 0, 800},
        {"GRAPHICS", "resy", 0, 480},     // blanks around '='
        {"GRAPHICS", "fullscreen", 9, 1}, // the commented line above does not count
        {"AUDIO", "frequency", 44100, 22050},
        {"AUDIO", "bps", 0, 16},
        {"AUDIO", "missing", 44100, 44100},
        {"NETWORK", "port", 0, 5000},     // "server" holds "port" inside its value
        {"NETWORK", "only_here", -1, -1}, // a key of a later section is not taken
        {"NOSUCH", "resx", 17, 17},
        {"GRAPHICS", "", 3, 3},
        {"DIO", "channels", 0, 2}, // a header holding the name is found
        {"AUDIO", "only_here", 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.GetInt(S(c.section), S(c.key), c.fallback), c.expect);
    }
    // The same digits read as a float; the fallback 1.0 would show a failed search.
    EXPECT_FLOAT_EQ(ini.GetFloat(S("AUDIO"), S("frequency"), 1.0f), 22050.0f);
}

TEST_F(IniFixture, TextLookups)
{
    // Only a quoted value counts as text, and the quotes are stripped. A missing closing quote is
    // tolerated, but a missing opening one gives the fallback.
    struct {
        const char* section;
        const char* key;
        const char* expect;
    } cases[] = {
        {"NETWORK", "server", "support.example.net"},
        {"NETWORK", "title", "[beta] build"},    // a '[' inside a value is not a header
        {"NETWORK", "motd", "no closing quote"}, // runs to the end of the line
        {"NETWORK", "plain", "fallback"},        // no quote: not found
        {"NETWORK", "label", "fallback"},        // only a later section holds it
        {"XAUDIO", "label", "later"},
        {"NETWORK", "serv", "fallback"}, // a key is matched whole
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // A fresh string for every row keeps an earlier result from hiding a lookup that writes
        // nothing.
        CTorvelString out;
        ini.GetString(&out, S(c.section), S(c.key), S("fallback"));
        EXPECT_EQ(Narrow(out), c.expect);
    }
}

TEST_F(IniFixture, EmptySectionContinuesFromTheLastOneFound)
{
    // This call has to come first, because it selects the section that the empty names below refer
    // to.
    EXPECT_EQ(ini.GetInt(S("AUDIO"), S("bps"), 0), 16);
    EXPECT_EQ(ini.GetInt(S(""), S("channels"), 0), 2);
    // resx belongs to GRAPHICS, which lies before the current section, so the search neither goes
    // back nor starts over.
    EXPECT_EQ(ini.GetInt(S(""), S("resx"), -1), -1);
    // A reader that has not found any section yet starts at the top, so the 4 before the first
    // header is taken and not the 5 inside [A].
    CTorvelIniFile fresh;
    std::string other = "top=4\n[A]\ntop=5\n";
    ASSERT_EQ(fresh.OpenMemory(other.data(), static_cast<int>(other.size()), TE_FILE_READ), TE_OK);
    EXPECT_EQ(fresh.GetInt(S(""), S("top"), 0), 4) << "before any section, from the start";
}

TEST_F(IniFixture, FirstMatchingHeaderWins)
{
    // Both AUDIO and XAUDIO hold "AUDIO"; the first in the text is taken.
    EXPECT_EQ(ini.FindSection(S("AUDIO")), 1);
    CTorvelString line;
    ASSERT_EQ(ini.ReadLine(&line), 1);
    EXPECT_EQ(Narrow(line), "frequency  =  22050");
    // An empty name matches no header, although an empty string is contained in every text.
    EXPECT_EQ(ini.FindSection(S("")), 0);
    EXPECT_EQ(ini.FindSection(S("MISSING")), 0);
}

TEST(TorvelIniFile, LineEndsReadAlike)
{
    // CR LF, a lone LF and a lone CR each end a line, blank lines are skipped, and the last line
    // needs no ending.
    const char* variants[] = {"a=1\r\nb=2\r\n", "a=1\nb=2\n", "a=1\rb=2", "a=1\n\n\r\nb=2"};
    for (const char* v : variants) {
        SCOPED_TRACE(v);
        std::string text = v;
        CTorvelIniFile ini;
        ASSERT_EQ(ini.OpenMemory(text.data(), static_cast<int>(text.size()), TE_FILE_READ), TE_OK);
        CTorvelString line;
        ASSERT_EQ(ini.ReadLine(&line), 1);
        EXPECT_EQ(Narrow(line), "a=1");
        ASSERT_EQ(ini.ReadLine(&line), 1);
        EXPECT_EQ(Narrow(line), "b=2");
        EXPECT_EQ(ini.ReadLine(&line), 0);
    }
}

TEST(TorvelIniFile, LongLinesAndZeroBytesNeverRepeat)
{
    // The run exceeds the line limit by 200, so it is handed out in two pieces. The explicit
    // length of 5 keeps the zero byte that the literal starts with.
    std::string text(TE_INI_LINE_MAX + 200, 'k');
    text += std::string("\0x=3\n", 5);
    CTorvelIniFile ini;
    ASSERT_EQ(ini.OpenMemory(text.data(), static_cast<int>(text.size()), TE_FILE_READ), TE_OK);
    CTorvelString line;
    int total = 0, lines = 0;
    // The bound of 10 ends the loop if the reader ever returns the same data again.
    while (ini.ReadLine(&line) && lines < 10) {
        total += line.Length();
        ++lines;
    }
    // The two pieces of the long run and "x=3" make three lines. The zero byte acts as a line end,
    // so neither it nor the newline adds to the total.
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(total, TE_INI_LINE_MAX + 200 + 3);
    // Reaching the end shows that no bytes were left behind or read twice.
    EXPECT_EQ(ini.Tell(), static_cast<int>(text.size()));
}

TEST(TorvelIniFile, UnopenedReaderGivesDefaults)
{
    // Without an open file, a named section and an empty one both lead to the fallback instead of
    // an error.
    CTorvelIniFile ini;
    EXPECT_EQ(ini.GetInt(S("AUDIO"), S("bps"), 16), 16);
    CTorvelString out;
    ini.GetString(&out, S(""), S("server"), S("none"));
    EXPECT_EQ(Narrow(out), "none");
}

} // namespace
