#include "server/LobbyNames.h"

#include <vector>

namespace {

// The code points of well-formed UTF-8, or false.
bool Decode(const std::string& text, std::vector<char32_t>* out)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t cp = 0, least = 0;
        if (lead < 0x80)
            length = 1, cp = lead;
        else if ((lead & 0xE0) == 0xC0)
            length = 2, cp = lead & 0x1F, least = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, cp = lead & 0x0F, least = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, cp = lead & 0x07, least = 0x10000;
        else
            return false;
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (out) out->push_back(cp);
        i += length;
    }
    return true;
}

// Characters that draw nothing of their own but change what the text around shows: the
// controls (C0, DEL, C1), the direction marks, embeddings, overrides and isolates, the
// zero-width ones, the line and paragraph separators and the byte-order mark.
bool Invisible(char32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x00AD ||
           (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF;
}

bool StartsWithGuest(const std::string& name)
{
    static const char guest[] = "guest";
    if (name.size() < sizeof guest - 1) return false;
    for (size_t i = 0; i + 1 < sizeof guest; ++i)
        if ((name[i] | 0x20) != guest[i]) return false;
    return true;
}

} // namespace

bool CLobbyNames::ValidUtf8(const std::string& text) { return Decode(text, nullptr); }

std::string CLobbyNames::Refusal(const std::string& name)
{
    // Longer than any name could be in bytes: not decoded at all.
    if (name.size() > 4 * static_cast<size_t>(kMaxName)) return "too long";
    std::vector<char32_t> points;
    if (!Decode(name, &points)) return "not UTF-8";
    if (points.size() < static_cast<size_t>(kMinName)) return "too short";
    if (points.size() > static_cast<size_t>(kMaxName)) return "too long";
    for (char32_t cp : points)
        if (Invisible(cp)) return "a control or direction character";
    // The login takes every name starting so for a guest's: such an account could never
    // log in.
    if (StartsWithGuest(name)) return "a guest's name";
    return "";
}

std::string CLobbyNames::ChatLine(const std::string& text)
{
    std::string head = text.substr(0, kMaxChatLine);
    if (text.size() > kMaxChatLine) {
        // The cap may fall inside a character: cut before that character's lead byte.
        size_t lead = head.size();
        while (lead > 0 && (static_cast<unsigned char>(head[lead - 1]) & 0xC0) == 0x80) --lead;
        if (lead > 0) {
            const unsigned char first = static_cast<unsigned char>(head[lead - 1]);
            const size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
            if (lead - 1 + length > head.size()) head.resize(lead - 1);
        }
    }
    std::vector<char32_t> points;
    if (!Decode(head, &points)) return "";
    std::string out;
    for (char32_t cp : points) {
        if (Invisible(cp)) continue;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string CLobbyNames::ForLog(const std::string& text)
{
    const size_t kShown = 64;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    if (text.size() > kShown) out += "...";
    return out;
}
