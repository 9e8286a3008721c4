// soundgen DESCRIPTION OUTPUT [--raw RAW]
// Makes one sound from its description. The encoding is the description's "encoding" line,
// else the output's extension: .wav PCM, .ogg Ogg Vorbis, .mp3 MP3. --raw also writes the
// generated samples as signed 16-bit little-endian PCM, for comparing decoders against.
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "SoundDescription.h"
#include "SoundWriters.h"

namespace {

bool EndsWith(const std::string& s, const std::string& tail)
{
    // The size test comes first because the unsigned subtraction would wrap for a string shorter
    // than the tail. The comparison is case sensitive, so ".OGG" does not match ".ogg".
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    // A failed open leaves the stream in a failed state, which the write keeps, so the one test at
    // the end covers both.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    // --raw is accepted in third place only, and with its file name. Wrong usage answers 2, which
    // sets it apart from a failed run.
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--raw")) {
        std::fprintf(stderr, "usage: soundgen DESCRIPTION OUTPUT [--raw RAW]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "soundgen: cannot read %s\n", argv[1]);
        return EXIT_FAILURE;
    }
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SoundDescription d;
    std::string error;
    if (!ParseSoundDescription(text, &d, &error)) {
        std::fprintf(stderr, "soundgen: %s: %s\n", argv[1], error.c_str());
        return EXIT_FAILURE;
    }
    const std::string output = argv[2];
    // A description that names an encoding wins over the extension. IMA ADPCM can be chosen in the
    // description alone, and an unknown extension falls back to PCM.
    if (d.encoding == SoundEncoding::Default)
        d.encoding = EndsWith(output, ".ogg")   ? SoundEncoding::OggVorbis
                     : EndsWith(output, ".mp3") ? SoundEncoding::Mp3
                                                : SoundEncoding::Pcm;

    const std::vector<float> samples = SynthesizeSound(d);
    // Made for Ogg Vorbis too, though that encoder takes the floats, because --raw writes these
    // values whatever the encoding.
    const std::vector<int16_t> pcm = QuantizeSamples(samples);
    std::vector<uint8_t> bytes;
    switch (d.encoding) {
    case SoundEncoding::ImaAdpcm: bytes = EncodeImaAdpcmWave(d, pcm); break;
    case SoundEncoding::OggVorbis: bytes = EncodeOggVorbis(d, samples, &error); break;
    case SoundEncoding::Mp3: bytes = EncodeMp3(d, pcm, &error); break;
    default: bytes = EncodePcmWave(d, pcm); break;
    }
    // Empty bytes are the failure signal. The two wave writers take no error string: they produce
    // headers even for a sound of no samples.
    if (bytes.empty()) {
        std::fprintf(stderr, "soundgen: %s: %s\n", argv[1], error.c_str());
        return EXIT_FAILURE;
    }
    if (!WriteFile(output, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", output.c_str());
        return EXIT_FAILURE;
    }
    // Written after the main output, so a failure here leaves a finished OUTPUT file behind.
    if (argc == 5 && !WriteFile(argv[4], pcm.data(), pcm.size() * sizeof(int16_t))) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", argv[4]);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
