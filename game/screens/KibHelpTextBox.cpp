/*
 * Sizes, animates and draws one box of three kinds, chosen by which Init method is called. Show
 * and Hide only start a timer; Update turns it into m_visibility and calls Layout, which scales
 * the box by it, so the box grows from its centre and shrinks back into it. Layout also computes
 * the rectangles that Draw and the text scrolling use. A main box keeps its four buttons in the
 * shared manager, found by id, so two main boxes must not exist there at once and the manager must
 * outlive the box.
 */
#include "game/screens/KibHelpTextBox.h"

#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "game/GameTables.h"
#include "game/KibBoard.h"
#include "game/KibButton.h"
#include "game/KibButtonManager.h"
#include "game/KibCamera.h"
#include "game/KibLane.h"
#include "game/KibTouchTable.h"
#include "game/KibTower.h"
#include "game/KibUnitSelector.h"
#include "game/KibVec.h"
#include "game/screens/GameState.h"

#include <algorithm>

// The order matters: the images in InitMain and the places in Layout are matched to these ids by
// index.
const int g_HelpBoxButtons[4] = {KIB_HELP_BUTTON_OK, KIB_HELP_BUTTON_PREVIOUS, KIB_HELP_BUTTON_NEXT,
                                 KIB_HELP_BUTTON_EXIT};

namespace {
constexpr float kMinPointerHalf = 0.05f;
constexpr float kFrameInset = 0.05f;
const CTorvelVector2 kMainCentre{0.2f, 0.0f};
const CTorvelVector2 kMainHalf{0.36f, 0.7f};
constexpr float kSelectorHalfX = 0.11f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kTitleFlags = TE_TEXT_MULTILINE | 0x300 | 0x80;
constexpr int kTextFlags = TE_TEXT_MULTILINE | 0x100 | 0x80;

// How a selector box frames the entries it explains: half height and shift along the
// selector from the lane end.
const struct {
    int entry;
    float half, dy;
} kSelectorFrames[] = {
    {0, 0.75f, 0.8f},  {10, 0.35f, 0.4f}, {11, 0.35f, 1.0f}, {9, 0.11f, 1.4f},
    {12, 0.11f, 1.4f}, {1, 0.11f, 0.2f},  {4, 0.11f, 0.8f},
};

// Cuts the area between an outer and an inner rectangle into nine cells, row by row, with the
// inner one as cell 4. Draw walks the image's cells in the same order, so corners keep their size
// while edges and middle stretch.
void Frame9(const CRect& o, const CRect& i, CRect out[9])
{
    const int xs[4] = {o.left, i.left, i.right, o.right};
    const int ys[4] = {o.top, i.top, i.bottom, o.bottom};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) out[r * 3 + c] = CRect{xs[c], ys[r], xs[c + 1], ys[r + 1]};
}
} // namespace

CKibHelpTextBox::~CKibHelpTextBox()
{
    if (m_kind == KIB_HELP_BOX_MAIN && m_buttons)
        for (int id : g_HelpBoxButtons) m_buttons->RemoveButton(id);
    delete m_selector;
}

void CKibHelpTextBox::InitMain(CGameState* game, CKibButtonManager* buttons,
                               const CTorvelString& title, const CTorvelString& text)
{
    m_game = game;
    m_buttons = buttons;
    m_kind = KIB_HELP_BOX_MAIN;
    m_title = title;
    m_text = text;
    m_baseCentre = m_centre = kMainCentre;
    m_baseHalf = kMainHalf;
    static const int kImages[4] = {KIB_IMAGE_BUTTON_OK, KIB_IMAGE_BUTTON_PREV,
                                   KIB_IMAGE_BUTTON_NEXT, KIB_IMAGE_BUTTON_HELP_EXIT};
    if (m_buttons) {
        for (int i = 0; i < 4; i++) {
            // Position and size are placeholders until Layout sets them. The button stays locked
            // until Update sees the box fully open, so a click during the growth does nothing yet.
            CKibButton* b = m_buttons->AddButton(KibVec(0, 0), KibVec(1, 1), kImages[i],
                                                 g_HelpBoxButtons[i], 0);
            if (!b) continue;
            b->m_locked = 1;
            b->Show();
        }
    }
    Layout();
}

void CKibHelpTextBox::InitPointer(CGameState* game, CKibButtonManager* buttons,
                                  const CTorvelVector2& centre, const CTorvelVector2& half)
{
    m_game = game;
    m_buttons = buttons;
    m_kind = KIB_HELP_BOX_POINTER;
    m_baseCentre = m_centre = centre;
    // Keeps the frame visible around tiny targets: a half size of 0.02 becomes 0.05.
    m_baseHalf = KibVec(std::max(half.x, kMinPointerHalf), std::max(half.y, kMinPointerHalf));
    Layout();
}

