// with-private-tmp [--keep PATH]... -- COMMAND [ARGUMENTS...]
// Runs the command with a /tmp of its own (see PrivateTmp.h), the folders that hold the kept
// paths still reachable below it: the end-to-end tests run each game this way, and each of
// their entries, from wherever the checkout and the build lie.
#include "tests/support/PrivateTmp.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int kUsage = 2;
constexpr int kNoPrivateTmp = 125; // as unshare(1) when it cannot set up the namespace
constexpr int kNoCommand = 127;    // as a shell when the command is not found

int Usage()
{
    std::fprintf(stderr, "usage: with-private-tmp [--keep PATH]... -- COMMAND [ARGUMENTS...]\n");
    return kUsage;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> keep;
    int at = 1;
    for (; at < argc && std::string(argv[at]) != "--"; ++at) {
        if (std::string(argv[at]) != "--keep" || at + 1 >= argc) return Usage();
        keep.push_back(argv[++at]);
    }
    if (at + 1 >= argc) return Usage();
    std::string why;
    if (!EnterPrivateTmp(keep, "", why)) {
        std::fprintf(stderr, "with-private-tmp: %s\n", why.c_str());
        return kNoPrivateTmp;
    }
    execvp(argv[at + 1], argv + at + 1);
    std::perror(argv[at + 1]);
    return kNoCommand;
}
