#pragma once
// Counts the OpenGL ES calls a program makes: every function listed in
// thornet_count_gl_calls (cmake/Thornet.cmake) reaches GL through a counting wrapper.

// The calls counted so far.
long GLCallCount();
