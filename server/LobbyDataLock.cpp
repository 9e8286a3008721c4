/*
 * Takes the lock in one pass: drop a lock already held, make the folder, open lobby.lock, try the
 * flock and write the pid into the file. m_fd carries the state, -1 meaning no lock. m_error is
 * written only on failure, so it counts only after a code other than TE_OK.
 */
#include "server/LobbyDataLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

#include "engine/runtime/TorvelTypes.h"

CLobbyDataLock::~CLobbyDataLock() { Release(); }

int CLobbyDataLock::Acquire(const std::string& folder)
{
    Release();
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        m_error = "cannot make the data folder " + folder + ": " + failure.message();
        return TE_ERR_OPEN;
    }
    const std::string path = folder + "/lobby.lock";
    // Not truncated here: the file may name a running holder, whose pid the refusal below reads.
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and the lock with
    // it.
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_error = "cannot open " + path + ": " + std::strerror(errno);
        return TE_ERR_OPEN;
    }
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        char holder[32] = {};
        const ssize_t got = pread(m_fd, holder, sizeof holder - 1, 0);
        m_error =
            "the data folder " + folder + " is in use by another thornet-lobby" +
            (got > 0 ? std::string(" (pid ") + std::string(holder, std::strcspn(holder, "\n")) + ")"
                     : std::string());
        close(m_fd);
        m_fd = -1;
        return TE_ERR_DEVICE;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(m_fd, 0) != 0 || pwrite(m_fd, pid.data(), pid.size(), 0) < 0) {
        // The pid is only a hint for the message above; the lock itself holds.
    }
    return TE_OK;
}

void CLobbyDataLock::Release()
{
    // Closing drops the flock; the file stays behind with its old pid.
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}
