/*
 * Creates the surface in its constructor and reports a failed Create through EXPECT_EQ.
 */
#include "tests/engine/graphics/TestSurface.h"

#include <gtest/gtest.h>

TestSurface::TestSurface(ITorvelGraphicsHost* host, int w, int h, int format, int flags)
{
    TorvelSurfaceDesc desc = {w, h, 0, format, flags, 0};
    EXPECT_EQ(Create(host, &desc), TE_OK);
}
