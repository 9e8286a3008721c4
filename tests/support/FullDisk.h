#pragma once
// A full disk for one test process: a private mount namespace whose /tmp is a tmpfs of a few
// blocks, filled to the last one. Needs root; the mount goes with the process.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// Makes it and answers "/tmp/home", a folder on it that is already there; empty text when
// this process may not (not root, or run from below /tmp). `before` runs once the folder
// exists and the disk still has room.
template <class Before>
std::string MakeFullTmp(Before before)
{
    // A build below /tmp would go out of sight with its files the test still reads.
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0 || std::string(self, static_cast<size_t>(length)).rfind("/tmp/", 0) == 0)
        return "";
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) return "";
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "";
    if (mount("tmpfs", "/tmp", "tmpfs", 0, "size=64k") != 0) return "";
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
