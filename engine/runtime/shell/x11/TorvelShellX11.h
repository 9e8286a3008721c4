#pragma once
// The X11 headers (with their macros), for the X11 backend only.
// Private to the folder.
#include "engine/runtime/shell/TorvelShellHelpers.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
