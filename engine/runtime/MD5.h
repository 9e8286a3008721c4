#pragma once
// The MD5 message digest: Init, Update any number of times, Final, then Digest.
#include <cstdint>

class CTorvelFile;
class CTorvelString;

class CMD5 {
public:
    CMD5() = default;
    ~CMD5() = default;

    void Init();
    void Update(const void* bytes, unsigned length);
    void Final();
    // The 16 digest bytes once Final has run.
    const uint8_t* Digest() const { return reinterpret_cast<const uint8_t*>(m_state); }

    void DigestBuffer(const void* bytes, unsigned length);
    // The whole stream from its first byte; returns the bytes digested.
    int DigestFile(CTorvelFile& file);
    // The units' bytes in memory order, two per character, terminator excluded.
    void DigestString(const CTorvelString& text);

    // 32 lowercase hexadecimal digits, high nibble first.
    static void DigestToHex(const uint8_t* digest, CTorvelString& result);
    static void AppendHexByte(uint8_t byte, CTorvelString& text);

private:
    void Transform(const uint8_t* block);

    uint32_t m_state[4] = {};
    uint32_t m_bitCount[2] = {}; // low word first
    uint8_t m_block[64] = {};
};
