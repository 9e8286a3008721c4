#pragma once
// The bottom layer reaching up a layer, which the layout table does not let it.
#include "platform/ui/UpperLayer.h"
