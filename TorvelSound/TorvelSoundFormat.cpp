/*
 * Fills, measures, copies and checks sample formats; the functions that take pointers accept null.
 */
#include "TorvelSound/TorvelSoundFormat.h"

#include <new>

void TorvelSoundSetFormat(int rate, int bits, int channels, TorvelSoundFormat* out)
{
    if (!out) return;
    out->channels = static_cast<uint16_t>(channels);
    out->bits = static_cast<uint16_t>(bits);
    out->rate = rate;
    // Reads the stored values, already cut to 16 bits, so it must follow them: 16 bits x 2
    // channels / 8 gives 4 bytes.
    out->blockAlign = out->bits * out->channels / 8;
}

int TorvelSoundBytesPerSecond(const TorvelSoundFormat* format)
{
    return format ? format->rate * format->blockAlign : 0;
}

TorvelSoundFormat* TorvelSoundCopyFormat(const TorvelSoundFormat* format)
{
    if (!format) return nullptr;
    return new (std::nothrow) TorvelSoundFormat(*format);
}

bool TorvelSoundFormatIsMixable(const TorvelSoundFormat& format)
{
    return (format.channels == 1 || format.channels == 2) &&
           (format.bits == 8 || format.bits == 16) && format.rate > 0;
}
