/*
 * Lays out order buttons along y from an anchor on the board and turns a touch into an order.
 * Build creates the entries and calls Refresh, which decides from the side's energy, plasma and
 * pending booster what can be ordered. HandleTouch refreshes again, then leaves its result in
 * m_chosen and m_confirmed, where a confirmed choice of 0 means that nothing was picked. Render
 * changes none of this: it draws the flags of the last refresh together with the current stock.
 */
#include "game/KibUnitSelector.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "game/GameTables.h"
#include "game/KibBoard.h"
#include "game/KibCamera.h"
#include "game/KibCommand.h"
#include "game/KibGameContext.h"
#include "game/KibLane.h"
#include "game/KibTouchTable.h"
#include "game/KibTower.h"
#include "game/KibVec.h"

#include <algorithm>

namespace {
// The entries from the lane end outwards, and the row of "selector.png" each shows.
const struct {
    int id;
    float offset;
    int iconRow;
} kEntries[] = {
    {KIB_ORDER_SMALL_UNIT, 0.2f, 6},     {KIB_ORDER_MEDIUM_UNIT, 0.4f, 5},
    {KIB_ORDER_LARGE_UNIT, 0.6f, 4},     {KIB_ORDER_SPEED_BOOSTER, 0.8f, 3},
    {KIB_ORDER_HEALTH_BOOSTER, 1.0f, 2}, {KIB_ORDER_ATTACK_BOOSTER, 1.2f, 1},
    {KIB_ORDER_PLASMA_FILL, 1.4f, 0},
};
constexpr int kSelectorRows = 7;
constexpr int kIndicatorColumns = 3, kIndicatorRows = 2;
constexpr int kFillCountCells = 10;
constexpr float kHighlightScale = 1.2f;
constexpr float kCountHalf = 0.4f;
constexpr float kCountOffset = 0.7f;
constexpr uint32_t kEnabledTint = 0xFFFFFFFFu;
constexpr uint32_t kDisabledTint = 0xFF808080u;

bool IsBooster(int id) { return id >= KIB_ORDER_SPEED_BOOSTER && id <= KIB_ORDER_ATTACK_BOOSTER; }

int IconRow(int id)
{
    for (const auto& e : kEntries)
        if (e.id == id) return e.iconRow;
    // An id without an entry falls back to row 0, the plasma fill's icon.
    return 0;
}

// Stretches one cell of a columns by rows sheet onto dest. Cell edges are computed in float and
// then truncated, so neighbouring cells share an edge even when the sheet does not divide evenly:
// 100 pixels in 3 columns split at 33 and 66.
void DrawCell(ITorvelGraphicsContext* gc, CTorvelSurface* surface, int columns, int rows,
              int column, int row, CRect dest, float fraction, uint32_t tint)
{
    if (!surface) return;
    const float cw = float(surface->GetWidth()) / float(columns);
    const float ch = float(surface->GetHeight()) / float(rows);
    CRect source{int(cw * float(column)), int(ch * float(row)), int(cw * float(column + 1)),
                 int(ch * float(row + 1))};
    // Only the lower fraction of both rectangles.
    if (fraction < 1.0f) {
        // With a height of 50 and a fraction of 0.4, top moves to 20 above bottom. The source is
        // cut by the same share, so the picture is revealed from below and not squeezed.
        dest.top = dest.bottom - int(float(dest.bottom - dest.top) * fraction);
        source.top = source.bottom - int(float(source.bottom - source.top) * fraction);
        if (dest.top >= dest.bottom) return;
    }
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)gc->StretchBlitTinted(&dest, surface, &source, tint, TE_BLT_ALPHA);
}
} // namespace

CKibUnitSelector::~CKibUnitSelector() { DeleteEntries(); }

void CKibUnitSelector::DeleteEntries()
{
    for (int i = 0; i < m_entries.Count(); i++) delete GetEntry(i);
    m_entries.Clear();
}

