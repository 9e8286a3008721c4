// Any bytes as ini text: read every line and run the lookups the settings use.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/TorvelIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> text(data, data + size);
    CTorvelIniFile ini;
    if (ini.OpenMemory(text.data(), static_cast<int>(text.size()), TE_FILE_READ) != TE_OK) return 0;
    CTorvelString line;
    int lines = 0;
    while (ini.ReadLine(&line)) {
        // Every line moves the reader on, so there are never more lines than bytes.
        if (++lines > static_cast<int>(size)) __builtin_trap();
    }
    const char* keys[][2] = {
        {"GRAPHICS", "resx"}, {"AUDIO", "frequency"}, {"NETWORK", "port"}, {"", "bps"}, {"A", "x"}};
    auto lookUp = [&ini](const CTorvelString& section, const CTorvelString& key) {
        ini.GetInt(section, key, 0);
        ini.GetFloat(section, key, 0.0f);
        CTorvelString out;
        ini.GetString(&out, section, key, CTorvelString("default"));
    };
    for (const auto& k : keys) lookUp(CTorvelString(k[0]), CTorvelString(k[1]));
    // A section and a key taken from the text itself, so lookups also meet names that occur.
    if (size >= 6) {
        const std::string section(text.begin(), text.begin() + 3),
            key(text.begin() + 3, text.begin() + 6);
        lookUp(CTorvelString(section.c_str()), CTorvelString(key.c_str()));
    }
    return 0;
}
