#pragma once
// A surface made and destroyed with the test, over the shared fake graphics host.
#include "engine/graphics/TorvelSurface.h"
#include "tests/support/FakeGraphicsHost.h"

class TestSurface : public CTorvelSurface {
public:
    TestSurface(ITorvelGraphicsHost* host, int w, int h, int format, int flags = 0);
    ~TestSurface() override { Destroy(); }
};
