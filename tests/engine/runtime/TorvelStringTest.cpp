/*
 * Pins down the exact behaviour of the 16-bit string class: construction, comparison, editing,
 * formatting, scanning, UTF-8 conversion and the stream form. Each test stands alone, and several
 * walk a table, building a fresh string per row and comparing it through the class's own equality.
 * Utf8 and PrintTo turn a string into readable text for failure messages. Two rules recur: an
 * empty string has no buffer and returns null from Data, and text built or formatted past
 * TE_STRING_MAX_LENGTH is cut at that length.
 */
#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Utf8(const CTorvelString& s)
{
    // The first call asks for the size and the second fills the buffer. The size counts the
    // terminator, so it is 1 for an empty string and pop_back has a character to remove.
    std::string out(static_cast<size_t>(s.ToUtf8(nullptr, 0)), '\0');
    s.ToUtf8(out.data(), static_cast<int>(out.size()));
    out.pop_back();
    return out;
}

} // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into the unnamed
// namespace; that is why it stands outside it.
void PrintTo(const CTorvelString& s, std::ostream* os) { *os << '"' << Utf8(s) << '"'; }

TEST(TorvelString, EmptyStringHasNoBuffer)
{
    CTorvelString empty;
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(empty.Data(), nullptr);
    CTorvelString copy(empty);
    EXPECT_EQ(copy.Data(), nullptr);
    CTorvelString fromEmptyLiteral(L"");
    EXPECT_EQ(fromEmptyLiteral.Data(), nullptr);
    // The cast picks the narrow constructor; a bare nullptr would fit the wide and 16-bit pointer
    // constructors equally well.
    CTorvelString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.Data(), nullptr);
    EXPECT_EQ(empty.Allocate(1), nullptr);
}

TEST(TorvelString, SourcesNarrowAndWiden)
{
    // One wide element becomes one 16-bit unit and no surrogate pair is made, so the length below
    // is 2 and not 3.
    const wchar_t wide[] = {0x1F600, 0x41, 0};
    CTorvelString w(wide);
    ASSERT_EQ(w.Length(), 2);
    EXPECT_EQ(w.Data()[0], 0xF600); // only the low 16 bits stay
    // Narrow bytes widen as unsigned values and are not decoded as UTF-8. Sign extension would
    // turn 0xE9 into 0xFFE9.
    CTorvelString c("\xE9t\xE9");
    ASSERT_EQ(c.Length(), 3);
    EXPECT_EQ(c.Data()[0], 0xE9);
    CTorvelString u(u"\u20ACx");
    EXPECT_EQ(u.Data()[0], 0x20AC);
}

TEST(TorvelString, ZeroTerminatedTextIsCutAtTheLimit)
{
    // Ten characters over the limit. The constructor and TorvelStrLen must stop at the same place,
    // so both are checked against the same text.
    std::string longText(TE_STRING_MAX_LENGTH + 10, 'a');
    CTorvelString s(longText.c_str());
    EXPECT_EQ(s.Length(), TE_STRING_MAX_LENGTH);
    EXPECT_EQ(TorvelStrLen(longText.c_str()), TE_STRING_MAX_LENGTH);
    EXPECT_EQ(TorvelStrLen(nullptr), 0);
    EXPECT_EQ(TorvelStrLen16(u"abc"), 3);
    EXPECT_EQ(TorvelStrLen32(L"ab"), 2);
}

TEST(TorvelString, CompareOrdersPrefixesFirst)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    };
    // Results are exactly -1, 0 or 1, not just a sign. The 0xFFFF row shows that units compare as
    // unsigned: as a signed 16-bit value it would be -1 and sort before 'a'.
    const Case cases[] = {
        {L"abc", L"abcd", -1}, {L"abcd", L"abc", 1}, {L"", L"a", -1}, {L"a", L"", 1},
        {L"", L"", 0},         {L"abc", L"abc", 0},  {L"b", L"a", 1}, {L"\xFFFF", L"a", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTorvelString(c.a).Compare(CTorvelString(c.b)), c.expected) << (int)(c.a[0]);
    EXPECT_EQ(CTorvelString(L"HeLLo").CompareNoCase(CTorvelString(L"hello")), 0);
    EXPECT_EQ(CTorvelString(L"\xC0").CompareNoCase(CTorvelString(L"\xE0")), 0);
}

