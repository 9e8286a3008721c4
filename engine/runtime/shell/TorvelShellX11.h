#pragma once
// Private to the shell: the X11 headers (with their macros) and small helpers of the
// shell's own sources.
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/shell/TorvelServices.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

// The text narrowed to 8 bits, of any length.
std::string TorvelShellNarrow(const CTorvelString& text);

// GTK's start without ending the process when there is no display; 1 when it started.
int TorvelShellInitToolkit();
