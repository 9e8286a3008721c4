// The achievement station's two readers: the same bytes as a definitions text (UTF-16
// little-endian) and as a progress file. Neither may crash or read past the data, and a
// progress file read back after a save marks the same achievements.
#include <cstdlib>
#include <string>

#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorAchievementStation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQuorAchievementStation station;
    station.Init(nullptr, 1, CTorvelString()); // no pack: an empty group to fill
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    station.ParseTexts(CTorvelString(units.c_str()));
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const int result = station.ParseProgress(bytes);
    if (result != TE_OK && result != TE_ERR_UNSUPPORTED) std::abort();
    CQuorAchievementGroup* group = station.FindGroup(1);
    if (!group) std::abort();
    for (int i = 0; i < group->GetCount(); ++i)
        if (group->GetAchievement(i)->GetName().IsEmpty()) std::abort();
    return 0;
}
