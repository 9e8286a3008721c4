/*
 * Computes MD5 digests over buffers, strings and streams. Input of any length is cut into 64-byte
 * blocks: Update keeps a partial block in m_block and runs Transform on each full one, which folds
 * it into the four state words. Final pads the message, appends its bit count and leaves the
 * digest in the state. Init must come before the first Update and again before the object is
 * reused, since Final overwrites the state.
 */
#include "engine/runtime/MD5.h"

#include <bit>
#include <cstring>
#include <new>

#include "engine/runtime/MD5File.h"
#include "engine/runtime/TorvelString.h"

namespace {

// One constant per step: Transform adds entry n in its step n, counted from 0. The order matters
// as much as the values.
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

// Each round function is split so that the part that does not wait for b is summed first;
// the dependency chain through b, which bounds the speed, is then as short as it can be.
// G's two terms never share a bit, so adding them is the same as or-ing them.
inline uint32_t Rotate(uint32_t a, int s) { return (a << s) | (a >> (32 - s)); }

// Bit by bit, b chooses between c and d: where b is 1 the expression reduces to c, where it is 0
// to d.
inline void StepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xt, int s)
{
    a += xt;
    a += d ^ (b & (c ^ d));
    // Transform passes shifts from 4 to 23, so neither shift in Rotate reaches 32, which would be
    // undefined.
    a = b + Rotate(a, s);
}

// Here d does the choosing: b where its bit is 1, c where it is 0.
inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xt, int s)
{
    a += xt;
    a += c & ~d;
    a += b & d;
    a = b + Rotate(a, s);
}

// Each result bit is the parity of the three input bits.
inline void StepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xt, int s)
{
    a += xt;
    a += b ^ (c ^ d);
    a = b + Rotate(a, s);
}

inline void StepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xt, int s)
{
    a += xt;
    a += c ^ (b | ~d);
    a = b + Rotate(a, s);
}

// MD5 reads words low byte first: bytes 01 02 03 04 give 0x04030201 on either kind of machine. The
// memcpy allows an unaligned p, which Update can pass when it hashes straight from the caller's
// buffer.
inline uint32_t Le32(const uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// The constructor only zeroes the state, so without these starting words the result would not be
// an MD5 digest.
void CMD5::Init()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xEFCDAB89;
    m_state[2] = 0x98BADCFE;
    m_state[3] = 0x10325476;
    m_bitCount[0] = m_bitCount[1] = 0;
}

