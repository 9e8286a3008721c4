#pragma once
// Keeps whatever GL driver the process loaded in memory to its end, so that what the driver
// keeps for good is still reachable when the leak checker looks (an unloaded driver leaves
// nameless frames). Call it once a GL context exists.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

inline void KeepGLDriverLoaded()
{
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            const size_t n = name ? std::strlen(name) : 0;
            if (n > 7 && std::strcmp(name + n - 7, "_dri.so") == 0) {
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}
