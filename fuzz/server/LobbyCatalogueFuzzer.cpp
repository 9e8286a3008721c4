// Any bytes as the server's catalogue: read or refused with a fault, the lookups, the texts
// in each language given and the words' names filled, over whatever was read.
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
    for (const std::string& code : catalogue.Languages()) {
        const CLobbyCatalogue translated = catalogue.Translated(code);
        catalogue.Untranslated(code);
        for (int w = 0; w < CLobbyCatalogue::kWordCount; ++w)
            CLobbyCatalogue::Fill(translated.GetWord(static_cast<CLobbyCatalogue::Word>(w)),
                                  "{item}", "{player}");
    }
    return 0;
}
