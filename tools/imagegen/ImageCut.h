#pragma once
// The fully transparent middle of an image: the largest rectangle of texels with alpha 0,
// less a rim that a filtering sampler may reach into from the drawn texels beside it. A
// drawing of a mostly transparent full-screen layer may leave that rectangle out and blend
// only the border around it, with the same picture.
#include <string>

struct ImageCut {
    int width = 0, height = 0;                    // the image's own size
    int left = 0, top = 0, right = 0, bottom = 0; // the clear rectangle, right and bottom excluded
    bool Empty() const { return right <= left || bottom <= top; }
};

// The clear rectangle of premultiplied ARGB32 pixels (rows `stride` bytes apart).
ImageCut FindImageCut(const unsigned char* pixels, int width, int height, int stride);

// The cut as ini text the game reads beside the image ("slime.png" -> "slime.cut").
std::string ImageCutText(const ImageCut& cut, const std::string& imageName);
