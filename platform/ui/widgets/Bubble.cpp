/*
 * Builds a bubble's frame from three template images and hides the bubble when it is clicked. The
 * first UpdateSelf detaches the children named bg0_template to bg2_template, keeps them as pieces,
 * and BuildFrame clones them into the places that Layout computes. This happens once, with the
 * size and arrow of that moment, so both must be set before the first update. The pieces are not
 * children while the clones are, which is why Shutdown and CopyFrom handle the pieces themselves.
 */
#include "platform/ui/widgets/Bubble.h"

#include "engine/graphics/TorvelSurface.h"

namespace {
CRect Box(int left, int top, int width, int height)
{
    CRect r;
    r.Set(left, top, left + width, top + height);
    return r;
}

void Destroy(CWidget* widget)
{
    if (!widget) return;
    widget->Shutdown();
    delete widget;
}
} // namespace

int CBubble::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CButton::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    // Pieces an earlier life held go before the pointers are cleared.
    DestroyPieces();
    return TE_OK;
}

void CBubble::DestroyPieces()
{
    for (CImageWidget*& piece : m_pieces) {
        Destroy(piece);
        piece = nullptr;
    }
}

void CBubble::Shutdown()
{
    // Detached pieces are out of the child list, so the base shutdown would not reach them.
    DestroyPieces();
    CButton::Shutdown();
}

unsigned CBubble::ArrowFromName(const CTorvelString& name)
{
    // The order must follow the UI_BUBBLE_ values, which start at 1: "right-up" is at index 2 and
    // returns 3, UI_BUBBLE_RIGHT_UP.
    const wchar_t* names[] = {L"left-up",  L"left-down", L"right-up",    L"right-down",
                              L"top-left", L"top-right", L"bottom-left", L"bottom-right"};
    for (unsigned i = 0; i < 8; ++i)
        if (name.Compare(CTorvelString(names[i])) == 0) return i + 1;
    return UI_BUBBLE_NO_ARROW;
}

// Piece 0 holds a 3 x 3 grid of frames counted row by row: 0 to 2 on top, 3 to 5 in the middle, 6
// to 8 below. Centre and corners come first, then the arrow with its shortened edge, then the full
// edges. W and H need at least two cells each, or the centre's size turns negative. Without an
// arrow the result is 9 parts, with one at most 10, which fits the array.
int CBubble::Layout(unsigned arrow, int W, int H, int cw, int ch, Part out[11])
{
    int n = 0;
    auto add = [&](int piece, int frame, const CRect& r) { out[n++] = Part{piece, frame, r}; };
    add(0, 4, Box(cw, ch, W - 2 * cw, H - 2 * ch));
    add(0, 0, Box(0, 0, cw, ch));
    add(0, 2, Box(W - cw, 0, cw, ch));
    add(0, 6, Box(0, H - ch, cw, ch));
    add(0, 8, Box(W - cw, H - ch, cw, ch));
    const bool side = arrow >= UI_BUBBLE_LEFT_UP && arrow <= UI_BUBBLE_RIGHT_DOWN;
    const bool topOrBottom = arrow >= UI_BUBBLE_TOP_LEFT && arrow <= UI_BUBBLE_BOTTOM_RIGHT;
    if (side || topOrBottom) {
        struct ArrowPlace {
            int piece, frame, x, y, edgeFrame;
            CRect edge;
        };
        // Rows follow the arrow values, hence arrow - 1 below. The arrow takes the cell next to a
        // corner and the edge fills the rest of that side. For left-down with H = 100 and ch = 20,
        // the edge spans 20 to 60, the arrow 60 to 80 and the corner 80 to 100.
        const ArrowPlace places[8] = {
            {1, 0, 0, ch, 3, Box(0, 2 * ch, cw, H - 3 * ch)},
            {1, 2, 0, H - 2 * ch, 3, Box(0, ch, cw, H - 3 * ch)},
            {1, 1, W - cw, ch, 5, Box(W - cw, 2 * ch, cw, H - 3 * ch)},
            {1, 3, W - cw, H - 2 * ch, 5, Box(W - cw, ch, cw, H - 3 * ch)},
            {2, 0, cw, 0, 1, Box(2 * cw, 0, W - 3 * cw, ch)},
            {2, 1, W - 2 * cw, 0, 1, Box(cw, 0, W - 3 * cw, ch)},
            {2, 2, cw, H - ch, 7, Box(2 * cw, H - ch, W - 3 * cw, ch)},
            {2, 3, W - 2 * cw, H - ch, 7, Box(cw, H - ch, W - 3 * cw, ch)},
        };
        const ArrowPlace& p = places[arrow - 1];
        add(p.piece, p.frame, Box(p.x, p.y, cw, ch));
        // At exactly three cells the corners and the arrow fill the side: H = 60 with ch = 20
        // leaves 0, so no edge is added.
        if ((side && H - 3 * ch > 0) || (topOrBottom && W - 3 * cw > 0))
            add(0, p.edgeFrame, p.edge);
    }
    const bool left = arrow == UI_BUBBLE_LEFT_UP || arrow == UI_BUBBLE_LEFT_DOWN;
    const bool right = arrow == UI_BUBBLE_RIGHT_UP || arrow == UI_BUBBLE_RIGHT_DOWN;
    const bool top = arrow == UI_BUBBLE_TOP_LEFT || arrow == UI_BUBBLE_TOP_RIGHT;
    const bool bottom = arrow == UI_BUBBLE_BOTTOM_LEFT || arrow == UI_BUBBLE_BOTTOM_RIGHT;
    // The side with the arrow already has its shortened edge; a full one would overlap the arrow.
    if (!left) add(0, 3, Box(0, ch, cw, H - 2 * ch));
    if (!right) add(0, 5, Box(W - cw, ch, cw, H - 2 * ch));
    if (!top) add(0, 1, Box(cw, 0, W - 2 * cw, ch));
    if (!bottom) add(0, 7, Box(cw, H - ch, W - 2 * cw, ch));
    return n;
}

