#pragma once
// The MD5 digests the server hands out and keeps: the hexadecimal form of pack digests,
// login responses and stored verifiers, and the raw 16 bytes that data-pack lists carry.
#include <string>

class CLobbyDigest {
public:
    // 32 lowercase hexadecimal digits.
    static std::string Md5Hex(const std::string& bytes);
    // The 16 digest bytes.
    static std::string Md5(const std::string& bytes);
};
