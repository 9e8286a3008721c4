// The languages on the executable as built: a first start offers every language the build
// installs and comes in the one chosen there, a later switch changes every text with the
// lobby's picture links, and a pack the real lobby program sends replaces the installed one.
// The lobby serves only language packs (and the picture links where a case reads them), so
// that nothing else it could send (an advertisement, a data pack to load) comes over the
// pages the tests read.
#include "tests/e2e/ThornetE2ePlayer.h"

#include <gtest/gtest.h>

#include "tests/support/WaitUntil.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {
using namespace thornet_e2e;

// The chooser's languages by name: Deutsch, English, Español, Français.
constexpr int kDeutschRow = 0;
constexpr int kEnglishRow = 1;
constexpr int kSpanishRow = 2;
constexpr int kInstalledLanguages = 4;

const char* const kSettingsTexts[] = {"settings_root/settings_title",
                                      "settings_root/settings_sound_label",
                                      "settings_root/settings_back_text",
                                      "settings_root/label_sound_effects",
                                      "settings_root/label_sound_volume",
                                      "settings_root/label_music",
                                      "settings_root/label_music_volume",
                                      "settings_root/label_vibration",
                                      "settings_root/label_language",
                                      "settings_root/settings_language_name",
                                      "settings_root/settings_language_button_text",
                                      "settings_root/label_notifications",
                                      "settings_root/label_notifications_ingame",
                                      "settings_root/label_notifications_usertriggered",
                                      "settings_root/label_notifications_challenges"};

// Every text of the start page but the platform's name.
const char* const kStartTexts[] = {
    "startscreen_root/startscreen_settings_text", "startscreen_root/startscreen_shop_text",
    "startscreen_root/startscreen_me_text",       "startscreen_root/startscreen_play_text",
    "startscreen_root/startscreen_players_text",  "startscreen_root/startscreen_about"};

// A text drawn otherwise: a few pixels of its box differ clearly, as an accent added to a
// word does ("Menu", "Menú"); a page at rest draws the same text to the pixel.
bool TextChanged(const Shot& before, const Shot& after, const char* label)
{
    const Box b = BoxOf(label);
    const double pixels = double(b.x1 - b.x0) * (b.y1 - b.y0);
    return ThornetChanged(before, after, b) * pixels >= 4;
}

// The platform's texts of a language by number, from the source its pack is made of.
std::map<int, std::string> SourceTexts(const std::string& code)
{
    std::ifstream in(std::string(THORNET_SOURCE_DIR) + "/content/quorlanguage/" + code + ".txt");
    std::map<int, std::string> texts;
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals == 0 || equals == std::string::npos ||
            line.find_first_not_of("0123456789") != equals)
            continue;
        texts[std::stoi(line.substr(0, equals))] = line.substr(equals + 1);
    }
    return texts;
}

// Whether a label reads the same in both languages ("Shop", "Vibration"): a layout text of
// the same words in both sources. A label the code fills (a name) is taken to differ.
bool SameWords(const char* label, const std::map<int, std::string>& a,
               const std::map<int, std::string>& b)
{
    const std::string path(label);
    const int local = int(
        std::lround(ThornetLayoutValue("menu_root.xml", path.c_str(), "text", "$local", -1.0f)));
    const auto x = a.find(local), y = b.find(local);
    return local >= 0 && x != a.end() && y != b.end() && x->second == y->second;
}

// Every label of the list drawn otherwise on the second screen, but those whose words the
// two languages share.
void ExpectTextsChanged(const Shot& before, const Shot& after, const char* const* labels,
                        size_t count, const std::string& from, const std::string& to)
{
    const std::map<int, std::string> a = SourceTexts(from), b = SourceTexts(to);
    ASSERT_FALSE(a.empty() || b.empty()) << "no language sources";
    for (size_t i = 0; i < count; ++i) {
        if (SameWords(labels[i], a, b)) continue;
        EXPECT_TRUE(TextChanged(before, after, labels[i])) << labels[i] << " stayed";
    }
}
template <size_t N>
void ExpectTextsChanged(const Shot& before, const Shot& after, const char* const (&labels)[N],
                        const std::string& from, const std::string& to)
{
    ExpectTextsChanged(before, after, labels, N, from, to);
}

