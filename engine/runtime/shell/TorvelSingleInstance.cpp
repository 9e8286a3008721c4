#include "engine/runtime/shell/TorvelSingleInstance.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kLockPath[] = "/tmp/quor_app.lock";

// 1 when the file's text names a process other than this one that still exists.
int NamesLiveProcess(int fd)
{
    char text[256];
    ssize_t got = pread(fd, text, 255, 0);
    if (got <= 0) {
        return 0;
    }
    long pid = TorvelParseLockPid(text, (size_t)got);
    if (pid == 0 || pid == (long)getpid()) {
        return 0;
    }
    char proc[32];
    snprintf(proc, sizeof proc, "/proc/%ld", pid);
    struct stat st;
    return stat(proc, &st) == 0 ? 1 : 0;
}

// The lock lives in a shared folder: never follow a planted link, never block on a planted
// FIFO, and only trust a plain file.
int CheckedOpen(const char* path, int flags)
{
    int fd = open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace

int TorvelCheckSingleInstance() { return TorvelCheckSingleInstanceAt(kLockPath); }

int TorvelCheckSingleInstanceAt(const char* path)
{
    if (path == nullptr || path[0] == 0) {
        return 0;
    }
    int fd = CheckedOpen(path, O_RDWR | O_CREAT);
    if (fd < 0) {
        // Not ours to write (another user's file, a link, not a plain file): it can still
        // tell that an instance runs, but this process then runs without a lock.
        int ro = CheckedOpen(path, O_RDONLY);
        int live = ro >= 0 ? NamesLiveProcess(ro) : 0;
        if (ro >= 0) {
            close(ro);
        }
        return live;
    }
    // Two starts at the same moment: the check and the write happen under one lock on the
    // file, so only one of them can find it stale and take it over.
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    if (NamesLiveProcess(fd)) {
        close(fd);
        return 1;
    }
    char own[24];
    int n = snprintf(own, sizeof own, "%d", (int)getpid());
    if (ftruncate(fd, 0) == 0) {
        ssize_t put = pwrite(fd, own, (size_t)n, 0);
        (void)put; // a lock that cannot be written lets the process run without one
    }
    close(fd);
    return 0;
}

long TorvelParseLockPid(const char* text, size_t length)
{
    char copy[256];
    size_t n = length < sizeof copy - 1 ? length : sizeof copy - 1;
    if (text == nullptr || n == 0) {
        return 0;
    }
    memcpy(copy, text, n);
    copy[n] = 0;
    char* end = nullptr;
    errno = 0;
    long pid = strtol(copy, &end, 10);
    if (end == copy || errno != 0 || pid <= 0 || pid > 0x7fffffffL) {
        return 0;
    }
    return pid;
}
