/*
 * Replaces a file in one step by filling a temporary neighbour, flushing it and renaming it over
 * the target.
 */
#include "platform/application/QuorPrivateFile.h"

#include "engine/runtime/TorvelTypes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t kOwnerOnly = 0600;
} // namespace

int QuorWritePrivateFile(const std::string& path, const void* bytes, size_t size)
{
    // Same directory as the target, since rename cannot cross file systems.
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kOwnerOnly);
    if (fd < 0) return TE_ERR_OPEN;
    // A temporary file left by an earlier run keeps its own mode through the open.
    ::fchmod(fd, kOwnerOnly);
    const char* data = static_cast<const char*>(bytes);
    size_t done = 0;
    bool ok = true;
    while (ok && done < size) {
        // A write may take only part: of 10 bytes it may accept 4, and the next pass sends 6 from
        // offset 4.
        const ssize_t w = ::write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0)
            ok = false;
        else
            done += static_cast<size_t>(w);
    }
    // The flush must precede the rename, or a crash could leave the new name on incomplete data.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return TE_ERR_OPEN;
    }
    return TE_OK;
}
