// The software screen over X shared memory, used once the renderer is gone.
#include "engine/runtime/Rect.h"
#include "tests/engine/runtime/shell/support/XTestDriver.h"

#include <gtest/gtest.h>
// after gtest: Xlib defines None and Bool as macros
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {
// The pixel X shows in the window at (x, y), as the server's 32-bit word.
unsigned long ServerPixel(unsigned long window, int x, int y)
{
    Display* dpy = XOpenDisplay(nullptr);
    XImage* image = XGetImage(dpy, window, x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long pixel = image != nullptr ? XGetPixel(image, 0, 0) : 0xDEADBEEF;
    if (image != nullptr) {
        XDestroyImage(image);
    }
    XCloseDisplay(dpy);
    return pixel;
}
} // namespace

TEST(SoftwareScreen, FramesArePresentedThroughSharedMemoryAndFollowResizes)
{
    CRecordingShellApplication app;
    TorvelDisplayMode mode;
    app.GetDefaultMode(mode);
    ASSERT_EQ(app.CreateWindow(0, &mode), 1);
    app.Shutdown(); // the renderer goes with it; the next window gets the software screen
    TorvelDisplayMode windowed{640, 360, 0, 0, 1, 0};
    ASSERT_EQ(app.CreateWindow(0, &windowed), 1);
    ITorvelGraphicsContext* screen = app.GetGraphicsContext();
    ASSERT_EQ(screen->GetRenderer(), 0);
    EXPECT_EQ(screen->GetWidth(), 640);
    EXPECT_EQ(screen->GetHeight(), 360);
    EXPECT_EQ(app.GetScreenFormat(), 7);

    app.onRender = [](CRecordingShellApplication& a) {
        CRect r{10, 10, 20, 20};
        EXPECT_EQ(a.GetGraphicsContext()->Fill(0xFF000000, nullptr), TE_OK);
        EXPECT_EQ(a.GetGraphicsContext()->Fill(0xFF112233, &r), TE_OK);
    };
    app.Tick(); // renders and presents
    unsigned long win = app.GetWindow();
    // pixel format 7 keeps the bytes R, G, B, A; the server reads them as its own pixel
    uint32_t c = 0xFF112233;
    uint8_t bytes[4] = {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c, (uint8_t)(c >> 24)};
    uint32_t word;
    memcpy(&word, bytes, 4);
    EXPECT_EQ(ServerPixel(win, 15, 15) & 0xFFFFFF, word & 0xFFFFFF);
    EXPECT_EQ(ServerPixel(win, 30, 30) & 0xFFFFFF, 0u);

    // a resize lays the surface over a new segment of the new size
    app.OnResize(320, 200); // the window itself is still 640 x 360
    CXTestDriver driver;
    Display* dpy = app.GetDisplay();
    XResizeWindow(dpy, win, 320, 200);
    PumpEventsUntil(app, [&] { return app.GetClientRect().right == 320; });
    EXPECT_EQ(app.GetGraphicsContext()->GetWidth(), 320);
    EXPECT_EQ(app.GetGraphicsContext()->GetHeight(), 200);
    app.Tick();
    EXPECT_EQ(ServerPixel(win, 15, 15) & 0xFFFFFF, word & 0xFFFFFF);
    app.Close();
    EXPECT_EQ(app.GetWindow(), 0u);
}
