#include "engine/runtime/MD5.h"

#include <cstring>
#include <new>

#include "engine/runtime/TorvelString.h"

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t Rotl(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

inline uint32_t Le32(const uint8_t* p) { return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

void CMD5::Init() {
    m_state[0] = 0x67452301;
    m_state[1] = 0xEFCDAB89;
    m_state[2] = 0x98BADCFE;
    m_state[3] = 0x10325476;
    m_bitCount[0] = m_bitCount[1] = 0;
}

void CMD5::Transform(const uint8_t* block) {
    uint32_t x[16];
    for (int k = 0; k < 16; ++k) x[k] = Le32(block + 4 * k);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        const int round = i >> 4;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) & 15;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
            break;
        }
        const uint32_t next = b + Rotl(a + f + kSine[i] + x[g], kShift[round][i & 3]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void CMD5::Update(const void* bytes, unsigned length) {
    if (!bytes || length == 0) return;
    const auto* in = static_cast<const uint8_t*>(bytes);
    unsigned have = (m_bitCount[0] >> 3) & 63;
    const uint32_t bitsLow = length << 3;
    m_bitCount[0] += bitsLow;
    if (m_bitCount[0] < bitsLow) ++m_bitCount[1];
    m_bitCount[1] += length >> 29;

    if (have) {
        const unsigned take = 64 - have < length ? 64 - have : length;
        std::memcpy(m_block + have, in, take);
        have += take;
        in += take;
        length -= take;
        if (have < 64) return;
        Transform(m_block);
    }
    for (; length >= 64; in += 64, length -= 64) Transform(in);
    if (length) std::memcpy(m_block, in, length);
}

void CMD5::Final() {
    uint8_t tail[72] = {0x80};
    const unsigned have = (m_bitCount[0] >> 3) & 63;
    const unsigned pad = have < 56 ? 56 - have : 120 - have;
    uint8_t count[8];
    for (int k = 0; k < 4; ++k) {
        count[k] = static_cast<uint8_t>(m_bitCount[0] >> (8 * k));
        count[4 + k] = static_cast<uint8_t>(m_bitCount[1] >> (8 * k));
    }
    const uint32_t low = m_bitCount[0], high = m_bitCount[1];
    Update(tail, pad);
    Update(count, 8);
    m_bitCount[0] = low;
    m_bitCount[1] = high;
    // Keep the words so that their bytes in memory are the digest in its byte order.
    uint8_t digest[16];
    for (int k = 0; k < 16; ++k) digest[k] = static_cast<uint8_t>(m_state[k / 4] >> (8 * (k % 4)));
    std::memcpy(m_state, digest, sizeof digest);
}

void CMD5::DigestBuffer(const void* bytes, unsigned length) {
    Init();
    Update(bytes, length);
    Final();
}

void CMD5::DigestString(const CTorvelString& text) {
    Init();
    Update(text.Data(), static_cast<unsigned>(text.Length()) * 2);
    Final();
}

void CMD5::AppendHexByte(uint8_t byte, CTorvelString& text) {
    static const char kDigits[] = "0123456789abcdef";
    text.AppendChar(static_cast<char16_t>(kDigits[byte >> 4]));
    text.AppendChar(static_cast<char16_t>(kDigits[byte & 15]));
}

void CMD5::DigestToHex(const uint8_t* digest, CTorvelString& result) {
    static const char kDigits[] = "0123456789abcdef";
    char text[33];
    for (int k = 0; k < 16; ++k) {
        text[2 * k] = kDigits[digest[k] >> 4];
        text[2 * k + 1] = kDigits[digest[k] & 15];
    }
    text[32] = 0;
    result.AssignChars(text);
}

void CTorvelString::HashMD5() {
    const int length = Length();
    unsigned char* bytes = length ? new (std::nothrow) unsigned char[length] : nullptr;
    if (length && !bytes) {
        Free();
        return;
    }
    for (int k = 0; k < length; ++k) bytes[k] = static_cast<unsigned char>(m_data[k] & 0xFF);
    CMD5 md5;
    md5.DigestBuffer(bytes, static_cast<unsigned>(length));
    delete[] bytes;
    CMD5::DigestToHex(md5.Digest(), *this);
}
