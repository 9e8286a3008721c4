/*
 * Gives a drawing target its behaviour for the optional calls it does not override. Matrix blits
 * and nine-slices answer an error, so a caller can tell that nothing was drawn. The clip edges are
 * stored here, but setting them is left to the derived class.
 */
#include "engine/graphics/TorvelGraphicsContext.h"

#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelMatrix4.h"

const wchar_t* const g_torvelRendererNames[4] = {
    L"TorvelEngine OpenGL ES 2.0 Extension",
    L"TorvelEngine Desktop OpenGL 2.x Extension",
    L"TorvelEngine DirectX9 Extension",
    L"TorvelEngine DirectX11 Extension",
};

ITorvelGraphicsContext::ITorvelGraphicsContext() = default;
ITorvelGraphicsContext::~ITorvelGraphicsContext() = default;

int ITorvelGraphicsContext::GetPixelFormat() { return 0; }

void ITorvelGraphicsContext::SetClipRect(const CRect*) {}

int ITorvelGraphicsContext::BlitMatrix(const CRect*, ITorvelGraphicsContext*, const CRect*, float,
                                       uint32_t, int)
{
    return TE_ERR_ARGUMENT;
}

int ITorvelGraphicsContext::BlitMatrixNormalized(const CRectF*, ITorvelGraphicsContext*,
                                                 const CRectF*, float, uint32_t, int)
{
    return TE_ERR_ARGUMENT;
}

// Answers success without drawing, so unlike the calls around it the result gives no cue to draw
// another way.
int ITorvelGraphicsContext::DrawColoredFan(const float*, int) { return TE_OK; }

int ITorvelGraphicsContext::DrawNineSlice(const TorvelNineSlice&) { return TE_ERR_ARGUMENT; }

// Until a derived class writes the edges this gives 0, 0, 0, 0, not the whole target; a null out
// is ignored.
void ITorvelGraphicsContext::GetClipRect(CRect* out) const
{
    if (!out) return;
    out->left = m_clipLeft;
    out->top = m_clipTop;
    out->right = m_clipRight;
    out->bottom = m_clipBottom;
}
