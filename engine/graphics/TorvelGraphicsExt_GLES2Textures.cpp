// Texture objects: made, written and deleted for surfaces and font pages, with the queue
// drawn first so that nothing queued samples a texture after it changed.
#include "engine/graphics/TorvelGraphicsExt_GLES2.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// On true the texture is bound on unit 0 and unit 0 is active, which the glTex calls of the
// writers rely on. Name 0 gives false, and the callers then do nothing.
bool CTorvelGraphicsExt_GLES2::BindForWriting(unsigned texture)
{
    if (texture == 0) {
        return false;
    }
    Flush();
    UseTexture(0, texture);
    // Bound already on unit 0 does not make unit 0 the active one.
    if (m_state.activeUnit != 0) {
        glActiveTexture(GL_TEXTURE0);
        m_state.activeUnit = 0;
    }
    return true;
}

// Yields only a name, 0 if GL gave none; storage comes with the first WriteTexture that has define
// set.
unsigned CTorvelGraphicsExt_GLES2::NewTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

void CTorvelGraphicsExt_GLES2::WriteTexture(unsigned texture, int level, int width, int height,
                                            unsigned format, unsigned type, const void* pixels,
                                            bool define)
{
    if (!BindForWriting(texture)) {
        return;
    }
    if (define) {
        // OpenGL ES 2 wants the internal format equal to the pixel format, so format is passed
        // twice.
        glTexImage2D(GL_TEXTURE_2D, level, (GLint)format, width, height, 0, format, type, pixels);
    } else {
        // Overwrites from corner 0, 0 and needs a level that was defined before.
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, format, type, pixels);
    }
}

void CTorvelGraphicsExt_GLES2::SetTextureSampling(unsigned texture, bool mipmapped, int lastLevel)
{
    if (!BindForWriting(texture)) {
        return;
    }
    // The min filter is set afresh below, so an old entry would make UseLevels misjudge it.
    ForgetFirstLevel(texture);
    // Without this limit, a mipmapped texture needs its levels down to 1 x 1 to be complete.
    if (m_hasTextureMaxLevel) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, lastLevel);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void CTorvelGraphicsExt_GLES2::DeleteTexture(unsigned texture)
{
    if (texture == 0) {
        return;
    }
    Flush();
    GLuint name = texture;
    glDeleteTextures(1, &name);
    // glGenTextures may hand the name out again, and the new texture must not inherit the entry.
    ForgetFirstLevel(texture);
    // GL unbinds a deleted texture from every unit.
    for (unsigned& bound : m_state.textures) {
        if (bound == texture) {
            bound = 0;
        }
    }
}

void CTorvelGraphicsExt_GLES2::ForgetFirstLevel(unsigned texture)
{
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (int i = m_firstLevelTextures.Count() - 1; i >= 0; --i) {
        if (m_firstLevelTextures.At(i) == texture) {
            m_firstLevelTextures.RemoveAt(i);
        }
    }
}
