// Every text of the menu's pages laid out in each language the server hands out: over the
// real layout, fonts and language packs, without a window, no text widget lays out wider or
// (in more lines) taller than its rectangle. The texts the server sends (its catalogue in
// each language) are measured in the widgets that show them.
#include "engine/graphics/TorvelBitmapFont.h"
#include "platform/application/QuorToastNotification.h"
#include "platform/application/QuorUIFont.h"

#include "server/LobbyCatalogue.h"
#include "tests/platform/frontend/HeadlessMenuFixture.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <functional>
#include <sstream>

using namespace headless_menu;

namespace {
// A widget's path by names from the tree's root, for the report.
std::string PathOf(const CWidget* widget)
{
    std::string path;
    for (const CWidget* w = widget; w && w->GetParent(); w = w->GetParent())
        path = "/" + Narrow(w->GetName()) + path;
    return path;
}

// The size the widget's text takes as the font lays it out for the widget: a one-line text
// at its whole width, a text of several lines wrapped at the widget's width.
CRect LaidOut(CTextWidget* widget, ITorvelGraphicsContext* screen, int languageFlags)
{
    CTorvelBitmapFont* font = widget->GetFont() ? widget->GetFont()->GetBitmapFont() : nullptr;
    const CTorvelString& text = widget->GetDisplayText();
    if (!font || text.IsEmpty()) return CRect{0, 0, 0, 0};
    const int flags = widget->GetTextFlags() | languageFlags;
    const bool multiline = (flags & TE_TEXT_MULTILINE) != 0;
    const int w = widget->GetWidth(), h = widget->GetHeight();
    if (CTorvelBitmapFont::NeedsSystemFont(text)) {
        // The system font wraps whatever the flags: a one-line text is measured unwrapped.
        CRect r{0, 0, multiline ? w : 100000, h};
        font->DrawSystemText(screen, &r, "Arial", font->GetScaledLineHeight(), text, 0xFFFFFFFF,
                             flags | TE_TEXT_MEASURE_ONLY);
        return CRect{0, 0, r.right - r.left, r.bottom - r.top};
    }
    const CTorvelString lines = multiline ? font->WrapText(text, 0, w, flags) : text;
    int widest = 0, count = 0, from = 0;
    while (from < lines.Length()) {
        CTorvelString line;
        const int end = font->GetLine(lines, from, &line);
        if (end <= from) break;
        widest = std::max(widest, static_cast<int>(font->MeasureWidth(line, flags)));
        ++count;
        from = end;
    }
    return CRect{0, 0, widest, count * font->GetScaledLineHeight()};
}

void Collect(CWidget* widget, std::vector<CTextWidget*>& out)
{
    if (!widget) return;
    if (CTextWidget* text = CTextWidget::Cast(widget))
        if (!text->IsEditable() && text->GetTextId() >= 0) out.push_back(text);
    for (int i = 0; i < widget->GetChildren().Count(); ++i)
        Collect(widget->GetChildren().At(i), out);
}

// The text widgets of this name anywhere under the widget.
void CollectNamed(CWidget* widget, const std::string& name, std::vector<CTextWidget*>& out)
{
    if (!widget) return;
    if (CTextWidget* text = CTextWidget::Cast(widget))
        if (Narrow(text->GetName()) == name) out.push_back(text);
    for (int i = 0; i < widget->GetChildren().Count(); ++i)
        CollectNamed(widget->GetChildren().At(i), name, out);
}

CWidget* FindNamed(CWidget* widget, const std::string& name)
{
    if (!widget || Narrow(widget->GetName()) == name) return widget;
    for (int i = 0; i < widget->GetChildren().Count(); ++i)
        if (CWidget* found = FindNamed(widget->GetChildren().At(i), name)) return found;
    return nullptr;
}

class MenuTextFit : public MenuTest {
protected:
    // The menu over the built packs with the four languages the server hands out.
    void EnterWithLanguages(const char* folder)
    {
        // The system font, which draws the texts beyond the bitmap fonts' letters, needs a
        // display.
        ASSERT_TRUE(gdk_init_check(nullptr, nullptr));
        LinkBuiltPacks(folder, {"quorlanguage_en.tvp"});
        WriteTestSettings(folder, 1);
        const fs::path languages =
            fs::path(THORNET_BINARY_DIR) / "bin" / "lobby-content" / "languages";
        for (const char* code : {"en", "de", "fr", "es"}) {
            const std::string name = std::string("quorlanguage_") + code + ".tvp";
            ASSERT_TRUE(fs::exists(languages / name)) << name;
            fs::copy_file(languages / name, fs::path(ScratchPath(folder)) / name,
                          fs::copy_options::overwrite_existing);
        }
        ASSERT_NO_FATAL_FAILURE(MakeApplication(folder, 2));
        ASSERT_EQ(1, EnterMenu());
        Frames(3);
        ASSERT_NE(nullptr, app->GetLanguage());
        ASSERT_EQ(TE_OK, app->GetLanguage()->AddPack(CTorvelString("de")));
    }
};
} // namespace