// A row of a chooser's list at an index: the rows stand one row and the list's spacing apart.
Box ListRow(const std::string& list, int index)
{
    const Box first = BoxOf((list + "/item_template").c_str());
    const int step = first.y1 - first.y0 +
                     int(std::lround(ThornetLayoutValue("menu_root.xml", list.c_str(),
                                                        "item-spacing", "$vertical") *
                                     kHeight));
    return {first.x0, first.y0 + index * step, first.x1, first.y1 + index * step};
}

// The check box at a row's right end (the item's "selected" and "unselected" marks).
Box MarkOf(const Box& row)
{
    const int w = row.x1 - row.x0, h = row.y1 - row.y0;
    return {row.x0 + w * 39 / 46, row.y0 + h / 10, row.x0 + w * 44 / 46, row.y1 - h / 10};
}

Box LanguageRow(int index)
{
    return ListRow("settings_language_chooser/settings_language_list", index);
}

// The login page's texts, the platform's name aside.
const char* const kLoginTexts[] = {
    "loginscreen_root/user_login_label",     "loginscreen_root/user_password_label",
    "loginscreen_root/user_autologin_label", "loginscreen_root/login_button_text",
    "loginscreen_root/register_text",        "loginscreen_root/register_label",
    "loginscreen_root/guest_login_text"};

// The own page's two picture links, each with the words of the lobby's language on it.
const char* const kLinksCatalogue = "[link 1]\nkey = moregames\nimage = moregames\n"
                                    "link = https://thornet.invalid/games\n"
                                    "image.de = moregames_de\nimage.fr = moregames_fr\n"
                                    "image.es = moregames_es\n"
                                    "[link 2]\nkey = tournaments\nimage = tournaments\n"
                                    "label = Tournaments\n"
                                    "link = https://thornet.invalid/tournaments\n"
                                    "label.de = Turniere\nlabel.fr = Tournois\n"
                                    "label.es = Torneos\n";
constexpr const char* kMoreGamesLink = "https://thornet.invalid/games";
constexpr const char* kTournamentsLink = "https://thornet.invalid/tournaments";

