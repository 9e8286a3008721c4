// The chat page's entry box with a message longer than the box, typed through the field's
// own input path: over the real layout and fonts, without a window, every text the field
// draws lays out inside the field's rectangle and lights no pixel outside it, in the bitmap
// font and in the system font (letters beyond the bitmap font's), while the message is typed
// (its end, where the cursor is, in view) and after the entry has ended.
#include "engine/graphics/TorvelBitmapFont.h"
#include "platform/ui/UIFont.h"
#include "tests/platform/frontend/HeadlessMenuFixture.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <sstream>

using namespace headless_menu;

namespace {
// Forwards to the field's own font and keeps what the field asks it to draw.
class CDrawLog : public IUIFont {
public:
    struct Draw {
        CTorvelString text;
        CRect rect;
        int flags;
    };
    explicit CDrawLog(IUIFont* font) : m_font(font) {}
    int MeasureWidth(const CTorvelString& text) override { return m_font->MeasureWidth(text); }
    int DrawText(ITorvelGraphicsContext* context, const CTorvelString& text, const CRect& rect,
                 uint32_t argb, int flags) override
    {
        draws.push_back(Draw{text, rect, flags});
        return m_font->DrawText(context, text, rect, argb, flags);
    }
    // The manager owns the font behind.
    void Unload() override {}
    CTorvelBitmapFont* GetBitmapFont() const override { return m_font->GetBitmapFont(); }

    std::vector<Draw> draws;

private:
    IUIFont* m_font;
};

// Where one drawn text stands as the font lays it out in its rectangle with its flags.
CRect Placed(CTorvelBitmapFont* font, ITorvelGraphicsContext* screen, const CDrawLog::Draw& d)
{
    const CRect& r = d.rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int lineHeight = font->GetScaledLineHeight();
    std::vector<int> widths;
    int height = 0;
    if (CTorvelBitmapFont::NeedsSystemFont(d.text)) {
        // The system font wraps at the rectangle's width whatever the flags.
        CRect m{0, 0, w, h};
        font->DrawSystemText(screen, &m, "Arial", lineHeight, d.text, 0xFFFFFFFF,
                             d.flags | TE_TEXT_MEASURE_ONLY);
        widths.push_back(m.right - m.left);
        height = m.bottom - m.top;
    } else {
        const CTorvelString lines = (d.flags & TE_TEXT_MULTILINE)
                                        ? font->WrapText(d.text, r.left, r.right, d.flags)
                                        : d.text;
        for (int from = 0; from < lines.Length();) {
            CTorvelString line;
            const int end = font->GetLine(lines, from, &line);
            if (end <= from) break;
            widths.push_back(static_cast<int>(font->MeasureWidth(line, d.flags)));
            from = end;
        }
        height = static_cast<int>(widths.size()) * lineHeight;
    }
    const int top = (d.flags & TE_BLT_CENTER_Y) ? r.top + h / 2 - height / 2 : r.top;
    CRect box{100000, top, -100000, top + height};
    for (const int width : widths) {
        const int start = (d.flags & TE_BLT_CENTER_X) ? r.left + w / 2 - width / 2
                          : (d.flags & TE_TEXT_RIGHT) ? r.right - width
                                                      : r.left;
        box.left = std::min(box.left, start);
        box.right = std::max(box.right, start + width);
    }
    return box;
}

std::string Describe(const CRect& r)
{
    std::ostringstream out;
    out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
    return out.str();
}

// The code points of UTF-8 text, as the keyboard hands them to the field one by one.
std::vector<int> CodePoints(const std::string& utf8)
{
    CTorvelString wide;
    wide.AssignUtf8(utf8.c_str());
    std::vector<int> out;
    for (int i = 0; i < wide.Length(); ++i) out.push_back(wide.Data()[i]);
    return out;
}

bool EndsWith(const CTorvelString& text, const CTorvelString& end)
{
    const int n = text.Length(), m = end.Length();
    return m <= n && CTorvelString(text, n - m, m) == end;
}

bool StartsWith(const CTorvelString& text, const CTorvelString& start)
{
    return start.Length() <= text.Length() && CTorvelString(text, 0, start.Length()) == start;
}

class ChatEntryFit : public MenuTest {
protected:
    void EnterChat(const char* folder)
    {
        // The system font, which draws the letters beyond the bitmap fonts', needs a display.
        ASSERT_TRUE(gdk_init_check(nullptr, nullptr));
        MakeMenuFolder(folder);
        ASSERT_NO_FATAL_FAILURE(MakeApplication(folder, 2));
        ASSERT_EQ(1, EnterMenu());
        Frames(3);
        menu->ShowPage(CTorvelString("chat_root"), 1);
        for (int i = 0; i < 200 && Page() != "chat_root"; ++i) Frames(1);
        ASSERT_EQ("chat_root", Page());
        // The page's transition.
        Frames(40);
        field = CTextWidget::Cast(Find("//chat_root//chat_textfield"));
        ASSERT_NE(nullptr, field);
        ASSERT_TRUE(field->IsEditable());
    }
    // The field's drawing into an empty screen through the font log: what it asked the font
    // for, and where it lit pixels.
    void DrawField(CDrawLog* fontLog, std::vector<CRect>* lit)
    {
        CTorvelSurface& screen = app->screen;
        screen.SetClipRect(nullptr);
        ASSERT_EQ(TE_OK, screen.Fill(0, nullptr));
        fontLog->draws.clear();
        ASSERT_EQ(TE_OK, field->DrawSelf(&screen, ScreenRectOf(field)));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (screen.GetPixel(x, y) & 0xFFFFFF) lit->push_back(CRect{x, y, x + 1, y + 1});
    }
    CTextWidget* field = nullptr;
};

struct Message {
    const char* font; // which font draws it
    const char* text;
    bool systemFont;
};
const Message kMessages[] = {
    {"bitmap",
     "Gr\xC3\xBC\xC3\x9F"
     "e, \xC2\xA1Hola! \xC3\xA7"
     "a va ",
     false},
    {"system",
     "Gr\xC3\xBC\xC3\x9F"
     "e, \xC2\xA1Hola! \xC3\xA7"
     "a va \xE2\x82\xAC ",
     true},
};
} // namespace

