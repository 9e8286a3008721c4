#pragma once
// What the window and its graphics context are created with.

struct TorvelDisplayMode {
    int width;
    int height;
    int pixelFormat; // a pixel format code; 0 stands for 7
    int reserved;
    int windowed; // 0 full screen, 1 an ordinary window
    int flags;    // bit 31: the shell made the window; bit 5 as the caller set it
};

enum : int {
    TE_MODE_SHELL_WINDOW = (int)0x80000000u,
    TE_MODE_FLAG_20 = 0x20,
};