void CKibUnitSelector::Build(CKibBoard* board, const CTorvelVector2& anchor, int lane, int side,
                             int singlePlayer)
{
    // Old entries go first, so a selector can be built again; pointers got from FindEntry or
    // GetEntry before that are dead.
    DeleteEntries();
    m_board = board;
    m_anchor = anchor;
    m_lane = lane;
    m_side = side;
    m_singlePlayer = singlePlayer;
    IKibGameContext* game = board ? board->m_game : nullptr;
    float timer = 0, period = 0;
    int fills = 0;
    const int play = game && game->GetPlasmaFill(&timer, &period, &fills);
    for (const auto& row : kEntries) {
        if (row.id == KIB_ORDER_PLASMA_FILL) {
            const int available = singlePlayer ? m_plasmaFillCount : fills;
            // The fill gets an entry only while some are left; outside single player that also
            // takes a play screen, which supplies the count.
            if (!(play || singlePlayer) || available <= 0) continue;
        }
        CKibSelectorEntry* e = new CKibSelectorEntry();
        e->m_offset = KibVec(0.0f, row.offset);
        e->m_radius = kEntryRadius;
        e->m_id = row.id;
        e->m_booster = IsBooster(row.id);
        e->m_plasmaFill = row.id == KIB_ORDER_PLASMA_FILL;
        m_entries.Add(e);
    }
    m_fresh = 1;
    Refresh();
}

void CKibUnitSelector::Refresh()
{
    if (!m_board) return;
    const int s = m_side == 1 ? 1 : 0;
    CKibLane* lane = m_board->GetLane(m_lane);
    const int pending = lane ? lane->GetTower(s)->m_pendingBooster : 0;
    float timer = 0, period = 0;
    int fills = 0;
    IKibGameContext* game = m_board->m_game;
    const int play = game && game->GetPlasmaFill(&timer, &period, &fills);
    for (int i = 0; i < m_entries.Count(); i++) {
        CKibSelectorEntry* e = GetEntry(i);
        const int have = e->m_booster ? m_board->m_plasma[s] : m_board->m_energy[s];
        const int cost = e->m_plasmaFill ? 0 : CKibBoard::OrderCost(e->m_id);
        e->m_enabled = have >= cost;
        // While a booster is pending on the tower, the boosters are disabled whatever the plasma.
        if (pending != 0 && e->m_booster) e->m_enabled = 0;
        e->m_pending = pending == e->m_id;
        // This stands only without a play screen; with one, the test below decides again, in
        // single player too.
        if (m_singlePlayer && e->m_plasmaFill) e->m_enabled = 1;
        if (play && e->m_plasmaFill) {
            if (timer > period && m_board->m_plasma[s] < m_board->m_maxPlasma[s]) {
                e->m_enabled = 1;
            } else {
                // A fill that stops being available loses its highlight here, even if no touch is
                // down to update it.
                e->m_highlighted = 0;
                e->m_enabled = 0;
            }
        }
    }
}

void CKibUnitSelector::HandleTouch()
{
    Refresh();
    if (!m_readsTouches || !m_board) return;
    const CKibTouchPoint& touch = g_TouchPoints.m_points[0];
    CKibCamera* camera = m_board->m_camera;
    int hit = 0;
    // While the touch is not down the choice is left alone, so the entry last under the finger is
    // still there for the release test below.
    if (touch.down && camera) {
        const CTorvelVector2 p = camera->ScreenToBoard(touch.position);
        for (int i = 0; i < m_entries.Count(); i++) {
            CKibSelectorEntry* e = GetEntry(i);
            e->m_highlighted = 0;
            // Measured on the board, in the units of the offsets. Centres are 0.2 apart and the
            // radius is 0.1, so neighbouring circles only touch.
            if (KibSub(KibAdd(m_anchor, e->m_offset), p).Length() < e->m_radius) {
                hit = 1;
                if (e->m_enabled) {
                    e->m_highlighted = 1;
                    m_chosen = e->m_id;
                } else {
                    m_chosen = 0;
                }
            }
        }
        if (!hit) m_chosen = 0;
    }
    // Comes before the m_fresh return, so a finger already down when the selector was built can
    // slide onto an entry and confirm it by release.
    if (touch.released && m_chosen != 0) m_confirmed = 1;
    // The first press after Build only clears m_fresh; from the next one on, a press that hits no
    // entry confirms with choice 0.
    if (m_fresh) {
        if (touch.pressed) m_fresh = 0;
        return;
    }
    if (touch.pressed && !hit) {
        m_confirmed = 1;
        m_chosen = 0;
    }
}

