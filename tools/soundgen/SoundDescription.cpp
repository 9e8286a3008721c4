/*
 * Turns description text into a SoundDescription and mixes its layers into interleaved float
 * samples. ParseSoundDescription feeds the lines one by one to ParseLine, which changes a setting
 * of the sound, changes the running envelope or appends a layer. The running envelope lives as
 * long as one parse and is copied into a layer when its line is read, so an envelope line affects
 * the layers below it and not those above. SynthesizeSound does no checks of its own: it counts on
 * the channel, rate and length limits tested at the end of parsing.
 */
#include "SoundDescription.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// The whole word must be consumed, so "3x" is refused, as are "inf" and "nan". On failure *out
// keeps its old value.
bool Number(const std::string& word, double* out)
{
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != 0 || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool ParseShape(const std::string& word, SoundShape* out)
{
    // Noise is absent here: that shape comes from the line's leading word, not from a shape
    // option.
    static const std::map<std::string, SoundShape> shapes = {{"sine", SoundShape::Sine},
                                                             {"square", SoundShape::Square},
                                                             {"saw", SoundShape::Saw},
                                                             {"triangle", SoundShape::Triangle}};
    const auto it = shapes.find(word);
    if (it == shapes.end()) return false;
    *out = it->second;
    return true;
}

// "key value" pairs after a layer's leading words.
bool ParseLayerOptions(std::istringstream& in, SoundLayer* layer, std::string* error)
{
    std::string key;
    // The stream stands just after the leading words, so for "tone 440 to 880 amp 0.3" the first
    // pair is "to 880". A repeated key overwrites the earlier value. On failure the layer may be
    // half filled, and the caller drops it.
    while (in >> key) {
        std::string value;
        if (!(in >> value)) {
            *error = "'" + key + "' needs a value";
            return false;
        }
        double v = 0;
        // Handled ahead of the numeric keys because its value is a word, which Number would
        // refuse.
        if (key == "shape") {
            if (!ParseShape(value, &layer->shape)) {
                *error = "unknown shape '" + value + "'";
                return false;
            }
            continue;
        }
        // The value is converted before the key is looked up, so an unknown key with a word as its
        // value is reported as a bad number.
        if (!Number(value, &v)) {
            *error = "'" + value + "' is not a number";
            return false;
        }
        if (key == "to")
            layer->endFrequency = v;
        else if (key == "amp")
            layer->amplitude = v;
        else if (key == "from")
            layer->start = v;
        else if (key == "for")
            layer->duration = v;
        else if (key == "pan")
            layer->pan = v;
        else if (key == "attack")
            layer->envelope.attack = v;
        else if (key == "decay")
            layer->envelope.decay = v;
        else if (key == "sustain")
            layer->envelope.sustain = v;
        else if (key == "release")
            layer->envelope.release = v;
        else {
            *error = "unknown option '" + key + "'";
            return false;
        }
    }
    return true;
}

bool ParseLine(const std::string& line, SoundDescription* d, SoundEnvelope* envelope,
               std::string* error)
{
    std::istringstream in(line);
    std::string word;
    // Extraction skips leading white space, so an indented # is a comment too, and the CR left by
    // a CR LF line end does no harm.
    if (!(in >> word) || word[0] == '#') return true;
    auto number = [&](double* out) {
        std::string value;
        if (!(in >> value) || !Number(value, out)) {
            *error = "'" + word + "' needs a number";
            return false;
        }
        return true;
    };
    double v = 0;
    if (word == "tone" || word == "noise" || word == "note") {
        SoundLayer layer;
        // A copy, so the layer's own attack, decay, sustain and release options leave the running
        // envelope as it was.
        layer.envelope = *envelope;
        if (word == "noise") {
            layer.shape = SoundShape::Noise;
        } else if (word == "note") {
            // note START LENGTH FREQUENCY: a music loop's event.
            if (!number(&layer.start) || !number(&layer.duration) || !number(&layer.frequency))
                return false;
        } else if (!number(&layer.frequency)) {
            return false;
        }
        if (!ParseLayerOptions(in, &layer, error)) return false;
        d->layers.push_back(layer);
        return true;
    }
    // Takes four numbers in the order attack, decay, sustain, release, and stops at the first that
    // is missing or bad.
    if (word == "envelope")
        return number(&envelope->attack) && number(&envelope->decay) &&
               number(&envelope->sustain) && number(&envelope->release);
    if (word == "encoding") {
        static const std::map<std::string, SoundEncoding> kinds = {
            {"pcm", SoundEncoding::Pcm},
            {"adpcm", SoundEncoding::ImaAdpcm},
            {"ogg", SoundEncoding::OggVorbis},
            {"mp3", SoundEncoding::Mp3}};
        // With no word after "encoding" the value stays empty, is not found in the map and ends in
        // the same error.
        std::string value;
        in >> value;
        const auto it = kinds.find(value);
        if (it == kinds.end()) {
            *error = "unknown encoding '" + value + "'";
            return false;
        }
        d->encoding = it->second;
        return true;
    }
    // The remaining words all take one number, so it is read before the word itself is checked.
    // The integer settings drop the fraction: "rate 22050.9" gives 22050.
    if (!number(&v)) return false;
    if (word == "rate")
        d->rate = static_cast<int>(v);
    else if (word == "channels")
        d->channels = static_cast<int>(v);
    else if (word == "bits")
        d->bits = static_cast<int>(v);
    else if (word == "block")
        d->blockAlign = static_cast<int>(v);
    else if (word == "quality")
        d->quality = v;
    else if (word == "bitrate")
        d->bitrate = static_cast<int>(v);
    else if (word == "length")
        d->length = v;
    else if (word == "volume")
        d->volume = v;
    else if (word == "seed")
        d->seed = static_cast<unsigned>(v);
    else {
        *error = "unknown word '" + word + "'";
        return false;
    }
    return true;
}

// Level at t seconds into a layer of the given length. With attack 0.1, decay 0.2 and sustain 0.5,
// t = 0.05 gives 0.5 on the way up, t = 0.2 gives 1 - 0.5 * 0.1 / 0.2 = 0.75, and from 0.3 on the
// level is 0.5.
double EnvelopeLevel(const SoundEnvelope& e, double t, double length)
{
    if (t < 0 || t >= length) return 0.0;
    double level = 1.0;
    // The tests for more than zero keep a stage of no length from dividing by zero; without an
    // attack the layer starts at full level.
    if (e.attack > 0 && t < e.attack)
        level = t / e.attack;
    else if (e.decay > 0 && t < e.attack + e.decay)
        level = 1.0 - (1.0 - e.sustain) * (t - e.attack) / e.decay;
    else
        level = e.sustain;
    const double left = length - t;
    // The release scales whatever level was reached, so a layer shorter than its attack still
    // fades to silence. With release 0.2 and 0.1 seconds left, a level of 0.5 becomes 0.25.
    if (e.release > 0 && left < e.release) level *= left / e.release;
    return level;
}

} // namespace

