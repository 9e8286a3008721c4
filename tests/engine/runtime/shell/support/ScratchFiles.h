#pragma once
// Small file and process helpers for the shell tests; header-only, so that the tests
// without a display can use them too.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// A path in the test's scratch folder.
inline std::string ScratchPath(const char* name)
{
    const char* dir = getenv("THORNET_SCRATCH");
    return std::string(dir ? dir : ".") + "/" + name;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A process id that certainly names no process: a child that has been reaped.
inline pid_t DeadPid()
{
    pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}
