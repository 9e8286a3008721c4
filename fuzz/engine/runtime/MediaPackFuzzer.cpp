// Any bytes as a pack file: open, then locate and read every entry by index, by name and by
// base name.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/runtime/TorvelMediaPack.h"

namespace {

// The pack reader opens paths, so the input goes into an in-memory file reached through
// its descriptor.
const std::string& PackPath(int* fd)
{
    static int descriptor = memfd_create("pack", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    *fd = descriptor;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fd = -1;
    const std::string& path = PackPath(&fd);
    if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;

    CTorvelMediaPack pack;
    if (pack.Open(CTorvelString(path.c_str()), CTorvelString()) != TE_OK) return 0;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < pack.GetEntryCount(); ++i) {
        const uint32_t entrySize = pack.Locate(CTorvelString(), static_cast<unsigned>(i));
        // Open checked every entry against the file.
        if (entrySize > size) __builtin_trap();
        bytes.resize(entrySize);
        if (entrySize && pack.GetFile()->Read(bytes.data(), static_cast<int>(entrySize)) !=
                             static_cast<int>(entrySize))
            __builtin_trap();
        const CTorvelString name = pack.GetEntry(i)->name;
        pack.Locate(name, 0);
        pack.LocateBaseName(name);
    }
    pack.Locate(CTorvelString("/tvp.meta"), 0);
    return 0;
}
