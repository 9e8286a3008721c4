/*
 * Gives the storage size of one pixel, with 0 as the testable answer for TE_PIXEL_SCREEN and
 * unknown values.
 */
#include "engine/graphics/TorvelPixelFormat.h"

int TorvelBytesPerPixel(int format)
{
    switch (format) {
    case TE_PIXEL_PALETTE: return 1;
    case TE_PIXEL_RGB444:
    case TE_PIXEL_RGB555:
    case TE_PIXEL_RGB565: return 2;
    case TE_PIXEL_RGB888: return 3;
    case TE_PIXEL_ARGB8888:
    case TE_PIXEL_RGBA8888: return 4;
    default: return 0;
    }
}
