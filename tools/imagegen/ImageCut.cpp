#include "tools/imagegen/ImageCut.h"

#include <cstdint>
#include <vector>

namespace {
// Bilinear sampling reaches one texel beside the sample point; one more keeps a drawing at
// another scale (the half-size packs draw the recipe anew) clear of the border's edge.
constexpr int kRim = 2;

struct Found {
    long area = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};
} // namespace

// The classic largest rectangle in a histogram, row by row: heights[x] counts the clear
// texels ending at the current row in column x.
ImageCut FindImageCut(const unsigned char* pixels, int width, int height, int stride)
{
    ImageCut cut;
    cut.width = width;
    cut.height = height;
    std::vector<int> heights(static_cast<size_t>(width) + 1, 0);
    std::vector<int> stack;
    Found best;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) heights[x] = (row[x] >> 24) == 0 ? heights[x] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= width; ++x) {
            const int h = x < width ? heights[x] : 0;
            while (!stack.empty() && heights[stack.back()] >= h) {
                const int tall = heights[stack.back()];
                stack.pop_back();
                const int from = stack.empty() ? 0 : stack.back() + 1;
                const long area = static_cast<long>(tall) * (x - from);
                if (area > best.area) best = {area, from, y + 1 - tall, x, y + 1};
            }
            stack.push_back(x);
        }
    }
    if (best.area == 0) return cut;
    cut.left = best.left + kRim;
    cut.top = best.top + kRim;
    cut.right = best.right - kRim;
    cut.bottom = best.bottom - kRim;
    if (cut.Empty()) cut.left = cut.top = cut.right = cut.bottom = 0;
    return cut;
}

std::string ImageCutText(const ImageCut& cut, const std::string& imageName)
{
    return "; The fully transparent middle of " + imageName +
           ", in its pixels.\n[cut]\nwidth=" + std::to_string(cut.width) +
           "\nheight=" + std::to_string(cut.height) + "\nleft=" + std::to_string(cut.left) +
           "\ntop=" + std::to_string(cut.top) + "\nright=" + std::to_string(cut.right) +
           "\nbottom=" + std::to_string(cut.bottom) + "\n";
}
