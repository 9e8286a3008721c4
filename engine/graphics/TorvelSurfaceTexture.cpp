// The texture of a surface: created, uploaded after software drawing, rebuilt with its
// mip levels, deleted and recreated across a lost context.
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/graphics/TorvelSurface.h"

#include <cstring>
#include <new>
#include <vector>

namespace {
// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95 is
// 64. Zero and negative sizes are refused first.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Bytes per pixel of the upload for a format and type pair; 0 for a pair GL refuses.
int UploadBytes(unsigned format, unsigned type)
{
    if (format == TE_GL_RGB && type == TE_GL_UNSIGNED_BYTE) {
        return 3;
    }
    if (format == TE_GL_RGB && type == TE_GL_UNSIGNED_SHORT_5_6_5) {
        return 2;
    }
    if (format == TE_GL_RGBA && type == TE_GL_UNSIGNED_BYTE) {
        return 4;
    }
    if (format == TE_GL_RGBA &&
        (type == TE_GL_UNSIGNED_SHORT_4_4_4_4 || type == TE_GL_UNSIGNED_SHORT_5_5_5_1)) {
        return 2;
    }
    // CreateTexture and UpdateTexture turn this 0 into TE_ERR_UNSUPPORTED before any pixels are
    // converted, so UploadPixels does not meet a pixel size of zero.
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
    if (format == TE_GL_RGB && type == TE_GL_UNSIGNED_SHORT_5_6_5) {
        direct = pf == TE_PIXEL_RGB565;
    } else if (format == TE_GL_RGBA && type == TE_GL_UNSIGNED_BYTE) {
        direct = pf == TE_PIXEL_RGBA8888;
    } else if (format == TE_GL_RGBA) {
        direct = pf == TE_PIXEL_RGB565;
    }
    int bytes = UploadBytes(format, type);
    // WriteTexture is given no pitch, so rows must be tightly packed. An RGB565 surface 100 wide
    // goes direct at a pitch of 200; at 208 the padding would shift every following row, so it is
    // converted.
    if (direct && desc.pitch == w * bytes) {
        surface->Unlock();
        return own;
    }
    try {
        // The casts come before the multiplication, so the product is formed in size_t and not in
        // int.
        copy.resize((size_t)w * (size_t)h * (size_t)bytes);
    } catch (const std::bad_alloc&) {
        surface->Unlock();
        return nullptr;
    }
    uint8_t* out = copy.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // GetPixel yields alpha in the top byte, then red, green and blue, so the packing
            // below does not depend on the surface's own format.
            uint32_t c = surface->GetPixel(x, y);
            unsigned a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (type == TE_GL_UNSIGNED_BYTE) {
                *out++ = (uint8_t)r;
                *out++ = (uint8_t)g;
                *out++ = (uint8_t)b;
                if (format == TE_GL_RGBA) {
                    *out++ = (uint8_t)a;
                }
                continue;
            }
            uint16_t v;
            if (type == TE_GL_UNSIGNED_SHORT_4_4_4_4) {
                // Keeps the high four bits of each channel, alpha lowest: 0xFF8040C0 becomes
                // 0x84CF.
                v = (uint16_t)(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
            } else if (type == TE_GL_UNSIGNED_SHORT_5_5_5_1) {
                // Alpha shrinks to one bit, and even an alpha of 1 counts as opaque.
                v = (uint16_t)(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) |
                               (a > 0 ? 1 : 0));
            } else {
                // Green keeps six bits, red and blue five: 0xFF8040C0 becomes 0x8218.
                v = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            }
            // The packed value is stored in the machine's own byte order, which is how GL reads
            // 16-bit pixel types.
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
        return TE_ERR_MALFORMED;
    }
    // The old name must go first, since m_texture is overwritten below and the texture could no
    // longer be deleted. A call that is then refused leaves the surface without a texture.
    if (m_texture != 0) {
        DeleteTexture();
    }
    bool accepted = (glFormat == TE_GL_RGB &&
                     (glType == TE_GL_UNSIGNED_BYTE || glType == TE_GL_UNSIGNED_SHORT_5_6_5)) ||
                    (glFormat == TE_GL_RGBA && glType != TE_GL_UNSIGNED_SHORT_5_6_5 &&
                     UploadBytes(glFormat, glType) != 0);
    if (!accepted) {
        return TE_ERR_UNSUPPORTED;
    }
    ITorvelGraphicsExt* gl = ITorvelGraphicsExt::Current();
    unsigned name = gl != nullptr ? gl->NewTexture() : 0;
    if (name == 0) {
        // No GL context (no renderer): the surface keeps its pixels only, and remembers
        // the format and type for a later RecreateTexture.
        m_glFormat = glFormat;
        m_glType = glType;
        return TE_OK;
    }
    // No pixels are passed here or for the levels below; UpdateTexture sends them once the texture
    // is set up.
    gl->WriteTexture(name, 0, m_width, m_height, glFormat, glType, nullptr, true);
    if (mipmaps && IsPowerOfTwo(m_width) && IsPowerOfTwo(m_height)) {
        int w = m_width / 2;
        int h = m_height / 2;
        int level = 1;
        // Runs until both halves reach zero, holding the shorter side at 1: an 8 by 2 surface gets
        // levels of 4 by 1, 2 by 1 and 1 by 1.
        while (w > 0 || h > 0) {
            int lw = w > 1 ? w : 1;
            int lh = h > 1 ? h : 1;
            gl->WriteTexture(name, level, lw, lh, glFormat, glType, nullptr, true);
            ++level;
            w /= 2;
            h /= 2;
        }
        m_mipmapped = 1;
    }
    // These members must be set before UpdateTexture, which refuses a zero m_texture and reads the
    // format and type from the surface.
    m_texture = name;
    m_glFormat = glFormat;
    m_glType = glType;
    int result = UpdateTexture();
    // A failed upload drops the new texture but keeps the format and type, so RecreateTexture can
    // try again.
    if (result != TE_OK) {
        DeleteTexture();
    }
    return result;
}