void CBubble::BuildFrame()
{
    // All three pieces are required, even though a single frame uses at most two of them.
    if (!m_pieces[0] || !m_pieces[1] || !m_pieces[2]) return;
    // The cell size is the rectangle of template 0, not the size of its picture.
    const CRect& cell = m_pieces[0]->GetRect();
    Part parts[11];
    const int n = Layout(m_arrow, GetWidth(), GetHeight(), cell.right - cell.left,
                         cell.bottom - cell.top, parts);
    for (int i = 0; i < n; ++i) {
        // Clones go into the tree because one piece serves several parts: piece 0 can be used nine
        // times.
        CWidget* copy = m_pieces[parts[i].piece]->Clone();
        if (CImageWidget* image = CImageWidget::Cast(copy))
            image->SetFrame(static_cast<unsigned>(parts[i].frame));
        copy->SetRect(parts[i].rect);
        InsertChild(copy, 0);
    }
}

int CBubble::UpdateSelf(float seconds)
{
    if (m_setupPending) {
        // Cleared before the search, so missing templates are not looked for again on later
        // updates.
        m_setupPending = 0;
        for (int i = 0; i < 3; ++i) {
            CTorvelString name;
            name.Format(L"bg%d_template", i);
            CWidget* taken = DetachByName(name);
            CImageWidget* image = CImageWidget::Cast(taken);
            // A detached child belongs to this code: it is either kept as a piece or destroyed. An
            // image widget without a picture is rejected like a widget of another class.
            if (image && image->GetImage()) {
                image->SetFlags(image->GetFlags() | UI_IMAGE_SKIP_ANIMATION);
                Destroy(m_pieces[i]);
                m_pieces[i] = image;
            } else {
                Destroy(taken);
            }
        }
        BuildFrame();
    }
    const int status = CButton::UpdateSelf(seconds);
    if (status != TE_OK) return ReportError(status);
    return TE_OK;
}

void CBubble::FireClick()
{
    // Hiding comes before the callback, so a handler that shows the bubble again has the last
    // word. It also happens when no callback is set, where the base returns early.
    SetVisible(0);
    CButton::FireClick();
}

void CBubble::CopyFrom(CWidget* other)
{
    CButton::CopyFrom(other);
    CBubble* o = Cast(other);
    if (!o || o == this) return;
    m_arrow = o->m_arrow;
    // A copy of a built bubble has the frame among the children it copies: building it
    // again would lay a second frame over the first.
    m_setupPending = o->m_setupPending;
    // Each bubble destroys its own pieces, so the copy needs clones rather than shared pointers. A
    // piece missing in the source leaves the one held here in place.
    for (int i = 0; i < 3; ++i) {
        if (!o->m_pieces[i]) continue;
        CWidget* copy = o->m_pieces[i]->Clone();
        CImageWidget* image = CImageWidget::Cast(copy);
        if (image) {
            Destroy(m_pieces[i]);
            m_pieces[i] = image;
        } else {
            Destroy(copy);
        }
    }
}