void CKibHelpTextBox::InitSelector(CGameState* game, CKibButtonManager* buttons, CKibBoard* board,
                                   int entry)
{
    m_game = game;
    m_buttons = buttons;
    m_board = board;
    m_kind = KIB_HELP_BOX_SELECTOR;
    m_entry = entry;
    CTorvelVector2 end = KibVec(0, 0);
    // The selector starts at side 0's tower on lane 0; without a board or lane it starts at the
    // origin.
    if (board && board->GetLane(0)) end = board->GetLane(0)->GetTower(0)->m_position;
    m_selector = new CKibUnitSelector();
    m_selector->m_readsTouches = 0;
    m_selector->Build(board, end, 0, 0, 1);
    m_selector->Refresh();
    if (CKibSelectorEntry* e = m_selector->FindEntry(entry)) e->m_highlighted = 1;
    float half = kSelectorHalfX, dy = 0.0f;
    // Entry 0, for example, has half 0.75 and shift 0.8 and so is framed from 0.05 to 1.55 past
    // the tower. An entry missing from the table gets a small square on the tower itself.
    for (const auto& f : kSelectorFrames)
        if (f.entry == entry) half = f.half, dy = f.dy;
    m_baseCentre = m_centre = KibVec(end.x, end.y + dy);
    m_baseHalf = KibVec(kSelectorHalfX, half);
    Layout();
}

void CKibHelpTextBox::ShowButtons(int show)
{
    if (!m_buttons) return;
    for (int id : g_HelpBoxButtons) {
        CKibButton* b = m_buttons->FindButton(id);
        if (!b) continue;
        if (show)
            b->Show();
        else
            b->Hide();
    }
}

void CKibHelpTextBox::Show()
{
    if (m_shown || m_showing) return;
    m_hidden = m_hiding = 0;
    // Takes over the other timer, so a reversal continues from the current size: a box hidden 0.1
    // s into its growth needs 0.1 s to vanish, not the full 0.25.
    m_showTimer = m_hideTimer;
    m_showing = 1;
    ShowButtons(1);
}

void CKibHelpTextBox::Hide()
{
    if (m_hidden || m_hiding) return;
    m_shown = m_showing = 0;
    m_hideTimer = m_showTimer;
    m_hiding = 1;
    ShowButtons(0);
}

int CKibHelpTextBox::Update(float seconds)
{
    if (m_shown) m_visibility = 1.0f;
    if (m_showing) {
        m_showTimer += seconds;
        // With frames of 0.1 s the timer reads 0.1, 0.2, then 0.3 cut to 0.25, giving visibilities
        // of 0.4, 0.8 and 1.
        if (m_showTimer > kFadeSeconds) {
            m_showing = 0;
            m_showTimer = kFadeSeconds;
            m_shown = 1;
        }
        m_visibility = m_showTimer / kFadeSeconds;
        Layout();
    }
    if (m_hiding) {
        m_hideTimer -= seconds;
        if (m_hideTimer < 0.0f) {
            m_hiding = 0;
            m_hideTimer = 0.0f;
            m_hidden = 1;
        }
        m_visibility = m_hideTimer / kFadeSeconds;
        Layout();
    }
    m_visibility = std::clamp(m_visibility, 0.0f, 1.0f);
    if (m_shown && m_kind == KIB_HELP_BOX_MAIN && m_buttons) {
        for (int id : g_HelpBoxButtons)
            if (CKibButton* b = m_buttons->FindButton(id)) b->m_locked = 0;
    }
    const CKibTouchPoint& touch = g_TouchPoints.m_points[0];
    if (!g_TouchPoints.m_pinch && touch.down &&
        m_textRect.Contains(int(touch.position.x), int(touch.position.y))) {
        // Dragging up gives a negative delta and so scrolls further down the text. The limit is
        // the part that does not fit, which is 0 for text that does and for the other kinds of
        // box.
        m_scroll -= int(touch.delta.y);
        m_scroll = std::clamp(m_scroll, 0, std::max(m_overflow, 0));
    }
    // Stays 0 for a box that has not been shown yet, so it is not mistaken for one that has
    // closed.
    return m_hidden;
}

int CKibHelpTextBox::LineHeight()
{
    CTorvelBitmapFont* font = m_game ? m_game->Platform().GetFont(CTorvelString(kFont)) : nullptr;
    // A height of 0 also tells Layout not to measure the text.
    if (!font) return 0;
    const int a = font->GetScaledLineHeight();
    m_game->Platform().ReleaseFont(&font);
    return a;
}

