/*
 * Shows a window onto content that can be taller than the widget, and moves it by dragging, by a
 * glide after release, or by ScrollTo. The position is a committed base plus a temporary offset: a
 * drag or glide changes the offset, and ScrollBy folds it into the base when the movement ends. A
 * press takes the capture, movement past a threshold turns it into a drag, and a shorter one goes
 * to the pressed child as a click. Arrows and scrollbars are detached from the children, so this
 * class updates, hit-tests, draws and frees them itself.
 */
#include "platform/ui/layouts/SlideArea.h"
#include "platform/ui/UIHandled.h"
#include "platform/ui/UIPixels.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "platform/ui/widgets/EasingCurve.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/loader/QuorTheme.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIResourceManager.h"

#include <cmath>

namespace {
// Rounds halves upwards for both signs: 2.5 becomes 3 and -2.5 becomes -2.
int Nearest(float v) { return UIPixels(std::floor(v + 0.5f)); }
float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
float LengthSquared(const CTorvelVector2& v) { return v.x * v.x + v.y * v.y; }

CRect Intersect(const CRect& a, const CRect& b)
{
    CRect r;
    r.Set(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
          a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
    if (r.right < r.left) r.right = r.left;
    // Rectangles that do not meet give an empty result instead of one with negative size.
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool Overlaps(const CRect& a, const CRect& b)
{
    // Rectangles that merely share an edge count as overlapping.
    return !(a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom);
}

// Takes the pointer by reference so that the caller's variable ends up null and a second call does
// nothing.
void DestroyWidget(CWidget*& widget)
{
    if (!widget) return;
    widget->Shutdown();
    delete widget;
    widget = nullptr;
}

// The order left, top, right, bottom is also the index order of m_arrows, which UpdateDecorations
// relies on when it shows or hides them.
const wchar_t* const kArrowTemplates[4] = {L"arrow_left_template", L"arrow_top_template",
                                           L"arrow_right_template", L"arrow_bottom_template"};
} // namespace

// --- scroll position ----------------------------------------------------------------------

int CSlideArea::GetScrollX() const { return m_baseX + Nearest(m_offset.x); }
int CSlideArea::GetScrollY() const { return m_baseY + Nearest(m_offset.y); }
// Takes the running offset out of the base so that the getter returns the requested value at once:
// with an offset of 30, a scroll of 100 stores a base of 70. No clamping happens here.
void CSlideArea::SetScrollX(int x) { m_baseX = x - Nearest(m_offset.x); }
void CSlideArea::SetScrollY(int y) { m_baseY = y - Nearest(m_offset.y); }
int CSlideArea::GetOffsetX() const { return Nearest(m_offset.x); }
int CSlideArea::GetOffsetY() const { return Nearest(m_offset.y); }

// The position used for drawing and for converting points. Unlike GetScrollX it is clamped, so a
// drag past the end does not move the picture past it. The cast is needed because the clamp method
// is not const.
int CSlideArea::EffectiveX() const
{
    return const_cast<CSlideArea*>(this)->ClampScrollX(
        Nearest(static_cast<float>(m_baseX) + m_offset.x));
}
int CSlideArea::EffectiveY() const
{
    return const_cast<CSlideArea*>(this)->ClampScrollY(
        Nearest(static_cast<float>(m_baseY) + m_offset.y));
}

CRect CSlideArea::GetVisibleRect() const
{
    CRect r;
    // Built from the unclamped position, so during a drag past the end it can reach outside the
    // content.
    r.Set(GetScrollX(), GetScrollY(), GetScrollX() + GetWidth(), GetScrollY() + GetHeight());
    return r;
}

void CSlideArea::ScrollBy(int dx, int dy)
{
    // Moves the committed base and leaves the offset alone. Callers that pass the offset in must
    // clear it themselves, or it would count twice.
    m_baseX = ClampScrollX(m_baseX + dx);
    m_baseY = ClampScrollY(m_baseY + dy);
}

void CSlideArea::ScrollTo(int x, int y, float seconds)
{
    if (seconds <= 0.0f) {
        // ScrollBy takes a distance, so the target is turned into one; the clamp still applies to
        // the result.
        ScrollBy(x - m_baseX, y - m_baseY);
        return;
    }
    if (m_glideLeft > 0.0f) {
        // A new target during a glide starts from where the glide has got to, so the view
        // neither jumps back nor overshoots the new target.
        ScrollBy(Nearest(m_offset.x), Nearest(m_offset.y));
        m_offset.Set(0.0f, 0.0f);
        m_glideDistance.Set(0.0f, 0.0f);
        m_glideLeft = 0.0f;
    }
    // The distance is measured from the committed base, which the glide leaves untouched until it
    // ends: a base of 100 and a target of 300 give 200.
    m_glideDistance.x += static_cast<float>(x - m_baseX);
    m_glideDistance.y += static_cast<float>(y - m_baseY);
    m_glideDuration = seconds;
    m_glideLeft += seconds;
}

// Any horizontal position becomes 0, so this class scrolls vertically; being a separate method, it
// is the one place that fixes the horizontal position.
int CSlideArea::ClampScrollX(int) { return 0; }

int CSlideArea::ClampScrollY(int y)
{
    // The furthest scroll puts the content's bottom at the view's bottom: content from 0 to 1000
    // in a view 400 high allows 0 to 600, so 700 becomes 600. Content that fits gives a maximum of
    // 0.
    int maxY = (m_content.bottom - m_content.top) - GetHeight();
    if (maxY < 0) maxY = 0;
    int v = y - m_content.top;
    if (v < 0) v = 0;
    if (v > maxY) v = maxY;
    return v;
}

void CSlideArea::OnScrollBegin()
{
    // Set before the callback runs, so a handler that asks already sees the scroll as started.
    m_scrolling = 1;
    m_onBeginScroll.Call(this);
}

void CSlideArea::OnScrollEnd()
{
    m_scrolling = 0;
    m_onEndScroll.Call(this);
}

void CSlideArea::SetScrollEnabled(int on)
{
    // The three settings have to change together, which is why CopyFrom calls this method instead
    // of copying the flag.
    m_scrollEnabled = on;
    SetInputStop(on);
    SetTransparent(!on);
}

float CSlideArea::GlideProgress() const
{
    if (!m_glideCurve || m_glideDuration <= 0.0f) return 0.0f;
    // A second ScrollTo during a glide can leave more time than one duration: the curve is
    // held at its start until the time left is within one duration again.
    return m_glideCurve->Value(Clamp01(m_glideLeft / m_glideDuration));
}

// Stops a glide at the point it has reached: the offset is worked out from the time left, added to
// the base, and then all glide state is cleared. The order matters, because GlideProgress needs
// the time and duration that are reset below.
void CSlideArea::EndGlide()
{
    m_offset.x = 0.0f;
    m_offset.y = GlideProgress() * m_glideDistance.y;
    ScrollBy(0, Nearest(m_offset.y));
    m_glideDistance.Set(0.0f, 0.0f);
    m_offset.Set(0.0f, 0.0f);
    m_glideLeft = 0.0f;
    m_glideDuration = 1.0f;
    OnScrollEnd();
}

// --- geometry -----------------------------------------------------------------------------

void CSlideArea::ParentToLocal(int& x, int& y) const
{
    // The base conversion comes first and the scroll is added after. LocalToParent takes away the
    // same clamped amounts, so the two undo each other as long as the scroll does not change in
    // between.
    CWidget::ParentToLocal(x, y);
    x += EffectiveX();
    y += EffectiveY();
}

void CSlideArea::LocalToParent(int& x, int& y) const
{
    CWidget::LocalToParent(x, y);
    x -= EffectiveX();
    y -= EffectiveY();
}

void CSlideArea::DoLayout()
{
    // Starts from the widget's own area, so the content is at least as large as the view, and
    // grows to take in each child, including children placed at negative positions.
    m_content.Set(0, 0, GetWidth(), GetHeight());
    CTorvelArray<CWidget*>& children = GetChildren();
    for (int i = 0; i < children.Count(); ++i) {
        CWidget* c = children.At(i);
        if (!c) continue;
        const CRect& r = c->GetRect();
        if (r.left < m_content.left) m_content.left = r.left;
        if (r.top < m_content.top) m_content.top = r.top;
        if (r.right > m_content.right) m_content.right = r.right;
        if (r.bottom > m_content.bottom) m_content.bottom = r.bottom;
    }
}

// --- input --------------------------------------------------------------------------------

void CSlideArea::TrackOffset(int x, int y)
{
    // Local coordinates shift as the view scrolls, so the drag is measured in the parent's
    // coordinates, where the press point was stored. The conversion depends on the current offset
    // and must come before the offset is changed. Moving from 300 up to 260 gives an offset of 40,
    // which scrolls further down the content.
    int px = x, py = y;
    LocalToParent(px, py);
    m_offset.x = 0.0f;
    m_offset.y = std::round(static_cast<float>(m_pressY - py));
}

int CSlideArea::OnPointerDown(int button, int x, int y)
{
    // With scrolling off the area acts as a plain container: it remembers the child under the
    // pointer and passes the press on without taking the capture.
    if (!m_scrollEnabled) {
        m_pressedChild = HitTestChild(x, y);
        if (!m_pressedChild) return UI_NOT_HANDLED;
        int cx = x, cy = y;
        ConvertWidgetPoint(this, m_pressedChild, cx, cy);
        m_pressedChild->GainFocusFromCapture();
        return m_pressedChild->DispatchPointerDown(button, cx, cy);
    }
    // Comes before OnScrollBegin, because EndGlide clears the scrolling flag that OnScrollBegin
    // sets. It leaves the view where the glide had brought it, so the point passed in still fits.
    if (m_glideLeft >= 0.0f) EndGlide();
    int px = x, py = y;
    LocalToParent(px, py);
    m_pressX = px;
    m_pressY = py;
    m_dragging = 0;
    m_offset.Set(0.0f, 0.0f);
    // Update adds up the time from here while the capture is held; OnPointerUp divides by it to
    // get the speed.
    m_pressTime = 0.0f;
    OnScrollBegin();
    m_pressedChild = HitTestChild(x, y);
    int answer = 1;
    if (m_pressedChild) {
        int cx = x, cy = y;
        ConvertWidgetPoint(this, m_pressedChild, cx, cy);
        answer = m_pressedChild->DispatchPointerDown(button, cx, cy);
    } else {
        m_scrollbarTimer = 2.0f;
    }
    // Taken after the child has handled the press, so later moves come here even if the child took
    // the capture for itself.
    SetCapture(this);
    return answer;
}

int CSlideArea::OnPointerMove(int button, int x, int y)
{
    if (m_scrollEnabled) {
        if (GetCapture() != this) return UI_NOT_HANDLED;
        TrackOffset(x, y);
        if (!m_dragging) {
            const float len = LengthSquared(m_offset);
            // Comparing squared lengths avoids a square root. Once set, the drag flag stays on
            // until the next press, so moving back near the start does not end the drag.
            if (len > LengthSquared(m_threshold) && len != 0.0f)
                m_dragging = 1;
            else
                m_offset.Set(0.0f, 0.0f);
        }
        m_scrollbarTimer = 2.0f;
        if (m_dragging) return UI_NOT_HANDLED;
    }
    if (!m_pressedChild) return UI_HANDLED;
    CWidget* under = HitTestChild(x, y);
    if (under == m_pressedChild) {
        CWidget* previous = GetCapture();
        // The child holds the capture just for this call, so it handles the move as the captor.
        // Afterwards it goes back to the area, or to the former holder when scrolling is off.
        SetCapture(m_pressedChild);
        int cx = x, cy = y;
        ConvertWidgetPoint(this, m_pressedChild, cx, cy);
        const int answer = m_pressedChild->DispatchPointerMove(button, cx, cy);
        SetCapture(m_scrollEnabled ? this : previous);
        return answer;
    }
    // The pointer has left the pressed child, so its press is cancelled and forgotten; coming back
    // over it does not start it again. The member is cleared before the call in case the child's
    // handler comes back into this widget.
    CWidget* child = m_pressedChild;
    m_pressedChild = nullptr;
    child->DispatchCancel();
    return UI_HANDLED;
}

int CSlideArea::OnPointerUp(int button, int x, int y)
{
    if (!m_scrollEnabled) {
        if (!m_pressedChild) return UI_HANDLED;
        CWidget* child = m_pressedChild;
        int cx = x, cy = y;
        ConvertWidgetPoint(this, child, cx, cy);
        SetCapture(child);
        child->DispatchPointerUp(button, cx, cy);
        m_pressedChild = nullptr;
        return UI_HANDLED;
    }
    if (GetCapture() != this) return UI_NOT_HANDLED;
    SetCapture(nullptr);
    // Measures the final offset from the release point, since the pointer may have moved after the
    // last move event.
    TrackOffset(x, y);
    if (LengthSquared(m_offset) > LengthSquared(m_threshold)) {
        // Past the threshold the gesture was a scroll, so the child gets a cancel in place of a
        // release.
        if (CWidget* child = m_pressedChild) {
            m_pressedChild = nullptr;
            child->DispatchCancel();
        }
        ScrollBy(Nearest(m_offset.x), Nearest(m_offset.y));
        // A release before any update has no measured time: it cannot glide.
        CTorvelVector2 v{0.0f, 0.0f};
        if (m_pressTime > 0.0f) v.Set(m_offset.x / m_pressTime, m_offset.y / m_pressTime);
        // A glide needs a speed above 10 pixels per second and a press of at most one second;
        // slower or longer drags stop where they are.
        if (LengthSquared(v) > 100.0f && m_pressTime <= 1.0f) {
            m_glideLeft = 1.0f;
            m_glideDuration = 1.0f;
            // The glide covers a fifth of the speed over one second: 300 pixels in 0.5 seconds is
            // 600 per second, which gives a glide of 120 pixels.
            m_glideDistance.Set(v.x * 0.2f, v.y * 0.2f);
        } else {
            m_glideDistance.Set(0.0f, 0.0f);
            m_glideLeft = 0.0f;
            m_glideDuration = 1.0f;
            m_offset.Set(0.0f, 0.0f);
            OnScrollEnd();
        }
    } else if (CWidget* child = m_pressedChild) {
        if (m_dragging) {
            // A drag that came back to within the threshold still does not count as a click.
            child->DispatchCancel();
            ScrollBy(Nearest(m_offset.x), Nearest(m_offset.y));
        } else {
            int cx = x, cy = y;
            ConvertWidgetPoint(this, child, cx, cy);
            // A click: the child receives the release in its own coordinates while holding the
            // capture, which is then dropped for good.
            SetCapture(child);
            child->OnFocusGained(child);
            child->DispatchPointerUp(button, cx, cy);
            SetCapture(nullptr);
        }
        m_pressedChild = nullptr;
    } else {
        ScrollBy(Nearest(m_offset.x), Nearest(m_offset.y));
    }
    // The offset is already part of the base on the paths that scrolled; leaving it would move the
    // view twice.
    m_offset.Set(0.0f, 0.0f);
    return UI_HANDLED;
}

void CSlideArea::OnCancel()
{
    // Without the capture there is no gesture of this area to end, and just the base class is
    // told.
    if (GetCapture() == this) {
        if (CWidget* child = m_pressedChild) {
            m_pressedChild = nullptr;
            child->DispatchCancel();
        }
        SetCapture(nullptr);
        OnScrollEnd();
    }
    CLayout::OnCancel();
}

void CSlideArea::OnChildRemoved(CWidget* child)
{
    // Drops the pointer before the child can be destroyed, so later moves or a release do not
    // reach a dead widget.
    if (child == m_pressedChild) m_pressedChild = nullptr;
    CLayout::OnChildRemoved(child);
}

void CSlideArea::OnVisibilityChanged(int visible)
{
    // Starts the two-second countdown that drives the scrollbar fade, so the bars show briefly
    // when the area appears.
    m_scrollbarTimer = visible ? 2.0f : 0.0f;
    CLayout::OnVisibilityChanged(visible);
}

CWidget* CSlideArea::HitTestChild(int x, int y)
{
    // Arrows lie over the content and are no longer children, so they are tested first and by
    // hand.
    for (CWidget* arrow : m_arrows) {
        if (!arrow || !arrow->IsEnabled() || !arrow->IsVisible()) continue;
        // Arrows stay fixed in the view, so the scroll is taken off the point: a local y of 350
        // with a scroll of 300 is tested at 50.
        const int ux = x - EffectiveX(), uy = y - EffectiveY();
        if (!arrow->GetRect().Contains(ux, uy)) continue;
        int ax = ux, ay = uy;
        arrow->ParentToLocal(ax, ay);
        CWidget* hit = arrow->HitTestChild(ax, ay);
        return hit ? hit : arrow;
    }
    return CLayout::HitTestChild(x, y);
}

// --- frame --------------------------------------------------------------------------------

int CSlideArea::Update(float seconds)
{
    // The press clock and the glide exclude each other: while a finger holds the area, no glide
    // time passes.
    if (GetCapture() == this) {
        m_pressTime += seconds;
    } else if (m_glideLeft > 0.0f) {
        m_glideLeft -= seconds;
        const float p = GlideProgress();
        m_offset.Set(p * m_glideDistance.x, p * m_glideDistance.y);
        if (m_glideLeft <= 0.0f) {
            // The time has run out, so the last offset is committed to the base before it is
            // cleared, which keeps the view from jumping back.
            ScrollBy(Nearest(m_offset.x), Nearest(m_offset.y));
            m_glideDistance.Set(0.0f, 0.0f);
            m_offset.Set(0.0f, 0.0f);
            m_glideLeft = 0.0f;
            m_glideDuration = 1.0f;
            OnScrollEnd();
        }
    }
    // Runs after the glide step so that the arrows reflect the new position, and before the base
    // update so that the templates are out of the children by then.
    UpdateDecorations();
    for (CWidget* arrow : m_arrows)
        // A child that fails its step keeps its last state.
        if (arrow && arrow->IsVisible()) (void)arrow->Update(seconds);
    m_scrollbarTimer -= seconds;
    if (m_scrollbarTimer < 0.0f) m_scrollbarTimer = 0.0f;
    // A child that fails its step keeps its last state.
    if (m_barH) (void)m_barH->Update(seconds);
    // A child that fails its step keeps its last state.
    if (m_barV) (void)m_barV->Update(seconds);
    const int status = CLayout::Update(seconds);
    if (status != TE_OK) return ReportError(status);
    return TE_OK;
}

void CSlideArea::UpdateDecorations()
{
    // Done on one update only: the flag is cleared below even when some templates are absent, and
    // those decorations then simply stay null.
    if (m_decorationsPending) {
        for (int i = 0; i < 4; ++i) {
            CWidget* arrow = DetachByName(CTorvelString(kArrowTemplates[i]));
            if (arrow) {
                DestroyWidget(m_arrows[i]);
                m_arrows[i] = arrow;
            }
        }
        CImageWidget** bars[2] = {&m_barH, &m_barV};
        const wchar_t* names[2] = {L"scrollbar_horizontal_template",
                                   L"scrollbar_vertical_template"};
        for (int i = 0; i < 2; ++i) {
            CWidget* bar = DetachByName(CTorvelString(names[i]));
            if (!bar) continue;
            CImageWidget* image = CImageWidget::Cast(bar);
            // A scrollbar has to be an image widget, since its picture and blend colour are set
            // later. Any other kind is already detached, so it is destroyed here to avoid a leak.
            if (!image) {
                DestroyWidget(bar);
                continue;
            }
            // DestroyWidget needs a reference to a CWidget pointer, which an image pointer cannot
            // provide, hence the temporary.
            CWidget* old = *bars[i];
            DestroyWidget(old);
            *bars[i] = image;
        }
        IUIApplication* app = GetApplication();
        CQuorTheme* theme = app ? app->GetTheme() : nullptr;
        uint32_t colour = 0;
        if (theme && (m_barH || m_barV) && theme->GetColour(CTorvelString(L"scrollbar"), &colour)) {
            for (CImageWidget* bar : {m_barH, m_barV}) {
                CTorvelSurface* surface = bar ? bar->GetImage() : nullptr;
                if (!surface) continue;
                // The bar's image may be a cached surface that other widgets show: the
                // theme's colour goes on a surface of its own, shared by name with the bars
                // of that colour and size and restored with the other cached surfaces.
                IUIResourceManager* resources = GetResourceManager();
                CTorvelString name;
                // Colour and size make up the key, so bars that match in both share one surface:
                // colour ff336699 at 8 by 64 gives "scrollbar_ff336699_8x64".
                name.Format(L"scrollbar_%08x_%dx%d", colour, surface->GetWidth(),
                            surface->GetHeight());
                CTorvelSurface* own = resources ? resources->GetSurfaceByName(name) : nullptr;
                if (!own) {
                    own = new CTorvelSurface;
                    TorvelSurfaceDesc desc = {surface->GetWidth(),
                                              surface->GetHeight(),
                                              0,
                                              surface->GetPixelFormat(),
                                              0,
                                              0};
                    // If the surface cannot be created, the bar keeps its original image.
                    if (own->Create(surface->GetApplication(), &desc) != TE_OK) {
                        own->Destroy();
                        delete own;
                        continue;
                    }
                    // A copy that cannot be drawn keeps the pixels it had, as before.
                    (void)own->Fill(colour, nullptr);
                    if (surface->GetTexture())
                        // A failed upload leaves the copy without a texture; it is kept as before.
                        (void)own->CreateTexture(0x1907 /* GL_RGB */, 0x1401 /* GL_UNSIGNED_BYTE */,
                                                 0);
                    // One the manager does not take stays the widget's.
                    if (resources) (void)resources->AddNamedSurface(name, own);
                }
                bar->SetImage(own);
                // The lookup's reference; a surface the manager did not take is the bar's.
                // One the manager does not hold stays with the image.
                if (resources) (void)resources->ReleaseSurface(&own);
            }
        }
        m_decorationsPending = 0;
    }
    const int sx = EffectiveX(), sy = EffectiveY();
    const int w = GetWidth(), h = GetHeight();
    // An arrow shows when content lies beyond its edge. With content from 0 to 1000 and a view 400
    // high, a scroll of 0 shows just the bottom arrow of this pair, and 600 just the top one.
    if (m_arrows[1]) m_arrows[1]->SetVisible(m_content.top < sy);
    if (m_arrows[3]) m_arrows[3]->SetVisible(sy + h < m_content.bottom);
    if (m_arrows[0]) m_arrows[0]->SetVisible(m_content.left < sx);
    if (m_arrows[2]) m_arrows[2]->SetVisible(sx + w < m_content.right);
    // The bars stay visible as widgets; their fading comes from the blend colour that Draw sets.
    if (m_barH) m_barH->SetVisible(1);
    if (m_barV) m_barV->SetVisible(1);
}

int CSlideArea::DrawDecoration(ITorvelGraphicsContext* context, CWidget* widget, const CRect& rect,
                               int dy)
{
    if (!widget || !widget->IsVisible()) return TE_OK;
    const CRect& wr = widget->GetRect();
    CRect c;
    // Placed relative to the view without the scroll, so decorations stay put while the content
    // moves; dy is the extra shift that moves the vertical bar along its track.
    c.Set(rect.left + wr.left, rect.top + wr.top + dy, rect.left + wr.right,
          rect.top + wr.bottom + dy);
    if (!Overlaps(c, rect)) return TE_OK;
    CRect saved;
    context->GetClipRect(&saved);
    CRect clip = Intersect(Intersect(saved, rect), c);
    context->SetClipRect(&clip);
    const int status = widget->Draw(context, c);
    // Restored before the status is returned, so a failed draw does not leave a narrowed clip
    // behind.
    context->SetClipRect(&saved);
    return status;
}

int CSlideArea::Draw(ITorvelGraphicsContext* context, const CRect& rect)
{
    if (!IsVisible()) return TE_OK;
    int status = DrawSelf(context, rect);
    if (status != TE_OK) return ReportError(status);
    CRect saved;
    context->GetClipRect(&saved);
    const CRect visible = Intersect(saved, rect);
    context->SetClipRect(&visible);
    const int sx = EffectiveX(), sy = EffectiveY();
    CTorvelArray<CWidget*>& children = GetChildren();
    for (int i = 0; i < children.Count(); ++i) {
        CWidget* child = children.At(i);
        if (!child || !child->IsVisible()) continue;
        const CRect& cr = child->GetRect();
        CRect c;
        // Subtracting the scroll moves the child against the scroll direction: a child at 350 with
        // a scroll of 300 is drawn 50 below the view's top.
        c.Set(rect.left - sx + cr.left, rect.top - sy + cr.top, rect.left - sx + cr.right,
              rect.top - sy + cr.bottom);
        // Children outside the view are skipped without being drawn.
        if (!Overlaps(c, rect)) continue;
        CRect clip = Intersect(visible, c);
        context->SetClipRect(&clip);
        status = child->Draw(context, c);
        if (status != TE_OK) {
            // The caller's clip is put back on the failure path too.
            context->SetClipRect(&saved);
            return ReportError(status);
        }
    }
    // The last child drawn left its own clip set, so the view's clip is restored before the
    // decorations go on top.
    context->SetClipRect(&visible);
    // A decoration that does not draw leaves the rest of the frame as it is.
    for (CWidget* arrow : m_arrows) (void)DrawDecoration(context, arrow, rect, 0);
    const float fade =
        m_fadeCurve ? m_fadeCurve->Value(Clamp01(1.0f - m_scrollbarTimer / 2.0f)) : 1.0f;
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int>(255.0f * fade)) & 0xff;
    // White with a varying alpha: a fade of 0.5 gives an alpha of 127 and a blend of 0x7fffffff.
    const uint32_t blend = (alpha << 24) | 0xffffffu;
    if (m_barH) {
        m_barH->SetBlendColour(blend);
        (void)DrawDecoration(context, m_barH, rect, 0);
    }
    if (m_barV) {
        m_barV->SetBlendColour(blend);
        // The content's bottom lies beyond the furthest scroll, so clamping it yields the maximum.
        // A maximum of 0 means nothing to scroll, and the check below also avoids dividing by
        // zero.
        const int maxY = ClampScrollY(m_content.bottom);
        int dy = 0;
        if (maxY != 0) {
            const int H = rect.bottom - rect.top;
            // The bar's travel is the view height less the bar and an equal margin at both ends. A
            // view of 400, a bar of 80 and a margin of 10 leave 300, so a scroll of 300 out of 600
            // shifts the bar by 150.
            const int free = H - m_barV->GetHeight() - 2 * m_barV->GetRect().top;
            dy = static_cast<int>(
                std::floor(0.5f + static_cast<float>(free) * static_cast<float>(sy) /
                                      static_cast<float>(maxY)));
        }
        (void)DrawDecoration(context, m_barV, rect, dy);
    }
    context->SetClipRect(&saved);
    return TE_OK;
}

// --- life cycle ---------------------------------------------------------------------------

int CSlideArea::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CLayout::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    m_content.Set(0, 0, 0, 0);
    // Scrolling is off until SetScrollEnabled turns it on.
    m_scrollEnabled = 0;
    m_scrolling = 0;
    m_dragging = 0;
    m_glideDuration = 1.0f;
    m_baseX = m_baseY = 0;
    m_offset.Set(0.0f, 0.0f);
    m_glideDistance.Set(0.0f, 0.0f);
    m_threshold.Set(0.0f, 0.0f);
    m_pressTime = 0.0f;
    m_glideLeft = 0.0f;
    SetInputStop(1);
    m_pressedChild = nullptr;
    // Old curves and decorations are freed before new ones are made, so calling Init again does
    // not leak them.
    delete m_glideCurve;
    m_glideCurve = new CEasingCurveOneMinusPow5;
    for (CWidget*& arrow : m_arrows) DestroyWidget(arrow);
    // The array holds copies of the pointers, so DestroyWidget nulls the copies and the members
    // must be cleared separately.
    CWidget* bars[2] = {m_barH, m_barV};
    for (CWidget*& bar : bars) DestroyWidget(bar);
    m_barH = m_barV = nullptr;
    m_scrollbarTimer = 0.0f;
    m_decorationsPending = 1;
    delete m_fadeCurve;
    m_fadeCurve = new CEasingCurveOneMinusPow8;
    return TE_OK;
}

