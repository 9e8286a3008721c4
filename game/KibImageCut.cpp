#include "game/KibImageCut.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/runtime/TorvelIniFile.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelTypes.h"

#include <cmath>

namespace {
constexpr int kMissing = -1;

float Along(float from, float to, float fraction) { return from + (to - from) * fraction; }
} // namespace

int CKibImageCut::Read(const uint8_t* bytes, int size, int width, int height)
{
    m_set = false;
    if (bytes == nullptr || size <= 0 || width <= 0 || height <= 0) return TE_ERR_MALFORMED;
    CTorvelIniFile ini;
    if (ini.OpenMemory(const_cast<uint8_t*>(bytes), size, TE_FILE_READ) != TE_OK)
        return TE_ERR_MALFORMED;
    const CTorvelString section("cut");
    auto value = [&](const char* key) { return ini.GetInt(section, CTorvelString(key), kMissing); };
    const int w = value("width"), h = value("height");
    const int left = value("left"), top = value("top");
    const int right = value("right"), bottom = value("bottom");
    // A cut made for another drawing of the image (the other pack size) would leave out
    // texels this one draws.
    if (w != width || h != height) return TE_ERR_MALFORMED;
    if (left < 0 || top < 0 || right > width || bottom > height || left >= right || top >= bottom)
        return TE_ERR_MALFORMED;
    m_left = (float)left / (float)width;
    m_top = (float)top / (float)height;
    m_right = (float)right / (float)width;
    m_bottom = (float)bottom / (float)height;
    m_set = true;
    return TE_OK;
}

int CKibImageCut::StretchBlitTinted(ITorvelGraphicsContext* gc, const CRectF& dest,
                                    ITorvelGraphicsContext* image, uint32_t argb, int flags) const
{
    if (gc == nullptr) return TE_ERR_ARGUMENT;
    if (!m_set) return gc->StretchBlitTintedNormalized(&dest, image, nullptr, argb, flags);
    // Left out are the pixels wholly inside the middle; every pixel the image may touch is
    // drawn.
    const float width = static_cast<float>(gc->GetWidth());
    const float height = static_cast<float>(gc->GetHeight());
    const int x1 = static_cast<int>(std::ceil(Along(dest.left, dest.right, m_left) * width));
    const int x2 = static_cast<int>(std::floor(Along(dest.left, dest.right, m_right) * width));
    const int y1 = static_cast<int>(std::ceil(Along(dest.top, dest.bottom, m_top) * height));
    const int y2 = static_cast<int>(std::floor(Along(dest.top, dest.bottom, m_bottom) * height));
    CRect outer{0, 0, 0, 0};
    gc->GetClipRect(&outer);
    if (x1 >= x2 || y1 >= y2 || x2 <= outer.left || x1 >= outer.right || y2 <= outer.top ||
        y1 >= outer.bottom)
        return gc->StretchBlitTintedNormalized(&dest, image, nullptr, argb, flags);
    // Each strip draws the whole image under a clip: a part of the image drawn on its own
    // samples its texels apart from the whole drawing (a rasteriser interpolates and rounds
    // each quad by itself), while a clip only keeps the whole drawing's pixels or not.
    auto within = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    const int left = within(x1, outer.left, outer.right);
    const int right = within(x2, outer.left, outer.right);
    const int top = within(y1, outer.top, outer.bottom);
    const int bottom = within(y2, outer.top, outer.bottom);
    const CRect strips[] = {
        {outer.left, outer.top, outer.right, top},
        {outer.left, bottom, outer.right, outer.bottom},
        {outer.left, top, left, bottom},
        {right, top, outer.right, bottom},
    };
    int result = TE_OK;
    for (const CRect& strip : strips) {
        if (strip.left >= strip.right || strip.top >= strip.bottom) continue;
        gc->SetClipRect(&strip);
        const int drawn = gc->StretchBlitTintedNormalized(&dest, image, nullptr, argb, flags);
        if (drawn != TE_OK) result = drawn;
    }
    const bool wholeTarget = outer.left == 0 && outer.top == 0 && outer.right == gc->GetWidth() &&
                             outer.bottom == gc->GetHeight();
    gc->SetClipRect(wholeTarget ? nullptr : &outer);
    return result;
}