TEST(TorvelString, CaseMappingCoversLatin1Letters)
{
    // The rows sit on the edges of the mapped range. 0xC0 and 0xD6 gain 0x20 and become 0xE0 and
    // 0xF6, while 0xBF and 0xD7 just outside stay. 0xDE stays as well, although Latin-1 has a
    // lower-case partner for it at 0xFE; ToUpper leaves 0xFE alone in the same way.
    CTorvelString lower(L"AZ\xC0\xD6\xBF\xD7\xDE");
    lower.ToLower();
    EXPECT_EQ(lower, CTorvelString(L"az\xE0\xF6\xBF\xD7\xDE"));
    CTorvelString upper(L"az\xE0\xF6\xF7\xFE");
    upper.ToUpper();
    EXPECT_EQ(upper, CTorvelString(L"AZ\xC0\xD6\xF7\xFE"));
}

TEST(TorvelString, SearchesAndAffixes)
{
    CTorvelString s(L"abab");
    EXPECT_EQ(s.EndsWith(CTorvelString(L"ab")), 1);
    EXPECT_EQ(s.StartsWith(CTorvelString(L"ab")), 1);
    // An empty prefix does not count as a match, unlike in many string libraries.
    EXPECT_EQ(s.StartsWith(CTorvelString()), 0);
    EXPECT_EQ(CTorvelString().StartsWith(CTorvelString(L"a")), 0);
    // Find takes the first index to try. A start of 1 skips the match at 0 and gives 2, a negative
    // start acts as 0, and a start past the end finds nothing.
    EXPECT_EQ(s.Find(CTorvelString(L"ab"), 1), 2);
    EXPECT_EQ(s.Find(CTorvelString(L"ab"), -4), 0);
    EXPECT_EQ(s.Find(CTorvelString(L"ab"), 5), -1);
    EXPECT_EQ(s.Find(CTorvelString(L"ababa"), 0), -1);
    EXPECT_EQ(s.FindChar(u'b', 2), 3);
    EXPECT_EQ(s.FindChar(0, 0), 4); // the terminator is examined too
    // For the reverse search a negative start means the end of the text. From index 2, which holds
    // 'a', the search for 'b' walks down to index 1.
    EXPECT_EQ(s.FindCharReverse(u'a', -1), 2);
    EXPECT_EQ(s.FindCharReverse(u'b', 2), 1);
    EXPECT_EQ(s.FindCharReverse(u'z', -1), -1);
}

TEST(TorvelString, EditingInPlace)
{
    CTorvelString s(L"abc");
    s.SetAt(1, u'X');
    // Index 3 equals the length, so this would overwrite the terminator. Writes outside the
    // characters are ignored, as is the one at -1.
    s.SetAt(3, u'Y');
    s.SetAt(-1, u'Y');
    EXPECT_EQ(s, CTorvelString(L"aXc"));
    // Growing pads with spaces, shrinking cuts, and length 0 gives up the buffer.
    s.SetLength(5);
    EXPECT_EQ(s, CTorvelString(L"aXc  "));
    s.SetLength(2);
    EXPECT_EQ(s, CTorvelString(L"aX"));
    s.SetLength(0);
    EXPECT_EQ(s.Data(), nullptr);
    CTorvelString e;
    e.AppendChar(u'q');
    e.Append(CTorvelString(L"rs"));
    EXPECT_EQ(e, CTorvelString(L"qrs"));
}

