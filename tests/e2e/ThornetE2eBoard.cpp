#include "tests/e2e/ThornetE2eBoard.h"

#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelString.h"
#include "game/KibBoard.h"
#include "game/KibButton.h"
#include "game/KibCamera.h"
#include "game/KibClock.h"
#include "game/KibCommand.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibTower.h"
#include "game/KibUnitSelector.h"
#include "game/KibVec.h"
#include "game/screens/KibHelpState.h"
#include "game/screens/KibHelpStep.h"
#include "game/screens/KibHelpTextBox.h"
#include "game/screens/KibMainMenuState.h"
#include "game/screens/KibPlayState.h"
#include "tests/game/screens/KibGameFixture.h"
#include "tests/support/FakeGraphicsHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace thornet_e2e {
namespace {
Point ToPoint(const CTorvelVector2& v) { return {int(std::lround(v.x)), int(std::lround(v.y))}; }

Box ToBox(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The colours the game's pictures give these buttons' faces.
MenuFace MenuFaceOf(CKibButton* b, double r, double g, double bl)
{
    return {ToPoint(b->m_centre), int(std::lround(b->m_baseHalfSize.x)), {r, g, bl}};
}

} // namespace

Layout ReadLayout()
{
    Layout l{};
    CKibSteppedClock clock{1000};
    KibSetClockSource(&clock);
    g_TouchPoints.Clear();
    CKibFakeApplication app(kWidth, kHeight);
    app.ProvideAll();
    CKibTestGameState game;
    game.services = &app.GetGameServices();
    app.InitGame(game);
    game.LoadResources();
    for (int i = 0; i < kPreloadUpdates + 1; ++i) game.Update(kFrame);
    auto* menu = static_cast<CKibMainMenuState*>(game.CreateState(KIB_STATE_MAIN_MENU));
    CKibButtonManager* buttons = menu->GetButtons();
    l.play = ToPoint(buttons->FindButton(KIB_MENU_PLAY)->m_centre);
    l.help = ToPoint(buttons->FindButton(KIB_MENU_HELP)->m_centre);
    l.single = ToPoint(buttons->FindButton(KIB_MENU_SINGLE_PLAY)->m_centre);
    l.multi = ToPoint(buttons->FindButton(KIB_MENU_MULTI_PLAY)->m_centre);
    l.corner = ToPoint(buttons->FindButton(KIB_MENU_EXIT)->m_centre);
    for (int d = 0; d < kLevels; ++d)
        l.levels[d] = ToPoint(buttons->FindButton(KIB_MENU_EASY + d)->m_centre);
    l.playFace = MenuFaceOf(buttons->FindButton(KIB_MENU_PLAY), 0.2, 0.78, 0.3);
    l.singleFace = MenuFaceOf(buttons->FindButton(KIB_MENU_SINGLE_PLAY), 0.95, 0.55, 0.1);
    l.multiFace = MenuFaceOf(buttons->FindButton(KIB_MENU_MULTI_PLAY), 0.55, 0.3, 0.9);
    l.cornerFace = MenuFaceOf(buttons->FindButton(KIB_MENU_EXIT), 0.85, 0.2, 0.18);
    const double levelColours[kLevels][3] = {
        {0.25, 0.75, 0.3}, {0.95, 0.6, 0.1}, {0.85, 0.15, 0.15}};
    for (int d = 0; d < kLevels; ++d)
        l.levelFaces[d] = MenuFaceOf(buttons->FindButton(KIB_MENU_EASY + d), levelColours[d][0],
                                     levelColours[d][1], levelColours[d][2]);
    menu->OnButtonClicked(buttons->FindButton(KIB_MENU_EASY));
    const auto step = [&](float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            clock.Step(16);
            game.Update(0.016f);
            app.gc.calls.clear();
            game.Render();
        }
    };
    step(5.0f);
    CKibPlayState* play = game.GetPlayScreen();
    CKibCamera* camera = game.GetCamera();
    if (play && camera) {
        CKibBoard* shown = play->GetDisplayBoard();
        for (int lane = 0; lane < kLanes; ++lane) {
            const CTorvelVector2 end = shown->GetLane(lane)->GetTower(0)->m_position;
            l.ends[lane] = ToPoint(camera->BoardToScreen(end));
            l.otherEnds[lane] =
                ToPoint(camera->BoardToScreen(shown->GetLane(lane)->GetTower(1)->m_position));
            CKibUnitSelector* s = play->PickTower(l.ends[lane].x, l.ends[lane].y);
            if (!s) continue;
            if (const CKibSelectorEntry* e = s->FindEntry(KIB_ORDER_SMALL_UNIT))
                l.smallUnit[lane] =
                    ToPoint(camera->BoardToScreen(KibAdd(s->m_anchor, e->m_offset)));
            delete s;
        }
        // The count zooms up from the board's centre, between the middle lane's ends.
        const int middle = kLanes / 2;
        l.countdown = ThornetBoxAround({(l.ends[middle].x + l.otherEnds[middle].x) / 2,
                                        (l.ends[middle].y + l.otherEnds[middle].y) / 2},
                                       60);
        if (CKibButton* exit = play->GetButtons()->FindButton(CKibPlayState::kExitButton))
            l.exit = ToPoint(exit->m_centre);
        // The result picture where it rests once grown: the last tinted picture drawn.
        play->GiveUp();
        step(3.0f);
        for (const RecordedCall& c : app.gc.calls)
            if (c.op == "StretchBlitTinted") l.banner = ToBox(c.rect);
    }
    game.Release();
    g_TouchPoints.Clear();
    KibSetClockSource(nullptr);
    return l;
}