// Reads exactly 64 bytes. The 64 steps form four rounds of 16, and the roles of a, b, c and d
// shift by one place per step, returning to their start after four.
void CMD5::Transform(const uint8_t* block)
{
    uint32_t x[16];
    for (int k = 0; k < 16; ++k) x[k] = Le32(block + 4 * k);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    StepF(a, b, c, d, x[0] + kSine[0], 7);
    StepF(d, a, b, c, x[1] + kSine[1], 12);
    StepF(c, d, a, b, x[2] + kSine[2], 17);
    StepF(b, c, d, a, x[3] + kSine[3], 22);
    StepF(a, b, c, d, x[4] + kSine[4], 7);
    StepF(d, a, b, c, x[5] + kSine[5], 12);
    StepF(c, d, a, b, x[6] + kSine[6], 17);
    StepF(b, c, d, a, x[7] + kSine[7], 22);
    StepF(a, b, c, d, x[8] + kSine[8], 7);
    StepF(d, a, b, c, x[9] + kSine[9], 12);
    StepF(c, d, a, b, x[10] + kSine[10], 17);
    StepF(b, c, d, a, x[11] + kSine[11], 22);
    StepF(a, b, c, d, x[12] + kSine[12], 7);
    StepF(d, a, b, c, x[13] + kSine[13], 12);
    StepF(c, d, a, b, x[14] + kSine[14], 17);
    StepF(b, c, d, a, x[15] + kSine[15], 22);
    // The second round starts at word 1 and moves on by 5, modulo 16: 1, 6, 11, 0.
    StepG(a, b, c, d, x[1] + kSine[16], 5);
    StepG(d, a, b, c, x[6] + kSine[17], 9);
    StepG(c, d, a, b, x[11] + kSine[18], 14);
    StepG(b, c, d, a, x[0] + kSine[19], 20);
    StepG(a, b, c, d, x[5] + kSine[20], 5);
    StepG(d, a, b, c, x[10] + kSine[21], 9);
    StepG(c, d, a, b, x[15] + kSine[22], 14);
    StepG(b, c, d, a, x[4] + kSine[23], 20);
    StepG(a, b, c, d, x[9] + kSine[24], 5);
    StepG(d, a, b, c, x[14] + kSine[25], 9);
    StepG(c, d, a, b, x[3] + kSine[26], 14);
    StepG(b, c, d, a, x[8] + kSine[27], 20);
    StepG(a, b, c, d, x[13] + kSine[28], 5);
    StepG(d, a, b, c, x[2] + kSine[29], 9);
    StepG(c, d, a, b, x[7] + kSine[30], 14);
    StepG(b, c, d, a, x[12] + kSine[31], 20);
    // The third round starts at word 5 and moves on by 3, modulo 16.
    StepH(a, b, c, d, x[5] + kSine[32], 4);
    StepH(d, a, b, c, x[8] + kSine[33], 11);
    StepH(c, d, a, b, x[11] + kSine[34], 16);
    StepH(b, c, d, a, x[14] + kSine[35], 23);
    StepH(a, b, c, d, x[1] + kSine[36], 4);
    StepH(d, a, b, c, x[4] + kSine[37], 11);
    StepH(c, d, a, b, x[7] + kSine[38], 16);
    StepH(b, c, d, a, x[10] + kSine[39], 23);
    StepH(a, b, c, d, x[13] + kSine[40], 4);
    StepH(d, a, b, c, x[0] + kSine[41], 11);
    StepH(c, d, a, b, x[3] + kSine[42], 16);
    StepH(b, c, d, a, x[6] + kSine[43], 23);
    StepH(a, b, c, d, x[9] + kSine[44], 4);
    StepH(d, a, b, c, x[12] + kSine[45], 11);
    StepH(c, d, a, b, x[15] + kSine[46], 16);
    StepH(b, c, d, a, x[2] + kSine[47], 23);
    // The last round starts at word 0 and moves on by 7, modulo 16.
    StepI(a, b, c, d, x[0] + kSine[48], 6);
    StepI(d, a, b, c, x[7] + kSine[49], 10);
    StepI(c, d, a, b, x[14] + kSine[50], 15);
    StepI(b, c, d, a, x[5] + kSine[51], 21);
    StepI(a, b, c, d, x[12] + kSine[52], 6);
    StepI(d, a, b, c, x[3] + kSine[53], 10);
    StepI(c, d, a, b, x[10] + kSine[54], 15);
    StepI(b, c, d, a, x[1] + kSine[55], 21);
    StepI(a, b, c, d, x[8] + kSine[56], 6);
    StepI(d, a, b, c, x[15] + kSine[57], 10);
    StepI(c, d, a, b, x[6] + kSine[58], 15);
    StepI(b, c, d, a, x[13] + kSine[59], 21);
    StepI(a, b, c, d, x[4] + kSine[60], 6);
    StepI(d, a, b, c, x[11] + kSine[61], 10);
    StepI(c, d, a, b, x[2] + kSine[62], 15);
    StepI(b, c, d, a, x[9] + kSine[63], 21);
    // Adding to the old state chains the blocks, so the digest depends on all of them and on their
    // order.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void CMD5::Update(const void* bytes, unsigned length)
{
    if (!bytes || length == 0) return;
    const auto* in = static_cast<const uint8_t*>(bytes);
    // The bytes waiting in m_block are not stored separately; they follow from the bit count
    // modulo 64 bytes.
    unsigned have = (m_bitCount[0] >> 3) & 63;
    const uint32_t bitsLow = length << 3;
    m_bitCount[0] += bitsLow;
    // An unsigned sum smaller than what was added has wrapped, so one is carried. The three bits
    // lost by the shift above are added from length >> 29.
    if (m_bitCount[0] < bitsLow) ++m_bitCount[1];
    m_bitCount[1] += length >> 29;

    // Tops up the waiting block first. With 60 bytes held and 10 arriving, 4 complete the block
    // and the other 6 start the next one.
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
    // No partial block is waiting at this point, so the rest goes to the start of m_block.
    if (length) std::memcpy(m_block, in, length);
}

void CMD5::Final()
{
    uint8_t tail[72] = {0x80};
    const unsigned have = (m_bitCount[0] >> 3) & 63;
    // Pads to 56 bytes modulo 64, leaving 8 for the count. With 55 held one byte is enough; with
    // 56 it takes 64, the longest case, which tail can hold.
    const unsigned pad = have < 56 ? 56 - have : 120 - have;
    uint8_t count[8];
    for (int k = 0; k < 4; ++k) {
        count[k] = static_cast<uint8_t>(m_bitCount[0] >> (8 * k));
        count[4 + k] = static_cast<uint8_t>(m_bitCount[1] >> (8 * k));
    }
    // Update counts the padding too, so the message's own bit count is saved here and put back
    // afterwards.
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

void CMD5::DigestBuffer(const void* bytes, unsigned length)
{
    Init();
    Update(bytes, length);
    Final();
}

int CMD5::DigestFile(CTorvelFile& file) { return TorvelMD5DigestFile(*this, file); }

void CMD5::DigestString(const CTorvelString& text)
{
    Init();
    // Each character counts as two bytes, whereas HashMD5 hashes only the low byte of each.
    Update(text.Data(), static_cast<unsigned>(text.Length()) * 2);
    Final();
}

void CMD5::AppendHexByte(uint8_t byte, CTorvelString& text)
{
    static const char kDigits[] = "0123456789abcdef";
    text.AppendChar(static_cast<char16_t>(kDigits[byte >> 4]));
    text.AppendChar(static_cast<char16_t>(kDigits[byte & 15]));
}

void CMD5::DigestToHex(const uint8_t* digest, CTorvelString& result)
{
    static const char kDigits[] = "0123456789abcdef";
    char text[33];
    for (int k = 0; k < 16; ++k) {
        text[2 * k] = kDigits[digest[k] >> 4];
        text[2 * k + 1] = kDigits[digest[k] & 15];
    }
    // AssignChars gets no length, so the text must end in a zero.
    text[32] = 0;
    result.AssignChars(text);
}

// Replaces the string with the hexadecimal digest of its characters' low bytes. An empty string is
// hashed as an empty message; if the buffer cannot be allocated, the string is freed and gets no
// digest.
void CTorvelString::HashMD5()
{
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
