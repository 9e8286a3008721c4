// Every text of the menu's pages laid out in each language the server hands out: over the
// real layout, fonts and language packs, without a window, no text widget lays out wider or
// (in more lines) taller than its rectangle, and none leaves the face of the picture drawn
// behind it or runs into the text beside it. The texts the server sends (its catalogue in
// each language) are measured in the widgets that show them.
#include "engine/graphics/TorvelBitmapFont.h"
#include "platform/application/QuorToastNotification.h"
#include "platform/application/QuorUIFont.h"

#include "server/LobbyCatalogue.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/SlideArea.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Expandable.h"
#include "tests/platform/frontend/HeadlessMenuFixture.h"
#include "tests/platform/frontend/DrawnPicture.h"
#include "tests/platform/frontend/MenuFixture.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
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
            CopyInPlaceOfLink(languages / name, fs::path(ScratchPath(folder)) / name);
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

namespace {
using namespace drawn_picture;

// The room a player sees between a text and the rim of the face it stands on: beside its
// first and last letters, and above and below its lines (whose height already holds the
// font's room over the capitals and under the baseline).
constexpr int kFaceMarginAcross = 5;
constexpr int kFaceMarginUp = 3;

// What the rooms write into the pages, at its widest: a result's count and share (a share
// is at most 100, and the counts are laid out for three digits), the longest player name
// the server takes and the dearest price of the catalogue.
struct Filled {
    const char* widget;
    const char* text;
};
const Filled kFilled[] = {
    {"player_wins", "100"},
    {"player_wins_percent", "100"},
    {"my_ties", "100"},
    {"my_ties_percent", "100"},
    {"my_losses", "100"},
    {"my_losses_percent", "100"},
    {"player_name", "Maximilian_1990"},
    {"gift_price", "450"},
    {"item_price", "450"},
    {"refill_price", "450"},
};

void Fill(CWidget* widget)
{
    if (!widget) return;
    if (CTextWidget* text = CTextWidget::Cast(widget))
        for (const Filled& f : kFilled)
            if (Narrow(text->GetName()) == f.widget) text->SetDisplayText(CTorvelString(f.text));
    for (int i = 0; i < widget->GetChildren().Count(); ++i) Fill(widget->GetChildren().At(i));
}

void CollectExpandables(CWidget* widget, std::vector<CExpandable*>& out)
{
    if (!widget) return;
    if (CExpandable* e = CExpandable::Cast(widget))
        if (e->GetStateCount() > 0) out.push_back(e);
    for (int i = 0; i < widget->GetChildren().Count(); ++i)
        CollectExpandables(widget->GetChildren().At(i), out);
}

// Every text a player reads: not typed in, not empty.
void CollectReadable(CWidget* widget, std::vector<CTextWidget*>& out)
{
    if (!widget) return;
    if (CTextWidget* text = CTextWidget::Cast(widget))
        if (!text->IsEditable() && !text->GetDisplayText().IsEmpty()) out.push_back(text);
    for (int i = 0; i < widget->GetChildren().Count(); ++i)
        CollectReadable(widget->GetChildren().At(i), out);
}

CExpandable* ExpandableAbove(CWidget* widget)
{
    for (CWidget* w = widget->GetParent(); w; w = w->GetParent())
        if (CExpandable* e = CExpandable::Cast(w))
            if (e->GetStateCount() > 0) return e;
    return nullptr;
}

// Whether a state of the item holds the text: a list item opens step by step, and a text
// shows in every state that reaches down to it, over the item's picture stretched to that
// state.
bool StateHolds(CExpandable* item, int state, CWidget* text)
{
    const int below = ScreenRectOf(text).bottom - ScreenRectOf(item).top;
    return below <= item->GetStateHeight(state);
}

std::string PictureName(CImageWidget* picture)
{
    return picture ? Narrow(picture->GetName()) : std::string("(the screen)");
}

// One measured text: where it stands and what it is.
struct Placed {
    CTextWidget* widget;
    CRect box;
};

// What keeps a placed text from standing inside the face of the picture behind it less the
// margin beyond the face's rim, by how many pixels on each side; empty when it does. Over no
// picture the screen is the face.
std::string OffTheFace(CTextWidget* text, const CRect& box, CPictureTexels& texels)
{
    CImageWidget* behind = PictureBehind(text);
    const CDrawnPicture picture(behind, texels);
    CRect face{0, 0, kWidth, kHeight};
    int across = kFaceMarginAcross, up = kFaceMarginUp;
    if (picture.IsDrawn()) {
        face = FaceAround(picture, box);
        across += picture.RimAcross();
        up += picture.RimUp();
    }
    std::ostringstream where;
    where << "\"" << Narrow(text->GetDisplayText()) << "\" on " << PictureName(behind) << ": ";
    if (face.right <= face.left || face.bottom <= face.top)
        return where.str() + "nothing of the picture under its middle";
    const int over[4] = {face.left + across - box.left, face.top + up - box.top,
                         box.right + across - face.right, box.bottom + up - face.bottom};
    static const char* const kSides[4] = {"left", "top", "right", "bottom"};
    std::ostringstream sides;
    for (int i = 0; i < 4; ++i)
        if (over[i] > 0) sides << " " << kSides[i] << " " << over[i] << " px";
    if (sides.str().empty()) return std::string();
    where << (box.right - box.left) << "x" << (box.bottom - box.top) << " on a face of "
          << (face.right - face.left) << "x" << (face.bottom - face.top) << ", over" << sides.str();
    return where.str();
}

// A percent sign stands right against its number: it is read as one with it.
bool JoinsItsNumber(CTextWidget* widget)
{
    const CTorvelString& text = widget->GetDisplayText();
    return text.Length() > 0 && text.Data()[0] == u'%';
}
} // namespace

