#pragma once
// Text as the tests compare it: the engine's UTF-16 strings narrowed a code unit to a byte. The
// tests compare ASCII texts, for which this is exact.
#include "engine/runtime/TorvelString.h"

#include <string>

inline std::string Narrow(const char16_t* text, int length)
{
    std::string out;
    out.reserve(length > 0 ? static_cast<size_t>(length) : 0);
    for (int i = 0; i < length; ++i) out.push_back(static_cast<char>(text[i]));
    return out;
}

inline std::string Narrow(const CTorvelString& text) { return Narrow(text.Data(), text.Length()); }