TEST_F(ChatEntryFit, ALongMessageStaysInsideTheEntryBoxWithItsEndInView)
{
    ASSERT_NO_FATAL_FAILURE(EnterChat("chat-entry"));
    const CRect box = ScreenRectOf(field);
    CTorvelBitmapFont* bitmap = field->GetFont() ? field->GetFont()->GetBitmapFont() : nullptr;
    ASSERT_NE(nullptr, bitmap);
    // The field draws through the log from here; setting its own font back deletes the log.
    IUIFont* own = field->GetFont();
    CDrawLog* fontLog = new CDrawLog(own);
    field->SetFont(fontLog);
    field->SetColour(0xFFFFFFFF);
    for (const Message& message : kMessages) {
        SCOPED_TRACE(message.font);
        // The field is tapped, then the message typed until it is four times the box's width
        // (in the bitmap font, as the system font measures no wider than the screen).
        const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        menu->OnPointerDown(0, cx, cy);
        menu->OnPointerUp(0, cx, cy);
        ASSERT_TRUE(field->IsEditing());
        for (int i = field->GetText().Length(); i > 0; --i) menu->OnChar(8);
        Frames(1);
        ASSERT_EQ("", Narrow(field->GetText()));
        CTorvelString typed;
        const int once = own->MeasureWidth(CLinkSession::Wide(kMessages[0].text));
        ASSERT_GT(once, 0);
        for (int width = 0; width < 4 * (box.right - box.left); width += once) {
            for (const int c : CodePoints(message.text)) {
                menu->OnChar(c);
                typed.AppendChar(static_cast<uint16_t>(c));
            }
            Frames(1, 0.01f);
        }
        ASSERT_EQ(Narrow(typed), Narrow(field->GetText()));
        ASSERT_EQ(message.systemFont, CTorvelBitmapFont::NeedsSystemFont(typed) != 0);

        // Typing, and after a tap beside the field has ended the entry.
        for (const char* state : {"typing", "ended"}) {
            SCOPED_TRACE(state);
            const bool typing = std::string(state) == "typing";
            if (!typing) {
                const CRect beside = ScreenRectOf(Find("//chat_root//chat_backlog"));
                const int x = (beside.left + beside.right) / 2,
                          y = (beside.top + beside.bottom) / 2;
                menu->OnPointerDown(0, x, y);
                menu->OnPointerUp(0, x, y);
                Frames(1);
                ASSERT_FALSE(field->IsEditing());
                ASSERT_EQ(Narrow(typed), Narrow(field->GetText()));
            }
            // While typing, the blink's half second with the cursor shown.
            for (int i = 0; typing && i < 200 && field->GetBlink() < 0.0f; ++i) Frames(1, 0.01f);
            std::vector<CRect> lit;
            ASSERT_NO_FATAL_FAILURE(DrawField(fontLog, &lit));
            ASSERT_EQ(typing ? 2u : 1u, fontLog->draws.size());
            if (typing) {
                EXPECT_EQ("|", Narrow(fontLog->draws[1].text));
            }
            for (const CDrawLog::Draw& d : fontLog->draws) {
                const CRect placed = Placed(bitmap, &app->screen, d);
                EXPECT_TRUE(placed.left >= box.left && placed.right <= box.right &&
                            placed.top >= box.top && placed.bottom <= box.bottom)
                    << "\"" << Narrow(d.text) << "\" lays out at " << Describe(placed)
                    << " in the box " << Describe(box);
            }
            const CTorvelString& shown = fontLog->draws[0].text;
            if (typing) {
                // The end of the message, where the cursor stands, is what shows.
                EXPECT_TRUE(EndsWith(field->GetDisplayText(), shown)) << Narrow(shown);
                EXPECT_GT(own->MeasureWidth(shown), (box.right - box.left) / 2) << Narrow(shown);
            } else {
                EXPECT_TRUE(StartsWith(field->GetDisplayText(), shown)) << Narrow(shown);
            }
            int outside = 0, nearEnd = 0;
            CRect hull{kWidth, kHeight, 0, 0};
            for (const CRect& p : lit) {
                hull = CRect{std::min(hull.left, p.left), std::min(hull.top, p.top),
                             std::max(hull.right, p.right), std::max(hull.bottom, p.bottom)};
                if (p.left < box.left || p.right > box.right || p.top < box.top ||
                    p.bottom > box.bottom)
                    ++outside;
                else if (p.left >= box.right - (box.right - box.left) / 4)
                    ++nearEnd;
            }
            EXPECT_EQ(0, outside) << "lit pixels span " << Describe(hull) << ", the box is "
                                  << Describe(box);
            // The box is filled to its end: the message runs on past it.
            EXPECT_GT(nearEnd, 20);
        }
    }
    field->SetFont(own);
}
