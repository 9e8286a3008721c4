// The texture side of a surface. Without a renderer a surface keeps its pixels only: the
// operations check their arguments as the renderer's would and make no texture.
#include "engine/graphics/TorvelSurface.h"

namespace {
bool AcceptedPair(unsigned format, unsigned type) {
    if (format == TE_GL_RGB) return type == TE_GL_UNSIGNED_BYTE || type == TE_GL_UNSIGNED_SHORT_5_6_5;
    if (format == TE_GL_RGBA) return type != TE_GL_UNSIGNED_SHORT_5_6_5;
    return false;
}
} // namespace

int CTorvelSurface::CreateTexture(unsigned glFormat, unsigned glType, int) {
    if (!m_pixels) return TE_ERR_MALFORMED;
    if (m_texture) DeleteTexture();
    if (!AcceptedPair(glFormat, glType)) return TE_ERR_UNSUPPORTED;
    m_glFormat = glFormat;
    m_glType = glType;
    return TE_OK;
}

int CTorvelSurface::CreateTextureAuto(int mipmaps) {
    if (m_bytesPerPixel * 8 > 24) return CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, mipmaps);
    return CreateTexture(m_alphaPlane ? TE_GL_RGBA : TE_GL_RGB, TE_GL_UNSIGNED_SHORT_5_6_5, mipmaps);
}

int CTorvelSurface::RecreateTexture() {
    if (!m_pixels || !m_glFormat || !m_glType) return TE_ERR_MALFORMED;
    return CreateTexture(m_glFormat, m_glType, m_mipmapped);
}

void CTorvelSurface::DeleteTexture() { m_texture = 0; }

int CTorvelSurface::UpdateTexture() {
    if (!m_pixels || !m_texture) return TE_ERR_MALFORMED;
    return TE_OK;
}
