/*
 * Turns drawing calls into entries of one list, in the order they arrive, instead of pixels. The
 * drawing methods reduce their arguments to what a record can hold and pass them to Record, which
 * adds the current clip and appends the entry. Values that Record has no parameter for are written
 * into the newest entry straight afterwards, so nothing may be appended in between. Clip changes
 * go to a separate list, so the order between a clip change and a draw shows only through the clip
 * stored with the draw.
 */
#include "tests/support/RecordingContext.h"

#include <algorithm>
#include <cmath>

CRecordingContext::CRecordingContext(int width, int height, int renderer)
    : m_width(width), m_height(height), m_renderer(renderer)
{
    // Gives the target a full-size clip before the first draw, so a record made without any
    // SetClipRect still carries a real clip.
    SetClipRect(nullptr);
    // The call above logged an entry of its own; dropping it leaves only the clips set by the user
    // of the context.
    clips.clear();
}

void CRecordingContext::SetClipRect(const CRect* rect)
{
    // Null means the whole target. Otherwise each edge is held to the target's own edge: on 800 by
    // 480, {-10, 5, 900, 100} becomes {0, 5, 800, 100}. The list gets this limited rectangle, not
    // the one passed in.
    CRect r{0, 0, m_width, m_height};
    if (rect) {
        r = *rect;
        if (r.left < 0) r.left = 0;
        if (r.top < 0) r.top = 0;
        if (r.right > m_width) r.right = m_width;
        if (r.bottom > m_height) r.bottom = m_height;
    }
    m_clipLeft = r.left;
    m_clipTop = r.top;
    m_clipRight = r.right;
    m_clipBottom = r.bottom;
    clips.push_back(r);
}

int CRecordingContext::Count(const std::string& op) const
{
    int n = 0;
    // The whole name must match, so counting "Fill" leaves out "FillBlended" and "FillNormalized".
    for (const RecordedCall& c : calls) n += c.op == op ? 1 : 0;
    return n;
}

int CRecordingContext::Record(const char* op, const CRect* rect,
                              const ITorvelGraphicsContext* image, const CRect* source,
                              uint32_t argb, int flags)
{
    // Starts from the defaults, so a null rect leaves the destination all zero. hasSource tells a
    // null source from one that was given as all zeros.
    RecordedCall call;
    call.op = op;
    if (rect) call.rect = *rect;
    if (source) {
        call.source = *source;
        call.hasSource = true;
    }
    // Only the pointer is kept, without taking a reference; compare it freely, but follow it only
    // while the image is alive.
    call.image = image;
    call.argb = argb;
    call.flags = flags;
    // Copied now, so a later SetClipRect does not alter earlier records.
    GetClipRect(&call.clip);
    calls.push_back(call);
    return 1;
}

int CRecordingContext::Fill(uint32_t argb, const CRect* rect)
{
    return Record("Fill", rect, nullptr, nullptr, argb, 0);
}
// The normalised calls have no pixel rectangle to pass on, so rect stays all zero in their
// records.
int CRecordingContext::FillNormalized(uint32_t argb, const CRectF*)
{
    return Record("FillNormalized", nullptr, nullptr, nullptr, argb, 0);
}
// Of the four corner colours only the first is recorded.
int CRecordingContext::FillGradient(uint32_t a, uint32_t, uint32_t, uint32_t, const CRect* rect)
{
    return Record("FillGradient", rect, nullptr, nullptr, a, 0);
}
int CRecordingContext::FillGradientNormalized(uint32_t a, uint32_t, uint32_t, uint32_t,
                                              const CRectF*)
{
    return Record("FillGradientNormalized", nullptr, nullptr, nullptr, a, 0);
}
int CRecordingContext::FillBlended(uint32_t argb, const CRect* rect)
{
    return Record("FillBlended", rect, nullptr, nullptr, argb, 0);
}
int CRecordingContext::FillBlendedNormalized(uint32_t argb, const CRectF*)
{
    return Record("FillBlendedNormalized", nullptr, nullptr, nullptr, argb, 0);
}
int CRecordingContext::ScaleColors(const CRect* rect, float)
{
    return Record("ScaleColors", rect, nullptr, nullptr, 0, 0);
}
int CRecordingContext::ScaleColorsNormalized(const CRectF*, float factor)
{
    const int result = Record("ScaleColorsNormalized", nullptr, nullptr, nullptr, 0, 0);
    calls.back().angle = factor;
    return result;
}

