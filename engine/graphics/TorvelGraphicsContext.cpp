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

void ITorvelGraphicsContext::GetClipRect(CRect* out) const
{
    if (!out) return;
    out->left = m_clipLeft;
    out->top = m_clipTop;
    out->right = m_clipRight;
    out->bottom = m_clipBottom;
}
