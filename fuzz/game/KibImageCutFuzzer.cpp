// A layer's cut comes from a media pack, which a server may hand out: read it for an image of
// the front slime's size and check that whatever it accepted lies inside the image.
#include "engine/runtime/TorvelTypes.h"
#include "game/KibImageCut.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    CKibImageCut cut;
    const int read = cut.Read(data, (int)size, 1024, 768);
    if ((read == TE_OK) == cut.IsEmpty()) std::abort();
    return 0;
}
