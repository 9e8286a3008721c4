/*
 * Opens the packs and loose files in the binary folder and checks that they hold the entries,
 * picture sizes, sounds and texts listed in the tables here. ReadPack turns a pack into a map from
 * entry name to bytes, FindEntry picks an entry by its base name, and small header checks or text
 * searches judge the bytes without decoding them. Language packs go through ReadLanguage instead,
 * which splits the first entry into header lines and numbered texts. The helpers that assert
 * fatally return only from themselves, so tests call them inside ASSERT_NO_FATAL_FAILURE to stop
 * as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/runtime/TorvelMediaPack.h"
#include "tests/support/TestText.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBin = fs::path(THORNET_BINARY_DIR) / "bin";

// Every entry of a pack by name, with its bytes.
std::map<std::string, std::string> ReadPack(const fs::path& path)
{
    std::map<std::string, std::string> entries;
    CTorvelMediaPack pack;
    // A pack that does not open gives an empty map, which callers meet as a missing entry.
    if (pack.Open(CTorvelString(path.string().c_str()), CTorvelString()) != TE_OK) return entries;
    for (int i = 0; i < pack.GetEntryCount(); ++i) {
        const std::string name = Narrow(pack.GetEntry(i)->name);
        // With an empty name the entry is chosen by its index. Locate returns the size and leaves
        // the pack's file at the entry's first byte, so the read has to follow before another
        // Locate.
        const uint32_t size = pack.Locate(CTorvelString(), static_cast<unsigned>(i));
        std::string bytes(size, '\0');
        if (size > 0) pack.GetFile()->Read(bytes.data(), static_cast<int>(size));
        // Keyed by the full name, so two entries with the same name would count as one.
        entries[name] = bytes;
    }
    return entries;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned;
// "fx/boom.wav" gives "boom.wav".
std::string BaseName(const std::string& name) { return name.substr(name.rfind('/') + 1); }

// Width and height of a PNG or baseline JPEG; false for anything else.
bool ImageSize(const std::string& b, int* w, int* h)
{
    // Both formats store numbers with the high byte first: 0x02 0x80 is 640. The casts matter
    // because char may be signed, and 0x80 would otherwise spread its sign over the upper bits.
    auto be16 = [&](size_t i) {
        return (static_cast<uint8_t>(b[i]) << 8) | static_cast<uint8_t>(b[i + 1]);
    };
    // A PNG starts with its signature and then the IHDR chunk, which puts the width at byte 16 and
    // the height at byte 20, four bytes each.
    if (b.size() > 24 && b.compare(1, 3, "PNG") == 0) {
        *w = (be16(16) << 16) | be16(18);
        *h = (be16(20) << 16) | be16(22);
        return true;
    }
    if (b.size() > 4 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8) {
        // Walks the JPEG segments after the two-byte start marker. The bound keeps the last size
        // byte, at i + 8, inside the data.
        for (size_t i = 2; i + 9 < b.size();) {
            if (static_cast<uint8_t>(b[i]) != 0xFF) return false;
            const uint8_t marker = static_cast<uint8_t>(b[i + 1]);
            // Start-of-frame markers: baseline, extended and also progressive. After the marker
            // come a 2-byte length and the precision, so the height is at i + 5 and the width at i
            // + 7.
            if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
                *h = be16(i + 5);
                *w = be16(i + 7);
                return true;
            }
            // The length counts its own two bytes but not the marker's: a segment at 2 with length
            // 16 is followed by one at 20.
            i += 2 + be16(i + 2);
        }
    }
    return false;
}

// How many equal cells a picture is cut into across and down; 1 by 1 is a picture used whole.
struct Sheet {
    const char* name;
    int columns, rows;
};

// The game's 42 images by id, with the grids its drawing code cuts them into, and the
// two other unit pictures.
const Sheet kGameImages[] = {
    {"none.jpg", 1, 1},
    {"thornetloader.png", 1, 1},
    {"Unit_animations1.png", 9, 6},
    {"Unit_animations2.png", 9, 6},
    {"boosters.png", 1, 3},
    {"plasma.png", 9, 1},
    {"plasma_collect.png", 9, 1},
    {"connecting.png", 1, 1},
    {"title.png", 1, 1},
    {"big_unit.png", 1, 1},
    {"button_ok.png", 1, 1},
    {"button_prev.png", 1, 1},
    {"button_next.png", 1, 1},
    {"button_help_exit.png", 1, 1},
    {"level_easy.png", 1, 1},
    {"level_medium.png", 1, 1},
    {"level_hard.png", 1, 1},
    {"slime1.png", 1, 1},
    {"slime2.png", 1, 1},
    {"Unit_health_battle.png", 1, 1},
    {"Unit_health.png", 1, 1},
    {"tower_shield.png", 1, 1},
    {"laneindicators.png", 2, 2},
    {"death.png", 9, 1},
    {"uibar.png", 1, 3},
    {"counter.png", 4, 1},
    {"selector.png", 1, 7},
    {"progressindicators.png", 3, 2},
    {"userselection.png", 1, 1},
    {"base.png", 9, 5},
    {"fight.png", 9, 1},
    {"fight_base.png", 9, 1},
    {"heal.png", 9, 1},
    {"win_lose_tie.png", 1, 3},
    {"play.png", 1, 1},
    {"help.png", 1, 1},
    {"exit.png", 1, 1},
    {"textbox.png", 3, 3},
    {"target_highlight.png", 3, 3},
    {"singleplay.png", 1, 1},
    {"multiplay.png", 1, 1},
    {"plasmafillcount.png", 10, 1},
    {"small_unit.png", 1, 1},
    {"medium_unit.png", 1, 1},
};

// All are single pictures, so the grid check holds for any size, and what counts is being in both
// packs and the halving.
const Sheet kLobbyImages[] = {
    {"toast_bar.png", 1, 1},
    {"toast_icon_message.png", 1, 1},
    {"toast_icon_challenge.png", 1, 1},
    {"toast_icon_achievement.png", 1, 1},
    {"ad_shade.png", 1, 1},
    {"ad_panel.png", 1, 1},
    {"ad_close.png", 1, 1},
    {"ad_button.png", 1, 1},
    {"menu_topbar.png", 1, 1},
    {"menu_logo.png", 1, 1},
};

const char* const kGameSounds[] = {"none.wav",
                                   "wingame.wav",
                                   "losegame.wav",
                                   "tiegame.wav",
                                   "timeralert.wav",
                                   "timergo.wav",
                                   "unit_created.wav",
                                   "unit_fight_small.wav",
                                   "unit_fight_medium.wav",
                                   "unit_fight_large.wav",
                                   "unit_heal.wav",
                                   "unit_death.wav",
                                   "plasma_collect.wav",
                                   "plasma_base.wav",
                                   "shield_fight.wav",
                                   "shield_lost.wav",
                                   "base_fight.wav",
                                   "ui_create_selector.wav",
                                   "ui_select_unit.wav",
                                   "ui_select_booster.wav",
                                   "ui_select_plasmafill.wav",
                                   "ui_button_down.wav",
                                   "ui_button_up.wav"};

// The pointer leads into the map, so the map must outlive it. Folders are ignored, and if two hold
// the same base name, the first in name order is returned. The base passed in must itself have no
// folder, or nothing matches.
const std::string* FindEntry(const std::map<std::string, std::string>& entries,
                             const std::string& base)
{
    for (const auto& [name, bytes] : entries)
        if (BaseName(name) == base) return &bytes;
    return nullptr;
}

// Checks each sheet of a pack pair: present in both, divided by its grid, the small one
// half the size of the large one.
void ExpectSheets(const std::string& base, const Sheet* sheets, size_t count)
{
    const auto large = ReadPack(kBin / (base + "_480.tvp"));
    const auto small = ReadPack(kBin / (base + "_240.tvp"));
    // A small pack that cannot be read shows up at the first sheet below, where its entry is null.
    ASSERT_FALSE(large.empty()) << base;
    for (size_t i = 0; i < count; ++i) {
        const Sheet& s = sheets[i];
        const std::string* a = FindEntry(large, s.name);
        const std::string* b = FindEntry(small, s.name);
        ASSERT_TRUE(a && b) << base << ": " << s.name;
        int w = 0, h = 0, w2 = 0, h2 = 0;
        ASSERT_TRUE(ImageSize(*a, &w, &h)) << s.name;
        ASSERT_TRUE(ImageSize(*b, &w2, &h2)) << s.name;
        // The sheet must divide evenly at both sizes, or cells would be cut off-grid. A sheet of 9
        // columns that is 1152 wide has cells of 128, and at 576 in the small pack cells of 64.
        EXPECT_EQ(w % s.columns, 0) << s.name << " " << w;
        EXPECT_EQ(h % s.rows, 0) << s.name << " " << h;
        EXPECT_EQ(w2 % s.columns, 0) << s.name << " at 240: " << w2;
        EXPECT_EQ(h2 % s.rows, 0) << s.name << " at 240: " << h2;
        // A side of one pixel has no half, so the 1 by 1 picture is left out of this check.
        if (w > 1) {
            EXPECT_EQ(w2 * 2, w) << s.name;
        }
        if (h > 1) {
            EXPECT_EQ(h2 * 2, h) << s.name;
        }
    }
    // Each pack's meta entry must name the size class it was made for; the pointer comparison
    // tells which of the two is at hand.
    for (const auto* pack : {&large, &small}) {
        const std::string* meta = FindEntry(*pack, "tvp.meta");
        ASSERT_NE(meta, nullptr) << base;
        const std::string size = pack == &large ? "480" : "240";
        EXPECT_NE(meta->find("<original_size value=\"" + size + "\"/>"), std::string::npos)
            << base << ": " << *meta;
    }
}

TEST(ContentPacks, GameImagesDivideByTheirGridsAtBothSizes)
{
    ASSERT_NO_FATAL_FAILURE(ExpectSheets("gamegfx", kGameImages, std::size(kGameImages)));
    const auto pack = ReadPack(kBin / "gamegfx_480.tvp");
    const std::string* none = FindEntry(pack, "none.jpg");
    ASSERT_NE(none, nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(ImageSize(*none, &w, &h));
    // The one picture whose exact size is fixed here, since ExpectSheets does not compare sides of
    // one pixel.
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

TEST(ContentPacks, LobbyImagesAreInBothSizeClasses)
{
    ASSERT_NO_FATAL_FAILURE(ExpectSheets("quorlobby", kLobbyImages, std::size(kLobbyImages)));
}

// A bitmap font and each page it names, in a pack.
void ExpectFont(const std::map<std::string, std::string>& pack, const std::string& fnt)
{
    const std::string* description = FindEntry(pack, fnt);
    ASSERT_NE(description, nullptr) << fnt;
    size_t pos = 0;
    int pages = 0;
    // Steps through each file="..." attribute. The 6 is the length of the text searched for, which
    // leaves pos at the first letter of the page's name.
    while ((pos = description->find("file=\"", pos)) != std::string::npos) {
        pos += 6;
        const std::string page = description->substr(pos, description->find('"', pos) - pos);
        EXPECT_NE(FindEntry(pack, BaseName(page)), nullptr) << fnt << " page " << page;
        ++pages;
    }
    // Without this, a description that names no page would pass.
    EXPECT_GT(pages, 0) << fnt;
}

TEST(ContentPacks, FontsCarryTheirPages)
{
    for (const char* size : {"480", "240"}) {
        const auto fonts = ReadPack(kBin / (std::string("quorfonts_") + size + ".tvp"));
        ASSERT_NO_FATAL_FAILURE(ExpectFont(fonts, "quorfont_regular.fnt"));
        ASSERT_NO_FATAL_FAILURE(ExpectFont(fonts, "quorfont_bold.fnt"));
        const std::string* meta = FindEntry(fonts, "tvp.meta");
        ASSERT_NE(meta, nullptr);
        EXPECT_NE(meta->find("<font><original_size value=\"" + std::string(size)),
                  std::string::npos);
        // The game's own font lies among its pictures, so its pages are looked for in that same
        // pack. The temporary map lives until the call has returned.
        ASSERT_NO_FATAL_FAILURE(
            ExpectFont(ReadPack(kBin / (std::string("gamegfx_") + size + ".tvp")), "main-b.fnt"));
    }
}

bool IsWave(const std::string& b)
{
    // A plain PCM WAVE has 44 bytes of header, so the size test also asks for some sound after it.
    // Bytes 4 to 7 hold the file's size and are not looked at.
    return b.size() > 44 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WAVE") == 0;
}

TEST(ContentPacks, SoundPacksHoldEveryNamedSound)
{
    const auto game = ReadPack(kBin / "gamesfx.tvp");
    // An equal count together with every name found means that the pack holds these sounds and no
    // others.
    EXPECT_EQ(game.size(), std::size(kGameSounds));
    for (const char* name : kGameSounds) {
        const std::string* bytes = FindEntry(game, name);
        ASSERT_NE(bytes, nullptr) << name;
        EXPECT_TRUE(IsWave(*bytes)) << name;
    }
    const auto intro = ReadPack(kBin / "quorintro.tvp");
    const std::string* welcome = FindEntry(intro, "ql-welcome.wav");
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(IsWave(*welcome));
    for (int n = 1; n <= 12; ++n) {
        const std::string* logo = FindEntry(intro, "quorhallix_logo" + std::to_string(n) + ".jpg");
        ASSERT_NE(logo, nullptr) << n;
        int w = 0, h = 0;
        EXPECT_TRUE(ImageSize(*logo, &w, &h)) << n;
    }
    // The welcome sound and the twelve logos, and nothing else.
    EXPECT_EQ(intro.size(), 13u);
    for (const auto& [name, bytes] : ReadPack(kBin / "quorsounds.tvp"))
        EXPECT_TRUE(IsWave(bytes)) << name;
    std::ifstream music(kBin / "theme.mp3", std::ios::binary);
    // Starts as zero bytes, so a missing or empty file matches neither form below: an ID3 tag, or
    // the 0xFF that begins an MPEG audio frame.
    std::string head(3, '\0');
    music.read(head.data(), 3);
    EXPECT_TRUE(head == "ID3" || (static_cast<uint8_t>(head[0]) == 0xFF)) << "theme.mp3";
}

// The texts of a language pack's first entry: header values and numbered lines.
struct LanguageText {
    // The first four lines as they stand, with their keys.
    std::vector<std::string> header;
    // Text n is at index n, with its "n=" prefix removed.
    std::vector<std::string> texts;
    // The lines (counted from the header's first) holding a character above 255, which the
    // bitmap fonts do not carry: such a line is drawn in another font at another size.
    std::vector<size_t> beyondFonts;
    // Cleared when the pack does not open, a line is cut off or a number is out of turn. What was
    // read up to then stays in the vectors, so callers check this first.
    bool wellFormed = true;
};

LanguageText ReadLanguage(const fs::path& path)
{
    LanguageText result;
    CTorvelMediaPack pack;
    if (pack.Open(CTorvelString(path.string().c_str()), CTorvelString()) != TE_OK ||
        pack.GetEntryCount() < 1) {
        result.wellFormed = false;
        return result;
    }
    const uint32_t size = pack.Locate(CTorvelString(), 0);
    std::string bytes(size, '\0');
    pack.GetFile()->Read(bytes.data(), static_cast<int>(size));
    // Code units below 0x80 are enough to find the numbers and the line ends.
    std::string line;
    std::vector<std::string> lines;
    // Two bytes make one UTF-16 unit, low byte first. An odd last byte is left out.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned unit =
            static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        // Units from 0x80 up become "?", which keeps one character for each unit. The "ç" of
        // "Français" is 0xE7: it turns into "?" but is below 0x100, so its line is not noted as
        // beyond the fonts.
        line += unit < 0x80 ? static_cast<char>(unit) : '?';
        // lines.size() is the index of the line still being read. Comparing with the last one
        // noted lists a line once, however many such characters it has.
        if (unit > 0xFF &&
            (result.beyondFonts.empty() || result.beyondFonts.back() != lines.size()))
            result.beyondFonts.push_back(lines.size());
        // Only the pair ends a line; a lone carriage return or line feed stays in the text.
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
            lines.push_back(line.substr(0, line.size() - 2));
            line.clear();
        }
    }
    // Anything left in line means that the last line has no end, so the file must finish with a
    // line break.
    if (!line.empty() || lines.size() < 4) result.wellFormed = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i < 4) {
            result.header.push_back(lines[i]);
            continue;
        }
        // The numbers must run from 0 without gaps or repeats, since the next one expected is the
        // count of texts so far. The "=" belongs to the key, so that "10=" is not taken for "1=".
        // The first mismatch ends the reading.
        const std::string key = std::to_string(result.texts.size()) + "=";
        if (lines[i].compare(0, key.size(), key) != 0) {
            result.wellFormed = false;
            break;
        }
        result.texts.push_back(lines[i].substr(key.size()));
    }
    return result;
}

// Counts matches that do not overlap. The text searched for must not be empty, as the search would
// then never move on.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t pos = 0; (pos = text.find(what, pos)) != std::string::npos; pos += what.size()) ++n;
    return n;
}

struct LanguagePack {
    // A path relative to the binary folder, so the served copies carry their folders in it.
    std::string pack;
    size_t count;     // texts 0 .. count - 1
    const char* name; // its letters beyond ASCII read as "?"
    const char* code;
};

// Every language beside the executable, and again as the local server hands them out.
std::vector<LanguagePack> LanguagePacks()
{
    const std::string served = "lobby-content/languages/";
    return {{"quorlanguage_en.tvp", 244, "English", "en"},
            {"quorlanguage_de.tvp", 244, "Deutsch", "de"},
            {"quorlanguage_fr.tvp", 244, "Fran?ais", "fr"},
            {"quorlanguage_es.tvp", 244, "Espa?ol", "es"},
            {"thornetlanguage_en.tvp", 43, "English", "en"},
            {"thornetlanguage_de.tvp", 43, "Deutsch", "de"},
            {"thornetlanguage_fr.tvp", 43, "Fran?ais", "fr"},
            {"thornetlanguage_es.tvp", 43, "Espa?ol", "es"},
            {served + "quorlanguage_en.tvp", 244, "English", "en"},
            {served + "quorlanguage_de.tvp", 244, "Deutsch", "de"},
            {served + "quorlanguage_fr.tvp", 244, "Fran?ais", "fr"},
            {served + "thornetlanguage_en.tvp", 43, "English", "en"},
            {served + "thornetlanguage_de.tvp", 43, "Deutsch", "de"},
            {served + "thornetlanguage_fr.tvp", 43, "Fran?ais", "fr"},
            {served + "quorlanguage_es.tvp", 244, "Espa?ol", "es"},
            {served + "thornetlanguage_es.tvp", 43, "Espa?ol", "es"}};
}

TEST(ContentPacks, LanguagePacksHoldEveryNumberAndNoneIsEmpty)
{
    for (const LanguagePack& c : LanguagePacks()) {
        const LanguageText text = ReadLanguage(kBin / c.pack);
        ASSERT_TRUE(text.wellFormed) << c.pack;
        ASSERT_EQ(text.header.size(), 4u) << c.pack;
        // The name is compared after ReadLanguage has replaced its letters beyond ASCII, hence the
        // "?" in the table.
        EXPECT_EQ(text.header[0], std::string("NAME=") + c.name) << c.pack;
        EXPECT_EQ(text.header[1], std::string("CODE=") + c.code) << c.pack;
        // Searching backwards from position 0 can only match at the start, so this asks for the
        // prefix and leaves the value open.
        EXPECT_EQ(text.header[2].rfind("FLAGS=", 0), 0u) << c.pack;
        EXPECT_EQ(text.header[3], "SPECIAL_CHARS=0") << c.pack;
        EXPECT_EQ(text.texts.size(), c.count) << c.pack;
        for (size_t n = 0; n < text.texts.size(); ++n)
            EXPECT_FALSE(text.texts[n].empty()) << c.pack << " text " << n;
    }
}

// Every shipped text is drawn in the page's own font: none holds a character the bitmap
// fonts lack, such as the one-character ellipsis.
TEST(ContentPacks, LanguageTextsStayWithinTheBitmapFonts)
{
    for (const LanguagePack& c : LanguagePacks()) {
        const LanguageText text = ReadLanguage(kBin / c.pack);
        ASSERT_TRUE(text.wellFormed) << c.pack;
        for (size_t line : text.beyondFonts)
            ADD_FAILURE() << c.pack << ": " << (line < 4 ? "header line " : "text ")
                          << (line < 4 ? line : line - 4);
    }
}

TEST(ContentPacks, PlatformTextsTakeThePlaceholdersTheirCallersFill)
{
    const LanguageText text = ReadLanguage(kBin / "quorlanguage_en.tvp");
    // Must hold before the table below is used, whose numbers index the texts directly; its
    // highest is 198.
    ASSERT_GE(text.texts.size(), 222u);
    struct Case {
        // The text's number, then how many %d and how many %s it must hold: text 2 takes two
        // strings and no number.
        int number, d, s;
    };
    // Numbers whose callers format them; every other text holds no placeholder.
    const Case cases[] = {{1, 1, 0},   {2, 0, 2},   {5, 0, 1},   {36, 0, 1},  {37, 0, 1},
                          {38, 0, 1},  {39, 0, 1},  {40, 0, 1},  {41, 0, 1},  {180, 0, 1},
                          {181, 0, 1}, {182, 0, 1}, {186, 1, 0}, {187, 1, 0}, {188, 1, 0},
                          {189, 1, 0}, {190, 1, 0}, {193, 1, 0}, {194, 1, 0}, {195, 1, 0},
                          {196, 1, 0}, {197, 1, 0}, {198, 0, 1}};
    std::set<int> formatted;
    for (const Case& c : cases) {
        formatted.insert(c.number);
        const std::string& t = text.texts[static_cast<size_t>(c.number)];
        EXPECT_EQ(Count(t, "%d"), c.d) << c.number << ": " << t;
        EXPECT_EQ(Count(t, "%s"), c.s) << c.number << ": " << t;
    }
    // Every text not in the table must be free of the percent sign altogether, so even an escaped
    // "%%" fails here. A text that gains a placeholder needs a row above.
    for (size_t n = 0; n < text.texts.size(); ++n) {
        if (formatted.count(static_cast<int>(n))) continue;
        EXPECT_EQ(text.texts[n].find('%'), std::string::npos) << n << ": " << text.texts[n];
    }
}

TEST(ContentPacks, PlatformPacksHoldWhatStartUpOpens)
{
    const auto layouts = ReadPack(kBin / "quorlayouts.tvp");
    for (const char* name : {"toast-root.xml", "ad-root.xml", "menu_root.xml"})
        EXPECT_NE(FindEntry(layouts, name), nullptr) << name;
    const auto theme = ReadPack(kBin / "quortheme_quorhallix-white.tvp");
    const std::string* colours = FindEntry(theme, "theme_quorhallix-white.xml");
    ASSERT_NE(colours, nullptr);
    // The closing quote is part of the search, so a longer id that merely begins the same does not
    // count.
    for (const char* name :
         {"toast_text", "ad_title_text", "ad_text", "button_text", "menu_title_text"})
        EXPECT_NE(colours->find(std::string("id=\"") + name + "\""), std::string::npos) << name;
    std::ifstream settings(kBin / "settings.txt");
    // The extra brackets keep this from being read as the declaration of a function. A missing
    // file gives an empty text, and each line below is then reported.
    const std::string text((std::istreambuf_iterator<char>(settings)),
                           std::istreambuf_iterator<char>());
    // Each is searched for anywhere in the text, so neither the order nor the section a setting
    // stands in is checked.
    for (const char* line :
         {"[GRAPHICS]", "resx=800", "resy=480", "fullscreen=0", "[AUDIO]", "frequency=44100",
          "bps=16", "channels=2", "[NETWORK]", "server=\"127.0.0.1\"", "port=5000"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    std::ifstream loading(THORNET_LOADING_IMAGE, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(loading)),
                          std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    ASSERT_TRUE(ImageSize(png, &w, &h));
    EXPECT_EQ(w, 56);
    EXPECT_EQ(h, 56);
    // In a PNG header the bit depth is byte 24 and the colour type byte 25; type 6 is colour with
    // alpha.
    EXPECT_EQ(png[25], 6) << "RGBA";
}

// A layout split over files joins them with imports; each one must be in the pack.
TEST(ContentPacks, EveryLayoutImportNamesALayoutOfThePack)
{
    const auto layouts = ReadPack(kBin / "quorlayouts.tvp");
    const std::string key = "<import path=\"";
    int imports = 0;
    for (const auto& [name, bytes] : layouts) {
        for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
            const size_t from = at + key.size();
            // The name runs up to the closing quote. It is compared with base names, so an import
            // that gives a folder is not found.
            const std::string target = bytes.substr(from, bytes.find('"', from) - from);
            EXPECT_NE(FindEntry(layouts, target), nullptr) << name << " imports " << target;
            ++imports;
        }
    }
    // Guards against passing because the loop found nothing to check.
    EXPECT_GT(imports, 0);
}

// The local server's theme and data packs: the second theme names every colour of the
// client's own, and the data pack holds the game's backdrop pictures at their size.
TEST(ContentPacks, ServedThemeAndDataPacksHoldWhatTheClientLooksUp)
{
    const fs::path served = kBin / "lobby-content";
    const auto white = ReadPack(served / "themes/quortheme_quorhallix-white.tvp");
    const auto ember = ReadPack(served / "themes/quortheme_quorhallix-ember.tvp");
    const std::string* own = FindEntry(white, "theme_quorhallix-white.xml");
    const std::string* second = FindEntry(ember, "theme_quorhallix-ember.xml");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(second, nullptr);
    // Takes each id with its quotes: at + 4 is the value's first letter, so for id="ad_text" the
    // piece is 12 characters long. The check goes one way, and the second theme may name more
    // colours.
    for (size_t at = own->find("id=\""); at != std::string::npos; at = own->find("id=\"", at + 1)) {
        const std::string id = own->substr(at, own->find('"', at + 4) + 1 - at);
        EXPECT_NE(second->find(id), std::string::npos) << id;
    }
    const auto data = ReadPack(served / "data/data_72_1.tvp");
    const struct {
        const char* name;
        int w, h;
    } pictures[] = {{"slime1.png", 1024, 576}, {"slime2.png", 1024, 768}};
    for (const auto& p : pictures) {
        const std::string* bytes = FindEntry(data, p.name);
        ASSERT_NE(bytes, nullptr) << p.name;
        int w = 0, h = 0;
        ASSERT_TRUE(ImageSize(*bytes, &w, &h)) << p.name;
        EXPECT_EQ(w, p.w) << p.name;
        EXPECT_EQ(h, p.h) << p.name;
        // Another picture than the game's own, or the pack would change nothing.
        const auto game = ReadPack(kBin / "gamegfx_480.tvp");
        const std::string* installed = FindEntry(game, p.name);
        ASSERT_NE(installed, nullptr) << p.name;
        // Compares the files' bytes, not their decoded pixels.
        EXPECT_NE(*installed, *bytes) << p.name;
    }
    const std::string* meta = FindEntry(data, "tvp.meta");
    ASSERT_NE(meta, nullptr);
    EXPECT_NE(meta->find("original_size value=\"480\""), std::string::npos);
}

} // namespace
