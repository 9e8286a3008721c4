#pragma once
// A full disk for one test process: a private mount namespace whose /tmp is a tmpfs of a few
// blocks, filled to the last one. Needs root; the mount goes with the process.
#include "tests/support/PrivateTmp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// Makes it and answers "/tmp/home", a folder on it that is already there; empty text when
// this process may not (not root, or no mount namespaces). The checkout and the build stay
// reachable where they are, also when they lie below /tmp. `before` runs once the folder
// exists and the disk still has room.
template <class Before>
std::string MakeFullTmp(Before before)
{
    std::string why;
    if (geteuid() != 0 ||
        !EnterPrivateTmp({THORNET_SOURCE_DIR, THORNET_BINARY_DIR}, "size=64k", why))
        return "";
    const std::string home = "/tmp/home";
    if (mkdir(home.c_str(), 0700) != 0) return "";
    before(home);
    std::FILE* fill = std::fopen("/tmp/fill", "wb");
    if (!fill) return "";
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, fill) == sizeof block) {}
    std::fclose(fill);
    return home;
}

inline std::string MakeFullTmp()
{
    return MakeFullTmp([](const std::string&) {});
}
