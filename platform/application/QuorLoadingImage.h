#pragma once
// The 56 x 56 picture of the loading screen, an encoded image built into the program.
#include <cstddef>
#include <cstdint>

extern const uint8_t g_quorLoadingImage[];
extern const size_t g_quorLoadingImageSize;
