// A language downloaded from the real lobby program and switched to on the executable as
// built: every text of the settings page and of the start page changes with it. The lobby
// serves only the build's language packs, so that nothing else it could send (an
// advertisement, a data pack to load) comes over the pages the test reads.
#include "tests/e2e/ThornetE2ePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {
using namespace thornet_e2e;

// The chooser's languages by name: Deutsch, English, Español, Français. Spanish differs from
// English in every text these pages show.
constexpr int kSpanishRow = 2;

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

// The chooser's row at an index: the rows stand one row and the list's spacing apart.
Box LanguageRow(int index)
{
    const Box first = BoxOf("settings_language_chooser/settings_language_list/item_template");
    const int step =
        first.y1 - first.y0 +
        int(std::lround(ThornetLayoutValue("menu_root.xml",
                                           "settings_language_chooser/settings_language_list",
                                           "item-spacing", "$vertical") *
                        kHeight));
    return {first.x0, first.y0 + index * step, first.x1, first.y1 + index * step};
}

TEST(ThornetLanguage, ALanguageDownloadedFromTheLobbyChangesEveryTextOfTheSettingsAndStartPage)
{
    const Layout l = ReadLayout();
    std::filesystem::remove_all(Home());
    Player player;
    player.Lobby().ServeContent(
        ServedContent("languages-content", {"languages"}, "# Only the language packs.\n"));
    START_OR_SKIP(player, "language.log");
    ASSERT_FALSE(ReachMenu(player, l, "language_", nullptr, "lena").Empty());
    ASSERT_TRUE(OpenStartPage(player)) << "the Quor button opened no start page\n" << player.Log();
    const Shot english = player.Take();
    const Shot englishSettings =
        OpenPage(player, "startscreen_root/startscreen_settings", "settings_english");
    ASSERT_FALSE(englishSettings.Empty());
    const Shot chooser =
        OpenPage(player, "settings_root/settings_language_button", "settings_language_lobby");
    ASSERT_FALSE(chooser.Empty());
    const Box list = BoxOf("settings_language_chooser/settings_language_list");
    // The lobby's languages, fetched at the login, fill the list beside English; a row holds
    // a name then.
    const Box spanishRow = LanguageRow(kSpanishRow);
    const Point spanish = Centre(spanishRow);
    player.Until("", 30s, [&](const Shot& s) { return s.Colours(spanishRow) > 8; });
    ASSERT_TRUE(player.Passed()) << "the lobby's languages were not listed";
    SavePage(WaitStill(player, list), "settings_language_lobby");
    player.Tap(spanish);
    WaitStill(player, list);
    player.Tap(At("settings_language_chooser/settings_language_continue"));
    player.Until("", 60s, FaceOf("settings_root/settings_back"));
    ASSERT_TRUE(player.Passed()) << "no settings page after choosing the language";
    const Shot settings = WaitSettled(player, englishSettings.All(), 15s);
    SavePage(settings, "settings_other_language");
    for (const char* label : kSettingsTexts)
        EXPECT_TRUE(TextChanged(englishSettings, settings, label)) << label << " stayed";
    ASSERT_TRUE(TapUntil(player, "settings_root/settings_back", StartPageShown));
    const Shot start = WaitStill(player, english.All());
    SavePage(start, "start_spanish");
    for (const char* label : kStartTexts)
        EXPECT_TRUE(TextChanged(english, start, label)) << label << " stayed";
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
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(names[row]);
        ASSERT_TRUE(OpenStartPage(player)) << "no start page\n" << player.Log();
        ASSERT_FALSE(
            OpenPage(player, "startscreen_root/startscreen_settings", "figures_settings").Empty());
        ASSERT_FALSE(
            OpenPage(player, "settings_root/settings_language_button", "figures_chooser").Empty());
        const Box last = LanguageRow(3);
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