TEST(TorvelString, SubstringIsClampedToTheSource)
{
    const CTorvelString s(L"hello");
    struct Case {
        int start;
        int count;
        const wchar_t* expected;
    };
    // A negative count means up to the end, and a count too large is cut to what is left. A
    // negative start becomes 0 without shortening the count: {-2, 2} gives "he", not an empty
    // text. A start at or past the end gives an empty string.
    const Case cases[] = {{1, 3, L"ell"}, {2, -1, L"llo"}, {0, 0, L""}, {3, 99, L"lo"},
                          {-2, 2, L"he"}, {9, 1, L""},     {5, -1, L""}};
    for (const Case& c : cases)
        EXPECT_EQ(CTorvelString(s, c.start, c.count), CTorvelString(c.expected))
            << c.start << "," << c.count;
    // Source and target are the same object, so the characters must be taken before the old buffer
    // is replaced.
    CTorvelString self(L"hello");
    self.InitSubstring(self, 1, 3);
    EXPECT_EQ(self, CTorvelString(L"ell"));
}

TEST(TorvelString, ReplaceAllSearchesAgainFromTheStart)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* find;
        const wchar_t* with;
        int count;
        const wchar_t* result;
    };
    // Where the replacement is not longer, text made by earlier replacements is searched too.
    // "abab" becomes "baab", then "baba", then "bbaa", which makes 3; one pass from left to right
    // would stop at "baba" with 2. Equal search and replacement texts count 0, as does an empty
    // search text; neither could otherwise come to an end.
    const Case cases[] = {
        {L"aaaa", L"aa", L"a", 3, L"a"},
        {L"a-b-c", L"-", L"+", 2, L"a+b+c"},
        {L"abc", L"b", L"b", 0, L"abc"},
        {L"abc", L"", L"x", 0, L"abc"},
        // A replacement holding the searched text ends after one pass.
        {L"a.b.c", L".", L"..", 2, L"a..b..c"},
        {L"xx", L"x", L"yxy", 2, L"yxyyxy"},
        {L"a<b<", L"<", L"&lt;", 2, L"a&lt;b&lt;"},
        {L"abab", L"ab", L"ba", 3, L"bbaa"},
    };
    for (const Case& c : cases) {
        CTorvelString s(c.text);
        EXPECT_EQ(s.ReplaceAll(CTorvelString(c.find), CTorvelString(c.with)), c.count)
            << Utf8(CTorvelString(c.text));
        EXPECT_EQ(s, CTorvelString(c.result));
    }
    // A longer replacement is not searched again, so rewriting that would make new
    // matches without end stops after one pass.
    CTorvelString growing(L"aaab");
    // The only match is at index 2. The result holds a new "ab" at index 1, made of an old 'a' and
    // the first new 'b', and it stays.
    EXPECT_EQ(growing.ReplaceAll(CTorvelString(L"ab"), CTorvelString(L"bbaa")), 1);
    EXPECT_EQ(growing, CTorvelString(L"aabbaa"));

    CTorvelString s(L"one two");
    // The return value is the index where the match was found, or -1, not a count.
    EXPECT_EQ(s.ReplaceFirst(CTorvelString(L"two"), CTorvelString(L"2")), 4);
    EXPECT_EQ(s, CTorvelString(L"one 2"));
    EXPECT_EQ(s.ReplaceFirst(CTorvelString(L"zzz"), CTorvelString(L"2")), -1);
}

TEST(TorvelString, IntegerText)
{
    struct Case {
        int value;
        int base;
        const wchar_t* expected;
    };
    // Bases 0 and 1 cannot express a number and fall back to 10. The smallest int is written as a
    // subtraction because 2147483648 does not fit an int literal; its sign cannot be dropped by
    // negating it as an int.
    const Case cases[] = {{-120, 10, L"-120"},
                          {0, 10, L"0"},
                          {255, 16, L"ff"},
                          {5, 2, L"101"},
                          {-2147483647 - 1, 10, L"-2147483648"},
                          {42, 0, L"42"},
                          {42, 1, L"42"}};
    for (const Case& c : cases) {
        CTorvelString s;
        s.SetInt(c.value, c.base);
        EXPECT_EQ(s, CTorvelString(c.expected)) << c.value;
    }
    CTorvelString u;
    u.SetUInt(4294967295u, 16);
    EXPECT_EQ(u, CTorvelString(L"ffffffff"));
}