// A browser of the home's own: the desktop's handler of https links, which writes each link
// it is handed to a file of the home, one a line.
std::string InstallBrowser(const std::string& home)
{
    namespace fs = std::filesystem;
    const std::string opened = home + "/opened-links.txt";
    fs::create_directories(home + "/.local/share/applications");
    fs::create_directories(home + "/.config");
    std::ofstream(home + "/.local/share/applications/thornet-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\n"
        << "MimeType=x-scheme-handler/https;\n"
        << "Exec=sh -c 'echo \"$1\" >> " << opened << "' sh %u\n";
    std::ofstream(home + "/.config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=thornet-test-browser.desktop\n";
    return opened;
}

// How often the browser was handed the link.
int TimesOpened(const std::string& file, const std::string& link)
{
    std::ifstream in(file);
    int times = 0;
    for (std::string line; std::getline(in, line);) times += line == link;
    return times;
}

// Taps a picture link of the own page and waits until the browser has one more of its link.
bool OpensInBrowser(Player& player, const char* button, const std::string& opened,
                    const std::string& link)
{
    const int before = TimesOpened(opened, link);
    player.Tap(At(button));
    return WaitFor(
        15s, [&] { return TimesOpened(opened, link) > before; }, 50ms);
}

// The own page with both picture links drawn: the banner's words and the tournaments
// button's cup and label.
Shot OwnPageWithLinks(Player& player, const std::string& page)
{
    const Shot opened = OpenPage(player, "startscreen_root/startscreen_me", page);
    if (opened.Empty()) return {};
    player.Until("", 30s, [](const Shot& s) {
        return s.Colours(BoxOf("me_root/button_moregames")) > 8 &&
               s.Colours(BoxOf("me_root/cl-icon-tournament")) > 8 &&
               Labelled(s, "me_root/label-tournament");
    });
    if (!player.Passed()) return {};
    const Shot shot = WaitSettled(player, BoxOf("me_root/me_bar"), 10s);
    SavePage(shot, page);
    return shot;
}

// From a page over the game to the game's menu and its X, which leads to the login page at
// rest; its screenshot, empty when it did not come.
Shot BackToLogin(Player& player, const Layout& l)
{
    for (int tap = 0; tap < 3 && !FaceShown(player.Take(), l.cornerFace); ++tap) {
        player.Tap(At("quor_button_root/quor_button"));
        player.Until("", 8s, [&](const Shot& s) { return FaceShown(s, l.cornerFace); });
    }
    if (!FaceShown(player.Take(), l.cornerFace)) return {};
    player.Tap(l.corner);
    player.Until("", 30s, GuestButtonShown);
    if (!player.Passed()) return {};
    return WaitStill(player, BoxOf("loginscreen_root/login_panel"));
}

// A first start in German: the first page lists the four languages the build installs,
// Deutsch is chosen there before any login, and the login page, the start page, the own
// page with the lobby's picture links and the settings come in German. Switching to English
// then changes every one of those texts, the picture links included, and a tap on a link
// opens it in the browser before and after the switch.
TEST(ThornetLanguage, DeutschChosenOnTheFirstStartShowsEveryPageAndTheOwnPagesLinksInGerman)
{
    const Layout l = ReadLayout();
    std::filesystem::remove_all(Home());
    const std::string opened = InstallBrowser(Home());
    Player player;
    player.Lobby().ServeContent(
        ServedContent("links-content", {"languages", "links"}, kLinksCatalogue));
    START_OR_SKIP(player, "language_first_start.log");
    player.Until("first_language_1_page.png", 30s, LanguagePageShown);
    ASSERT_TRUE(player.Passed()) << "no language page on the first start\n" << player.Log();
    const std::string list = "startup_language_chooser/language_list";
    const Shot chooser = WaitStill(player, BoxOf(list.c_str()));
    SavePage(chooser, "language_first_start_all");
    // Deutsch, English, Español, Français: a name in every row.
    for (int row = 0; row < kInstalledLanguages; ++row)
        EXPECT_GT(chooser.Colours(ListRow(list, row)), 8) << "row " << row << " names no language";
    player.Tap(Centre(ListRow(list, kDeutschRow)));
    // The check moves to Deutsch's row.
    EXPECT_TRUE(WaitChange(player, chooser, MarkOf(ListRow(list, kDeutschRow)), 0.05));
    SavePage(WaitStill(player, BoxOf(list.c_str())), "language_first_start_deutsch");
    player.Tap(kContinue);
    player.Until("first_language_2_login.png", 30s, GuestButtonShown);
    ASSERT_TRUE(player.Passed()) << "no login page after the language page\n" << player.Log();
    const Shot germanLogin = WaitStill(player, BoxOf("loginscreen_root/login_panel"));
    SavePage(germanLogin, "login_deutsch");
    ASSERT_TRUE(MakeAccount(player, "dora", "first_language_"));
    player.Until("first_language_3_menu.png", 30s, QuorButtonShown);
    ASSERT_TRUE(player.Passed()) << "no login after the account\n" << player.Log();
    ASSERT_TRUE(OpenStartPage(player)) << "the Quor button opened no start page\n" << player.Log();
    const Shot germanStart = WaitSettled(player, BoxOf("startscreen_root"), 10s);
    SavePage(germanStart, "start_deutsch");
    const Shot germanMe = OwnPageWithLinks(player, "me_deutsch");
    ASSERT_FALSE(germanMe.Empty()) << "the own page's picture links did not come";
    EXPECT_TRUE(OpensInBrowser(player, "me_root/button_moregames", opened, kMoreGamesLink))
        << "the more-games banner opened nothing";
    EXPECT_TRUE(OpensInBrowser(player, "me_root/button-tournaments", opened, kTournamentsLink))
        << "the tournaments button opened nothing";
    ASSERT_TRUE(TapUntil(player, "me_root/me_back", StartPageShown));
    const Shot germanSettings =
        OpenPage(player, "startscreen_root/startscreen_settings", "settings_deutsch");
    ASSERT_FALSE(germanSettings.Empty());

    // English from the settings: every text of those pages was German, so each one changes.
    ASSERT_FALSE(
        OpenPage(player, "settings_root/settings_language_button", "settings_language_deutsch")
            .Empty());
    WaitStill(player, BoxOf("settings_language_chooser/settings_language_list"));
    player.Tap(Centre(LanguageRow(kEnglishRow)));
    WaitStill(player, BoxOf("settings_language_chooser/settings_language_list"));
    player.Tap(At("settings_language_chooser/settings_language_continue"));
    player.Until("", 60s, FaceOf("settings_root/settings_back"));
    ASSERT_TRUE(player.Passed()) << "no settings page after choosing English";
    const Shot englishSettings = WaitSettled(player, germanSettings.All(), 15s);
    SavePage(englishSettings, "settings_english_after_deutsch");
    ExpectTextsChanged(germanSettings, englishSettings, kSettingsTexts, "de", "en");
    ASSERT_TRUE(TapUntil(player, "settings_root/settings_back", StartPageShown));
    const Shot englishStart = WaitSettled(player, BoxOf("startscreen_root"), 10s);
    ExpectTextsChanged(germanStart, englishStart, kStartTexts, "de", "en");

    // The picture links follow the switch without a restart, and still open their links.
    // On the page at rest, so that only the links' own change counts.
    ASSERT_TRUE(OpenStartPage(player));
    ASSERT_FALSE(OwnPageWithLinks(player, "me_english_after_deutsch").Empty());
    player.Until("", 15s, [&](const Shot& s) {
        return TextChanged(germanMe, s, "me_root/me_title") &&
               TextChanged(germanMe, s, "me_root/button_moregames") &&
               TextChanged(germanMe, s, "me_root/label-tournament");
    });
    const bool linksFollowed = player.Passed();
    SavePage(WaitSettled(player, BoxOf("me_root/me_bar"), 10s), "me_english_after_deutsch");
    EXPECT_TRUE(linksFollowed) << "the own page's picture links kept their German";
    EXPECT_TRUE(OpensInBrowser(player, "me_root/button_moregames", opened, kMoreGamesLink))
        << "after the switch the more-games banner opened nothing";
    EXPECT_TRUE(OpensInBrowser(player, "me_root/button-tournaments", opened, kTournamentsLink))
        << "after the switch the tournaments button opened nothing";

    // The login page, reached again through the game's X, is English now.
    const Shot englishLogin = BackToLogin(player, l);
    ASSERT_FALSE(englishLogin.Empty()) << "no login page through the game's X\n" << player.Log();
    SavePage(englishLogin, "login_english_after_deutsch");
    ExpectTextsChanged(germanLogin, englishLogin, kLoginTexts, "de", "en");
    EXPECT_TRUE(player.Running());
}

// A served content whose Spanish platform pack carries the English texts under Spanish's name
// and code, made from the English source by the build's own tool; its folder.
std::string ServedSpanishOfEnglishWords()
{
    const std::string folder =
        ServedContent("languages-content", {"languages"}, "# Only the language packs.\n");
    std::ifstream in(std::string(THORNET_SOURCE_DIR) + "/content/quorlanguage/en.txt");
    const std::string source = ThornetScratch() + "/spanish-of-english.txt";
    std::ofstream out(source);
    for (std::string line; std::getline(in, line);) {
        if (line == "NAME=English") line = "NAME=Español";
        if (line == "CODE=en") line = "CODE=es";
        out << line << "\n";
    }
    out.close();
    const std::string command = std::string(THORNET_BINARY_DIR) + "/bin/langpack '" + source +
                                "' '" + folder + "/languages/quorlanguage_es.tvp'";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    return folder;
}

// The lobby's Spanish pack differs from the one the build installs, so the login fetches it
// into the per-user folder, and choosing Spanish then reads that one: the settings and the
// start page keep the English words, and only the language's name says Español.
TEST(ThornetLanguage, APackTheLobbySendsReplacesTheInstalledOne)
{
    const Layout l = ReadLayout();
    std::filesystem::remove_all(Home());
    Player player;
    player.Lobby().ServeContent(ServedSpanishOfEnglishWords());
    START_OR_SKIP(player, "language.log");
    ASSERT_FALSE(ReachMenu(player, l, "language_", nullptr, "lena").Empty());
    const std::string fetched = Home() + "/.Thornet/quorlanguage_es.tvp";
    EXPECT_TRUE(WaitFor(
        30s, [&] { return std::filesystem::exists(fetched); }, 50ms))
        << "the lobby's Spanish pack did not land in the per-user folder";
    ASSERT_TRUE(OpenStartPage(player)) << "the Quor button opened no start page\n" << player.Log();
    const Shot english = WaitSettled(player, BoxOf("startscreen_root"), 10s);
    const Shot englishSettings =
        OpenPage(player, "startscreen_root/startscreen_settings", "settings_english");
    ASSERT_FALSE(englishSettings.Empty());
    const Shot chooser =
        OpenPage(player, "settings_root/settings_language_button", "settings_language_lobby");
    ASSERT_FALSE(chooser.Empty());
    const Box list = BoxOf("settings_language_chooser/settings_language_list");
    SavePage(WaitStill(player, list), "settings_language_lobby");
    player.Tap(Centre(LanguageRow(kSpanishRow)));
    WaitStill(player, list);
    player.Tap(At("settings_language_chooser/settings_language_continue"));
    player.Until("", 60s, FaceOf("settings_root/settings_back"));
    ASSERT_TRUE(player.Passed()) << "no settings page after choosing the language";
    const Shot settings = WaitSettled(player, englishSettings.All(), 15s);
    SavePage(settings, "settings_lobby_spanish");
    const std::string name = "settings_root/settings_language_name";
    EXPECT_TRUE(TextChanged(englishSettings, settings, name.c_str())) << "no switch to Spanish";
    for (const char* label : kSettingsTexts) {
        if (name == label) continue;
        EXPECT_FALSE(TextChanged(englishSettings, settings, label))
            << label << " took the installed pack's Spanish";
    }
    ASSERT_TRUE(TapUntil(player, "settings_root/settings_back", StartPageShown));
    const Shot start = WaitSettled(player, english.All(), 10s);
    for (const char* label : kStartTexts)
        EXPECT_FALSE(TextChanged(english, start, label))
            << label << " took the installed pack's Spanish";
    EXPECT_TRUE(player.Running());
}

// In each of the lobby's languages the own page's figures stay apart: a longer word for
// Draws or Losses does not run into the share before it.
TEST(ThornetLanguage, TheOwnPagesFiguresStandApartInEveryLanguage)
{
    const Layout l = ReadLayout();
    std::filesystem::remove_all(Home());
    Player player;
    player.Lobby().ServeContent(
        ServedContent("languages-content", {"languages"}, "# Only the language packs.\n"));
    START_OR_SKIP(player, "language_figures.log");
    ASSERT_FALSE(ReachMenu(player, l, "figures_", nullptr, "fiona").Empty());
    const char* const names[] = {"de", "en", "es", "fr"};
    for (int row = 0; row < kInstalledLanguages; ++row) {
        SCOPED_TRACE(names[row]);
        ASSERT_TRUE(OpenStartPage(player)) << "no start page\n" << player.Log();
        ASSERT_FALSE(
            OpenPage(player, "startscreen_root/startscreen_settings", "figures_settings").Empty());
        ASSERT_FALSE(
            OpenPage(player, "settings_root/settings_language_button", "figures_chooser").Empty());
        const Box last = LanguageRow(kInstalledLanguages - 1);
        player.Until("", 30s, [&](const Shot& s) { return s.Colours(last) > 8; });
        ASSERT_TRUE(player.Passed()) << "the lobby's languages were not listed";
        WaitStill(player, BoxOf("settings_language_chooser/settings_language_list"));
        player.Tap(Centre(LanguageRow(row)));
        WaitStill(player, BoxOf("settings_language_chooser/settings_language_list"));
        player.Tap(At("settings_language_chooser/settings_language_continue"));
        player.Until("", 60s, FaceOf("settings_root/settings_back"));
        ASSERT_TRUE(player.Passed()) << "no settings page after choosing the language";
        ASSERT_TRUE(TapUntil(player, "settings_root/settings_back", StartPageShown));
        const Shot me = OpenPage(player, "startscreen_root/startscreen_me", "figures_me");
        ASSERT_FALSE(me.Empty());
        const Shot shown = WaitSettled(player, me.All(), 10s);
        SavePage(shown, std::string("me_figures_") + names[row]);
        const std::string run = FiguresRunTogether(shown);
        EXPECT_TRUE(run.empty()) << run;
        ASSERT_TRUE(TapUntil(player, "me_root/me_back", StartPageShown));
    }
}
} // namespace
