#include "game/KibImageCut.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/runtime/TorvelIniFile.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelTypes.h"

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
    // The strips meet on edges computed once, so that no pixel is drawn twice or missed.
    const float x1 = Along(dest.left, dest.right, m_left);
    const float x2 = Along(dest.left, dest.right, m_right);
    const float y1 = Along(dest.top, dest.bottom, m_top);
    const float y2 = Along(dest.top, dest.bottom, m_bottom);
    struct Strip {
        CRectF to, from;
    };
    const Strip strips[] = {
        {{dest.left, dest.top, dest.right, y1}, {0.0f, 0.0f, 1.0f, m_top}},
        {{dest.left, y2, dest.right, dest.bottom}, {0.0f, m_bottom, 1.0f, 1.0f}},
        {{dest.left, y1, x1, y2}, {0.0f, m_top, m_left, m_bottom}},
        {{x2, y1, dest.right, y2}, {m_right, m_top, 1.0f, m_bottom}},
    };
    int result = TE_OK;
    for (const Strip& s : strips) {
        const int drawn = gc->StretchBlitTintedNormalized(&s.to, image, &s.from, argb, flags);
        if (drawn != TE_OK) result = drawn;
    }
    return result;
}