TEST(TorvelString, FloatTextRoundsToTheLastDigit)
{
    struct Case {
        float value;
        int decimals;
        const wchar_t* expected;
    };
    // A whole value prints one decimal whatever was asked for, except that 0 decimals prints none.
    // Other values keep the full count even when rounding makes them whole: 1.999 gives "2.00".
    // Halves round away from zero, so 0.125 gives "0.13" where printf would usually give "0.12".
    // Negative zero keeps its sign, and 1e-20 prints like a whole zero.
    const Case cases[] = {
        {2.5f, 3, L"2.500"},
        {2.0f, 3, L"2.0"},
        {0.1f, 2, L"0.10"},
        {0.1f, 9, L"0.100000001"},
        {1234.5678f, 2, L"1234.57"},
        {1.0f, 0, L"1"},
        {-0.0f, 2, L"-0.0"},
        {1.999f, 2, L"2.00"},
        {0.125f, 2, L"0.13"},
        {-2.75f, 1, L"-2.8"},
        {2.5f, 0, L"3"},
        {0.5f, 9, L"0.500000000"},
        {3e9f, 1, L"3000000000.0"},
        {0.0001f, 3, L"0.000"},
        {1e-20f, 3, L"0.0"},
    };
    for (const Case& c : cases) {
        CTorvelString s;
        s.SetFloat(c.value, c.decimals);
        EXPECT_EQ(s, CTorvelString(c.expected)) << c.value << " with " << c.decimals;
    }
}

