#include "tests/engine/graphics/TestSurface.h"

TestSurface::TestSurface(ITorvelGraphicsHost* host, int w, int h, int format, int flags)
{
    TorvelSurfaceDesc desc = {w, h, 0, format, flags, 0};
    Create(host, &desc);
}