namespace {
// A blit's destination: its corner and the size of what it copies.
CRect BlitRect(int x, int y, ITorvelGraphicsContext* source, const CRect* sourceRect)
{
    // Without a source rectangle the whole image counts; a null image then gives an empty
    // rectangle at x, y. With one, only its size matters: {5, 5, 25, 15} drawn at 10, 20 gives
    // {10, 20, 30, 30}. The result is not cut to the clip.
    int w = source ? source->GetWidth() : 0;
    int h = source ? source->GetHeight() : 0;
    if (sourceRect) {
        w = sourceRect->right - sourceRect->left;
        h = sourceRect->bottom - sourceRect->top;
    }
    return CRect{x, y, x + w, y + h};
}
} // namespace

int CRecordingContext::Blit(int x, int y, ITorvelGraphicsContext* source, const CRect* sourceRect,
                            int flags)
{
    const CRect r = BlitRect(x, y, source, sourceRect);
    return Record("Blit", &r, source, sourceRect, 0, flags);
}
int CRecordingContext::BlitNormalized(const CTorvelVector2*, ITorvelGraphicsContext* source,
                                      const CRectF*, int flags)
{
    return Record("BlitNormalized", nullptr, source, nullptr, 0, flags);
}
int CRecordingContext::StretchBlit(const CRect* destRect, ITorvelGraphicsContext* source,
                                   const CRect* sourceRect, int flags)
{
    return Record("StretchBlit", destRect, source, sourceRect, 0, flags);
}
int CRecordingContext::StretchBlitNormalized(const CRectF*, ITorvelGraphicsContext* source,
                                             const CRectF*, int flags)
{
    return Record("StretchBlitNormalized", nullptr, source, nullptr, 0, flags);
}
int CRecordingContext::BlitRotated(int x, int y, ITorvelGraphicsContext* source, float angle,
                                   int size, int flags)
{
    // size is half the side of a square centred on x, y, whatever the angle: 100, 50 with size 20
    // gives {80, 30, 120, 70}.
    const CRect r{x - size, y - size, x + size, y + size};
    Record("BlitRotated", &r, source, nullptr, 0, flags);
    calls.back().angle = angle;
    return 1;
}
int CRecordingContext::BlitRotatedNormalized(const CTorvelVector2*, ITorvelGraphicsContext* source,
                                             float, float, int flags)
{
    return Record("BlitRotatedNormalized", nullptr, source, nullptr, 0, flags);
}
int CRecordingContext::BlitTinted(int x, int y, ITorvelGraphicsContext* source,
                                  const CRect* sourceRect, uint32_t argb, int flags)
{
    const CRect r = BlitRect(x, y, source, sourceRect);
    return Record("BlitTinted", &r, source, sourceRect, argb, flags);
}
int CRecordingContext::BlitTintedNormalized(const CTorvelVector2*, ITorvelGraphicsContext* source,
                                            const CRectF*, uint32_t argb, int flags)
{
    return Record("BlitTintedNormalized", nullptr, source, nullptr, argb, flags);
}
int CRecordingContext::StretchBlitTinted(const CRect* destRect, ITorvelGraphicsContext* source,
                                         const CRect* sourceRect, uint32_t argb, int flags)
{
    return Record("StretchBlitTinted", destRect, source, sourceRect, argb, flags);
}
int CRecordingContext::StretchBlitTintedNormalized(const CRectF* destRect,
                                                   ITorvelGraphicsContext* source, const CRectF*,
                                                   uint32_t argb, int flags)
{
    Record("StretchBlitTintedNormalized", nullptr, source, nullptr, argb, flags);
    // Kept as fractions, so no rounding to pixels enters a comparison; a null destination leaves
    // rectF all zero.
    if (destRect) calls.back().rectF = *destRect;
    return 1;
}
int CRecordingContext::DrawLine(int x1, int y1, int x2, int y2, uint32_t argb1, uint32_t)
{
    // Holds the two end points in drawing order, not a sorted box: a line from 50, 10 to 20, 40
    // has left 50 and right 20.
    const CRect r{x1, y1, x2, y2};
    return Record("DrawLine", &r, nullptr, nullptr, argb1, 0);
}
int CRecordingContext::DrawLineNormalized(const CTorvelVector2*, const CTorvelVector2*,
                                          uint32_t argb1, uint32_t)
{
    return Record("DrawLineNormalized", nullptr, nullptr, nullptr, argb1, 0);
}
int CRecordingContext::StretchBlitTransformed(const CRectF*, const CTorvelMatrix4*,
                                              ITorvelGraphicsContext* source, const CRectF*,
                                              int flags)
{
    return Record("StretchBlitTransformed", nullptr, source, nullptr, 0, flags);
}