void CSlideArea::Shutdown()
{
    // Decorations were detached from the children, so the base class's shutdown would not reach
    // them.
    for (CWidget*& arrow : m_arrows) DestroyWidget(arrow);
    CWidget* bars[2] = {m_barH, m_barV};
    for (CWidget*& bar : bars) DestroyWidget(bar);
    m_barH = m_barV = nullptr;
    delete m_glideCurve;
    delete m_fadeCurve;
    m_glideCurve = nullptr;
    m_fadeCurve = nullptr;
    m_pressedChild = nullptr;
    CLayout::Shutdown();
}

void CSlideArea::CopyFrom(CWidget* other)
{
    CLayout::CopyFrom(other);
    CSlideArea* o = CSlideArea::Cast(other);
    // Copying from itself must stop here, because the curves are deleted below before the source's
    // are read.
    if (!o || o == this) return;
    delete m_glideCurve;
    delete m_fadeCurve;
    // Each area owns and deletes its curves, so the copy needs instances of its own.
    m_glideCurve = o->m_glideCurve ? o->m_glideCurve->CreateInstance() : nullptr;
    m_fadeCurve = o->m_fadeCurve ? o->m_fadeCurve->CreateInstance() : nullptr;
    m_baseX = o->m_baseX;
    m_baseY = o->m_baseY;
    m_glideDistance = o->m_glideDistance;
    m_threshold = o->m_threshold;
    m_content = o->m_content;
    // The content is measured over the copy's own children at its first update: a template
    // that was never updated (a list's item template) holds an empty one, which would take
    // no touch at all.
    SetNeedsLayout(1);
    SetScrollEnabled(o->m_scrollEnabled);
    // The source's gesture and glide time are not carried over: the copy starts at rest at the
    // committed base position.
    m_pressTime = 0.0f;
    m_offset.Set(0.0f, 0.0f);
    m_glideLeft = 0.0f;
    m_glideDuration = 1.0f;
    for (int i = 0; i < 4; ++i) {
        DestroyWidget(m_arrows[i]);
        // Existing arrows are destroyed first, then replaced by clones that the copy owns.
        m_arrows[i] = o->m_arrows[i] ? o->m_arrows[i]->Clone() : nullptr;
    }
    CWidget* bars[2] = {m_barH, m_barV};
    for (CWidget*& bar : bars) DestroyWidget(bar);
    m_barH = o->m_barH ? CImageWidget::Cast(o->m_barH->Clone()) : nullptr;
    m_barV = o->m_barV ? CImageWidget::Cast(o->m_barV->Clone()) : nullptr;
    // If the source has not collected its templates yet, the copy looks for them among its own
    // children on its first update.
    m_decorationsPending = o->m_decorationsPending;
}
