// Letters beyond ASCII in the room chat of two instances of the executable as built: typed
// with real key presses (on keys of their own, whatever the test server's layout) under a
// UTF-8 locale, where the X library writes them as two bytes, they reach the other player
// and both backlogs draw them as the layout's own font draws that text.
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "tests/e2e/ThornetE2eOnline.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/window/ThornetSpareKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace thornet_e2e;

const char kMessage[] = "Grüße, ¡Hola! ça va";

// The backlog's font as the build packs it for this screen size.
const char kFontPack[] = "quorfonts_480.tvp";
const char kFont[] = "quorfont_regular.fnt";

// A text as a bitmap font draws it from its pen at (0, 0): each pixel's glyph coverage.
struct Ink {
    int w = 0, h = 0;
    std::vector<uint8_t> coverage;
};

// The UTF-8 text (one- and two-octet forms) as the string the program holds.
CTorvelString Latin1Text(const std::string& utf8)
{
    CTorvelString out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size())
            c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        out.AppendChar(static_cast<uint16_t>(c));
    }
    return out;
}

// Drawn glyph by glyph from the pack's pages, as the engine places them: each at the pen
// plus its offsets, the pen moved on by its advance. Empty when the font or a glyph is
// missing.
Ink DrawnByTheFont(const std::string& utf8)
{
    Ink ink;
    const std::string content = CThornetLobby::BuiltContent();
    const std::string bin = content.substr(0, content.rfind('/'));
    CTorvelMediaPack pack;
    if (pack.Open(CTorvelString((bin + "/" + kFontPack).c_str()), CTorvelString()) != TE_OK)
        return ink;
    FakeGraphicsHost host;
    CTorvelBitmapFont font;
    if (font.LoadFromPack(&host, &pack, CTorvelString(kFont), 0) != TE_OK) return ink;
    const CTorvelString text = Latin1Text(utf8);
    struct Placed {
        const TorvelGlyphRecord* g;
        int x;
    };
    std::vector<Placed> placed;
    int pen = 0, right = 0, bottom = 0;
    for (int i = 0; i < text.Length(); ++i) {
        const TorvelGlyphRecord* g = font.FindGlyph(text.Data()[i]);
        if (!g) return Ink{};
        placed.push_back({g, pen});
        right = std::max(right, pen + g->xoffset + g->width);
        bottom = std::max(bottom, g->yoffset + g->height);
        pen += g->xadvance;
    }
    ink.w = right;
    ink.h = bottom;
    ink.coverage.assign(size_t(ink.w * ink.h), 0);
    for (const Placed& p : placed) {
        if (p.g->page < 0 || p.g->width <= 0 || p.g->height <= 0) continue;
        const TorvelFontPage* page = font.GetPage(p.g->page);
        if (!page || !page->coverage) return Ink{};
        for (int y = 0; y < p.g->height; ++y)
            for (int x = 0; x < p.g->width; ++x) {
                const int tx = p.x + p.g->xoffset + x, ty = p.g->yoffset + y;
                if (tx < 0 || ty < 0 || tx >= ink.w || ty >= ink.h) continue;
                uint8_t& c = ink.coverage[size_t(ty * ink.w + tx)];
                c = std::max(c, page->coverage[size_t((p.g->y + y) * page->width + p.g->x + x)]);
            }
    }
    font.Unload();
    return ink;
}

// How well a line of the box's text, starting at its left edge, matches the font's drawing
// of the text, at the best row: the lesser of the share of the drawing's solid pixels that
// the screen shows lit (apart from the box's background), and the share of the screen's
// solid pixels over the drawing's rectangle that the drawing covers.
double LineMatch(const Shot& s, Box box, const Ink& ink)
{
    if (ink.coverage.empty()) return 0;
    // The glyphs' own offsets may put the first pixels a little left of the list's edge,
    // and the items stand a few pixels in.
    const int kIndent = 16;
    box.x0 = std::max(box.x0 - kIndent / 2, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, s.w);
    box.y1 = std::min(box.y1, s.h);
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (w < ink.w || h < ink.h) return 0;
    // The background: each channel's median over the box, which text covers only thinly.
    uint32_t background = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        std::vector<int> values;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x)
                values.push_back(int((s.px[size_t(y * s.w + x)] >> shift) & 0xFF));
        std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
        background |= uint32_t(values[values.size() / 2]) << shift;
    }
    std::vector<int> lit(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = s.px[size_t((box.y0 + y) * s.w + box.x0 + x)];
            int d = 0;
            for (int shift = 0; shift < 24; shift += 8)
                d += std::abs(int((p >> shift) & 0xFF) - int((background >> shift) & 0xFF));
            lit[size_t(y * w + x)] = d;
        }
    const int kLitPart = 96, kSolidPart = 250;   // of 765, the three channels' sum
    const uint8_t kSolidInk = 160, kAnyInk = 24; // of 255
    double best = 0;
    for (int oy = 0; oy <= h - ink.h; ++oy)
        for (int ox = 0; ox <= std::min(kIndent, w - ink.w); ++ox) {
            int solid = 0, shown = 0, screenSolid = 0, covered = 0;
            for (int y = 0; y < ink.h; ++y) {
                const int* row = &lit[size_t((oy + y) * w + ox)];
                const uint8_t* k = &ink.coverage[size_t(y * ink.w)];
                for (int x = 0; x < ink.w; ++x) {
                    if (k[x] >= kSolidInk) {
                        ++solid;
                        shown += row[x] >= kLitPart;
                    }
                    if (row[x] >= kSolidPart) {
                        ++screenSolid;
                        covered += k[x] >= kAnyInk;
                    }
                }
            }
            if (solid == 0 || screenSolid == 0) continue;
            const double m = std::min(double(shown) / solid, double(covered) / screenSolid);
            best = std::max(best, m);
        }
    return best;
}

