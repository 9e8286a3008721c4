// The file form of a string: a little-endian 32-bit character count, then the units.
#include "engine/runtime/TorvelString.h"

#include "engine/runtime/TorvelFile.h"

#include <new>

namespace {
// Shifting instead of copying memory fixes the byte order on any host: 0x01020304 goes out as 04
// 03 02 01.
void PutLe32(unsigned char* out, uint32_t v)
{
    for (int k = 0; k < 4; ++k) out[k] = static_cast<unsigned char>(v >> (8 * k));
}
} // namespace

int CTorvelString::WriteToFile(CTorvelFile& file) const
{
    const int length = Length();
    unsigned char head[4];
    PutLe32(head, static_cast<uint32_t>(length));
    int written = file.Write(head, 4);
    // An empty string is complete after the count of 0; m_data may be null here.
    if (length == 0) return written;
    unsigned char* bytes = new (std::nothrow) unsigned char[static_cast<size_t>(length) * 2];
    if (!bytes) return written;
    // Units go out low byte first: 0x20AC becomes AC 20.
    for (int k = 0; k < length; ++k) {
        bytes[2 * k] = static_cast<unsigned char>(m_data[k] & 0xFF);
        bytes[2 * k + 1] = static_cast<unsigned char>(m_data[k] >> 8);
    }
    written += file.Write(bytes, length * 2);
    delete[] bytes;
    return written;
}

int CTorvelString::ReadFromFile(CTorvelFile& file)
{
    // Emptied before the first read, so each early return below leaves no old text behind.
    Free();
    unsigned char head[4] = {};
    int got = file.Read(head, 4);
    if (got != 4) return got;
    const uint32_t n =
        head[0] | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    // A count beyond what a string may hold is damage, not text.
    if (n == 0 || n > static_cast<uint32_t>(TE_STRING_MAX_LENGTH)) return got;
    unsigned char* bytes = new (std::nothrow) unsigned char[static_cast<size_t>(n) * 2];
    if (!bytes) return got;
    // The limit on n keeps the byte count at 1023998 or less, well inside an int.
    const int read = file.Read(bytes, static_cast<int>(n) * 2);
    got += read > 0 ? read : 0;
    if (read == static_cast<int>(n) * 2) {
        char16_t* data = new (std::nothrow) char16_t[n + 1];
        if (data) {
            for (uint32_t k = 0; k < n; ++k)
                data[k] = static_cast<char16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
            data[n] = 0;
        }
        // The count passed on includes the zero, as m_count does; the buffer is not deleted here.
        Take(data, static_cast<int>(n) + 1);
    }
    delete[] bytes;
    return got;
}
