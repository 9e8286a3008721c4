#pragma once
// Text as the tests compare it: the engine's UTF-16 strings (and the wide names the game lists)
// as UTF-8, a code unit at a time as the engine's own ToUtf8 writes them. For the ASCII texts
// most tests compare this is a code unit to a byte; texts beyond ASCII compare with UTF-8
// literals. Embedded zeros are kept.
#include "engine/runtime/TorvelString.h"

#include <string>

inline void AppendUtf8(std::string& out, unsigned unit)
{
    if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | ((unit >> 12) & 0x0F)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

inline std::string Narrow(const char16_t* text, int length)
{
    std::string out;
    out.reserve(length > 0 ? static_cast<size_t>(length) : 0);
    for (int i = 0; i < length; ++i) AppendUtf8(out, text[i]);
    return out;
}

inline std::string Narrow(const CTorvelString& text) { return Narrow(text.Data(), text.Length()); }

// A zero-ended wide text, as the game's tables of names hold them.
inline std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text) AppendUtf8(out, static_cast<unsigned>(*text) & 0xFFFF);
    return out;
}