// The room chat: its send and exit buttons' faces.
bool ChatShown(const Shot& s)
{
    return ButtonFace(s, "chat_root/chat_send_button") &&
           ButtonFace(s, "chat_root/chat_exit_button");
}

// The programs run under a UTF-8 locale, as a German or Spanish desktop has it.
struct Utf8Locale {
    std::string saved;
    bool had = false;
    Utf8Locale()
    {
        if (const char* v = std::getenv("LC_ALL")) had = true, saved = v;
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    ~Utf8Locale()
    {
        if (had)
            setenv("LC_ALL", saved.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
};

TEST(ThornetRoomLetters, LettersBeyondAsciiTypedInTheRoomChatShowOnBothScreens)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const std::unique_ptr<Display, int (*)(Display*)> own(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_NE(own, nullptr);
    const Utf8Locale locale;
    {
        // The keys exist before the programs read the keyboard.
        CThornetSpareKeys keys(own.get());
        ASSERT_TRUE(keys.Prepare(kMessage)) << "no empty keycodes for the letters";
        const Layout l = ReadLayout();
        OnlinePair pair;
        Shot menus[2], boards[2];
        ASSERT_TRUE(pair.Start(l, menus, "letters"));
        ASSERT_TRUE(pair.Meet(l, boards, "letters"));
        Player* players[2] = {&pair.a, &pair.b};
        // In the room the Quor button opens the room chat over the match.
        for (Player* p : players) {
            p->Tap(At("quor_button_root/quor_button"));
            p->Until("", 20s, ChatShown);
            ASSERT_TRUE(p->Passed()) << "no room chat from the Quor button";
        }
        const Box backlog = BoxOf("chat_root/chat_backlog");
        for (Player* p : players) WaitStill(*p, backlog);
        // The line is the sender's name and the text; A logged in first.
        const std::vector<std::string> guests = Guests(pair.lobby.Log());
        ASSERT_GE(guests.size(), 2u) << pair.lobby.Log();
        const std::string sender = "Guest" + guests[0] + ": ";
        const Ink ink = DrawnByTheFont(sender + kMessage);
        ASSERT_FALSE(ink.coverage.empty()) << "the backlog's font is not built or lacks a letter";
        // What the first bytes of the letters' UTF-8 typed: the check must tell it apart.
        const Ink other = DrawnByTheFont(sender + "GrÃÃe, ÂHola! Ãa va");
        ASSERT_FALSE(other.coverage.empty());
        pair.a.Tap(At("chat_root/chat_textfield"));
        WaitStill(pair.a, BoxOf("chat_root/chat_field"));
        ASSERT_TRUE(keys.Type(kMessage));
        WaitStill(pair.a, BoxOf("chat_root/chat_field"));
        SavePage(pair.a.Take(), "letters_typed");
        pair.a.Tap(At("chat_root/chat_send_button"));
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            double score = 0;
            const Shot shown =
                players[i]->Until(i == 0 ? "letters_a_backlog.png" : "letters_b_backlog.png", 20s,
                                  [&](const Shot& s) {
                                      score = LineMatch(s, backlog, ink);
                                      return score >= 0.9;
                                  });
            EXPECT_TRUE(players[i]->Passed()) << "the backlog does not show \"" << kMessage
                                              << "\" as its font draws it; best " << score << "\n"
                                              << pair.lobby.Log();
            EXPECT_LT(LineMatch(shown, backlog, other), 0.75)
                << "the check does not tell the letters apart";
        }
        EXPECT_TRUE(pair.a.Running() && pair.b.Running());
    }
}
} // namespace