TEST(TorvelString, Formatter)
{
    struct Case {
        const wchar_t* expected;
        CTorvelString text;
    };
    // The string starts with other text, so each row also shows that Format replaces the old
    // content.
    auto fmt = [](const wchar_t* f, auto... args) {
        CTorvelString s(L"previous");
        s.Format(f, args...);
        return s;
    };
    const CTorvelString name(L"pack");
    // The argument's type decides how it is read: %u prints -1 for an int, and %x gives 8 digits
    // for an int but 16 for a negative double, which is first cut to a whole number. An unknown
    // letter such as %q writes nothing and uses up no argument. %f without a precision means nine
    // decimals. A double too large for %d gives 0, and one beyond the range of float prints as
    // inf.
    const Case cases[] = {
        {L"05:07", fmt(L"%02d:%02d", 5, 7)},
        {L"0x00001a2b", fmt(L"0x%08x", 0x1A2B)},
        {L"FF", fmt(L"%X", 255)},
        {L"-05", fmt(L"%03d", -5)},
        {L"   -5|    5", fmt(L"%5d|%5d", -5, 5)},
        {L"        12", fmt(L"%10d", 12)},
        {L"1234.57", fmt(L"%.2f", 1234.5678)},
        {L"0.500000000", fmt(L"%f", 0.5)},
        {L"2.0", fmt(L"%f", 2.0)},
        {L"100%", fmt(L"%d%%", 100)},
        {L"3", fmt(L"%q%d", 3)},
        {L"pack_480.tvp", fmt(L"%s_%d.tvp", name.Data(), 480)},
        {L"pack!", fmt(L"%s!", name)},
        {L"pack?", fmt(L"%s?", &name)},
        {L"aspect(1.500000000,0.250000000)", fmt(L"aspect(%f,%f)", 1.5, 0.25f)},
        {L"2011-01-05, 09:05:03", fmt(L"%04d-%02d-%02d, %02d:%02d:%02d", 2011, 1, 5, 9, 5, 3)},
        {L"ffffffff", fmt(L"%x", -1)},
        {L"4294967295 -1", fmt(L"%u %u", 4294967295u, -1)},
        {L"ffffffffff", fmt(L"%lx", 0xFFFFFFFFFFull)},
        {L"x=", fmt(L"x=%d")}, // a missing argument writes nothing
        {L"ab", fmt(L"a%sb", nullptr)},
        {L"1.5", fmt(L"%.1f", 1.5)},
        {L"%", fmt(L"%%%")},
        {L"fffffffffffffffd|-3|0|inf|-inf",
         fmt(L"%x|%d|%d|%.1f|%f", -3.25, -3.9, 1e300, 1e300, -1e300)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, CTorvelString(c.expected));
}

TEST(TorvelString, FormatKeepsTextForAnEmptyFormatAndMayReadItself)
{
    CTorvelString s(L"keep");
    s.Format(L"");
    EXPECT_EQ(s, CTorvelString(L"keep"));
    s.Format(nullptr);
    EXPECT_EQ(s, CTorvelString(L"keep"));
    // The argument points into the string being written, so the result has to be complete before
    // the old buffer goes.
    s.Format(L"[%s]", s.Data());
    EXPECT_EQ(s, CTorvelString(L"[keep]"));
    s.FormatUtf16(u"%d apples", 3);
    EXPECT_EQ(s, CTorvelString(L"3 apples"));
}

TEST(TorvelString, FormatterOutputStopsAtTheLongestString)
{
    CTorvelString s;
    // The first field fills indexes 0 to 511989 with its digit last. The second is cut while still
    // writing its padding, so neither its digit nor the tail appears.
    s.Format(L"%511990d%511990d%s", 1, 2, u"tail");
    EXPECT_EQ(s.Length(), TE_STRING_MAX_LENGTH);
    EXPECT_EQ(s.Data()[511989], u'1');
    EXPECT_EQ(s.Data()[TE_STRING_MAX_LENGTH - 1], u' '); // cut inside the second field
}

TEST(TorvelString, FormatterAddressPrintsWholePointer)
{
    int object = 0;
    CTorvelString s;
    s.Format(L"0x%08x", &object);
    char expected[32];
    // The width 8 is a minimum, so a longer address is printed whole. The expected text would
    // differ if Format kept just 32 bits of the pointer.
    std::snprintf(expected, sizeof expected, "0x%08lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&object)));
    EXPECT_EQ(s, CTorvelString(expected));
}

TEST(TorvelString, ScannerNumbers)
{
    int a = 0, b = 0;
    // Blanks before a number are skipped, and the return value counts the fields stored.
    EXPECT_EQ(CTorvelString(L"12, -7").Scan(L"%d,%d", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -7);
    float f = 0;
    // A comma is accepted as the decimal point.
    EXPECT_EQ(CTorvelString(L"=3,5").Scan(L"=%f", &f), 1);
    EXPECT_FLOAT_EQ(f, 3.5f);
    int x = 0;
    EXPECT_EQ(CTorvelString(L"ff").Scan(L"%x", &x), 1);
    EXPECT_EQ(x, 255);
    // Both start at 99 to show that a field the text does not reach leaves its target alone.
    a = b = 99;
    EXPECT_EQ(CTorvelString(L"42").Scan(L"%d %d", &a, &b), 1);
    EXPECT_EQ(a, 42);
    EXPECT_EQ(b, 99);
    int parts[6] = {};
    EXPECT_EQ(CTorvelString(L"2011.1.15 9:05:03")
                  .Scan(L"%d.%d.%d %d:%d:%d", &parts[0], &parts[1], &parts[2], &parts[3], &parts[4],
                        &parts[5]),
              6);
    EXPECT_EQ(parts[0], 2011);
    EXPECT_EQ(parts[5], 3);
    float w = 0, h = 0;
    // The comma ends the first number here because that number already has its decimal point;
    // "1.5.7" below stops at the second point for the same reason.
    EXPECT_EQ(CTorvelString(L"aspect(1.500000000,0.250000000)").Scan(L"aspect(%f,%f)", &w, &h), 2);
    EXPECT_FLOAT_EQ(w, 1.5f);
    EXPECT_FLOAT_EQ(h, 0.25f);
    EXPECT_EQ(CTorvelString(L"1.5.7").Scan(L"%f", &w), 1);
    EXPECT_FLOAT_EQ(w, 1.5f);
    EXPECT_EQ(CTorvelString().Scan(L"%d", &a), 0);
    EXPECT_EQ(CTorvelString(L"5").Scan(L""), 0);
    // A null target still consumes its number, so b gets 6, but the field is not counted.
    EXPECT_EQ(CTorvelString(L"5 6").Scan(L"%d %d", nullptr, &b), 1);
    EXPECT_EQ(b, 6);
}

TEST(TorvelString, ScannerTextIsBounded)
{
    CTorvelString first, second;
    EXPECT_EQ(CTorvelString(L"hello world").Scan(L"%s %s", &first, &second), 2);
    EXPECT_EQ(first, CTorvelString(L"hello"));
    EXPECT_EQ(second, CTorvelString(L"world"));
    CTorvelString host;
    int port = 0;
    // %s ends at a blank or, as here, at the character that follows it in the format.
    EXPECT_EQ(CTorvelString(L"lobby.example:5000").Scan(L"%s:%d", &host, &port), 2);
    EXPECT_EQ(host, CTorvelString(L"lobby.example"));
    EXPECT_EQ(port, 5000);
    char16_t small[4];
    CTorvelString code;
    // Text before the literal part of the format is skipped, so "x " does no harm. Four units hold
    // three characters and the terminator; the rest of the word is dropped, and the field still
    // counts.
    EXPECT_EQ(CTorvelString(L"x CODE=abcdefgh").Scan(L"CODE=%s", small), 1);
    EXPECT_EQ(CTorvelString(small), CTorvelString(L"abc"));
    EXPECT_EQ(CTorvelString(L"x CODE=abcdefgh").Scan(L"CODE=%s", &code), 1);
    EXPECT_EQ(code, CTorvelString(L"abcdefgh"));
}

TEST(TorvelString, Utf8Out)
{
    CTorvelString e(L"\xE9");
    char buffer[8];
    EXPECT_EQ(e.ToUtf8(nullptr, 0), 3);
    EXPECT_EQ(e.ToUtf8(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::memcmp(buffer, "\xC3\xA9", 3), 0);
    EXPECT_EQ(CTorvelString().ToUtf8(nullptr, 0), 1);
    // A lone surrogate is written as an ordinary three-byte group instead of being replaced or
    // refused.
    EXPECT_EQ(Utf8(CTorvelString(L"a\x20AC\xD800")), "a\xE2\x82\xAC\xED\xA0\x80");
    // A small buffer takes whole characters only.
    char tiny[4];
    // The whole text needs 1 + 3 + 1 bytes. The three-byte character does not fit in 4, so it is
    // left out and 2 bytes are reported as written.
    EXPECT_EQ(CTorvelString(L"a\x20AC").ToUtf8(tiny, sizeof tiny), 2);
    EXPECT_STREQ(tiny, "a");
    char narrow[4];
    // ToNarrow keeps the low 8 bits of each unit: 0x1E9 becomes 0xE9.
    EXPECT_EQ(CTorvelString(L"\x1E9xy").ToNarrow(narrow, sizeof narrow), 4);
    EXPECT_STREQ(narrow, "\xE9xy");
    EXPECT_EQ(CTorvelString(L"abcdef").ToNarrow(narrow, sizeof narrow), 4);
    EXPECT_STREQ(narrow, "abc");
    // Unlike ToUtf8, which reports 1, an empty string gives 0 here, yet the terminator is still
    // written.
    EXPECT_EQ(CTorvelString().ToNarrow(narrow, sizeof narrow), 0);
    EXPECT_EQ(narrow[0], 0);
    EXPECT_EQ(CTorvelString(L"ab").ToNarrow(nullptr, 0), 3);
}

TEST(TorvelString, Utf8In)
{
    struct Case {
        const char* bytes;
        int limit;
        std::u16string expected;
    };
    // The limit counts bytes; -1 reads up to the terminator and other negative limits give
    // nothing. Lead bits are not masked off but fall out of the 16-bit result: E2 82 AC sums to
    // 0xE20AC once the two continuation markers, 0x2080 together, are taken away, leaving 0x20AC.
    // E0 80 80 leaves 0, which ends the text before 'z'.
    const Case cases[] = {
        {"\xE2\x82\xAC", -1, u"\u20AC"},
        {"a\xC3\xA9z", -1, u"a\u00E9z"},
        {"abc", 2, u"ab"},
        {"abc", 0, u""},
        {"abc", -5, u""},
        {"a\xE2\x82\xAC", 2, u"a"}, // a group cut by the limit is dropped
        {"a\xE2\x82", -1, u"a"},    // and so is one cut by the terminator
        {"a\xC3", -1, u"a"},
        // A four-byte lead is read as a three-byte group; the stray 0x80 after it would
        // decode to 0 and so ends the text.
        {"\xF0\x9F\x98\x80z", -1,
         std::u16string(1, char16_t((0xF0 * 4096 + 0x9F * 64 + 0x98 - 0x2080) & 0xFFFF))},
        {"\xB1", -1, u"1"}, // continuation bytes are not validated
        {"a\xE0\x80\x80z", -1, u"a"},
    };
    for (const Case& c : cases) {
        CTorvelString s(L"old");
        s.AssignUtf8(c.bytes, c.limit);
        // Data is null for an empty string, and std::u16string must not be built from a null
        // pointer.
        const std::u16string got =
            s.Data() ? std::u16string(s.Data(), static_cast<size_t>(s.Length())) : std::u16string();
        EXPECT_EQ(got, c.expected) << c.bytes;
    }
    CTorvelString round;
    round.AssignUtf8(Utf8(CTorvelString(L"\xE9t\x20AC")).c_str());
    EXPECT_EQ(round, CTorvelString(L"\xE9t\x20AC"));
}

TEST(TorvelString, TraceProducesNothing)
{
    TorvelTrace(0, 0, 0, "value %d %s", 5, CTorvelString(L"x"));
    TorvelTrace(1, "file", 2, nullptr);
    SUCCEED();
}

TEST(TorvelString, FileFormRoundTrips)
{
    unsigned char block[64] = {};
    CTorvelFile out;
    ASSERT_EQ(out.OpenMemory(block, sizeof block, 2), TE_OK);
    const CTorvelString text(L"h\xE9\x20AC");
    // Four bytes of count, then two bytes for each of the three units. The terminator is not
    // stored, so an empty string takes just the count.
    EXPECT_EQ(text.WriteToFile(out), 4 + 6);
    EXPECT_EQ(CTorvelString().WriteToFile(out), 4);
    const unsigned char expected[] = {3, 0, 0, 0, 'h', 0, 0xE9, 0, 0xAC, 0x20, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(block, expected, sizeof expected), 0);

    CTorvelFile in;
    ASSERT_EQ(in.OpenMemory(block, sizeof block, 1), TE_OK);
    CTorvelString back(L"old"), empty(L"old");
    EXPECT_EQ(back.ReadFromFile(in), 10);
    EXPECT_EQ(back, text);
    EXPECT_EQ(empty.ReadFromFile(in), 4);
    EXPECT_EQ(empty.Data(), nullptr);
}

TEST(TorvelString, DamagedFileFormLeavesTheStringEmpty)
{
    struct Case {
        std::vector<unsigned char> bytes;
        int read;
    };
    // The expected number is the bytes consumed. A count out of range is refused before any text
    // is read, hence 4, while a count of 5 with two characters behind it consumes all 8 bytes and
    // still leaves the string empty.
    const Case cases[] = {
        {{5, 0, 0, 0, 'a', 0, 'b', 0}, 8},     // cut short
        {{0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, 4}, // a count no string can hold
        {{0x00, 0xD0, 0x07, 0x00, 'a', 0}, 4}, // 512000 characters
        {{1, 0}, 2},                           // not even a count
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = c.bytes;
        CTorvelFile in;
        ASSERT_EQ(in.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), 1), TE_OK);
        CTorvelString s(L"old");
        EXPECT_EQ(s.ReadFromFile(in), c.read);
        EXPECT_EQ(s.Data(), nullptr);
    }
}
