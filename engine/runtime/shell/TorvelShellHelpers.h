#pragma once
// Small helpers that the shell's sources and its window backend share.
// Private to the folder.
#include "engine/runtime/TorvelString.h"

#include <string>

// The text narrowed to 8 bits, of any length.
std::string TorvelShellNarrow(const CTorvelString& text);

// GTK's start without ending the process when there is no display; 1 when it started.
int TorvelShellInitToolkit();