// The ribbon across the middle of the result picture, drawn whole whatever the row.
Box Ribbon(const Box& b)
{
    const int bw = b.x1 - b.x0, bh = b.y1 - b.y0;
    return {b.x0 + bw / 4, b.y0 + bh * 2 / 5, b.x1 - bw / 4, b.y1 - bh * 2 / 5};
}

namespace {
struct SoftwareGame {
    SoftwareGame()
    {
        KibSetClockSource(&clock);
        g_TouchPoints.Clear();
        TorvelSurfaceDesc desc{kWidth, kHeight, 0, 6, 0, 4};
        if (screen.Create(&host, &desc) != TE_OK) {
            // Every later reading of the board would be of nothing.
            std::fprintf(stderr, "e2e board: the screen cannot be made\n");
            std::abort();
        }
        app.UseRealPacksAndTexts(std::string(THORNET_BINARY_DIR) + "/bin", &screen);
        app.InitGame(game);
        game.LoadResources();
        Run(1.5f, false);
    }
    ~SoftwareGame()
    {
        game.Release();
        screen.Destroy();
        g_TouchPoints.Clear();
        KibSetClockSource(nullptr);
    }
    void Run(float seconds, bool render)
    {
        for (float t = 0; t < seconds; t += 0.016f) {
            clock.Step(16);
            game.Update(0.016f);
        }
        if (render) game.Render();
    }
    Shot Screen() const
    {
        Shot shot;
        shot.w = kWidth;
        shot.h = kHeight;
        shot.px.resize(size_t(kWidth * kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                shot.px[size_t(y * kWidth + x)] =
                    const_cast<CTorvelSurface&>(screen).GetPixel(x, y) & 0xFFFFFF;
        return shot;
    }
    CKibSteppedClock clock{1000};
    FakeGraphicsHost host;
    CTorvelSurface screen;
    CKibFakeApplication app;
    CGameState game;
};

} // namespace

Pictures ReadPictures(const Layout& l)
{
    Pictures p;
    SoftwareGame g;
    // Win, lose and tie for side 0, the side of a match against the computer.
    const int results[3] = {KIB_RESULT_SIDE0, KIB_RESULT_SIDE1, KIB_RESULT_TIE};
    for (int r = 0; r < 3; ++r) {
        g.game.DeleteAllStates();
        auto* menu = static_cast<CKibMainMenuState*>(g.game.CreateState(KIB_STATE_MAIN_MENU));
        menu->OnButtonClicked(menu->GetButtons()->FindButton(KIB_MENU_EASY));
        g.Run(0.1f, false);
        CKibPlayState* play = g.game.GetPlayScreen();
        if (!play) return p;
        g.Run(5.0f, false);
        CKibBoard* board = play->GetSimulator()->GetBoard();
        board->m_gameOver = 1;
        board->m_result = results[r];
        g.Run(3.0f, true);
        p.shown[r] = g.Screen();
        RibbonHue(p.shown[r], l.banner, p.ribbon[r]);
    }
    g.game.DeleteAllStates();
    auto* help = static_cast<CKibHelpState*>(g.game.CreateState(KIB_STATE_HELP));
    const auto centre = [&](int id) {
        CKibButton* b = help->GetButtons()->FindButton(id);
        return b ? ToPoint(b->m_centre) : Point{-1, -1};
    };
    for (int frames = 0; frames < 60 * 120 && help; ++frames) {
        g.Run(0.016f, false);
        if (!(help->m_paused && help->GetMainBox() && help->GetMainBox()->m_shown)) continue;
        HelpBox box;
        box.ok = centre(KIB_HELP_BUTTON_OK);
        box.exit = centre(KIB_HELP_BUTTON_EXIT);
        box.next = centre(KIB_HELP_BUTTON_NEXT);
        box.text = ToBox(help->GetMainBox()->m_textRect);
        box.time = help->GetStep(help->m_currentStep)->m_time;
        box.sequence = help->GetStep(help->m_currentStep)->m_sequence;
        p.help.push_back(box);
        CKibButton* ok = help->GetButtons()->FindButton(KIB_HELP_BUTTON_OK);
        if (!ok || !ok->m_enabled) break;
        help->Press(KIB_HELP_BUTTON_OK);
    }
    return p;
}

void RibbonHue(const Shot& s, const Box& banner, double out[3])
{
    // The face's colour is what tells the rows apart. Its letters are white with dark edges,
    // and a shade that dims the whole screen (a page coming over it, or the picture still
    // fading in) darkens a face of one row towards that of another: a mean of the box's
    // colours read a dimmed win as a loss. Each pixel's channels scaled to its brightest one
    // keep the face's hue however dim; the grey, white and near black ones are left out.
    const Box b = Ribbon(banner);
    double sum[3] = {}, all[3] = {};
    long coloured = 0, n = 0;
    for (int y = std::max(0, b.y0); y < std::min(s.h, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(s.w, b.x1); ++x) {
            const uint32_t c = s.At({x, y});
            const double ch[3] = {double((c >> 16) & 0xFF), double((c >> 8) & 0xFF),
                                  double(c & 0xFF)};
            const double top = std::max({ch[0], ch[1], ch[2]});
            const double bottom = std::min({ch[0], ch[1], ch[2]});
            for (int i = 0; i < 3; ++i) all[i] += top > 0 ? ch[i] / top : 0;
            ++n;
            if (top < 40 || top - bottom < 0.2 * top) continue;
            for (int i = 0; i < 3; ++i) sum[i] += ch[i] / top;
            ++coloured;
        }
    for (int i = 0; i < 3; ++i)
        out[i] = coloured ? sum[i] / double(coloured) : n ? all[i] / double(n) : 0;
}

// The result a ribbon shows: the row whose face's hue is nearest; 0 win, 1 lose, 2 tie.
int BannerRow(const Pictures& p, const Shot& s, const Box& banner)
{
    double m[3];
    RibbonHue(s, banner, m);
    int best = 0;
    double bestDistance = 1e9;
    for (int r = 0; r < 3; ++r) {
        double d = 0;
        for (int c = 0; c < 3; ++c) d += (m[c] - p.ribbon[r][c]) * (m[c] - p.ribbon[r][c]);
        if (d < bestDistance) bestDistance = d, best = r;
    }
    return best;
}

bool ResultLettersShown(const Shot& s, const Box& banner)
{
    // Measured on the pictures of every result: about four in ten of the ribbon's middle
    // pixels are the letters' white, against none on a board or a page.
    constexpr double kLetters = 0.15;
    constexpr int kWhite = 180;
    const Box b = Ribbon(banner);
    long white = 0, n = 0;
    for (int y = std::max(0, b.y0); y < std::min(s.h, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(s.w, b.x1); ++x) {
            const uint32_t c = s.At({x, y});
            white += int((c >> 16) & 0xFF) > kWhite && int((c >> 8) & 0xFF) > kWhite &&
                     int(c & 0xFF) > kWhite;
            ++n;
        }
    return n > 0 && double(white) / double(n) > kLetters;
}

// The brightness of a box: a free lane end is drawn greyed by its side's base health, so
// that it goes black once the base has none left.
double Brightness(const Shot& s, const Box& b)
{
    double m[3];
    s.Mean(b, m);
    return (m[0] + m[1] + m[2]) / 3.0;
}

// A lane end stands there, uncovered: silver, greyed or black, not the green of the
// background nor the colour of a unit over it.
bool EndGrey(const Shot& s, Point p)
{
    constexpr double kGreyish = 12;
    double m[3];
    s.Mean(EndBox(p), m);
    return std::max({m[0], m[1], m[2]}) - std::min({m[0], m[1], m[2]}) < kGreyish;
}

int GreyEnds(const Shot& s, const Layout& l)
{
    int grey = 0;
    for (int lane = 0; lane < kLanes; ++lane)
        grey += EndGrey(s, l.ends[lane]) + EndGrey(s, l.otherEnds[lane]);
    return grey;
}

// The lane ends are where the board shows them at its neutral zoom (the view widens once
// the match is over).
bool EndsShown(const Shot& s, const Layout& l) { return GreyEnds(s, l) >= 2 * kLanes - 2; }

// A match has begun: the lane ends are shown, this player's whole (not greyed).
bool MatchShown(const Shot& s, const Layout& l)
{
    constexpr double kWhole = 120;
    double own = 0;
    for (const Point p : l.ends) own += Brightness(s, EndBox(p)) / kLanes;
    return EndsShown(s, l) && own > kWhole;
}

// In the last seconds the loser's ends may be crowded by attackers and the winner's lit by
// theirs, so a board counts with one side's ends hidden; the view widened at the end, or
// the result picture, leaves hardly one end in place.
bool BoardInPlay(const Shot& s, const Layout& l) { return GreyEnds(s, l) >= kLanes - 1; }

void KeepBoard(MatchEnd& end, const Shot& board, const Layout& l)
{
    if (board.Empty() || !BoardInPlay(board, l)) return;
    end.lastBoards.push_back(board);
    if (end.lastBoards.size() > kLastBoards) end.lastBoards.erase(end.lastBoards.begin());
}

// The result the lane ends showed in the last seconds before the end: a base that stood at
// no health for three seconds lost, and the free ends of its side went black; 0 win, 1 lose,
// 2 tie for this player, -1 when neither side's ends went dark.
int BoardResult(const MatchEnd& end, const Layout& l, double darkest[2])
{
    darkest[0] = darkest[1] = 1.0;
    for (const Shot& s : end.lastBoards)
        for (int lane = 0; lane < kLanes; ++lane) {
            const Point at[2] = {l.ends[lane], l.otherEnds[lane]};
            for (int side = 0; side < 2; ++side) {
                // A unit over an end tells nothing of its base's health.
                if (!EndGrey(s, at[side])) continue;
                const double whole = std::max(1.0, Brightness(end.start, EndBox(at[side])));
                darkest[side] = std::min(darkest[side], Brightness(s, EndBox(at[side])) / whole);
            }
        }
    // A base only loses health, and its free ends are as grey as its health is whole; a side
    // that stood its ground stays far brighter than one near no health.
    // A side that lost some ends may come below kNearNoHealth too; a tie darkens both sides
    // alike.
    constexpr double kTieSpread = 0.15;
    // Screens far apart may miss the loser's last seconds but still show it the darker by
    // far, where units passing over an end dim it less.
    constexpr double kFarDarker = 0.2;
    const double spread = darkest[0] - darkest[1];
    bool ownDown = darkest[0] < kNearNoHealth, otherDown = darkest[1] < kNearNoHealth;
    if (ownDown && otherDown && std::abs(spread) >= kTieSpread) {
        ownDown = spread < 0;
        otherDown = !ownDown;
    } else if (!ownDown && !otherDown && std::min(darkest[0], darkest[1]) < kDarkened &&
               std::abs(spread) >= kFarDarker) {
        ownDown = spread < 0;
        otherDown = !ownDown;
    }
    if (ownDown && otherDown) return 2;
    if (otherDown) return 0;
    if (ownDown) return 1;
    return -1;
}

// The preference store as the test reads it: version, count, then records of a UTF-16 name,
} // namespace thornet_e2e
