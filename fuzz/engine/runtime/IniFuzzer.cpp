// Any bytes as ini text: read every line and run the lookups the settings use.
#include <cstdint>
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
    const char* keys[][2] = {{"GRAPHICS", "resx"}, {"AUDIO", "frequency"}, {"NETWORK", "port"}, {"", "bps"}, {"A", "x"}};
    for (const auto& k : keys) {
        ini.GetInt(CTorvelString(k[0]), CTorvelString(k[1]), 0);
        ini.GetFloat(CTorvelString(k[0]), CTorvelString(k[1]), 0.0f);
        CTorvelString out;
        ini.GetString(&out, CTorvelString(k[0]), CTorvelString(k[1]), CTorvelString("default"));
    }
    return 0;
}
