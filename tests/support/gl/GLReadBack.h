#pragma once
// The frame in the bound framebuffer as 0xAARRGGBB pixels, top row first, and how far two
// pixels are apart.
#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// The largest difference of one colour channel between two pixels.
inline int ChannelDiff(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}

inline std::vector<uint32_t> ReadBackFrame(int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            out[static_cast<size_t>(y) * width + x] =
                0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    return out;
}
