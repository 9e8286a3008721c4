/*
 * Checks the XML tree from parsing through lookup, editing and writing to the cost of large lists.
 * Most of it parses short texts through Doc, then compares child names and path values as plain
 * strings using ChildNames and ValueOf. Attributes are stored as children whose names start with
 * '$', so the same lists and paths cover elements and attributes. The last tests guard the stored
 * end of each child list: that appends stay fast, and that every edit keeps the end correct. Nodes
 * unlinked from a tree belong to the test, which deletes them or hands them to another parent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "engine/runtime/TorvelXMLDataNode.h"

namespace {

// Parses a copy of the text (the parser blanks comments in place).
struct Doc {
    // EXPECT is used because GoogleTest's ASSERT macros cannot return from a constructor. Every
    // text given to Doc must therefore parse with TE_OK, malformed ones included.
    explicit Doc(const std::string& text) : buffer(text)
    {
        EXPECT_EQ(root.ParseBuffer(buffer.data(), static_cast<unsigned>(buffer.size())), TE_OK);
    }
    // Declared before root, so the text is ready when parsing starts and is destroyed after the
    // tree.
    std::string buffer;
    CTorvelXMLDataNode root;
};

// The names of a node's children, joined by spaces.
std::string ChildNames(const CTorvelXMLDataNode* node)
{
    // A null node gives an empty text, the same as a node without children, so callers that care
    // check for the node first.
    std::string out;
    for (auto* c = node ? node->GetFirstChild() : nullptr; c; c = c->GetNext()) {
        if (!out.empty()) out += ' ';
        out += c->GetName() ? c->GetName() : "(null)";
    }
    return out;
}

std::string ValueOf(CTorvelXMLDataNode& root, const char* path)
{
    // Tells three cases apart: a value, "(default)" when the path leads nowhere, and "(null)" when
    // the node exists but holds no value.
    const char* v = root.GetStringValue(path, "(default)");
    return v ? v : "(null)";
}

TEST(TorvelXMLDataNode, AttributesBecomeValueChildrenInOrder)
{
    Doc d("<font size=\"12\" face=\"A &amp; B\"><info/></font>");
    CTorvelXMLDataNode* font = d.root.FindChild("font", 0);
    ASSERT_NE(font, nullptr);
    // Attributes come first, in the order written, and ChildCount includes them: two attributes
    // and one element make 3.
    EXPECT_EQ(ChildNames(font), "$size $face info");
    EXPECT_EQ(ValueOf(d.root, "font/$face"), "A & B");
    EXPECT_EQ(d.root.GetIntValue("font/$size", -1), 12);
    EXPECT_EQ(font->ChildCount(), 3);
}

TEST(TorvelXMLDataNode, Entities)
{
    struct {
        const char* value;
        const char* expect;
    } cases[] = {
        {"&amp;", "&"},    {"&apos;", "'"},         {"&gt;", ">"},          {"&lt;", "<"},
        {"&quot;", "\""},  {"a&nbsp;b", "anbsp;b"}, // an unknown entity loses only its '&'
        {"&#65;", "#65;"}, {"tail&", "tail"},       {"&amp;amp;", "&amp;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Doc d(std::string("<e v=\"") + c.value + "\"/>");
        EXPECT_EQ(ValueOf(d.root, "e/$v"), c.expect);
    }
}

TEST(TorvelXMLDataNode, ElementTextIsKeptOnlyForElementsWithAttributesAndNoChildren)
{
    // Each element changes one condition. Only a has attributes, some text and no child element,
    // so only a gets $ORIG_DATA. The text around the child in c and the plain text in d are
    // dropped, and the empty text in e makes no node.
    Doc d("<doc>"
          "<a id=\"1\">raw &amp; text</a>"
          "<b id=\"2\"/>"
          "<c id=\"3\">text<child/>more</c>"
          "<d>plain text</d>"
          "<e id=\"5\"></e>"
          "</doc>");
    CTorvelXMLDataNode* doc = d.root.FindChild("doc", 0);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ChildNames(doc), "a b c d e");
    EXPECT_EQ(ChildNames(doc->FindChild("a", 0)), "$id $ORIG_DATA");
    EXPECT_EQ(ValueOf(d.root, "doc/a/$ORIG_DATA"), "raw &amp; text")
        << "element text is not decoded";
    EXPECT_EQ(ChildNames(doc->FindChild("b", 0)), "$id");
    EXPECT_EQ(ChildNames(doc->FindChild("c", 0)), "$id child");
    // The list above has already shown that d exists, so the empty text means no children here,
    // not a missing node.
    EXPECT_EQ(ChildNames(doc->FindChild("d", 0)), "");
    EXPECT_EQ(ChildNames(doc->FindChild("e", 0)), "$id");
}

TEST(TorvelXMLDataNode, CommentsDeclarationsAndClosingTags)
{
    struct {
        const char* name;
        const char* text;
        const char* topLevel;
    } cases[] = {
        {"declarations", "<?xml version=\"1.0\"?><!DOCTYPE x><a/><b/>", "a b"},
        {"comment with markup", "<!-- <x/> > --><a/>", "a"},
        {"nested comments", "<!-- outer <!-- inner --> still --><a/>", "a"},
        {"stray closer", "--> <a/>", "a"},
        {"stray closing tag ends the parse", "<a/></x><b/>", "a"},
        {"any closing tag closes", "<a><b></zzz><c/></a><d/>", "a d"},
        {"unclosed at the end", "<a><b>", "a"},
        {"blanks after <", "< a/>", "a"},
        {"no >", "<a", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d(c.text);
        EXPECT_EQ(ChildNames(&d.root), c.topLevel);
    }
    // "</zzz>" closes b, so c becomes its sibling inside a and not its child.
    Doc nested("<a><b></zzz><c/></a>");
    EXPECT_EQ(ChildNames(nested.root.FindChild("a", 0)), "b c");
}

TEST(TorvelXMLDataNode, ParseBufferBlanksCommentsInPlace)
{
    // An array, because the parser writes into the text. The eight comment characters become eight
    // blanks, so the length and the positions of the other characters stay the same.
    char text[] = "<a/><!--x-->";
    CTorvelXMLDataNode root;
    EXPECT_EQ(root.ParseBuffer(text, static_cast<unsigned>(std::strlen(text))), TE_OK);
    EXPECT_STREQ(text, "<a/>        ") << "a closer at the very end is blanked as comment text";
}

TEST(TorvelXMLDataNode, AttributesStayInsideTheirTag)
{
    // Unquoted values end with their word; an unclosed quote ends with the tag; long names
    // and values are kept whole.
    const std::string longValue(5000, 'v');
    const std::string longName(3000, 'n');
    Doc d("<a x=1 y=two/><b z=\"open></b><c/>"
          "<d " +
          longName + "=\"" + longValue +
          "\"/>"
          "<e k=\"v\" =\"w\"/>");
    // The unclosed quote in b must not swallow the tags after it, or c, d and e would be missing
    // here.
    EXPECT_EQ(ChildNames(&d.root), "a b c d e");
    EXPECT_EQ(ValueOf(d.root, "a/$x"), "1");
    EXPECT_EQ(ValueOf(d.root, "a/$y"), "two");
    EXPECT_EQ(ValueOf(d.root, "b/$z"), "open");
    EXPECT_EQ(ChildNames(d.root.FindChild("b", 0)), "$z");
    EXPECT_EQ(ValueOf(d.root, ("d/$" + longName).c_str()), longValue);
    // An attribute without a name is kept as a node called just "$".
    EXPECT_EQ(ChildNames(d.root.FindChild("e", 0)), "$k $");
}

TEST(TorvelXMLDataNode, DeepNestingEndsTheParseWithoutRecursingAway)
{
    std::string text;
    // Far more levels than a recursive parser could be sure to have stack for. The parse still
    // reports success, and the tree ends at exactly TE_XML_MAX_DEPTH levels.
    for (int i = 0; i < 100000; ++i) text += "<n>";
    Doc d(text + "<after/>");
    int depth = 0;
    for (CTorvelXMLDataNode* n = d.root.FindChild("n", 0); n; n = n->FindChild("n", 0)) ++depth;
    EXPECT_EQ(depth, TE_XML_MAX_DEPTH);

    std::string fits;
    // Exactly the limit, to show that reaching it is still allowed.
    for (int i = 0; i < TE_XML_MAX_DEPTH; ++i) fits += "<n>";
    Doc ok(fits);
    EXPECT_NE(ok.root.FindChild("n", 0), nullptr);
}

TEST(TorvelXMLDataNode, PathsAndSearches)
{
    Doc d("<font><info face=\"Sans\"/><common lineHeight=\"20\"/>"
          "<pages><page id=\"0\" file=\"f0.png\"/><page id=\"1\" file=\"f1.png\"/></pages></font>"
          "<font2><info face=\"Other\"/></font2>");
    struct {
        const char* path;
        const char* expect;
    } cases[] = {
        {"font/info/$face", "Sans"},
        {"fo/info/$face", "Sans"}, // inner segments match the start of a name
        {"font/inf", "(default)"}, // the last segment must match exactly
        {"/info/$face", "Sans"},   // a leading '/' takes the first child
        {"font/pages/page/$file", "f0.png"},
        {"font2/info/$face", "Other"},
        {"font/info/$face/deeper", "(default)"},
        {"font/nothing/$x", "(default)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ValueOf(d.root, c.path), c.expect);
    }
    // A null path names the node it is called on.
    EXPECT_EQ(d.root.FindPath(nullptr, 0), &d.root);
    // No backtracking: "fon" takes "font", whose info has no $size, and font2 is not tried.
    EXPECT_EQ(d.root.FindPath("fon/common/$lineHeight", 0) != nullptr, true);
    EXPECT_EQ(d.root.FindPath("font/info/$face", 0)->FindPath("x", 0), nullptr);

    // The second argument 1 searches below the direct children as well. The same search with 0
    // fails, because page lies two levels further down. The first page in document order is
    // returned.
    CTorvelXMLDataNode* page = d.root.FindChild("page", 1);
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->FindChild("$file", 0)->GetValue(), "f0.png");
    EXPECT_EQ(d.root.FindChild("page", 0), nullptr);
    EXPECT_EQ(d.root.FindChild("", 1), nullptr);
    EXPECT_EQ(d.root.FindChild(nullptr, 1), nullptr);
}

TEST(TorvelXMLDataNode, TypedGetters)
{
    Doc d(
        "<v i=\"42\" neg=\"-7\" f=\"2.5\" word=\"abc\" list=\"1,2,3\" spaced=\"4, 5\" empty=\"\"/>");
    EXPECT_EQ(d.root.GetIntValue("v/$i", 0), 42);
    EXPECT_EQ(d.root.GetIntValue("v/$neg", 0), -7);
    EXPECT_EQ(d.root.GetIntValue("v/$missing", 9), 9);
    // The default is used when the node is missing, not when its value is empty or unreadable.
    // GetStringValue follows the same rule and returns null for $empty.
    EXPECT_EQ(d.root.GetIntValue("v/$empty", 9), 0) << "a value node without value gives 0";
    EXPECT_EQ(d.root.GetIntValue("v/$word", 9), 0) << "text without digits gives 0";
    EXPECT_FLOAT_EQ(d.root.GetFloatValue("v/$f", 0), 2.5f);
    EXPECT_FLOAT_EQ(d.root.GetFloatValue("v/$word", 3), 0.0f);
    EXPECT_FLOAT_EQ(d.root.GetFloatValue("v/$missing", 3), 3.0f);
    EXPECT_EQ(d.root.GetStringValue("v/$empty", "d"), nullptr);

    int values[3];
    const int defaults[3] = {-1, -1, -1};
    // Returns 1 only when all the requested items were read. With "4, 5" and three wanted it
    // returns 0, yet the two items found are stored and the third comes from the defaults.
    EXPECT_EQ(d.root.GetIntList("v/$list", values, 3, defaults), 1);
    // Folds the three items into one number: 1 * 100 + 2 * 10 + 3 = 123.
    EXPECT_EQ(values[0] * 100 + values[1] * 10 + values[2], 123);
    EXPECT_EQ(d.root.GetIntList("v/$spaced", values, 3, defaults), 0);
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values[1], 5);
    EXPECT_EQ(values[2], -1);
    EXPECT_EQ(d.root.GetIntList("v/$nothing", values, 3, defaults), 0);

    EXPECT_EQ(d.root.GetIntAt("v/$list", 0, -1), 1);
    EXPECT_EQ(d.root.GetIntAt("v/$list", 2, -1), 3);
    EXPECT_EQ(d.root.GetIntAt("v/$list", 3, -1), -1);
    // Differs from GetIntList, which reads 5 as the second item of the same text. Counting by
    // separators, the items are "4", an empty one and "5".
    EXPECT_EQ(d.root.GetIntAt("v/$spaced", 2, -1), 5) << "comma and space are two separators";
    // Taking the comma as a decimal point, as the string scanner's %f does, would give 2.3.
    EXPECT_FLOAT_EQ(d.root.GetFloatAt("v/$list", 1, 0), 2.0f) << "an item ends at its comma";
    EXPECT_EQ(d.root.GetIntAt("v/$spaced", 1, -1), -1) << "the empty item between comma and space";
    EXPECT_FLOAT_EQ(d.root.GetFloatAt("v/$nope", 1, 8), 8.0f);
}

TEST(TorvelXMLDataNode, SettersCreatePaths)
{
    CTorvelXMLDataNode root;
    // Creates cfg, audio and $rate on the way. The next call must reuse cfg and audio, which the
    // child list below confirms.
    root.SetIntValue("cfg/audio/$rate", 44100);
    root.SetStringValue("cfg/audio/$name", "mix");
    EXPECT_EQ(root.GetIntValue("cfg/audio/$rate", 0), 44100);
    EXPECT_EQ(ValueOf(root, "cfg/audio/$name"), "mix");
    EXPECT_EQ(ChildNames(root.FindPath("cfg/audio", 0)), "$rate $name");
    root.SetStringValue("cfg/audio", "ignored"); // not a value node: nothing stored
    EXPECT_EQ(root.FindPath("cfg/audio", 0)->GetValue(), nullptr);
    // Null clears the value but leaves the node, so ValueOf reports "(null)" and not "(default)".
    root.SetStringValue("cfg/audio/$name", nullptr);
    EXPECT_EQ(ValueOf(root, "cfg/audio/$name"), "(null)");
    // A long segment is kept whole.
    const std::string longSegment(400, 's');
    // The second argument 1 creates what is missing; the lookup with 0 then has to find the same
    // node under its full name.
    EXPECT_NE(root.FindPath(("cfg/" + longSegment).c_str(), 1), nullptr);
    EXPECT_STREQ(root.FindPath(("cfg/" + longSegment).c_str(), 0)->GetName(), longSegment.c_str());
    // Nothing below a value node.
    EXPECT_EQ(root.FindPath("cfg/audio/$rate/x", 1), nullptr);
}

TEST(TorvelXMLDataNode, EditingOperations)
{
    CTorvelXMLDataNode root("root");
    CTorvelXMLDataNode* a = root.AddChild("a", nullptr);
    root.AddChild("$attr", "v");
    CTorvelXMLDataNode* value = root.FindChild("$attr", 0);
    EXPECT_EQ(value->AddChild("x", nullptr), nullptr) << "value nodes take no children";
    EXPECT_EQ(value->ChildCount(), 0);
    root.PushFrontChild(new CTorvelXMLDataNode("first"));
    EXPECT_EQ(ChildNames(&root), "first a $attr");
    // RemoveChild unlinks without deleting, so a can be appended to another parent below. The
    // second call finds it gone and returns 0.
    EXPECT_EQ(root.RemoveChild(a), 1);
    EXPECT_EQ(root.RemoveChild(a), 0);
    EXPECT_EQ(ChildNames(&root), "first $attr");
    CTorvelXMLDataNode other("other");
    other.AppendChild(a);
    a->AddChild("inner", nullptr);
    // Moves the nodes themselves to the end of root and leaves other empty, so each node has one
    // owner when both trees are destroyed.
    root.MoveChildrenFrom(&other);
    EXPECT_EQ(ChildNames(&root), "first $attr a");
    EXPECT_EQ(other.ChildCount(), 0);

    // The copy is deep: it has its own inner node, and deleting it leaves root intact.
    CTorvelXMLDataNode* copy = root.Clone();
    EXPECT_EQ(ChildNames(copy), "first $attr a");
    EXPECT_STREQ(copy->FindChild("$attr", 0)->GetValue(), "v");
    EXPECT_NE(copy->FindChild("inner", 1), nullptr);
    EXPECT_NE(copy->FindChild("inner", 1), root.FindChild("inner", 1));
    delete copy;

    // The popped node no longer belongs to root and its link to the next sibling is cleared, so
    // deleting it cannot touch the rest of the list.
    CTorvelXMLDataNode* popped = root.PopFirstChild();
    EXPECT_STREQ(popped->GetName(), "first");
    EXPECT_EQ(popped->GetNext(), nullptr);
    delete popped;
    // The second argument limits the name to its first 3 characters.
    root.SetName("renamed", 3);
    EXPECT_STREQ(root.GetName(), "ren");
    root.DeleteChildren();
    EXPECT_EQ(root.ChildCount(), 0);
}

TEST(TorvelXMLDataNode, WriterAndFiles)
{
    CTorvelXMLDataNode root("doc");
    root.SetStringValue("item/$name", "x");
    char out[256] = {};
    CTorvelFile f;
    // One byte less than the array, so a zero remains at the end and the output can be compared as
    // a string.
    ASSERT_EQ(f.OpenMemory(out, sizeof(out) - 1, TE_FILE_WRITE), TE_OK);
    // The 1 asks for the declaration line; the timing test below passes 0. A value node is written
    // as an element without its '$', so reading this output back would not give the $name node
    // again.
    EXPECT_EQ(root.Write(&f, 1, 0), TE_OK);
    EXPECT_STREQ(out, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                      "<doc>\r\n\t<item>\r\n\t\t<name>x</name>\r\n\t</item>\r\n</doc>\r\n");
    CTorvelXMLDataNode unnamed;
    EXPECT_EQ(unnamed.Write(&f, 0, 0), TE_ERR_NOTHING);

    // The temporary stream closes at the end of the statement, so the file is complete before
    // LoadFile opens it.
    std::ofstream("layout.xml", std::ios::binary) << "<page id=\"7\"/>";
    CTorvelXMLDataNode loaded;
    EXPECT_EQ(loaded.LoadFile(CTorvelString("layout.xml")), TE_OK);
    EXPECT_EQ(loaded.GetIntValue("page/$id", 0), 7);
    EXPECT_EQ(loaded.LoadFile(CTorvelString("missing.xml")), TE_ERR_OPEN);
    std::ofstream("empty.xml", std::ios::binary).flush();
    // An empty file is an error, although ParseBuffer accepts an empty text.
    EXPECT_EQ(loaded.LoadFile(CTorvelString("empty.xml")), TE_ERR_NOTHING);

    // A stream positioned inside a pack entry: only the given size is parsed.
    char text[] = "junk<a/><b/>";
    CTorvelFile entry;
    ASSERT_EQ(entry.OpenMemory(text, 12, TE_FILE_READ), TE_OK);
    // Skips the 4 bytes of "junk". ParseFile starts at the current position and reads 4 bytes,
    // exactly "<a/>", so b must not appear.
    entry.Seek(4, 0);
    CTorvelXMLDataNode part;
    EXPECT_EQ(part.ParseFile(&entry, 4), TE_OK);
    EXPECT_EQ(ChildNames(&part), "a");
}

TEST(TorvelXMLDataNode, BraceTokens)
{
    char text[] = "; comment\nfont {\n  $size = \"12\" }";
    CTorvelFile f;
    ASSERT_EQ(f.OpenMemory(text, static_cast<int>(std::strlen(text)), TE_FILE_READ), TE_OK);
    char token[8];
    // Returns the token's length without the terminator, and 0 once no token is left. The comment
    // line, braces, '=' and quotes are passed over, so three tokens come out of this text: font,
    // $size and 12.
    EXPECT_EQ(CTorvelXMLDataNode::ReadBraceToken(&f, token, sizeof(token)), 4);
    EXPECT_STREQ(token, "font");
    EXPECT_EQ(CTorvelXMLDataNode::ReadBraceToken(&f, token, sizeof(token)), 5);
    EXPECT_STREQ(token, "$size");
    EXPECT_EQ(CTorvelXMLDataNode::ReadBraceToken(&f, token, sizeof(token)), 2);
    EXPECT_STREQ(token, "12");
    EXPECT_EQ(CTorvelXMLDataNode::ReadBraceToken(&f, token, sizeof(token)), 0);
    EXPECT_EQ(CTorvelXMLDataNode::ReadBraceToken(&f, token, 3), 0);
}

} // namespace

namespace {

// A list of n sibling elements with one attribute each.
std::string Siblings(int n)
{
    // Each item makes two nodes, the element and its $id, so both child lists and attributes take
    // part in the timing.
    std::string text = "<list>";
    for (int i = 0; i < n; ++i) text += "<item id=\"" + std::to_string(i) + "\"/>";
    return text + "</list>";
}

// Seconds of processor time for each operation; the smallest seen is kept, since interference can
// only add to a run.
struct TreeTimes {
    double parse, clone, append, write;
};

// This thread's processor time in seconds: other processes taking the processor do not count.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One run of each operation on a list of n siblings, folded into best (the fastest so far).
void TimeTree(int n, TreeTimes& best)
{
    const std::string text = Siblings(n);
    // An item is written in 32 characters plus the digits of its id. With 200000 items that is at
    // most 38, so 64 per item leaves room, and 256 covers the enclosing list.
    std::vector<char> out(static_cast<size_t>(n) * 64 + 256);
    std::string buffer = text;
    CTorvelXMLDataNode root("root");
    double start = ThreadSeconds();
    EXPECT_EQ(root.ParseBuffer(buffer.data(), static_cast<unsigned>(buffer.size())), TE_OK);
    best.parse = std::min(best.parse, ThreadSeconds() - start);
    CTorvelXMLDataNode* list = root.GetFirstChild();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ChildCount(), n);

    start = ThreadSeconds();
    CTorvelXMLDataNode* copy = list->Clone();
    best.clone = std::min(best.clone, ThreadSeconds() - start);
    EXPECT_EQ(copy->ChildCount(), n);
    delete copy;

    CTorvelXMLDataNode built("built");
    start = ThreadSeconds();
    // Half the children go through AddChild and half through AppendChild, so a walk to the end in
    // either one shows up in the time.
    for (int i = 0; i < n / 2; ++i) built.AddChild("item", nullptr);
    for (int i = n / 2; i < n; ++i) built.AppendChild(new CTorvelXMLDataNode("item"));
    best.append = std::min(best.append, ThreadSeconds() - start);
    EXPECT_EQ(built.ChildCount(), n);

    CTorvelFile stream;
    ASSERT_EQ(stream.OpenMemory(out.data(), static_cast<int>(out.size()), TE_FILE_WRITE), TE_OK);
    start = ThreadSeconds();
    EXPECT_EQ(list->Write(&stream, 0, 0), TE_OK);
    best.write = std::min(best.write, ThreadSeconds() - start);
    // "<list>", then "\t<item>\r\n\t\t<id>k</id>\r\n\t</item>\r\n" per item, "</list>".
    EXPECT_GT(stream.Tell(), n * 30);
}

TEST(TorvelXMLDataNode, ManySiblingsParseCloneAppendAndWriteInLinearTime)
{
    // The sizes take turns, so that a busy moment of the machine falls on both alike.
    // Ten times the nodes; a walk per child would make it a hundred times the work.
    constexpr double kMostRatio = 20.0;
    // Ten times the nodes should cost about 10 times as much, and a walk per child about 100
    // times, so a limit of 20 separates the two with room for noise.
    const auto linear = [&](const TreeTimes& small, const TreeTimes& large) {
        return large.parse < small.parse * kMostRatio && large.clone < small.clone * kMostRatio &&
               large.append < small.append * kMostRatio && large.write < small.write * kMostRatio;
    };
    // Processor time still grows when other processes crowd the caches, which weighs more
    // on the large tree: runs go on, for a bounded time, until a quiet one. A walk per child
    // stays a hundred times slower in every run.
    constexpr int kLeastRuns = 3, kMostRuns = 12;
    constexpr double kMostSeconds = 30.0;
    // Starting values larger than any real run, so the first measurement replaces them.
    TreeTimes small{1e9, 1e9, 1e9, 1e9}, large{1e9, 1e9, 1e9, 1e9};
    const auto began = std::chrono::steady_clock::now();
    for (int run = 0; run < kMostRuns; ++run) {
        // After three runs the loop ends as soon as the ratios hold or the time is used up. The
        // clock is looked at between runs, so a run in progress is finished first.
        if (run >= kLeastRuns &&
            (linear(small, large) ||
             std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() >
                 kMostSeconds))
            break;
        // A failed ASSERT inside TimeTree leaves just that function; this wrapper stops the test
        // as well.
        ASSERT_NO_FATAL_FAILURE(TimeTree(20000, small));
        ASSERT_NO_FATAL_FAILURE(TimeTree(200000, large));
    }
    // Repeats the comparisons made in the loop, so leaving it because of the time limit still
    // fails, with the measured seconds in the message.
    EXPECT_LT(large.parse, small.parse * kMostRatio) << small.parse << " s vs " << large.parse;
    EXPECT_LT(large.clone, small.clone * kMostRatio) << small.clone << " s vs " << large.clone;
    EXPECT_LT(large.append, small.append * kMostRatio) << small.append << " s vs " << large.append;
    EXPECT_LT(large.write, small.write * kMostRatio) << small.write << " s vs " << large.write;
}

// The end each list keeps follows every edit: appends after removals, pops, moves and
// front pushes land at the true end.
TEST(TorvelXMLDataNode, AppendsLandAtTheEndAfterEveryEdit)
{
    CTorvelXMLDataNode root("root");
    CTorvelXMLDataNode* a = root.AddChild("a", nullptr);
    CTorvelXMLDataNode* b = root.AddChild("b", nullptr);
    // Removes the last child, so the end must step back to a. Otherwise c would be linked behind
    // b, which is no longer in the list.
    EXPECT_EQ(root.RemoveChild(b), 1);
    root.AddChild("c", nullptr);
    EXPECT_EQ(ChildNames(&root), "a c");
    delete b;
    // Popping both children empties the list. An end still pointing at the deleted c would make
    // the next append write into freed memory.
    delete root.PopFirstChild();
    delete root.PopFirstChild();
    root.AddChild("d", nullptr);
    EXPECT_EQ(ChildNames(&root), "d");
    root.DeleteChildren();
    // A front push into an empty list has to set the end too, or f would not land behind e.
    root.PushFrontChild(new CTorvelXMLDataNode("e"));
    root.AddChild("f", nullptr);
    EXPECT_EQ(ChildNames(&root), "e f");

    // A chain appended whole: the end is its last node.
    CTorvelXMLDataNode other("other");
    other.AddChild("g", nullptr);
    other.AddChild("h", nullptr);
    root.MoveChildrenFrom(&other);
    // Shows that other forgot its old end: i must start a new list there and not follow h, which
    // now belongs to root.
    other.AddChild("i", nullptr);
    root.AddChild("j", nullptr);
    EXPECT_EQ(ChildNames(&root), "e f g h j");
    EXPECT_EQ(ChildNames(&other), "i");

    // Parsed children go after the ones there, and appends after the parsed ones.
    std::string text = "<k/><l x=\"1\"/>";
    EXPECT_EQ(root.ParseBuffer(text.data(), static_cast<unsigned>(text.size())), TE_OK);
    root.AddChild("m", nullptr);
    EXPECT_EQ(ChildNames(&root), "e f g h j k l m");
    a = root.FindChild("l", 0);
    a->AddChild("$y", "2");
    EXPECT_EQ(ChildNames(a), "$x $y");

    // Parsed nodes outlive the parse and can be unlinked, kept and deleted one by one.
    CTorvelXMLDataNode* l = root.FindChild("l", 0);
    // Unlinked before DeleteChildren, so l survives the nodes parsed with it and is deleted by the
    // test below.
    EXPECT_EQ(root.RemoveChild(l), 1);
    root.DeleteChildren();
    EXPECT_EQ(l->GetIntValue("$x", 0), 1);
    // A value set from itself keeps its text.
    CTorvelXMLDataNode* x = l->FindChild("$x", 0);
    // The argument points at the text being replaced, so SetValue has to copy it before letting
    // the old value go.
    x->SetValue(x->GetValue());
    EXPECT_STREQ(x->GetValue(), "1");
    l->SetName("renamed");
    EXPECT_STREQ(l->GetName(), "renamed");
    delete l;
}

} // namespace
