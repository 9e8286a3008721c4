/*
 * Tests the lobby catalogue, a text of bracketed sections with key = value lines that Read turns
 * into groups, items, adverts, links, data packs, words and achievements. The first tests feed it
 * small texts and check the parsed lists, the translated copies and the refusals. A read either
 * succeeds and replaces the whole content, or fails, sets Error and leaves the old content in
 * place. The later tests load the shipped catalogue from the source tree, then the built one with
 * its pictures, so those need the build's output in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "engine/runtime/TorvelTypes.h"
#include "server/LobbyCatalogue.h"

namespace {

// Holds one or more of most sections, in an order chosen for the tests: group 2 stands before
// group 1, and item 20 between the two items of group 1. The refusal test also uses it as the good
// content that must survive a failed read.
const std::string kSmall = "[shop]\ncoins = 250\n"
                           "[group 2]\nname = Second\ntype = 4\nvalue = 7\n"
                           "[group 1]\nname = First\ntype = 99\n"
                           "[item 10]\ngroup = 1\nname = Fill\nprice = 5\namount = 3\n"
                           "option = 4 Only online\noption = 5 Keep it\n"
                           "[item 20]\ngroup = 2\nname = Charm\ndisplay = Charm x5\nicon = charm\n"
                           "[item 11]\ngroup = 1\nname = Tank\n"
                           "[advert 1]\nimage = sheet\nframes = 100 200 300\nclose = 5000\n"
                           "link = https://example.invalid/a\n"
                           "[link 1]\nkey = moregames\nimage = banner\nlabel = More\n"
                           "link = https://example.invalid/more\n"
                           "[data 3]\nversion = 2\n";

TEST(LobbyCatalogue, ReadsEverySectionAndOrdersItemsByGroup)
{
    CLobbyCatalogue c;
    ASSERT_EQ(c.Read(kSmall), TE_OK) << c.Error();
    EXPECT_EQ(c.StartCoins(), 250);
    ASSERT_EQ(c.Groups().size(), 2u);
    // Groups keep the order of the file and are not sorted by ID, so group 2 comes first.
    EXPECT_EQ(c.Groups()[0].id, 2);
    EXPECT_EQ(c.Groups()[0].value, 7);
    // The client's list takes the items of its first group first.
    ASSERT_EQ(c.Items().size(), 3u);
    // Item 20 is written second but belongs to the first group, so it leads. Items 10 and 11
    // follow in the order they have in the file.
    EXPECT_EQ(c.Items()[0].id, 20);
    EXPECT_EQ(c.Items()[1].id, 10);
    EXPECT_EQ(c.Items()[2].id, 11);
    // Takes a group's ID, not its place in the list.
    EXPECT_EQ(c.ItemCount(1), 2);
    const CLobbyCatalogue::Item* fill = c.FindItem(10);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->amount, 3);
    // A key may normally stand once in a section; option is the one here that repeats, each line
    // adding a choice made of an ID and a text.
    ASSERT_EQ(fill->options.size(), 2u);
    EXPECT_EQ(fill->options[1].id, 5);
    EXPECT_EQ(fill->options[1].text, "Keep it");
    EXPECT_EQ(c.FindItem(20)->displayName, "Charm x5");
    EXPECT_EQ(c.FindGroup(1)->type, 99);
    ASSERT_EQ(c.Adverts().size(), 1u);
    // One line of numbers parted by blanks becomes one time per frame.
    EXPECT_EQ(c.Adverts()[0].frameMs, (std::vector<int>{100, 200, 300}));
    ASSERT_EQ(c.Links().size(), 1u);
    EXPECT_EQ(c.Links()[0].key, "moregames");
    EXPECT_EQ(c.Links()[0].image, "banner");
    EXPECT_EQ(c.Links()[0].label, "More");
    EXPECT_EQ(c.Links()[0].link, "https://example.invalid/more");
    ASSERT_EQ(c.DataPacks().size(), 1u);
    EXPECT_EQ(c.DataPacks()[0].version, 2);
}

// Texts in other languages beside the file's own: a translated catalogue takes them where
// given and keeps the file's own text elsewhere; numbers and names are the same in each.
TEST(LobbyCatalogue, GivesEachLanguageItsTextsAndTheFilesOwnWhereNoneIsGiven)
{
    CLobbyCatalogue c;
    ASSERT_EQ(c.Read("[group 1]\nname = Charms\nname.de = Glücksbringer\nname.fr = Porte-bonheur\n"
                     "[item 10]\ngroup = 1\nname = Charm\nname.de = Talisman\nshort = Lucky\n"
                     "full = A charm.\nfull.es = Un amuleto.\nprice = 5\n"
                     "[advert 1]\nimage = sheet\nframes = 100\ntitle = Open\ntitle.fr = Ouvert\n"
                     "[link 1]\nkey = tournaments\nimage = cup\nlabel = Tournaments\n"
                     "label.de = Turniere\n"),
              TE_OK)
        << c.Error();
    // Collected from the suffixes of all sections, each code once: de and fr from the group, es
    // from the item alone.
    EXPECT_EQ((std::set<std::string>{"de", "es", "fr"}), c.Languages());
    // A separate catalogue with the texts replaced; the one it is made from does not change.
    const CLobbyCatalogue de = c.Translated("de");
    EXPECT_EQ("Glücksbringer", de.Groups()[0].name);
    EXPECT_EQ("Talisman", de.Items()[0].name);
    EXPECT_EQ("Lucky", de.Items()[0].shortText);
    EXPECT_EQ("A charm.", de.Items()[0].fullText);
    EXPECT_EQ(5, de.Items()[0].price);
    EXPECT_EQ("Open", de.Adverts()[0].title);
    EXPECT_EQ("Turniere", de.Links()[0].label);
    EXPECT_EQ("Ouvert", c.Translated("fr").Adverts()[0].title);
    EXPECT_EQ("Un amuleto.", c.Translated("es").Items()[0].fullText);
    // No text is given for en, and asking for it is no error: the file's own texts come back.
    EXPECT_EQ("Charms", c.Translated("en").Groups()[0].name);
    EXPECT_EQ("Charms", c.Groups()[0].name) << "the catalogue itself keeps its own texts";
    // Only texts have other languages, each once, under a code of letters.
    const char* faults[] = {"[group 1]\nname = G\ntype.de = 3\n",
                            "[group 1]\nname = G\nname.de = A\nname.de = B\n",
                            "[group 1]\nname = G\nname.DE = A\n",
                            "[group 1]\nname = G\nname. = A\n",
                            "[item 1]\ngroup = 1\nname = I\nicon.de = x\n",
                            "[shop]\ncoins.de = 3\n",
                            "[group 1]\nname = G\nname.de = \x01\n"};
    // In order: a number with a language, the same language twice, a code in capitals, an empty
    // code, an icon with a language, coins with a language, and a control character in a
    // translated text. A picture named by image may have a language, as the next test shows, but
    // an icon may not.
    for (const char* fault : faults) {
        CLobbyCatalogue f;
        EXPECT_EQ(TE_ERR_MALFORMED, f.Read(fault)) << fault;
    }
}

// The server's own words, achievements, an item's choices and a picture with words on it, in
// other languages: each language's own where given, the file's own (or the built-in English)
// elsewhere, and what a language lacks is named.
TEST(LobbyCatalogue, GivesWordsAchievementsChoicesAndPicturesInEachLanguage)
{
    CLobbyCatalogue c;
    ASSERT_EQ(TE_OK, c.Read("[texts]\nplayers = Everyone\nplayers.de = Alle\n"
                            "gave_you = {player} sent {item}.\n"
                            "gave_you.fr = {item} de la part de {player}.\n"
                            "[group 1]\nname = G\nname.de = G\n"
                            "[item 10]\ngroup = 1\nname = Fill\nname.de = F\n"
                            "option = 1 Now\noption = 2 Later\noption.de = 2 Später\n"
                            "[link 1]\nkey = moregames\nimage = banner\nimage.de = banner_de\n"
                            "[advert 1]\nimage = sheet\nframes = 100\nimage.fr = sheet_fr\n"
                            "[achievement 3]\nkey = first-win\ntitle = First win\n"
                            "text = Win once.\nmatches = 1\nwins = 1\ntitle.de = Erster Sieg\n"))
        << c.Error();
    EXPECT_EQ((std::set<std::string>{"de", "fr"}), c.Languages());
    EXPECT_EQ("Everyone", c.GetWord(CLobbyCatalogue::kWordPlayers));
    // The file gives no wins word, so the default comes through, where players is replaced by the
    // file's own.
    EXPECT_EQ("Wins", c.GetWord(CLobbyCatalogue::kWordWins)) << "the built-in English";
    const CLobbyCatalogue de = c.Translated("de"), fr = c.Translated("fr");
    EXPECT_EQ("Alle", de.GetWord(CLobbyCatalogue::kWordPlayers));
    EXPECT_EQ("Everyone", fr.GetWord(CLobbyCatalogue::kWordPlayers));
    // German has no gave_you, so the sentence falls back to the file's own, \"{player} sent
    // {item}.\", and not to an empty text.
    EXPECT_EQ("Ann sent a cup.",
              CLobbyCatalogue::Fill(de.GetWord(CLobbyCatalogue::kWordGaveYou), "Ann", "a cup"));
    // The marks are found by name and not by position, so a translation may put the item before
    // the player.
    EXPECT_EQ("a cup de la part de Ann.",
              CLobbyCatalogue::Fill(fr.GetWord(CLobbyCatalogue::kWordGaveYou), "Ann", "a cup"));
    // Names are filled once, in one pass: a name that looks like a mark stays as it is.
    EXPECT_EQ(
        "{item} sent {player}.",
        CLobbyCatalogue::Fill(c.GetWord(CLobbyCatalogue::kWordGaveYou), "{item}", "{player}"));
    // A translated choice is matched by its ID. option.de = 2 replaces the text of option 2 only;
    // option 1 keeps \"Now\", and the number of choices stays at two.
    ASSERT_EQ(2u, de.Items()[0].options.size());
    EXPECT_EQ("Now", de.Items()[0].options[0].text);
    EXPECT_EQ("Später", de.Items()[0].options[1].text);
    EXPECT_EQ(2, de.Items()[0].options[1].id);
    // Pictures follow the same rule as texts: de has its own banner, while fr gets the file's.
    EXPECT_EQ("banner_de", de.Links()[0].image);
    EXPECT_EQ("banner", fr.Links()[0].image);
    EXPECT_EQ("sheet_fr", fr.Adverts()[0].image);
    EXPECT_EQ("sheet", de.Adverts()[0].image);
    ASSERT_EQ(1u, de.Achievements().size());
    EXPECT_EQ("first-win", de.Achievements()[0].key);
    EXPECT_EQ("Erster Sieg", de.Achievements()[0].title);
    EXPECT_EQ("Win once.", de.Achievements()[0].text);
    EXPECT_EQ(1, de.Achievements()[0].wins);
    // What a German player would still read in the file's own words; a picture is not a text.
    const std::vector<std::string> missing = c.Untranslated("de");
    // Fatal, because the next check copies the first three entries and would run past the end of a
    // shorter list.
    ASSERT_GE(missing.size(), 3u);
    // Words come first in the list, in a fixed order. players would be among them but has a German
    // text, so the list opens with points.
    EXPECT_EQ((std::vector<std::string>{"texts points", "texts wins", "texts no_item"}),
              std::vector<std::string>(missing.begin(), missing.begin() + 3));
    for (const char* text : {"texts gave_you", "item 10 option 1", "achievement 3 text"})
        EXPECT_NE(missing.end(), std::find(missing.begin(), missing.end(), text)) << text;
    // What counts is that a text is given, not that it differs: group 1 has the German name \"G\",
    // the same as its own, and is not listed.
    for (const char* text : {"texts players", "group 1 name", "item 10 option 2", "item 10 name",
                             "achievement 3 title"})
        EXPECT_EQ(missing.end(), std::find(missing.begin(), missing.end(), text)) << text;
}

TEST(LobbyCatalogue, TakesCrLfABomAndCommentsAndLeavesEmptyAsNothing)
{
    CLobbyCatalogue c;
    // The byte order mark stands right before a comment, and the second comment is indented;
    // neither may end up in a key or a section header.
    EXPECT_EQ(c.Read("\xef\xbb\xbf# shop\r\n[group 1]\r\nname = G\r\n  # more\r\n"), TE_OK)
        << c.Error();
    EXPECT_EQ(c.Groups().size(), 1u);
    // An empty text is a valid catalogue. It replaces the group read just before, unlike a failed
    // read, which would have kept it.
    EXPECT_EQ(c.Read(""), TE_OK);
    EXPECT_TRUE(c.Groups().empty());
}

// One bad text and what must be said about it. The text is a std::string because some cases are
// put together at run time.
struct Refusal {
    const char* what;
    std::string text;
    const char* message; // part of the error
};

TEST(LobbyCatalogue, RefusesTheFirstFaultAndKeepsWhatItHeld)
{
    // Each text is sound up to the fault it is named for, since only the first fault is reported.
    // The ID 1000000000 would fit an int, so its limit is the catalogue's own, while the price
    // 99999999999 is beyond an int's 2147483647. Of the UTF-8 cases, c3 lacks its second byte, c0
    // af is a two-byte form of a slash, and ed a0 80 encodes the surrogate U+D800. The control
    // character case splits its literal because the b would otherwise be read as a further hex
    // digit.
    const Refusal cases[] = {
        {"key outside a section", "coins = 3\n", "line 1: \"coins\" outside a section"},
        {"no equals sign", "[shop]\ncoins\n", "line 2: expected"},
        {"unknown section", "[gift 1]\n", "unknown section"},
        {"id zero", "[group 0]\nname = a\n", "ID of 1"},
        {"id too large", "[item 1000000000]\n", "ID of 1"},
        {"id not a number", "[item 1x]\n", "ID of 1"},
        {"header not closed", "[group 1\n", "ends with ]"},
        {"section twice", "[group 1]\nname = a\n[group 1]\nname = b\n",
         "line 3: [group 1] given twice"},
        {"shop twice", "[shop]\n[shop]\n", "[shop] given twice"},
        {"key twice", "[group 1]\nname = a\nname = b\n", "\"name\" given twice"},
        {"unknown key", "[group 1]\ncolour = red\n", "unknown key \"colour\""},
        {"negative price", "[group 1]\nname=a\n[item 2]\ngroup=1\nname=b\nprice=-1\n",
         "price must"},
        {"price overflows an int",
         "[group 1]\nname=a\n[item 2]\ngroup=1\nname=b\nprice=99999999999\n", "price must"},
        {"enabled beyond a flag", "[group 1]\nname=a\n[item 2]\ngroup=1\nname=b\nenabled=2\n",
         "enabled"},
        {"icon with a path", "[group 1]\nname=a\n[item 2]\ngroup=1\nname=b\nicon=../x\n",
         "icon must"},
        {"icon in capitals", "[group 1]\nname=a\n[item 2]\ngroup=1\nname=b\nicon=Big\n",
         "icon must"},
        {"option without text", "[group 1]\nname=a\n[item 2]\ngroup=1\nname=b\noption=3\n",
         "option must"},
        {"control character",
         "[group 1]\nname = a\x01"
         "b\n",
         "without control"},
        {"broken UTF-8", "[group 1]\nname = \xc3\n", "UTF-8"},
        {"overlong UTF-8", "[group 1]\nname = \xc0\xaf\n", "UTF-8"},
        {"surrogate in UTF-8", "[group 1]\nname = \xed\xa0\x80\n", "UTF-8"},
        {"text too long", "[group 1]\nname = " + std::string(1001, 'a') + "\n", "at most 1000"},
        {"group without a name", "[group 1]\ntype = 2\n", "group 1 has no name"},
        {"item without a name", "[group 1]\nname=a\n[item 2]\ngroup=1\n", "item 2 has no name"},
        {"item of no group", "[group 1]\nname=a\n[item 2]\nname=b\ngroup=3\n",
         "item 2 names no known group"},
        {"advert without frames", "[advert 1]\nimage = a\n", "advert 1 has no frames"},
        {"advert without image", "[advert 1]\nframes = 10\n", "advert 1 has no image"},
        {"zero frame time", "[advert 1]\nimage = a\nframes = 10 0\n", "frames must"},
        {"link of another scheme", "[advert 1]\nlink = file:///etc/passwd\n", "http(s)"},
        {"link with a blank", "[advert 1]\nlink = https://a.invalid/ b\n", "http(s)"},
        {"picture link without a key", "[link 1]\nimage = a\n", "link 1 has no key"},
        {"picture link without an image", "[link 1]\nkey = a\n", "link 1 has no image"},
        {"picture link image with a path", "[link 1]\nkey = a\nimage = ../a\n", "image must"},
        {"picture link of another scheme", "[link 1]\nkey = a\nimage = a\nlink = javascript:x\n",
         "http(s)"},
        {"two picture links of one key",
         "[link 1]\nkey = a\nimage = a\n[link 2]\nkey = a\nimage = b\n", "key a given twice"},
        {"texts twice", "[texts]\n[texts]\n", "[texts] given twice"},
        {"unknown word", "[texts]\nhello = Hi\n", "unknown key \"hello\""},
        {"unknown word in a language", "[texts]\nhello.de = Hallo\n", "unknown key \"hello\""},
        {"empty word", "[texts]\nplayers =\n", "players must not be empty"},
        {"word losing a name", "[texts]\ngave_you.de = Ein Geschenk: {item}\n",
         "gave_you.de must name"},
        {"word naming a name twice", "[texts]\nfollows_you = {player} {player}\n",
         "follows_you must name"},
        {"word with a name never filled", "[texts]\nno_coins = {coins} short\n",
         "no_coins must name"},
        {"choice of no option", "[group 1]\nname=a\n[item 2]\ngroup=1\nname=b\noption.de = 1 x\n",
         "option.de names no option given above"},
        {"choice twice in a language",
         "[group 1]\nname=a\n[item 2]\ngroup=1\nname=b\noption = 1 x\noption.de = 1 y\n"
         "option.de = 1 z\n",
         "option.de 1 given twice"},
        {"choice without a text",
         "[group 1]\nname=a\n[item 2]\ngroup=1\nname=b\noption = 1 x\noption.fr = 1\n",
         "option.fr must be an ID and a text"},
        {"picture in a language with a path", "[link 1]\nkey = a\nimage = a\nimage.de = ../a\n",
         "image.de must"},
        {"achievement without a key", "[achievement 1]\ntitle = T\n", "achievement 1 has no key"},
        {"achievement without a title", "[achievement 1]\nkey = k\n", "achievement 1 has no title"},
        {"two achievements of one key",
         "[achievement 1]\nkey = k\ntitle = A\n[achievement 2]\nkey = k\ntitle = B\n",
         "key k given twice"},
        {"achievement's key with a blank", "[achievement 1]\nkey = a b\ntitle = A\n", "key must"},
        {"negative wins", "[achievement 1]\nkey = k\ntitle = A\nwins = -1\n", "wins must"},
        {"too many options",
         "[group 1]\nname=a\n[item 2]\ngroup=1\nname=b\n" +
             [] {
                 std::string s;
                 // 33 lines, one above the limit of 32. They share the ID 1, yet the fault
                 // reported is the count.
                 for (int i = 0; i < 33; ++i) s += "option = 1 x\n";
                 return s;
             }(),
         "more than 32 options"},
    };
    for (const Refusal& r : cases) {
        CLobbyCatalogue c;
        // Loads good content first, so that the checks after the refusal can tell kept content
        // from cleared content: three items and 250 coins.
        ASSERT_EQ(c.Read(kSmall), TE_OK);
        EXPECT_EQ(c.Read(r.text), TE_ERR_MALFORMED) << r.what;
        // Only a part of the message is looked for, so its other wording may change without
        // touching the table.
        EXPECT_NE(c.Error().find(r.message), std::string::npos) << r.what << ": " << c.Error();
        EXPECT_EQ(c.Items().size(), 3u) << r.what;
        EXPECT_EQ(c.StartCoins(), 250) << r.what;
    }
}

TEST(LobbyCatalogue, RefusesTooManySectionsAndTooManyBytes)
{
    std::string many;
    for (int i = 1; i <= 1001; ++i) many += "[data " + std::to_string(i) + "]\n";
    CLobbyCatalogue c;
    EXPECT_EQ(c.Read(many), TE_ERR_MALFORMED);
    EXPECT_NE(c.Error().find("line 1001"), std::string::npos) << c.Error();
    // One byte above the limit gives another code than a malformed text. The content is a single
    // long comment, so its size is the only thing to refuse.
    EXPECT_EQ(c.Read(std::string(CLobbyCatalogue::kMaxBytes + 1, '#')), TE_ERR_ARGUMENT);
}

TEST(LobbyCatalogue, ReadFileNamesTheFileInItsFaults)
{
    CLobbyCatalogue c;
    EXPECT_EQ(c.ReadFile("no-such-catalogue.txt"), TE_ERR_OPEN);
    // The name must be in the message even though there is no line to point at.
    EXPECT_NE(c.Error().find("no-such-catalogue.txt"), std::string::npos);
}

// The catalogue the server ships: what the client's shop pages need of it.
TEST(LobbyCatalogue, TheShippedCatalogueFillsTheShop)
{
    CLobbyCatalogue c;
    ASSERT_EQ(c.ReadFile(THORNET_SOURCE_DIR "/content/lobby/catalogue.txt"), TE_OK) << c.Error();
    EXPECT_GE(c.Groups().size(), 3u);
    EXPECT_GE(c.Items().size(), 12u);
    EXPECT_GT(c.StartCoins(), 0);
    // A group without items would leave the shop with an empty page.
    for (const CLobbyCatalogue::Group& g : c.Groups()) EXPECT_GT(c.ItemCount(g.id), 0) << g.name;
    for (const CLobbyCatalogue::Item& it : c.Items()) {
        EXPECT_FALSE(it.icon.empty()) << it.name;
        EXPECT_GT(it.price, 0) << it.name;
        EXPECT_FALSE(it.shortText.empty()) << it.name;
    }
    // The play screen takes its fills from an enabled own item of a group of type 99.
    bool fills = false;
    // FindGroup can be followed without a test for null, because Read refuses an item whose group
    // is not known.
    for (const CLobbyCatalogue::Item& it : c.Items())
        fills |= c.FindGroup(it.groupId)->type == 99 && it.amount > 0 && it.enabled;
    EXPECT_TRUE(fills);
    EXPECT_FALSE(c.Adverts().empty());
    EXPECT_FALSE(c.DataPacks().empty());
}

// Every text of the shipped catalogue that a player reads is given in each language the
// client's packs come in, and the server's words keep their names there.
TEST(LobbyCatalogue, TheShippedCatalogueSpeaksEveryLanguageOfTheClient)
{
    CLobbyCatalogue c;
    ASSERT_EQ(c.ReadFile(THORNET_SOURCE_DIR "/content/lobby/catalogue.txt"), TE_OK) << c.Error();
    EXPECT_EQ(4u, c.Achievements().size());
    for (const char* code : {"de", "fr", "es"}) {
        SCOPED_TRACE(code);
        std::string missing;
        // Gathers all the gaps into one string, so a failure prints the whole list for that
        // language instead of stopping at the first.
        for (const std::string& text : c.Untranslated(code)) missing += text + "\n";
        EXPECT_EQ("", missing);
        const CLobbyCatalogue t = c.Translated(code);
        // Goes through the words by number from 0 to kWordCount - 1, so a word added to the enum
        // is checked here without a change.
        for (int w = 0; w < CLobbyCatalogue::kWordCount; ++w) {
            const auto word = static_cast<CLobbyCatalogue::Word>(w);
            EXPECT_NE("", t.GetWord(word)) << CLobbyCatalogue::WordKey(word);
            // A translation that drops or repeats a mark such as {player} would lose a name when
            // the sentence is filled.
            EXPECT_TRUE(CLobbyCatalogue::KeepsNames(word, t.GetWord(word)))
                << CLobbyCatalogue::WordKey(word);
        }
        // The banner and the advertisement have words on them, so each language has its own
        // picture.
        for (size_t i = 0; i < c.Links().size(); ++i)
            if (c.Links()[i].key == "moregames") {
                EXPECT_NE(c.Links()[i].image, t.Links()[i].image);
            }
        for (size_t i = 0; i < c.Adverts().size(); ++i)
            EXPECT_NE(c.Adverts()[i].image, t.Adverts()[i].image);
    }
    // Also shows that Untranslated does report gaps, so the empty lists above mean something.
    EXPECT_TRUE(c.Untranslated("en").size() > 10) << "English is the file's own";
}

// A PNG's width and height from its header; 0 x 0 when the file is no PNG.
std::pair<int, int> PngSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just to the end of the sizes: 8 of signature, 4 of chunk length, 4 of chunk
    // type, then width and height of 4 each. A file that is missing or shorter fails the read and
    // gives 0 x 0.
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P') return {0, 0};
    // PNG stores numbers with the high byte first, so the bytes 00 00 00 40 make 64.
    auto word = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {word(16), word(20)};
}

TEST(LobbyCatalogue, EveryIconAndAdvertPictureIsBuilt)
{
    // The build's output folder, not the source tree: both the catalogue and its pictures are
    // taken from there.
    const std::string folder = THORNET_BINARY_DIR "/bin/lobby-content/";
    CLobbyCatalogue c;
    ASSERT_EQ(c.ReadFile(folder + "catalogue.txt"), TE_OK) << c.Error();
    for (const CLobbyCatalogue::Item& it : c.Items()) {
        // A missing icon reads as 0 x 0 and so fails the same comparison as one of the wrong size.
        EXPECT_EQ(PngSize(folder + "icons/small/" + it.icon + ".png"), std::make_pair(64, 64))
            << it.icon;
        EXPECT_EQ(PngSize(folder + "icons/large/" + it.icon + ".png"), std::make_pair(128, 128))
            << it.icon;
    }
    // The client cuts an advertisement's picture into one frame per frame time.
    for (const CLobbyCatalogue::Advert& ad : c.Adverts()) {
        const auto [w, h] = PngSize(folder + "ads/" + ad.image + ".png");
        EXPECT_GT(w, 0) << ad.image;
        // Needed beside the check below, since a missing picture has height 0 and 0 divides evenly
        // by any count.
        EXPECT_GT(h, 0) << ad.image;
        // The frames are stacked from top to bottom: three times with a height of 300 make frames
        // of 100, while 301 would leave a row over. The count is never zero here, as Read refuses
        // an advert without frames.
        EXPECT_EQ(h % static_cast<int>(ad.frameMs.size()), 0) << ad.image;
    }
    // The own page's picture links, and the players' pictures the server hands out.
    std::vector<std::string> keys;
    for (const CLobbyCatalogue::Link& l : c.Links()) {
        keys.push_back(l.key);
        EXPECT_GT(PngSize(folder + "links/" + l.image + ".png").first, 0) << l.image;
    }
    // Compares the whole list, so a link added, removed or moved in the catalogue has to be
    // changed here too.
    EXPECT_EQ((std::vector<std::string>{"moregames", "tournaments"}), keys);
    // Repeats the picture checks for each language, because a translated image name points to
    // another file that must have been built as well.
    for (const std::string& code : c.Languages()) {
        const CLobbyCatalogue translated = c.Translated(code);
        for (const CLobbyCatalogue::Link& l : translated.Links())
            EXPECT_GT(PngSize(folder + "links/" + l.image + ".png").first, 0)
                << code << " " << l.image;
        // The translated picture must match the size of the own one, as both are cut by the same
        // frame times. The own one was found to be larger than 0 x 0 above, so two missing files
        // cannot pass as equal.
        for (size_t i = 0; i < translated.Adverts().size(); ++i)
            EXPECT_EQ(PngSize(folder + "ads/" + c.Adverts()[i].image + ".png"),
                      PngSize(folder + "ads/" + translated.Adverts()[i].image + ".png"))
                << code << " " << translated.Adverts()[i].image;
    }
    EXPECT_EQ(PngSize(folder + "avatars/avatar_1.png"), std::make_pair(96, 96));
}

} // namespace
