// The texture of a surface: created, uploaded after software drawing, rebuilt with its
// mip levels, deleted and recreated across a lost context.
#include "engine/graphics/TorvelGraphicsExt_GLES2.h"
#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/graphics/TorvelSurface.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <new>
#include <vector>

namespace {
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Bytes per pixel of the upload for a format and type pair; 0 for a pair GL refuses.
int UploadBytes(unsigned format, unsigned type)
{
    if (format == GL_RGB && type == GL_UNSIGNED_BYTE) {
        return 3;
    }
    if (format == GL_RGB && type == GL_UNSIGNED_SHORT_5_6_5) {
        return 2;
    }
    if (format == GL_RGBA && type == GL_UNSIGNED_BYTE) {
        return 4;
    }
    if (format == GL_RGBA &&
        (type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1)) {
        return 2;
    }
    return 0;
}
} // namespace

// The pixels to hand GL for this surface: its own buffer where the layout matches, else a
// converted copy in `copy`. Null when there is no memory for the copy.
static const void* UploadPixels(CTorvelSurface* surface, unsigned format, unsigned type,
                                std::vector<uint8_t>& copy)
{
    int pf = surface->GetPixelFormat();
    int w = surface->GetWidth();
    int h = surface->GetHeight();
    TorvelSurfaceDesc desc{};
    void* own = surface->Lock(&desc, TE_LOCK_READONLY);
    bool direct = false;
    if (format == GL_RGB && type == GL_UNSIGNED_SHORT_5_6_5) {
        direct = pf == TE_PIXEL_RGB565;
    } else if (format == GL_RGBA && type == GL_UNSIGNED_BYTE) {
        direct = pf == TE_PIXEL_RGBA8888;
    } else if (format == GL_RGBA) {
        direct = pf == TE_PIXEL_RGB565;
    }
    int bytes = UploadBytes(format, type);
    if (direct && desc.pitch == w * bytes) {
        surface->Unlock();
        return own;
    }
    try {
        copy.resize((size_t)w * (size_t)h * (size_t)bytes);
    } catch (const std::bad_alloc&) {
        surface->Unlock();
        return nullptr;
    }
    uint8_t* out = copy.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = surface->GetPixel(x, y);
            unsigned a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (type == GL_UNSIGNED_BYTE) {
                *out++ = (uint8_t)r;
                *out++ = (uint8_t)g;
                *out++ = (uint8_t)b;
                if (format == GL_RGBA) {
                    *out++ = (uint8_t)a;
                }
                continue;
            }
            uint16_t v;
            if (type == GL_UNSIGNED_SHORT_4_4_4_4) {
                v = (uint16_t)(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
            } else if (type == GL_UNSIGNED_SHORT_5_5_5_1) {
                v = (uint16_t)(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) |
                               (a > 0 ? 1 : 0));
            } else {
                v = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            }
            memcpy(out, &v, 2);
            out += 2;
        }
    }
    surface->Unlock();
    return copy.data();
}

int CTorvelSurface::CreateTexture(unsigned glFormat, unsigned glType, int mipmaps)
{
    if (m_pixels == nullptr) {
        return 4;
    }
    if (m_texture != 0) {
        DeleteTexture();
    }
    bool accepted =
        (glFormat == GL_RGB && (glType == GL_UNSIGNED_BYTE || glType == GL_UNSIGNED_SHORT_5_6_5)) ||
        (glFormat == GL_RGBA && glType != GL_UNSIGNED_SHORT_5_6_5 &&
         UploadBytes(glFormat, glType) != 0);
    if (!accepted) {
        return 11;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) {
        // No GL context (no renderer): the surface keeps its pixels only, and remembers
        // the format and type for a later RecreateTexture.
        m_glFormat = glFormat;
        m_glType = glType;
        return 1;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)glFormat, m_width, m_height, 0, glFormat, glType,
                 nullptr);
    if (mipmaps && IsPowerOfTwo(m_width) && IsPowerOfTwo(m_height)) {
        int w = m_width / 2;
        int h = m_height / 2;
        int level = 1;
        while (w > 0 || h > 0) {
            int lw = w > 1 ? w : 1;
            int lh = h > 1 ? h : 1;
            glTexImage2D(GL_TEXTURE_2D, level, (GLint)glFormat, lw, lh, 0, glFormat, glType,
                         nullptr);
            ++level;
            w /= 2;
            h /= 2;
        }
        m_mipmapped = 1;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    m_texture = name;
    m_glFormat = glFormat;
    m_glType = glType;
    int result = UpdateTexture();
    if (result != 1) {
        DeleteTexture();
    }
    return result;
}

