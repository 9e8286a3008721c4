#pragma once
// Reads the lobby's received elements: an element's integer, its text, and the
// integers of a list of 02 items.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace LobbyFields {
inline int64_t IntOf(const std::map<int, std::string>& e, int n, int64_t otherwise = 0)
{
    auto it = e.find(n);
    if (it == e.end() || it->second.empty() || it->second.size() > 8) return otherwise;
    int64_t v = static_cast<signed char>(it->second[0]);
    for (size_t i = 1; i < it->second.size(); ++i)
        v = (v << 8) | static_cast<unsigned char>(it->second[i]);
    return v;
}

inline std::string StrOf(const std::map<int, std::string>& e, int n)
{
    auto it = e.find(n);
    return it == e.end() ? std::string() : it->second;
}

// The integers of a constructed list of 02 items.
inline std::vector<int> IntsOf(const std::string& content)
{
    std::vector<int> out;
    size_t pos = 0;
    while (pos + 2 <= content.size() && content[pos] == 0x02) {
        size_t n = static_cast<unsigned char>(content[pos + 1]);
        if (pos + 2 + n > content.size() || n == 0 || n > 4) break;
        int v = static_cast<signed char>(content[pos + 2]);
        for (size_t i = 1; i < n; ++i)
            v = (v << 8) | static_cast<unsigned char>(content[pos + 2 + i]);
        out.push_back(v);
        pos += 2 + n;
    }
    return out;
}

} // namespace LobbyFields
