#pragma once
// The clear middle of a mostly transparent full-screen layer, as the content build writes it
// beside the image ("slime.png" -> "slime.cut", ini text; tools/imagegen): blending the layer's transparent
// texels changes no pixel but costs a software rasteriser most of the frame, so the layer is
// drawn as the strips around that middle.
#include "engine/runtime/Rect.h"

#include <cstdint>

class ITorvelGraphicsContext;

class CKibImageCut {
public:
    // TE_OK when the text names a cut of an image of exactly width x height that lies inside
    // it; otherwise TE_ERR_MALFORMED and the cut stays empty (the whole image is drawn).
    [[nodiscard]] int Read(const uint8_t* bytes, int size, int width, int height);
    void Clear() { m_set = false; }
    bool IsEmpty() const { return !m_set; }

    // The image stretched over the destination (normalised, as StretchBlitTintedNormalized),
    // the clear middle left out: drawn whole under the clip of each strip around the middle,
    // within the clip the target had, which is set again afterwards.
    [[nodiscard]] int StretchBlitTinted(ITorvelGraphicsContext* gc, const CRectF& dest,
                                        ITorvelGraphicsContext* image, uint32_t argb,
                                        int flags) const;

private:
    // The middle in fractions of the image.
    float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    bool m_set = false;
};
