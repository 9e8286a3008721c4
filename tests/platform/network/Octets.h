/*
 * Turns hexadecimal text into raw octets and back. Parsing tolerates spacing and either case,
 * while printing is uniform: upper case, one space between octets.
 */
#pragma once
// Octet strings written as hexadecimal text ("A9 03 80 01 05") for the codec tests.
#include <cstdio>
#include <string>

inline std::string Hex(const std::string& text)
{
    std::string out;
    unsigned value = 0;
    int digits = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
        // Skipping keeps a half-read pair, so "A 9" still yields A9.
        if (d < 0) continue;
        value = value * 16 + static_cast<unsigned>(d);
        if (++digits == 2) {
            out.push_back(static_cast<char>(value));
            value = 0;
            digits = 0;
        }
    }
    return out;
}

inline std::string ToHex(const std::string& octets)
{
    std::string out;
    char piece[4];
    // Unsigned, or A9 would sign-extend and print as FFFFFFA9.
    for (unsigned char c : octets) {
        std::snprintf(piece, sizeof piece, out.empty() ? "%02X" : " %02X", c);
        out += piece;
    }
    return out;
}

inline std::string ToHex(const char* data, int size)
{
    return ToHex(std::string(data, size > 0 ? static_cast<size_t>(size) : 0));
}