int CTorvelSurface::CreateTextureAuto(int mipmaps)
{
    if (m_bytesPerPixel * 8 > 24) {
        return CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, mipmaps);
    }
    return CreateTexture(m_alphaPlane != nullptr ? TE_GL_RGBA : TE_GL_RGB,
                         TE_GL_UNSIGNED_SHORT_5_6_5, mipmaps);
}

int CTorvelSurface::RecreateTexture()
{
    // CreateTexture stores the format and type, even without a context. Until it has, there is
    // nothing to recreate from.
    if (m_pixels == nullptr || m_glFormat == 0 || m_glType == 0) {
        return TE_ERR_MALFORMED;
    }
    return CreateTexture(m_glFormat, m_glType, m_mipmapped);
}

void CTorvelSurface::DeleteTexture()
{
    // Without a context there is nothing to call, so the name is simply forgotten.
    ITorvelGraphicsExt* gl = ITorvelGraphicsExt::Current();
    if (m_texture != 0 && gl != nullptr) {
        gl->DeleteTexture(m_texture);
    }
    m_texture = 0;
}

int CTorvelSurface::UpdateTexture()
{
    if (m_pixels == nullptr || m_texture == 0) {
        return TE_ERR_MALFORMED;
    }
    // A nested call during an upload returns at once and reports success. Every exit after the
    // flag is set must clear it, or later updates would be skipped silently.
    if (m_uploading) {
        return TE_OK;
    }
    if (UploadBytes(m_glFormat, m_glType) == 0 ||
        (m_glFormat == TE_GL_RGBA && m_glType == TE_GL_UNSIGNED_SHORT_5_6_5)) {
        return TE_ERR_UNSUPPORTED;
    }
    ITorvelGraphicsExt* gl = ITorvelGraphicsExt::Current();
    if (gl == nullptr) {
        return TE_OK; // no context: the pixels wait for RecreateTexture
    }
    m_uploading = 1;
    // Has to outlive the WriteTexture call below, because pixels may point into it.
    std::vector<uint8_t> copy;
    const void* pixels = UploadPixels(this, m_glFormat, m_glType, copy);
    if (pixels == nullptr) {
        m_uploading = 0;
        return TE_ERR_MEMORY;
    }
    gl->WriteTexture(m_texture, 0, m_width, m_height, m_glFormat, m_glType, pixels, false);
    int levels = 0;
    int result = TE_OK;
    if (m_mipmapped) {
        // Each level is a smooth-scaled copy of the one before, never of this surface
        // while its own upload runs.
        CTorvelSurface levelA;
        CTorvelSurface levelB;
        // The two scratch surfaces take turns as source and target, so a level is never scaled
        // onto itself.
        CTorvelSurface* previous = this;
        CTorvelSurface* current = &levelA;
        int w = m_width / 2 > 1 ? m_width / 2 : 1;
        int h = m_height / 2 > 1 ? m_height / 2 : 1;
        for (;;) {
            result = previous->MakeScaledCopy(current, w, h);
            if (result != TE_OK) {
                break;
            }
            std::vector<uint8_t> levelCopy;
            const void* levelPixels = UploadPixels(current, m_glFormat, m_glType, levelCopy);
            if (levelPixels == nullptr) {
                result = TE_ERR_MEMORY;
                break;
            }
            ++levels;
            gl->WriteTexture(m_texture, levels, w, h, m_glFormat, m_glType, levelPixels, false);
            // The source is no longer needed once the next level is uploaded. This surface is the
            // first source and must keep its pixels.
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
        // Also releases what a break after a failure left behind.
        levelA.Destroy();
        levelB.Destroy();
    }
    // Runs after a failed level too, with levels counting only those uploaded; the error is still
    // returned.
    gl->SetTextureSampling(m_texture, m_mipmapped != 0, levels);
    m_uploading = 0;
    return result;
}