bool ParseSoundDescription(const std::string& text, SoundDescription* out, std::string* error)
{
    // Filled locally and copied to *out after the last check, so a failed parse leaves the
    // caller's description untouched.
    SoundDescription d;
    SoundEnvelope envelope;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count as well, so the number in a message matches the one an
        // editor shows.
        ++number;
        std::string message;
        if (!ParseLine(line, &d, &envelope, &message)) {
            *error = "line " + std::to_string(number) + ": " + message;
            return false;
        }
    }
    // Checked after the last line because a setting may stand anywhere in the text; these messages
    // therefore carry no line number.
    if (d.channels != 1 && d.channels != 2) {
        *error = "channels must be 1 or 2";
        return false;
    }
    if (d.bits != 8 && d.bits != 16) {
        *error = "bits must be 8 or 16";
        return false;
    }
    // These limits also bound the sample buffer: 96000 * 600 is 57,600,000 frames at most.
    if (d.rate < 1000 || d.rate > 96000 || d.length <= 0 || d.length > 600) {
        *error = "rate or length out of range";
        return false;
    }
    *out = d;
    return true;
}

std::vector<float> SynthesizeSound(const SoundDescription& d)
{
    const size_t frames = static_cast<size_t>(std::llround(d.length * d.rate));
    std::vector<float> out(frames * static_cast<size_t>(d.channels), 0.0f);
    // One generator state runs through all noise layers in order, so equal descriptions give equal
    // samples, while a noise layer put in front changes the noise of those after it. Seed 0 acts
    // as seed 1.
    unsigned noise = d.seed ? d.seed : 1;
    for (const SoundLayer& layer : d.layers) {
        // A layer starting at 0.25 in a sound of 1 second lasts 0.75. One that starts past the end
        // gets a negative length, which the next lines turn into zero frames.
        const double length = layer.duration < 0 ? d.length - layer.start : layer.duration;
        const size_t first = static_cast<size_t>(std::max(0.0, std::floor(layer.start * d.rate)));
        const size_t count = static_cast<size_t>(std::max(0.0, std::ceil(length * d.rate)));
        // Pan lowers the far side and leaves the near one at full level: 0.5 gives left 0.5 and
        // right 1, and 0 gives 1 on both. Mono ignores it.
        const double left = d.channels == 2 ? std::min(1.0, 1.0 - layer.pan) : 1.0;
        const double right = std::min(1.0, 1.0 + layer.pan);
        double phase = 0.0;
        for (size_t i = 0; i < count && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / d.rate;
            // A linear sweep: from 400 to 800 over 2 seconds, t = 1 gives 600.
            const double f =
                layer.endFrequency > 0
                    ? layer.frequency + (layer.endFrequency - layer.frequency) * (t / length)
                    : layer.frequency;
            double s;
            switch (layer.shape) {
            // The phase is the position within one cycle, from 0 up to but not including 1. The
            // triangle rises from -1 at 0 to 1 at 0.5 and falls back.
            case SoundShape::Sine: s = std::sin(2.0 * M_PI * phase); break;
            case SoundShape::Square: s = phase < 0.5 ? 1.0 : -1.0; break;
            case SoundShape::Saw: s = 2.0 * phase - 1.0; break;
            case SoundShape::Triangle:
                s = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
                break;
            default:
                // The unsigned product wraps by design. Dropping the low 8 bits leaves
                // 0..16777215, which the next line maps to -1 up to just below 1.
                noise = noise * 1664525u + 1013904223u;
                s = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
                break;
            }
            // Adding up the phase frame by frame, rather than computing it from t, keeps the wave
            // unbroken while a sweep changes f. Removing the whole part keeps it below 1, as the
            // shapes require.
            phase += f / d.rate;
            phase -= std::floor(phase);
            const double v =
                s * layer.amplitude * EnvelopeLevel(layer.envelope, t, length) * d.volume;
            float* frame = &out[(first + i) * static_cast<size_t>(d.channels)];
            frame[0] += static_cast<float>(v * left);
            if (d.channels == 2) frame[1] += static_cast<float>(v * right);
        }
    }
    // Clamped once all layers are summed, so a passing peak of 0.8 + 0.7 that a later layer
    // cancels is not cut.
    for (float& s : out) s = std::max(-1.0f, std::min(1.0f, s));
    return out;
}