// Each text inside the face of the picture behind it, less a small margin, in every open
// state of the list items; texts side by side on one row at least a blank apart.
TEST_F(MenuTextFit, EveryTextStaysOnThePictureBehindItAndApartFromItsNeighbours)
{
    ASSERT_NO_FATAL_FAILURE(EnterWithLanguages("textfit-face"));
    CQuorLanguage* language = app->GetLanguage();
    const int languageFlags = app->GetUIApplication()->GetLanguageTextFlags();
    CPictureTexels texels;
    std::set<std::string> faults;
    std::ostringstream report;
    auto fault = [&](const std::string& line) {
        if (faults.insert(line).second) report << line << "\n";
    };
    int checked = 0, onPictures = 0, pairs = 0;
    for (const char* code : {"en", "de", "fr", "es"}) {
        ASSERT_EQ(1, language->LoadStrings(CTorvelString(code))) << code;
        menu->OnLanguageChanged(CTorvelString(code));
        Fill(menu->GetTree());
        std::vector<CExpandable*> items;
        CollectExpandables(menu->GetTree(), items);
        int states = 1;
        for (CExpandable* item : items) states = std::max(states, item->GetStateCount());
        for (int state = 0; state < states; ++state) {
            for (CExpandable* item : items)
                item->SetStateImmediate(std::min(state, item->GetStateCount() - 1));
            std::vector<CTextWidget*> texts;
            CollectReadable(menu->GetTree(), texts);
            std::map<CWidget*, std::vector<Placed>> rows;
            for (CTextWidget* t : texts) {
                CExpandable* item = ExpandableAbove(t);
                if (item ? state >= item->GetStateCount() || !StateHolds(item, state, t)
                         : state > 0)
                    continue;
                const CRect box = PlacedText(t, &app->screen, languageFlags);
                if (box.right <= box.left) continue;
                ++checked;
                rows[t->GetParent()].push_back(Placed{t, box});
                CImageWidget* behind = PictureBehind(t);
                if (behind) ++onPictures;
                const std::string off = OffTheFace(t, box, texels);
                if (!off.empty()) fault(std::string(code) + " " + PathOf(t) + " " + off);
            }
            // Texts of one parent that share a row, in order from the left.
            for (auto& [parent, row] : rows) {
                std::sort(row.begin(), row.end(),
                          [](const Placed& a, const Placed& b) { return a.box.left < b.box.left; });
                for (size_t i = 0; i < row.size(); ++i) {
                    const Placed& a = row[i];
                    for (size_t j = i + 1; j < row.size(); ++j) {
                        const Placed& b = row[j];
                        if (b.box.top >= a.box.bottom || a.box.top >= b.box.bottom) continue;
                        // Texts laid out at one place are shown one at a time.
                        const CRect ra = ScreenRectOf(a.widget), rb = ScreenRectOf(b.widget);
                        if (ra.left < rb.right && rb.left < ra.right) continue;
                        ++pairs;
                        if (!JoinsItsNumber(b.widget)) {
                            CTorvelBitmapFont* font = a.widget->GetFont()->GetBitmapFont();
                            const int blank = static_cast<int>(font->MeasureWidth(
                                CTorvelString(" "), a.widget->GetTextFlags() | languageFlags));
                            const int gap = b.box.left - a.box.right;
                            if (gap < blank) {
                                std::ostringstream line;
                                line << code << " " << PathOf(a.widget) << " \""
                                     << Narrow(a.widget->GetDisplayText()) << "\" and "
                                     << Narrow(b.widget->GetName()) << " \""
                                     << Narrow(b.widget->GetDisplayText()) << "\": " << gap
                                     << " px apart, a blank is " << blank;
                                fault(line.str());
                            }
                        }
                        break; // only the nearest text to its right
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 400);
    // Nearly every text stands on a button, a bar or a panel.
    EXPECT_GT(onPictures, checked * 9 / 10);
    EXPECT_GT(pairs, 20);
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts:\n" << report.str();
}

// The face check over the real pictures: a text that fits its button's rectangle but runs
// onto the button's rounded ends is caught, a short one is not; a label over a page's panel
// finds the panel; a list item's picture stretched taller has a thicker rim at its top.
TEST_F(MenuTextFit, TheFaceIsThePartOfThePictureAPlayerSees)
{
    ASSERT_NO_FATAL_FAILURE(EnterWithLanguages("textfit-fixture"));
    const int languageFlags = app->GetUIApplication()->GetLanguageTextFlags();
    CPictureTexels texels;
    CTextWidget* refresh = CTextWidget::Cast(FindNamed(menu->GetTree(), "me_refresh_text"));
    ASSERT_NE(nullptr, refresh);
    ASSERT_NE(nullptr, PictureBehind(refresh));
    EXPECT_EQ("me_refresh", Narrow(PictureBehind(refresh)->GetName()));
    // As wide as the rectangle less one letter: the old measure let it through.
    CTorvelBitmapFont* font = refresh->GetFont()->GetBitmapFont();
    CTorvelString wide, wider(L"W");
    while (static_cast<int>(font->MeasureWidth(wider, languageFlags)) <= refresh->GetWidth()) {
        wide = wider;
        wider.AppendChar(u'W');
    }
    refresh->SetDisplayText(wide);
    CRect box = PlacedText(refresh, &app->screen, languageFlags);
    ASSERT_LE(box.right - box.left, refresh->GetWidth());
    const std::string off = OffTheFace(refresh, box, texels);
    EXPECT_NE(std::string::npos, off.find("left")) << off;
    EXPECT_NE(std::string::npos, off.find("right")) << off;
    refresh->SetDisplayText(CTorvelString("OK"));
    box = PlacedText(refresh, &app->screen, languageFlags);
    EXPECT_EQ("", OffTheFace(refresh, box, texels));

    CWidget* label = FindNamed(menu->GetTree(), "label_sound_effects");
    ASSERT_NE(nullptr, label);
    ASSERT_NE(nullptr, PictureBehind(label));
    EXPECT_EQ("settings_panel", Narrow(PictureBehind(label)->GetName()));

    std::vector<CExpandable*> items;
    CollectExpandables(FindNamed(menu->GetTree(), "players_root"), items);
    ASSERT_FALSE(items.empty());
    CImageWidget* back = CImageWidget::Cast(FindNamed(items[0], "item_back"));
    ASSERT_NE(nullptr, back);
    ASSERT_GE(items[0]->GetStateCount(), 2);
    items[0]->SetStateImmediate(0);
    const int closed = CDrawnPicture(back, texels).RimUp();
    items[0]->SetStateImmediate(items[0]->GetStateCount() - 1);
    const int open = CDrawnPicture(back, texels).RimUp();
    EXPECT_GT(closed, 0);
    EXPECT_GT(open, 2 * closed);
}

namespace {
// Where a widget stands on the screen as drawn: the lists' scroll positions taken in.
CRect ShownRectOf(const CWidget* widget)
{
    int x = widget->GetRect().left, y = widget->GetRect().top;
    for (const CWidget* p = widget->GetParent(); p; p = p->GetParent()) p->LocalToParent(x, y);
    return CRect{x, y, x + widget->GetWidth(), y + widget->GetHeight()};
}

bool Shown(const CWidget* widget)
{
    for (const CWidget* w = widget; w; w = w->GetParent())
        if (!w->IsVisible()) return false;
    return true;
}

// Whether a scrolled list's view shows any of the rectangle.
bool InListView(const CWidget* widget, const CRect& at)
{
    for (const CWidget* p = widget->GetParent(); p; p = p->GetParent())
        if (CSlideArea::Cast(const_cast<CWidget*>(p))) {
            const CRect view = ShownRectOf(p);
            if (at.right <= view.left || at.left >= view.right || at.bottom <= view.top ||
                at.top >= view.bottom)
                return false;
        }
    return true;
}

void CollectShownWidgets(CWidget* widget, std::vector<CWidget*>& out)
{
    if (!widget || !widget->IsVisible()) return;
    out.push_back(widget);
    for (int i = 0; i < widget->GetChildren().Count(); ++i)
        CollectShownWidgets(widget->GetChildren().At(i), out);
}

CButton* ButtonAround(CWidget* text)
{
    for (CWidget* w = text->GetParent(); w; w = w->GetParent())
        if (CButton* button = CButton::Cast(w)) return CExpandable::Cast(w) ? nullptr : button;
    return nullptr;
}

// A panel's rows keep more room to its sides and foot than a label to the rim of its button
// or bar: a row closer to the panel's border reads as standing on it.
constexpr int kPanelRoom = 8;

// The button whose face the picture is: a button's own picture or one of the pictures it
// shows; null for any other widget. An expanding list item is a panel, not a button.
CWidget* FacedButton(CWidget* widget)
{
    CImageWidget* picture = CImageWidget::Cast(widget);
    if (!picture || !picture->GetImage()) return nullptr;
    for (CWidget* w : {widget, widget->GetParent()})
        if (w && CButton::Cast(w)) return CExpandable::Cast(w) ? nullptr : w;
    return nullptr;
}

// What keeps a box from standing inside the face of a panel less that room beyond its rim;
// empty when it does.
std::string OffThePanel(const std::string& what, const CRect& box, CImageWidget* panel,
                        CPictureTexels& texels)
{
    const CDrawnPicture picture(panel, texels);
    if (!picture.IsDrawn()) return std::string();
    const CRect face = FaceAround(picture, box);
    std::ostringstream where;
    where << what << " on " << PictureName(panel) << ": ";
    if (face.right <= face.left || face.bottom <= face.top)
        return where.str() + "nothing of the picture under its middle";
    const int across = kPanelRoom + picture.RimAcross();
    const int up = picture.RimUp();
    const int over[4] = {face.left + across - box.left, face.top + kFaceMarginUp + up - box.top,
                         box.right + across - face.right,
                         box.bottom + kPanelRoom + up - face.bottom};
    static const char* const kSides[4] = {"left", "top", "right", "bottom"};
    std::ostringstream sides;
    for (int i = 0; i < 4; ++i)
        if (over[i] > 0) sides << " " << kSides[i] << " " << over[i] << " px";
    if (sides.str().empty()) return std::string();
    where << (box.right - box.left) << "x" << (box.bottom - box.top) << " on a face of "
          << (face.right - face.left) << "x" << (face.bottom - face.top) << ", over" << sides.str();
    return where.str();
}

// The menu logged in on the loopback server that serves the platform's content (its
// catalogue, shop and words in every language) and the language packs it hands out.
class FilledPages : public menu_fixture::MenuFixture {
protected:
    void PrepareExeFolder(const std::string& folder) override
    {
        for (const char* code : {"de", "fr", "es"}) {
            const std::string name = std::string("quorlanguage_") + code + ".tvp";
            CopyInPlaceOfLink(Served() / "languages" / name, fs::path(folder) / name);
        }
    }
    static fs::path Served() { return fs::path(THORNET_BINARY_DIR) / "bin" / "lobby-content"; }
    void SetUp() override
    {
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        ASSERT_EQ(TE_OK, server.LoadContent(Served().string())) << server.LastError();
        ASSERT_EQ(TE_OK, catalogue.ReadFile((Served() / "catalogue.txt").string()))
            << catalogue.Error();
        // The own page after matches: a result of each outcome against the longest name.
        server.shop.results = {{1, 100, "Maximilian_1990"},
                               {0, 12, "Maximilian_1990"},
                               {-1, 0, "Maximilian_1990"},
                               {1, 100, "Maximilian_1990"},
                               {-1, 0, "Maximilian_1990"}};
        // A followed player, whose card shows both button rows.
        server.SetPlayerGroups({"Online"});
        CLobbyServer::ListedPlayer p;
        p.id = 7001;
        p.name = "Maximilian_1990";
        p.location = "Stadt";
        p.comment = "Hallo";
        p.flags = 0x1 | 0x10;
        p.wins = 100;
        p.ties = 100;
        p.losses = 100;
        server.AddListedPlayer(p);
        MenuFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
        ASSERT_TRUE(Run([&] { return !app->GetToast() || !app->GetToast()->IsShowing(); }));
    }
    CLobbyCatalogue catalogue;
};
} // namespace

// The pages as the rooms fill them with the server's data, in each language: a player's
// card with both button rows, the own page after matches with its results, achievements and
// tournament figures, the settings, the login and its terms, and the shop's list with an
// item open at its end. Every text and every button stands inside the panel behind it with
// room for its descenders, inside every widget around it (which cuts what leaves it), apart
// from its neighbour on the row; the buttons of a row write in one font; and nothing a
// player reads or touches lies under the Quor button.
TEST_F(FilledPages, EveryTextAndButtonOfTheFilledPagesStaysOnItsPanel)
{
    CQuorMenuState* menu = Menu();
    CQuorLanguage* language = app->GetLanguage();
    ASSERT_NE(nullptr, language);
    const int languageFlags = app->GetUIApplication()->GetLanguageTextFlags();
    CPictureTexels texels;
    std::set<std::string> faults;
    std::ostringstream report;
    auto fault = [&](const std::string& line) {
        if (faults.insert(line).second) report << line << "\n";
    };
    CWidget* quor = menu->Find("//quor_button_root//quor_button");
    ASSERT_NE(nullptr, quor);
    CTorvelIntArray own;
    own.SetAt(0, menu->GetSession()->GetOwnPlayerId());

    // The shop's list once the server's items fill two rows or more; null when they did not.
    const auto openShop = [&]() -> CInfiniteList* {
        menu->ShowPage(CTorvelString("shop_root"), 1);
        const CQuorItemWidgetMap& map = menu->Shop().GetShopItemWidgets();
        if (!Run([&] {
                int filled = 0;
                for (int i = 0; i < map.Size(); ++i)
                    filled += map.GetAt(i).value->GetUserData() != 0;
                return filled >= 2;
            }))
            return nullptr;
        Frames(10);
        return menu->GetShopList();
    };

    // Each page brought into its filled state; false when it could not be.
    struct Case {
        const char* name;
        const char* page;
        std::function<bool()> fill;
    };
    const Case cases[] = {
        {"card", "players_root",
         [&] {
             menu->ShowPage(CTorvelString("players_root"), 1);
             menu->RunAction("show_players_root", nullptr);
             CQuorItemWidgetMap& items = menu->Players().GetPlayerItems(0);
             CWidget* item = nullptr;
             if (!Run([&] {
                     for (int i = 0; i < items.Size(); ++i) {
                         CWidget* w = items.GetAt(i).value;
                         CTextWidget* name =
                             CTextWidget::Cast(w->FindChild(CTorvelString("player_name"), -1));
                         if (w->GetUserData() && name &&
                             Narrow(name->GetText()) == "Maximilian_1990")
                             item = w;
                     }
                     return item != nullptr;
                 }))
                 return false;
             Frames(10);
             CExpandable* open = CExpandable::Cast(item);
             if (!open) return false;
             if (open->GetState() == 0) menu->RunAction("expand_list_item", item);
             Frames(40);
             CWidget* nasty = item->FindChild(CTorvelString("playerlist-item-nasty-buttons"), -1);
             if (nasty && !nasty->IsVisible())
                 menu->RunAction("expand_nastybuttons",
                                 item->FindChild(CTorvelString("button_more"), -1));
             Frames(40);
             return nasty && nasty->IsVisible();
         }},
        {"own page", "me_root",
         [&] {
             const CLobbyCatalogue texts =
                 catalogue.Translated(Narrow(language->GetCurrentPack()->code));
             server.shop.achievements.clear();
             for (const CLobbyCatalogue::Achievement& a : texts.Achievements())
                 server.shop.achievements.push_back(a.title);
             server.shop.scoreNames = {texts.GetWord(CLobbyCatalogue::kWordPoints),
                                       texts.GetWord(CLobbyCatalogue::kWordWins)};
             server.shop.scores = {{-1, {12, 4}}};
             menu->ShowPage(CTorvelString("me_root"), 1);
             if (!Run([&] { return menu->OwnPage().GetSelfItem() != nullptr; })) return false;
             menu->RunAction("refresh_self", nullptr);
             menu->GetSession()->RequestTournamentScores(own, 1, 0);
             Frames(60);
             CWidget* list = menu->FindInPages("//tournament_scores_list");
             return list && list->GetChildren().Count() > 1;
         }},
        {"settings", "settings_root",
         [&] {
             menu->ShowPage(CTorvelString("settings_root"), 1);
             Frames(40);
             return true;
         }},
        {"login", "loginscreen_root",
         [&] {
             menu->ShowPage(CTorvelString("loginscreen_root"), 1);
             Frames(40);
             return true;
         }},
        {"name", "loginscreen_playername",
         [&] {
             menu->ShowPage(CTorvelString("loginscreen_playername"), 1);
             Frames(40);
             CWidget* terms = menu->FindInPages("//tos_elements");
             if (terms) terms->SetVisible(1);
             return terms != nullptr;
         }},
        {"terms", "loginscreen_confirm",
         [&] {
             menu->ShowPage(CTorvelString("loginscreen_confirm"), 1);
             Frames(40);
             return true;
         }},
        {"shop list", "shop_root",
         [&] {
             const CQuorItemWidgetMap& map = menu->Shop().GetShopItemWidgets();
             CInfiniteList* list = openShop();
             if (!list) return false;
             // Every item closed, the list at its end.
             for (int i = 0; i < map.Size(); ++i) {
                 CExpandable* item = CExpandable::Cast(map.GetAt(i).value);
                 if (item && item->GetState() != 0) menu->RunAction("expand_shop_item", item);
             }
             Frames(40);
             list->ScrollTo(list->GetScrollX(), list->ClampScrollY(1 << 20), 0.0f);
             Frames(10);
             return true;
         }},
        {"shop item", "shop_root",
         [&] {
             const CQuorItemWidgetMap& map = menu->Shop().GetShopItemWidgets();
             CInfiniteList* list = openShop();
             if (!list) return false;
             // The last item of the list open, the list at its end.
             CWidget* last = nullptr;
             for (int i = 0; i < map.Size(); ++i)
                 if (map.GetAt(i).value->GetUserData() &&
                     (!last || map.GetAt(i).value->GetRect().top > last->GetRect().top))
                     last = map.GetAt(i).value;
             menu->RunAction("expand_shop_item", last);
             Frames(40);
             list->ScrollTo(list->GetScrollX(), list->ClampScrollY(1 << 20), 0.0f);
             Frames(10);
             return true;
         }},
    };

    for (const char* code : {"en", "de", "fr", "es"}) {
        SCOPED_TRACE(code);
        if (!language->IsPackKnown(CTorvelString(code))) {
            ASSERT_EQ(TE_OK, language->AddPack(CTorvelString(code)));
        }
        app->ChangeLanguage(CTorvelString(code));
        Frames(10);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(c.fill()) << "the page could not be filled";
            ASSERT_EQ(c.page, Page());
            std::string shot = std::string("textfit_") + code + "_" + c.name + ".png";
            std::replace(shot.begin(), shot.end(), ' ', '_');
            Capture(shot);
            CWidget* page = menu->FindInPages((std::string("//") + c.page).c_str());
            ASSERT_NE(nullptr, page);
            const std::string at = std::string(code) + " " + c.name + " ";
            std::vector<CWidget*> shown;
            CollectShownWidgets(page, shown);
            const bool quorShown = Shown(quor);
            const CRect corner = ScreenRectOf(quor);
            // The font of each row of buttons: by the buttons' parent and top.
            std::map<std::pair<CWidget*, int>, std::vector<CTextWidget*>> buttonRows;
            std::map<CImageWidget*, std::vector<Placed>> rows;
            for (CWidget* w : shown) {
                CTextWidget* text = CTextWidget::Cast(w);
                CImageWidget* picture = CImageWidget::Cast(w);
                CRect box{0, 0, 0, 0};
                std::string what;
                if (text && !text->IsEditable() && !text->GetDisplayText().IsEmpty()) {
                    box = PlacedText(text, app->GetGraphicsContext(), languageFlags);
                    what = "\"" + Narrow(text->GetDisplayText()) + "\"";
                    if (box.right <= box.left) continue;
                    // On a button or a bar the label's margin, on a panel of rows the
                    // panel's room.
                    CImageWidget* behind = PictureBehind(text);
                    const CDrawnPicture under(behind, texels);
                    const CRect face = under.IsDrawn() ? FaceAround(under, box) : CRect{};
                    const bool panel = !ButtonAround(text) && under.IsDrawn() &&
                                       face.bottom - face.top >= 2 * (box.bottom - box.top);
                    const std::string off = panel ? OffThePanel(what, box, behind, texels)
                                                  : OffTheFace(text, box, texels);
                    if (!off.empty()) fault(at + PathOf(text) + " " + off);
                    rows[PictureBehind(text)].push_back(Placed{text, box});
                    if (CButton* button = ButtonAround(text))
                        buttonRows[{button->GetParent(), ScreenRectOf(button).top}].push_back(text);
                } else if (CWidget* button = FacedButton(w)) {
                    // A button's face: its own picture or the one it shows.
                    const CDrawnPicture drawn(picture, texels);
                    if (!drawn.IsDrawn()) continue;
                    box = FaceAround(drawn, ScreenRectOf(picture));
                    what = "button " + Narrow(button->GetName());
                    if (box.right <= box.left) continue;
                    const std::string off = OffThePanel(what, box, PictureBehind(button), texels);
                    if (!off.empty()) fault(at + PathOf(w) + " " + off);
                } else if (picture && picture->GetImage() && picture->GetWidth() < kWidth / 4 &&
                           picture->GetHeight() < kHeight / 4) {
                    // An icon or a coin beside a price: only the Quor button may not cover it.
                    box = ScreenRectOf(picture);
                    what = "picture " + Narrow(w->GetName());
                } else {
                    continue;
                }
                // Every widget around it cuts what leaves it, up to the list that scrolls.
                for (CWidget* a = w->GetParent(); a && !CSlideArea::Cast(a); a = a->GetParent()) {
                    const CRect r = ScreenRectOf(a);
                    if (box.left < r.left || box.top < r.top || box.right > r.right ||
                        box.bottom > r.bottom) {
                        std::ostringstream line;
                        line << at << PathOf(w) << " " << what << " is cut by "
                             << Narrow(a->GetName()) << ": " << box.top - r.top
                             << " px from its top, " << r.bottom - box.bottom
                             << " px from its bottom, " << box.left - r.left
                             << " px from its left, " << r.right - box.right
                             << " px from its right";
                        fault(line.str());
                        break;
                    }
                }
                // Nothing shown under the Quor button.
                const CRect on{box.left + ShownRectOf(w).left - ScreenRectOf(w).left,
                               box.top + ShownRectOf(w).top - ScreenRectOf(w).top,
                               box.right + ShownRectOf(w).left - ScreenRectOf(w).left,
                               box.bottom + ShownRectOf(w).top - ScreenRectOf(w).top};
                if (quorShown && InListView(w, on) && on.left < corner.right &&
                    corner.left < on.right && on.top < corner.bottom && corner.top < on.bottom)
                    fault(at + PathOf(w) + " " + what + " under the Quor button");
            }
            for (auto& [row, texts] : buttonRows) {
                for (CTextWidget* t : texts)
                    if (t->GetFont() != texts[0]->GetFont())
                        fault(at + PathOf(t) + " \"" + Narrow(t->GetDisplayText()) +
                              "\" in another font than \"" + Narrow(texts[0]->GetDisplayText()) +
                              "\" beside it");
            }
            for (auto& [parent, row] : rows) {
                std::sort(row.begin(), row.end(),
                          [](const Placed& a, const Placed& b) { return a.box.left < b.box.left; });
                for (size_t i = 0; i + 1 < row.size(); ++i) {
                    const Placed& a = row[i];
                    for (size_t j = i + 1; j < row.size(); ++j) {
                        const Placed& b = row[j];
                        if (b.box.top >= a.box.bottom || a.box.top >= b.box.bottom) continue;
                        if (JoinsItsNumber(b.widget)) break;
                        CTorvelBitmapFont* font = a.widget->GetFont()->GetBitmapFont();
                        const int blank = static_cast<int>(font->MeasureWidth(
                            CTorvelString(" "), a.widget->GetTextFlags() | languageFlags));
                        const int gap = b.box.left - a.box.right;
                        if (gap < blank) {
                            std::ostringstream line;
                            line << at << PathOf(a.widget) << " \""
                                 << Narrow(a.widget->GetDisplayText()) << "\" and \""
                                 << Narrow(b.widget->GetDisplayText()) << "\": " << gap
                                 << " px apart, a blank is " << blank;
                            fault(line.str());
                        }
                        break;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << report.str();
}
