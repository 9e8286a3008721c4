#pragma once
// The curve registry's table: hashed curve name to the function that makes a curve. The
// curves themselves belong to the UI toolkit; the runtime only keeps their creators.
#include "engine/runtime/TorvelHashedString.h"
#include "engine/runtime/TorvelSortedMap.h"

class IEasingCurve;

// Takes a parameter count and up to eight parameters; returns a new curve owned by the
// caller, or null.
using TorvelEasingCurveCreator = IEasingCurve* (*)(int paramCount, const float* params);

class CEasingCurveMap : public CTorvelSortedMap<CTorvelHashedString, TorvelEasingCurveCreator> {};
