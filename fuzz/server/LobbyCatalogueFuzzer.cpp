// Any bytes as the server's catalogue: read or refused with a fault, the lookups run over
// whatever was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/LobbyCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLobbyCatalogue catalogue;
    // Inputs are meant to be refused often; only a crash or an over-read counts here.
    (void)catalogue.Read(std::string(reinterpret_cast<const char*>(data), size));
    for (const CLobbyCatalogue::Item& item : catalogue.Items()) {
        catalogue.FindItem(item.id);
        catalogue.FindGroup(item.groupId);
        catalogue.ItemCount(item.groupId);
    }
    return 0;
}
