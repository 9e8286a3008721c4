#pragma once
// A /tmp of one's own: this process enters a mount namespace of its own whose /tmp is a fresh
// tmpfs. The executable's single-instance lock lies in /tmp, so two instances on one machine
// each need one. Folders below the old /tmp that must stay reachable (a checkout or a build
// cloned there, the X server's socket folder) are bound back at their paths: a plain tmpfs
// over /tmp would hide them. Needs root; the mounts go with the namespace's last process.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// The folder right below /tmp that holds the path ("/tmp/try/build" gives "/tmp/try"), the
// path itself when it is not below /tmp, and empty text for /tmp itself, which cannot be
// kept beside a /tmp of one's own.
inline std::string PrivateTmpTop(const std::string& path)
{
    static const std::string tmp = "/tmp";
    if (path.compare(0, tmp.size(), tmp) != 0) return path;
    size_t from = tmp.size();
    if (from < path.size() && path[from] != '/') return path; // "/tmpx" is no folder of /tmp
    while (from < path.size() && path[from] == '/') ++from;
    const size_t to = path.find('/', from);
    const std::string name = path.substr(from, to == std::string::npos ? to : to - from);
    if (name.empty() || name == "." || name == "..") return "";
    return tmp + "/" + name;
}

// Enters the namespace with the fresh /tmp (tmpfs mount options such as "size=64k", or
// empty), the folders below /tmp that hold the kept paths and the working folder bound back;
// false with the reason when a step failed, in which case this process may already be in a
// namespace of its own, with a /tmp not fit to use.
inline bool EnterPrivateTmp(const std::vector<std::string>& keep, const std::string& options,
                            std::string& why)
{
    const auto failed = [&](const std::string& step) {
        why = step + ": " + std::strerror(errno);
        return false;
    };
    std::vector<std::string> tops;
    std::vector<std::string> paths = keep;
    char cwd[4096] = {};
    if (getcwd(cwd, sizeof cwd)) paths.push_back(cwd);
    for (const std::string& path : paths) {
        const std::string top = PrivateTmpTop(path);
        if (top.empty()) return why = "cannot keep " + path + " beside a /tmp of its own", false;
        bool known = top.rfind("/tmp/", 0) != 0;
        for (const std::string& t : tops) known |= t == top;
        if (!known) tops.push_back(top);
    }
    if (unshare(CLONE_NEWNS) != 0) return failed("unshare");
    // Nothing mounted here reaches the machine's own namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("making / private");
    // Opened inside the new namespace: only a folder of the caller's own namespace may be
    // bound, and the descriptor still reaches it once the new /tmp hides its path.
    std::vector<int> held(tops.size(), -1);
    const auto closeHeld = [&] {
        for (int fd : held)
            if (fd >= 0) close(fd);
    };
    for (size_t i = 0; i < tops.size(); ++i)
        held[i] = open(tops[i].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (mount("tmpfs", "/tmp", "tmpfs", 0, options.empty() ? nullptr : options.c_str()) != 0) {
        failed("mounting a tmpfs on /tmp");
        closeHeld();
        return false;
    }
    for (size_t i = 0; i < tops.size(); ++i) {
        if (held[i] < 0) continue; // a folder that is not there needs no keeping
        const std::string from = "/proc/self/fd/" + std::to_string(held[i]);
        if (mkdir(tops[i].c_str(), 0755) != 0 ||
            mount(from.c_str(), tops[i].c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            failed("keeping " + tops[i]);
            closeHeld();
            return false;
        }
    }
    closeHeld();
    // The working folder by its path again, now through the folder bound back.
    if (cwd[0] && chdir(cwd) != 0) return failed("returning to " + std::string(cwd));
    return true;
}