CKibSelectorEntry* CKibUnitSelector::FindEntry(int id) const
{
    for (int i = 0; i < m_entries.Count(); i++)
        if (GetEntry(i)->m_id == id) return GetEntry(i);
    return nullptr;
}

void CKibUnitSelector::Render()
{
    if (!m_board || !m_board->m_game) return;
    IKibGameContext* game = m_board->m_game;
    ITorvelGraphicsContext* gc = game->GetGraphicsContext();
    CKibCamera* camera = game->GetCamera();
    if (!gc || !camera) return;
    CTorvelSurface* icons = game->GetImage(KIB_IMAGE_SELECTOR);
    CTorvelSurface* rings = game->GetImage(KIB_IMAGE_PROGRESS_INDICATORS);
    CTorvelSurface* highlight = game->GetImage(KIB_IMAGE_USER_SELECTION);
    CTorvelSurface* counts = game->GetImage(KIB_IMAGE_PLASMA_FILL_COUNT);
    float timer = 0, period = 0;
    int fills = 0;
    const int play = game->GetPlasmaFill(&timer, &period, &fills);
    const int s = m_side == 1 ? 1 : 0;
    for (int i = 0; i < m_entries.Count(); i++) {
        const CKibSelectorEntry* e = GetEntry(i);
        const CTorvelVector2 centre = KibAdd(m_anchor, e->m_offset);
        const CRect square = camera->Project(centre, e->m_radius);
        float f = 1.0f;
        if (e->m_plasmaFill) {
            f = play && period > 0 ? timer / period : 1.0f;
        } else {
            const int have = e->m_booster ? m_board->m_plasma[s] : m_board->m_energy[s];
            const int cost = CKibBoard::OrderCost(e->m_id);
            // The share of the cost in stock: 3 energy for a cost of 4 gives 0.75, so the lower
            // three quarters of the ring are filled. More than the cost is clamped to 1.
            f = cost > 0 ? float(have) / float(cost) : 1.0f;
        }
        f = std::clamp(f, 0.0f, 1.0f);
        const int row = e->m_booster ? 1 : 0;
        // The order of drawing matters: for a disabled entry column 0 lies under the partial
        // column 1, for an enabled one column 2 covers it, and the icon comes on top.
        if (!e->m_enabled)
            DrawCell(gc, rings, kIndicatorColumns, kIndicatorRows, 0, row, square, 1.0f,
                     kEnabledTint);
        DrawCell(gc, rings, kIndicatorColumns, kIndicatorRows, 1, row, square, f, kEnabledTint);
        if (e->m_enabled)
            DrawCell(gc, rings, kIndicatorColumns, kIndicatorRows, 2, row, square, 1.0f,
                     kEnabledTint);
        DrawCell(gc, icons, 1, kSelectorRows, 0, IconRow(e->m_id), square, 1.0f,
                 e->m_enabled ? kEnabledTint : kDisabledTint);
        if ((e->m_highlighted || e->m_pending) && highlight)
            DrawCell(gc, highlight, 1, 1, 0, 0,
                     camera->Project(centre, kHighlightScale * e->m_radius), 1.0f, kEnabledTint);
        if (e->m_plasmaFill) {
            const int left = m_singlePlayer ? m_plasmaFillCount : fills;
            if (left > 0) {
                // Cells count from 0: 3 left picks cell 2, and anything from 10 up, such as 99,
                // picks cell 9, the last.
                const int cell = std::min(left, kFillCountCells) - 1;
                const CTorvelVector2 at =
                    KibAdd(centre, KibVec(kCountOffset * e->m_radius, kCountOffset * e->m_radius));
                DrawCell(gc, counts, kFillCountCells, 1, cell, 0,
                         camera->Project(at, kCountHalf * e->m_radius), 1.0f, kEnabledTint);
            }
        }
    }
}
