/*
 * Makes a surface of the given size filled with one colour, opaque black by default; the static
 * host serves each call and outlives the tests.
 */
#pragma once
// Software surfaces for the widget tests, in ARGB8888.
#include <gtest/gtest.h>
#include "engine/graphics/TorvelSurface.h"
#include "tests/support/FakeUIServices.h"

inline CTorvelSurface* NewSurface(int w, int h, uint32_t fill = 0xff000000u)
{
    static FakeGraphicsHost host(TE_PIXEL_ARGB8888);
    CTorvelSurface* s = new CTorvelSurface;
    TorvelSurfaceDesc desc = {w, h, 0, 6, 0, 0};
    EXPECT_EQ(s->Create(&host, &desc), TE_OK);
    EXPECT_EQ(s->Fill(fill, nullptr), TE_OK);
    return s;
}
