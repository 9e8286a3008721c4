// Any bytes as a language source: refused with a message or read into a pack text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/langpack/LanguageSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CLanguageSource source;
    std::string error;
    if (source.Read(text, &error)) {
        source.ToPackText();
        source.MatchPlaceholders(source, &error);
    }
    return 0;
}
