/*
 * Loads a whole file from the SOUND_FIXTURES folder, as bytes or as 16-bit samples in the
 * machine's byte order; a file that cannot be opened gives an empty vector.
 */
#pragma once
// Reading the generated fixtures.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(SOUND_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

inline std::vector<int16_t> ReadRawSamples(const std::string& name)
{
    const std::vector<uint8_t> bytes = ReadFixture(name);
    // An odd last byte is dropped.
    std::vector<int16_t> out(bytes.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}
