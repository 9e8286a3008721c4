#pragma once
// The upper layer using the one below, as the table lets it.
#include "engine/runtime/LowerLayer.h"
