#pragma once
// Encoders of generated samples into the sound files the engine reads and plays.
#include <cstdint>
#include <string>
#include <vector>

#include "SoundDescription.h"

// Samples in -1..1 as signed 16-bit values.
std::vector<int16_t> QuantizeSamples(const std::vector<float>& samples);

// Each writer answers the file's bytes, or an empty vector with the reason in error.
std::vector<uint8_t> EncodePcmWave(const SoundDescription& d, const std::vector<int16_t>& samples);
std::vector<uint8_t> EncodeImaAdpcmWave(const SoundDescription& d,
                                        const std::vector<int16_t>& samples);
std::vector<uint8_t> EncodeOggVorbis(const SoundDescription& d, const std::vector<float>& samples,
                                     std::string* error);
std::vector<uint8_t> EncodeMp3(const SoundDescription& d, const std::vector<int16_t>& samples,
                               std::string* error);
