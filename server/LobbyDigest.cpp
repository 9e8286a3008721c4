/*
 * Hashes a byte string in one call to 16 raw bytes, from which the hexadecimal form is spelled
 * out.
 */
#include "server/LobbyDigest.h"

#include "engine/runtime/MD5.h"

std::string CLobbyDigest::Md5(const std::string& bytes)
{
    CMD5 md5;
    md5.DigestBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(md5.Digest()), 16);
}

std::string CLobbyDigest::Md5Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so that the shift cannot give a negative index: 0xAF gives 10 and 15, "af".
    for (unsigned char byte : Md5(bytes)) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out;
}
