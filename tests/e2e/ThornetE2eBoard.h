#pragma once
// What the end-to-end tests know of the game's own screens: where a person touches on the
// menu and the board, read from the screens laid out at the window's size over the fake
// application of the screen tests, and how a screenshot of the board tells a result.
#include "tests/support/window/ThornetWindowDriver.h"

#include <chrono>
#include <string>
#include <vector>

namespace thornet_e2e {
using namespace std::chrono_literals;
using Point = ThornetPoint;
using Box = ThornetBox;
using Shot = ThornetShot;

inline Point Centre(Box b) { return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; }

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kLanes = 5;
constexpr int kLevels = 3;
// The longest a match ordered by these touches may take before the test gives up on it.
constexpr auto kMatchLimit = 240s;
// Online, the second player orders at every third round only, so that the match ends
// sooner than between equals.
constexpr int kSlowerOrders = 3;
// The screens of the board kept from the last seconds of a match.
constexpr size_t kLastBoards = 8;
inline const char* const kLevelNames[kLevels] = {"easy", "medium", "hard"};

// A button of the game's menu: where it stands, its half size once grown (before it pulses)
// and the colour its picture's face is drawn in.
struct MenuFace {
    Point centre;
    int half = 0;
    double colour[3] = {};
};

// Where a person touches, read from the game's screens built at the window's size.
struct Layout {
    Point play, help, single, multi, corner, levels[kLevels];
    Point ends[kLanes];      // this player's lane ends
    Point otherEnds[kLanes]; // the computer's
    Point smallUnit[kLanes]; // the small unit's entry of the selector over each end
    Point exit;              // the play screen's exit button
    Box banner;              // where the result picture is drawn once it has grown
    Box countdown;           // where the countdown's numbers are drawn
    MenuFace playFace, singleFace, multiFace, cornerFace, levelFaces[kLevels];
};
Layout ReadLayout();

// The ribbon across the middle of the result picture, drawn whole whatever the row.
Box Ribbon(const Box& b);

// One help box as the build's packs lay it out: where its OK, exit and next buttons sit,
// where its text goes, and when in the demonstration it opens.
struct HelpBox {
    Point ok, exit, next;
    Box text;
    int time = 0;
    // How far the help was read once the box is shown, as the preference store keeps it.
    int sequence = 0;
};

// What the game draws in software from the build's packs: the hue of the result ribbon's
// face for each result (win, lose, tie for the player's side) and the help's boxes.
struct Pictures {
    double ribbon[3][3] = {};
    Shot shown[3]; // the screen with each result's picture grown
    std::vector<HelpBox> help;
};
Pictures ReadPictures(const Layout& l);

// The hue of the ribbon's face: the mean of its coloured pixels, each scaled to its
// brightest channel, so that the white letters, their dark edges and a shade over the
// whole screen do not move it.
void RibbonHue(const Shot& s, const Box& banner, double out[3]);
// The result a ribbon shows: the row whose face's hue is nearest; 0 win, 1 lose, 2 tie.
int BannerRow(const Pictures& p, const Shot& s, const Box& banner);
// The result picture stands grown in the banner's place: its white letters fill much of the
// ribbon's middle. A board crowded with units there, which may stand as still on a starved
// machine, and the room's page that follows the picture show next to none.
bool ResultLettersShown(const Shot& s, const Box& banner);

// The brightness of a box: a free lane end is drawn greyed by its side's base health, so
// that it goes black once the base has none left.
double Brightness(const Shot& s, const Box& b);
inline Box EndBox(Point p) { return ThornetBoxAround(p, 6); }
// A lane end stands there, uncovered: silver, greyed or black, not the green of the
// background nor the colour of a unit over it.
bool EndGrey(const Shot& s, Point p);
int GreyEnds(const Shot& s, const Layout& l);
// The lane ends are where the board shows them at its neutral zoom (the view widens once
// the match is over).
bool EndsShown(const Shot& s, const Layout& l);
// A match has begun: the lane ends are shown, this player's whole (not greyed).
bool MatchShown(const Shot& s, const Layout& l);

// What a match ordered by taps came to, as the screen showed it.
struct MatchEnd {
    bool result = false;          // the result picture held
    Shot shown;                   // the screen with it
    Shot start;                   // the board as the match began, every base whole
    std::vector<Shot> lastBoards; // the last screens before it that show the lane ends
};
// A board in play: in the last seconds the loser's ends may be crowded by attackers and the
// winner's lit by theirs, so a board counts with one side's ends hidden; the view widened at
// the end, or the result picture, leaves hardly one end in place.
bool BoardInPlay(const Shot& s, const Layout& l);
// Keeps the board among the last ones when it is in play.
void KeepBoard(MatchEnd& end, const Shot& board, const Layout& l);
// The result the lane ends showed in the last seconds before the end: a base that stood at
// no health for three seconds lost, and the free ends of its side went black; 0 win, 1 lose,
// 2 tie for this player, -1 when neither side's ends went dark.
int BoardResult(const MatchEnd& end, const Layout& l, double darkest[2]);
// The darkest share of its start grey a side's lane ends may keep while its base is near no
// health: on a loaded machine the last screens kept may come while the ends still darken.
constexpr double kNearNoHealth = 0.4;
// Below this share a side's ends show that its base took hits.
constexpr double kDarkened = 0.6;
} // namespace thornet_e2e
