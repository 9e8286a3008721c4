// The preference store's file: any bytes give a status and the values read before the
// first damaged record; what is read is written back byte for byte.
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorStats.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQuorStats stats;
    const int result = stats.Parse(data, (int)size);
    if (result != TE_OK) return 0;
    std::vector<uint8_t> written;
    stats.Serialise(written);
    CQuorStats again;
    if (again.Parse(written.data(), (int)written.size()) != TE_OK) std::abort();
    std::vector<uint8_t> rewritten;
    again.Serialise(rewritten);
    if (rewritten != written) std::abort();
    return 0;
}
