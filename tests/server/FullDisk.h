#pragma once
// A disk that takes no more, for as long as the object lives: this process may make no
// file longer than the given one is now (the limit on file size stands in for a full disk,
// which a test cannot make), so the next write that makes it grow fails. For a store in WAL
// mode that is its -wal file, where every change is written first.
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace lobbytest {

class FullDisk {
public:
    explicit FullDisk(const std::string& growing)
    {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(growing, error);
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = m_before;
        full.rlim_cur = static_cast<rlim_t>(error ? 0 : size);
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

} // namespace lobbytest
