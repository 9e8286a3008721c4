#pragma once
// The engine's named plain-array instances. They add nothing to CTorvelArray; being
// classes, they can be declared ahead.
#include <cstdint>

#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelString.h"

class CTorvelIntArray : public CTorvelArray<int32_t> {};
class CTorvelFloatArray : public CTorvelArray<float> {};
class CTorvelCharArray : public CTorvelArray<char> {};
// New slots hold empty strings.
class CTorvelStringArray : public CTorvelArray<CTorvelString> {};
