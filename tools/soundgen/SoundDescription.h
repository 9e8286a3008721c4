#pragma once
// The readable description of one generated sound: its format, its length and the layers
// (tones, sweeps, notes, noise) that sound together, each with its own envelope.
#include <string>
#include <vector>

enum class SoundEncoding { Default, Pcm, ImaAdpcm, OggVorbis, Mp3 };
enum class SoundShape { Sine, Square, Saw, Triangle, Noise };

struct SoundEnvelope {
    double attack = 0.005;  // seconds to full level
    double decay = 0.0;     // seconds from full level to the sustain level
    double sustain = 1.0;   // level held until the release
    double release = 0.005; // seconds to silence at the layer's end
};

struct SoundLayer {
    SoundShape shape = SoundShape::Sine;
    double frequency = 440.0;
    double endFrequency = 0.0; // 0: no sweep
    double amplitude = 0.5;
    double start = 0.0;     // seconds
    double duration = -1.0; // seconds; negative: to the end of the sound
    double pan = 0.0;       // -1 left .. 1 right
    SoundEnvelope envelope;
};

struct SoundDescription {
    int rate = 22050;
    int channels = 1;
    int bits = 16;
    SoundEncoding encoding = SoundEncoding::Default;
    int blockAlign = 0;   // IMA ADPCM block bytes; 0 picks 256 per channel
    double quality = 0.4; // Ogg Vorbis, -0.1 .. 1
    int bitrate = 96;     // MP3, kbit/s
    double length = 1.0;  // seconds
    double volume = 1.0;
    unsigned seed = 1;
    std::vector<SoundLayer> layers;
};

// Parses the text; on failure answers false with a message naming the line.
bool ParseSoundDescription(const std::string& text, SoundDescription* out, std::string* error);
// The samples of the sound, interleaved, in -1..1.
std::vector<float> SynthesizeSound(const SoundDescription& description);