int CRecordingContext::BlitMatrix(const CRect* destRect, ITorvelGraphicsContext* source,
                                  const CRect* sourceRect, float angle, uint32_t argb, int flags)
{
    Record("BlitMatrix", destRect, source, sourceRect, argb, flags);
    calls.back().angle = angle;
    return 1;
}
int CRecordingContext::BlitMatrixNormalized(const CRectF*, ITorvelGraphicsContext* source,
                                            const CRectF*, float angle, uint32_t argb, int flags)
{
    Record("BlitMatrixNormalized", nullptr, source, nullptr, argb, flags);
    calls.back().angle = angle;
    return 1;
}

int CRecordingContext::DrawColoredFan(const float* vertices, int count)
{
    // Must come before the first vertex is read. Such a call is still recorded, with an all-zero
    // box, colour and count.
    if (!vertices || count <= 0) return Record("DrawColoredFan", nullptr, nullptr, nullptr, 0, 0);
    const int stride = 7; // x, y, z, r, g, b, a in clip space
    // Seeded from the first vertex rather than zero, which would stretch the box to the centre of
    // the target.
    float minX = vertices[0], maxX = vertices[0], minY = vertices[1], maxY = vertices[1];
    for (int i = 1; i < count; ++i) {
        const float x = vertices[i * stride], y = vertices[i * stride + 1];
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Clip space runs from -1 to 1: at width 800, -1 gives 0, 0 gives 400 and 1 gives 800.
    const auto px = [this](float x) {
        return static_cast<int>(std::lround((x + 1.0f) / 2.0f * m_width));
    };
    // Clip space y points up and pixel y down, hence the flip: at height 480, 1 gives 0 and -1
    // gives 480. This is also why maxY supplies the top of the box below.
    const auto py = [this](float y) {
        return static_cast<int>(std::lround((1.0f - y) / 2.0f * m_height));
    };
    const CRect box{px(minX), py(maxY), px(maxX), py(minY)};
    // Colour follows the three coordinates of the first vertex. 0.5 becomes 128; the mask keeps a
    // value outside 0 to 1 from spilling into the neighbouring channels, by wrapping it, not
    // limiting it.
    const auto channel = [&](int i) {
        return static_cast<uint32_t>(std::lround(vertices[3 + i] * 255.0f)) & 0xFFu;
    };
    // Reorders r, g, b, a to ARGB: opaque red (1, 0, 0, 1) gives 0xFFFF0000.
    const uint32_t argb = channel(3) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
    Record("DrawColoredFan", &box, nullptr, nullptr, argb, 0);
    calls.back().count = count;
    return 1;
}

int CRecordingContext::DrawNineSlice(const TorvelNineSlice& slice)
{
    // Both arrays are read in the order left, top, right, bottom. As the inner rectangle takes the
    // source's place, hasSource is true for every nine-slice.
    const CRect outer{slice.outer[0], slice.outer[1], slice.outer[2], slice.outer[3]};
    const CRect inner{slice.inner[0], slice.inner[1], slice.inner[2], slice.inner[3]};
    return Record("DrawNineSlice", &outer, slice.image, &inner, 0, 0);
}