int CTorvelSurface::CreateTextureAuto(int mipmaps)
{
    if (m_bytesPerPixel * 8 > 24) {
        return CreateTexture(GL_RGBA, GL_UNSIGNED_BYTE, mipmaps);
    }
    return CreateTexture(m_alphaPlane != nullptr ? GL_RGBA : GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                         mipmaps);
}

int CTorvelSurface::RecreateTexture()
{
    if (m_pixels == nullptr || m_glFormat == 0 || m_glType == 0) {
        return 4;
    }
    return CreateTexture(m_glFormat, m_glType, m_mipmapped);
}

void CTorvelSurface::DeleteTexture()
{
    if (m_texture != 0) {
        GLuint name = m_texture;
        glDeleteTextures(1, &name);
    }
    m_texture = 0;
}

int CTorvelSurface::UpdateTexture()
{
    if (m_pixels == nullptr || m_texture == 0) {
        return 4;
    }
    if (m_uploading) {
        return 1;
    }
    if (UploadBytes(m_glFormat, m_glType) == 0 ||
        (m_glFormat == GL_RGBA && m_glType == GL_UNSIGNED_SHORT_5_6_5)) {
        return 11;
    }
    m_uploading = 1;
    std::vector<uint8_t> copy;
    const void* pixels = UploadPixels(this, m_glFormat, m_glType, copy);
    if (pixels == nullptr) {
        m_uploading = 0;
        return 7;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, m_glFormat, m_glType, pixels);
    int levels = 0;
    int result = 1;
    if (m_mipmapped) {
        // Each level is a smooth-scaled copy of the one before, never of this surface
        // while its own upload runs.
        CTorvelSurface levelA;
        CTorvelSurface levelB;
        CTorvelSurface* previous = this;
        CTorvelSurface* current = &levelA;
        int w = m_width / 2 > 1 ? m_width / 2 : 1;
        int h = m_height / 2 > 1 ? m_height / 2 : 1;
        for (;;) {
            result = previous->MakeScaledCopy(current, w, h);
            if (result != 1) {
                break;
            }
            std::vector<uint8_t> levelCopy;
            const void* levelPixels = UploadPixels(current, m_glFormat, m_glType, levelCopy);
            if (levelPixels == nullptr) {
                result = 7;
                break;
            }
            ++levels;
            glBindTexture(GL_TEXTURE_2D, m_texture);
            glTexSubImage2D(GL_TEXTURE_2D, levels, 0, 0, w, h, m_glFormat, m_glType, levelPixels);
            if (previous != this) {
                previous->Destroy();
            }
            if (w == 1 && h == 1) {
                break;
            }
            previous = current;
            current = current == &levelA ? &levelB : &levelA;
            w = w / 2 > 1 ? w / 2 : 1;
            h = h / 2 > 1 ? h / 2 : 1;
        }
        levelA.Destroy();
        levelB.Destroy();
    }
    ITorvelGraphicsContext* renderer =
        m_application != nullptr ? m_application->GetGraphicsContext() : nullptr;
    if (renderer != nullptr && (renderer->GetRenderer() == 1 || renderer->GetRenderer() == 2) &&
        static_cast<CTorvelGraphicsExt_GLES2*>(renderer)->HasTextureMaxLevel()) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, levels);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    m_mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_uploading = 0;
    return result == 1 ? 1 : result;
}
