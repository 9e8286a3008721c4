/*
 * Converts between 16-bit code units and UTF-8 octets, keeping no state and allocating nothing:
 * the caller supplies the output buffer. The encoder takes each unit alone, so a surrogate pair
 * leaves as two three-octet forms, which the decoder turns back into the same two units.
 */
#include "platform/network/Utf8Text.h"

// One unit gives at most three octets, so 3 * n octets of room suffice; 0x20AC becomes E2 82 AC.
int Utf8FromUnits(const char16_t* units, int n, char* out)
{
    int size = 0;
    for (int i = 0; i < n; ++i) {
        unsigned u = units[i];
        if (u < 0x80) {
            if (out) out[size] = static_cast<char>(u);
            size += 1;
        } else if (u < 0x800) {
            if (out) {
                out[size] = static_cast<char>(0xC0 | (u >> 6));
                out[size + 1] = static_cast<char>(0x80 | (u & 0x3F));
            }
            size += 2;
        } else {
            if (out) {
                out[size] = static_cast<char>(0xE0 | (u >> 12));
                out[size + 1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                out[size + 2] = static_cast<char>(0x80 | (u & 0x3F));
            }
            size += 3;
        }
    }
    return size;
}

int Utf8ToUnits(const char* in, int n, char16_t* out)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
    int count = 0;
    int i = 0;
    while (i < n) {
        unsigned o = p[i];
        int extra;
        unsigned code;
        if (o >= 0xF8) {
            out[count++] = 0xFFFD;
            ++i;
            continue;
        } else if (o >= 0xF0) {
            extra = 3;
            code = o & 0x07;
        } else if (o >= 0xE0) {
            extra = 2;
            code = o & 0x0F;
        } else if (o >= 0xC0) {
            extra = 1;
            code = o & 0x1F;
        } else {
            // Plain characters, and lone continuation octets as the peers read them.
            unsigned unit = o & 0x7F;
            // 0xA9 is stored as 0x29, while 0x80 masks to zero and is dropped.
            if (unit) out[count++] = static_cast<char16_t>(unit);
            ++i;
            continue;
        }
        // The form's last octet sits at i + extra, which must be below n before the loop below
        // reads it.
        if (i + extra >= n) {
            out[count++] = 0xFFFD;
            break;
        }
        for (int k = 1; k <= extra; ++k) code = (code << 6) | (p[i + k] & 0x3F);
        i += extra + 1;
        if (code >= 0x10000 && code <= 0x10FFFF) {
            // F0 9F 98 80 gives 0x1F600; less 0x10000 that is 0xF600, stored as D83D DE00.
            code -= 0x10000;
            out[count++] = static_cast<char16_t>(0xD800 | (code >> 10));
            out[count++] = static_cast<char16_t>(0xDC00 | (code & 0x3FF));
        } else if (code > 0xFFFF) {
            out[count++] = 0xFFFD;
        } else if (code) {
            out[count++] = static_cast<char16_t>(code);
        }
    }
    return count;
}
