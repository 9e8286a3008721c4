// Every text of the menu's pages laid out in each language the server hands out: over the
// real layout, fonts and language packs, without a window, no text widget lays out wider or
// (in more lines) taller than its rectangle.
#include "engine/graphics/TorvelBitmapFont.h"
#include "platform/application/QuorUIFont.h"

#include "tests/platform/frontend/HeadlessMenuFixture.h"

#include <gdk/gdk.h>

#include <algorithm>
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

class MenuTextFit : public MenuTest {};
} // namespace

TEST_F(MenuTextFit, EveryTextOfEveryPageFitsItsWidgetInEachLanguage)
{
    // The system font, which draws the texts beyond the bitmap fonts' letters, needs a display.
    ASSERT_TRUE(gdk_init_check(nullptr, nullptr));
    const char* folder = "textfit";
    LinkBuiltPacks(folder, {"quorlanguage_en.tvp"});
    WriteTestSettings(folder, 1);
    const fs::path languages = fs::path(THORNET_BINARY_DIR) / "bin" / "lobby-content" / "languages";
    for (const char* code : {"en", "de", "fr", "es"}) {
        const std::string name = std::string("quorlanguage_") + code + ".tvp";
        ASSERT_TRUE(fs::exists(languages / name)) << name;
        fs::copy_file(languages / name, fs::path(ScratchPath(folder)) / name,
                      fs::copy_options::overwrite_existing);
    }
    ASSERT_NO_FATAL_FAILURE(MakeApplication(folder, 2));
    ASSERT_EQ(1, EnterMenu());
    Frames(3);
    CQuorLanguage* language = app->GetLanguage();
    ASSERT_NE(nullptr, language);
    EXPECT_EQ(TE_OK, language->AddPack(CTorvelString("de")));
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
