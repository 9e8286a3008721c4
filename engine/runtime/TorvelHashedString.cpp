/*
 * Computes the 32-bit hash behind name keys by mixing eight bytes per round, then the remaining
 * tail, then folding the high half into the low one. CTorvelString::Hash lays out its code units
 * as bytes and passes them through the same function.
 */
#include "engine/runtime/TorvelHashedString.h"

namespace {
constexpr uint32_t kPrime = 709607;

uint32_t Le32(const unsigned char* p)
{
    // Building the word from single bytes gives the same value on every machine and needs no
    // alignment.
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

uint32_t TorvelHashBytes(const void* bytes, unsigned length)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint32_t h = 0x811C9DC5u;
    if (!p) length = 0;
    while (length > 7) {
        const uint32_t w0 = Le32(p);
        const uint32_t w1 = Le32(p + 4);
        h = (h ^ w1 ^ ((w0 << 5) | (w0 >> 27))) * kPrime;
        p += 8;
        length -= 8;
    }
    // At most seven bytes remain, and the bits of length pick the pieces: 7 is taken as 4, 2 and
    // 1.
    if (length & 4) {
        h = (h ^ Le32(p)) * kPrime;
        p += 4;
    }
    if (length & 2) {
        h = (h ^ (p[0] | uint32_t(p[1]) << 8)) * kPrime;
        p += 2;
    }
    if (length & 1) h = (h ^ p[0]) * kPrime;
    return h ^ (h >> 16);
}

uint32_t CTorvelString::Hash() const
{
    const int length = Length();
    if (length == 0) return TorvelHashBytes(nullptr, 0);
    // The units' bytes in little-endian order, whatever the machine.
    unsigned char local[256];
    // Up to 128 units fit the local buffer; only longer strings need the heap.
    unsigned char* bytes =
        length * 2 <= static_cast<int>(sizeof local) ? local : new unsigned char[length * 2];
    for (int k = 0; k < length; ++k) {
        bytes[2 * k] = static_cast<unsigned char>(m_data[k] & 0xFF);
        bytes[2 * k + 1] = static_cast<unsigned char>(m_data[k] >> 8);
    }
    const uint32_t h = TorvelHashBytes(bytes, static_cast<unsigned>(length) * 2);
    if (bytes != local) delete[] bytes;
    return h;
}
