#pragma once
// Private to the shell: small helpers its sources and its window backend share.
#include "engine/runtime/TorvelString.h"

#include <string>

// The text narrowed to 8 bits, of any length.
std::string TorvelShellNarrow(const CTorvelString& text);

// GTK's start without ending the process when there is no display; 1 when it started.
int TorvelShellInitToolkit();
