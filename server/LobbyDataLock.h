#pragma once
// The data folder's lock: one server per folder. The lock is an flock on lobby.lock, so it
// goes with the process however that ends, and the file names the holder's pid.
#include <string>

class CLobbyDataLock {
public:
    CLobbyDataLock() = default;
    ~CLobbyDataLock();
    CLobbyDataLock(const CLobbyDataLock&) = delete;
    CLobbyDataLock& operator=(const CLobbyDataLock&) = delete;

    // Makes the folder when missing and takes its lock. TE_OK, or a TE_ error with a
    // one-line reason in Error (another server holding it, a folder that cannot be made).
    [[nodiscard]] int Acquire(const std::string& folder);
    void Release();
    const std::string& Error() const { return m_error; }

private:
    int m_fd = -1;
    std::string m_error;
};