void CKibHelpTextBox::Layout()
{
    CKibCamera* camera = m_game ? m_game->GetCamera() : nullptr;
    if (!camera) return;
    m_half = KibVec(m_baseHalf.x * m_visibility, m_baseHalf.y * m_visibility);
    m_centre = m_baseCentre;
    const CRect outer = camera->ProjectToRect(m_centre, m_half);
    // The inset shrinks with the box, and the clamp below keeps the inner rectangle from turning
    // inside out when the box is narrower than its frame.
    const float inset = kFrameInset * m_visibility;
    const CRect inner = camera->ProjectToRect(
        m_centre, KibVec(std::max(m_half.x - inset, 0.0f), std::max(m_half.y - inset, 0.0f)));
    Frame9(outer, inner, m_frame);
    const int a = LineHeight();
    m_titleRect = inner;
    // Two lines for the title, half a line of gap and one line free at the bottom. With a line of
    // 20 and an inner box from 100 to 500, the title takes 100 to 140 and the text 150 to 480.
    m_titleRect.bottom = inner.top + 2 * a;
    m_textRect = inner;
    m_textRect.top = m_titleRect.bottom + a / 2;
    m_textRect.bottom = inner.bottom - a;
    m_measureRect = m_textRect;
    m_overflow = 0;
    if (m_kind == KIB_HELP_BOX_MAIN && a > 0) {
        if (CTorvelBitmapFont* font = m_game->Platform().GetFont(CTorvelString(kFont))) {
            font->MeasureText(&m_measureRect, m_text);
            // A text measured down to 560 in that example overflows by 80, which is how far it can
            // scroll.
            m_overflow = std::max(m_measureRect.bottom - m_textRect.bottom, 0);
            m_game->Platform().ReleaseFont(&font);
        }
    }
    if (m_kind == KIB_HELP_BOX_MAIN && m_buttons) {
        const int w = outer.right - outer.left;
        // A box 900 wide gives half sizes of 100 and a v of 25: the lower three sit side by side,
        // 200 apart, and reach 75 below the box's edge. Exit hangs over the top left corner
        // likewise.
        const float half = float(w / 9);
        const float v = half / 4.0f;
        const float cx = float(outer.left + outer.right) / 2.0f;
        const float bottom = float(outer.bottom) - v;
        const CTorvelVector2 places[4] = {KibVec(cx, bottom), KibVec(cx - 2 * half, bottom),
                                          KibVec(cx + 2 * half, bottom),
                                          KibVec(float(outer.left) + v, float(outer.top) + v)};
        for (int i = 0; i < 4; i++) {
            CKibButton* b = m_buttons->FindButton(g_HelpBoxButtons[i]);
            if (!b) continue;
            b->m_centre = places[i];
            b->m_baseHalfSize = KibVec(half, half);
        }
    }
}

void CKibHelpTextBox::Draw()
{
    if (!m_game) return;
    ITorvelGraphicsContext* gc = m_game->GetGraphicsContext();
    if (!gc) return;
    CRect saved{0, 0, 0, 0};
    // The clip is narrowed for the text below and must be put back for whatever is drawn after
    // this box.
    gc->GetClipRect(&saved);
    if (m_kind == KIB_HELP_BOX_SELECTOR && m_selector) m_selector->Render();
    CTorvelSurface* image = m_game->GetImage(
        m_kind == KIB_HELP_BOX_MAIN ? KIB_IMAGE_TEXTBOX : KIB_IMAGE_TARGET_HIGHLIGHT);
    if (image) {
        // Whole pixels only: an image 64 wide gives cells of 21 and leaves its last column unused.
        const int cw = image->GetWidth() / 3, ch = image->GetHeight() / 3;
        for (int i = 0; i < 9; i++) {
            const CRect source{cw * (i % 3), ch * (i / 3), cw * (i % 3 + 1), ch * (i / 3 + 1)};
            if (m_frame[i].right <= m_frame[i].left || m_frame[i].bottom <= m_frame[i].top)
                continue;
            // A draw that fails leaves this frame without it; the next frame draws again.
            (void)gc->StretchBlitTinted(&m_frame[i], image, &source, kWhite, TE_BLT_ALPHA);
        }
    }
    // Text waits until the box has its full size, as the rectangles change with every step of the
    // growth.
    if (m_kind == KIB_HELP_BOX_MAIN && m_shown) {
        CTorvelBitmapFont* font = m_game->Platform().GetFont(CTorvelString(kFont));
        if (font) {
            font->DrawText(&m_titleRect, gc, m_title, kWhite, kTitleFlags, nullptr);
            gc->SetClipRect(&m_textRect);
            // The measured rectangle is as tall as the whole text; scrolling moves it up while the
            // clip keeps the visible part inside the box.
            CRect r = m_measureRect;
            r.top -= m_scroll;
            r.bottom -= m_scroll;
            font->DrawText(&r, gc, m_text, kWhite, kTextFlags, nullptr);
            m_game->Platform().ReleaseFont(&font);
        }
    }
    gc->SetClipRect(&saved);
}
