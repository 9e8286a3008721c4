#pragma once
// Private to the X11 backend: the X11 headers (with their macros).
#include "engine/runtime/shell/TorvelShellHelpers.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