TEST_F(MenuTextFit, EveryTextOfEveryPageFitsItsWidgetInEachLanguage)
{
    ASSERT_NO_FATAL_FAILURE(EnterWithLanguages("textfit"));
    CQuorLanguage* language = app->GetLanguage();
    std::ostringstream report;
    int checked = 0, over = 0;
    for (const char* code : {"en", "de", "fr", "es"}) {
        ASSERT_EQ(1, language->LoadStrings(CTorvelString(code))) << code;
        menu->OnLanguageChanged(CTorvelString(code));
        std::vector<CTextWidget*> texts;
        Collect(menu->GetTree(), texts);
        ASSERT_FALSE(texts.empty());
        for (CTextWidget* t : texts) {
            const CRect r =
                LaidOut(t, &app->screen, app->GetUIApplication()->GetLanguageTextFlags());
            if (r.right == 0) continue;
            ++checked;
            if (r.right <= t->GetWidth() && r.bottom <= t->GetHeight()) continue;
            ++over;
            report << code << " " << PathOf(t) << " \"" << Narrow(t->GetDisplayText())
                   << "\": " << r.right << "x" << r.bottom << " in " << t->GetWidth() << "x"
                   << t->GetHeight() << "\n";
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(0, over) << report.str();
}

// The server's texts in the widgets the pages show them in: the players' group, the own page's
// achievements, tournament columns and tournaments label, the shop's groups, items and their
// descriptions, a purchase's choices and confirmation, its refusals, and the toast's notices.
TEST_F(MenuTextFit, EveryServerTextFitsTheWidgetThatShowsItInEachLanguage)
{
    ASSERT_NO_FATAL_FAILURE(EnterWithLanguages("textfit-server"));
    CLobbyCatalogue catalogue;
    ASSERT_EQ(TE_OK, catalogue.ReadFile(std::string(THORNET_BINARY_DIR) +
                                        "/bin/lobby-content/catalogue.txt"))
        << catalogue.Error();
    using Texts = std::function<std::vector<std::string>(const CLobbyCatalogue&)>;
    auto word = [](CLobbyCatalogue::Word w) {
        return [w](const CLobbyCatalogue& c) { return std::vector<std::string>{c.GetWord(w)}; };
    };
    auto shown = [](const CLobbyCatalogue::Item& i) {
        return i.displayName.empty() ? i.name : i.displayName;
    };
    const Texts achievements = [](const CLobbyCatalogue& c) {
        std::vector<std::string> out;
        for (const CLobbyCatalogue::Achievement& a : c.Achievements()) out.push_back(a.title);
        return out;
    };
    const Texts names = [&](const CLobbyCatalogue& c) {
        std::vector<std::string> out;
        for (const CLobbyCatalogue::Item& i : c.Items()) {
            out.push_back(i.name);
            out.push_back(shown(i));
        }
        return out;
    };
    const Texts refusals = [](const CLobbyCatalogue& c) {
        std::vector<std::string> out;
        for (int w = CLobbyCatalogue::kWordNoItem; w <= CLobbyCatalogue::kWordPurchaseNotKept; ++w)
            out.push_back(c.GetWord(static_cast<CLobbyCatalogue::Word>(w)));
        return out;
    };
    // The notices, with a player name of the longest the server takes.
    const Texts notices = [](const CLobbyCatalogue& c) {
        const std::string player = "Maximilian_1990";
        std::vector<std::string> out{
            CLobbyCatalogue::Fill(c.GetWord(CLobbyCatalogue::kWordFollowsYou), player)};
        for (const CLobbyCatalogue::Item& i : c.Items())
            out.push_back(
                CLobbyCatalogue::Fill(c.GetWord(CLobbyCatalogue::kWordGaveYou), player, i.name));
        return out;
    };
    // The toast bar is a tree of its own, which the application makes at its start.
    CQuorToastNotification toast;
    (void)toast.Attach(app.get()); // fails until Build below has made its layout
    ASSERT_EQ(TE_OK, toast.Build(kWidth, kHeight));
    struct Place {
        const char* page;   // a widget the texts' widgets are under
        const char* widget; // the text widgets' name
        Texts texts;
        CWidget* tree = nullptr; // where the page is when not in the menu's tree
    };
    const Place places[] = {
        {"players_root", "label", word(CLobbyCatalogue::kWordPlayers)},
        {"me_root", "my_achievement_1", achievements},
        {"me_root", "score_name",
         [](const CLobbyCatalogue& c) {
             return std::vector<std::string>{c.GetWord(CLobbyCatalogue::kWordPoints),
                                             c.GetWord(CLobbyCatalogue::kWordWins)};
         }},
        {"me_root", "label-tournament",
         [](const CLobbyCatalogue& c) {
             std::vector<std::string> out;
             for (const CLobbyCatalogue::Link& l : c.Links()) out.push_back(l.label);
             return out;
         }},
        {"shop_root", "label",
         [](const CLobbyCatalogue& c) {
             std::vector<std::string> out;
             for (const CLobbyCatalogue::Group& g : c.Groups()) out.push_back(g.name);
             return out;
         }},
        {"shop_root", "item_name", names},
        {"shop_my_items_root", "item_name", names},
        {"shop_root", "item_descshort",
         [](const CLobbyCatalogue& c) {
             std::vector<std::string> out;
             for (const CLobbyCatalogue::Item& i : c.Items()) out.push_back(i.shortText);
             return out;
         }},
        {"shop_root", "info_descfull",
         [](const CLobbyCatalogue& c) {
             std::vector<std::string> out;
             for (const CLobbyCatalogue::Item& i : c.Items()) out.push_back(i.fullText);
             return out;
         }},
        {"dialog_list_selection", "item-name",
         [](const CLobbyCatalogue& c) {
             std::vector<std::string> out;
             for (const CLobbyCatalogue::Item& i : c.Items())
                 for (const CLobbyCatalogue::Option& o : i.options) out.push_back(o.text);
             return out;
         }},
        {"dialog_gift_list_selection", "item-name",
         [&](const CLobbyCatalogue& c) {
             std::vector<std::string> out;
             for (const CLobbyCatalogue::Item& i : c.Items()) out.push_back(shown(i));
             return out;
         }},
        {"confirm_buy_dialog", "item-name",
         [&](const CLobbyCatalogue& c) {
             std::vector<std::string> out;
             for (const CLobbyCatalogue::Item& i : c.Items()) out.push_back(shown(i));
             return out;
         }},
        {"generic_error_dialog", "error-text", refusals},
        {"generic_error_dialog_more_coins", "error-text", word(CLobbyCatalogue::kWordNoCoins)},
        {"toast_hitarea", "toast_message", notices, toast.GetHitArea()},
    };
    std::ostringstream report;
    int checked = 0, over = 0;
    for (const char* code : {"en", "de", "fr", "es"}) {
        ASSERT_EQ(1, app->GetLanguage()->LoadStrings(CTorvelString(code))) << code;
        menu->OnLanguageChanged(CTorvelString(code));
        const CLobbyCatalogue texts = catalogue.Translated(code);
        for (const Place& place : places) {
            std::vector<CTextWidget*> widgets;
            CollectNamed(FindNamed(place.tree ? place.tree : menu->GetTree(), place.page),
                         place.widget, widgets);
            EXPECT_FALSE(widgets.empty()) << place.page << "//" << place.widget;
            for (CTextWidget* t : widgets) {
                const CTorvelString before = t->GetDisplayText();
                for (const std::string& text : place.texts(texts)) {
                    if (text.empty()) continue;
                    CTorvelString wide;
                    wide.AssignUtf8(text.c_str());
                    t->SetDisplayText(wide);
                    const CRect r =
                        LaidOut(t, &app->screen, app->GetUIApplication()->GetLanguageTextFlags());
                    ++checked;
                    if (r.right <= t->GetWidth() && r.bottom <= t->GetHeight()) continue;
                    ++over;
                    report << code << " " << PathOf(t) << " \"" << text << "\": " << r.right << "x"
                           << r.bottom << " in " << t->GetWidth() << "x" << t->GetHeight() << "\n";
                }
                t->SetDisplayText(before);
            }
        }
    }
    toast.Release();
    EXPECT_GT(checked, 200);
    EXPECT_EQ(0, over) << report.str();
}
