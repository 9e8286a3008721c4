// Any lock file text gives a process id in range or 0, and a check of such a file never
// fails to answer.
#include "engine/runtime/shell/TorvelSingleInstance.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    long pid = TorvelParseLockPid((const char*)data, size);
    if (pid < 0 || pid > 0x7fffffffL) {
        abort();
    }
    char path[64];
    snprintf(path, sizeof path, "/tmp/lock_file_fuzzer.%d", (int)getpid());
    FILE* f = fopen(path, "wb");
    if (f == nullptr) {
        return 0;
    }
    if (size > 0) {
        fwrite(data, 1, size, f);
    }
    fclose(f);
    int answer = TorvelCheckSingleInstanceAt(path);
    if (answer != 0 && answer != 1) {
        abort();
    }
    unlink(path);
    return 0;
}
