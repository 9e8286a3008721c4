/*
 * Builds a small network of three namespaces, a lobby and two players, out of ip, nft and VDE
 * programs run as child processes. Up starts a switch in each namespace, but the switches stay
 * apart until Shape joins a player's to the lobby's, so Up comes first and then Shape for each
 * player. Lose and Cut add firewall tables inside a player's namespace and leave the processes
 * alone. The process ids, the held inputs and the namespace names kept along the way are what Down
 * uses to take everything apart.
 */
#include "tests/e2e/ThornetE2eLink.h"

#include "tests/support/WaitUntil.h"
#include "tests/support/window/ThornetWindowDriver.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace thornet_e2e {
namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The same name serves in every namespace, because interface names are separate in each.
constexpr const char* kTap = "tap0";
// A namespace of its own cannot reach the X server's abstract socket, only its file.
constexpr const char* kXSockets = "/tmp/.X11-unix";

// True when the command exits with 0. It goes through a shell, which the built-in "command -v" and
// the quoted nft scripts below depend on.
bool Quiet(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Ends a process (its whole group when it leads one), SIGKILL after two seconds.
void End(pid_t& pid, bool group)
{
    if (pid <= 0) return;
    kill(group ? -pid : pid, SIGTERM);
    const bool ended = WaitFor(
        2s, [&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 100ms);
    if (!ended) {
        kill(group ? -pid : pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    } else if (group) {
        // The leader has ended, but others of its group may still run.
        kill(-pid, SIGKILL);
    }
    pid = 0;
}

// With WNOHANG, waitpid gives 0 for a child that still runs. It works for this process's own
// children, and a child that has ended is reaped here.
bool Alive(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
} // namespace

// Cheap checks come first, then a trial: a throwaway namespace is made, entered and deleted, since
// a container may refuse this even to root. The first obstacle found is the one reported.
std::string LinkedNet::Unavailable()
{
    if (geteuid() != 0) return "network namespaces need root";
    for (const char* tool : {"ip", "nft", "vde_switch", "vde_plug", "wirefilter", "dpipe"})
        if (!Quiet(std::string("command -v ") + tool))
            return std::string(tool) + " is not installed (scripts/deps.sh installs it)";
    if (!CThornetWindowDriver::CanIsolateTmp()) return "no mount namespace for a /tmp of its own";
    if (access("/dev/net/tun", R_OK | W_OK) != 0) return "no /dev/net/tun for the links' taps";
    const std::string probe = "thlprobe" + std::to_string(getpid());
    const bool made = Quiet("ip netns add " + probe);
    const bool entered = made && Quiet("ip netns exec " + probe + " nft list tables");
    if (made) Quiet("ip netns del " + probe);
    if (!entered) return "network namespaces (ip netns) or nftables in them are refused here";
    return "";
}

// Process 1234 gets thl1234s for the lobby, thl1234a and thl1234b for the players. The id keeps
// runs at the same time apart and lets Up recognise leftovers.
std::string LinkedNet::Name(int side) const
{
    return "thl" + std::to_string(getpid()) + (side < 0 ? "s" : side == 0 ? "a" : "b");
}

std::vector<std::string> LinkedNet::In(int side) const
{
    return {"/usr/sbin/ip", "netns", "exec", Name(side)};
}

std::vector<std::string> LinkedNet::PlayerIn(int side) const
{
    std::vector<std::string> argv = In(side);
    const std::vector<std::string> own = CThornetWindowDriver::PrivateTmp({kXSockets});
    argv.insert(argv.end(), own.begin(), own.end());
    return argv;
}

bool LinkedNet::Run(int side, const std::string& command) const
{
    return Quiet("ip netns exec " + Name(side) + " " + command);
}

// Starts a program with its output in the log and returns its id, or 0 when the pipe or the fork
// failed, which Alive and End take as no process. Without group, the write end of its input is
// handed over in keep and the caller must hold it open. A program that cannot be executed still
// yields an id; its child leaves with 127, which Alive then shows.
pid_t LinkedNet::SpawnKept(const std::vector<std::string>& argv, const std::string& log, int& keep,
                           bool group)
{
    int input[2] = {-1, -1};
    // Close-on-exec keeps these ends out of programs started later; one holding a copy of the
    // write end would keep the switch from seeing its input end. The dup2 onto 0 below clears the
    // flag for the child's own copy.
    if (!group && pipe2(input, O_CLOEXEC) != 0) return 0;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return 0;
    if (pid == 0) {
        // Gone with the test; a switch also ends when its input does.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        const int in = group ? open("/dev/null", O_RDONLY) : input[0];
        dup2(in, 0);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (!group) {
        close(input[0]);
        keep = input[1];
    }
    return pid;
}

// On failure, what was already made stays recorded for Down to remove.
bool LinkedNet::Up(std::string& error)
{
    const std::string id = std::to_string(getpid());
    m_dir = "/tmp/thl" + id;
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
    fs::create_directories(m_dir);
    // Namespaces a killed run of this test left behind, whose process is gone.
    for (const auto& entry : fs::directory_iterator("/run/netns", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("thl", 0) != 0 || name.size() < 5) continue;
        // Drops the three letters in front and the side's letter behind: thl1234a gives 1234. The
        // probe's names leave letters here and are passed over.
        const std::string pid = name.substr(3, name.size() - 4);
        if (pid.find_first_not_of("0123456789") == std::string::npos && pid != id &&
            kill(std::atoi(pid.c_str()), 0) != 0)
            Quiet("ip netns del " + name);
    }
    for (int side = -1; side < kSides; ++side) {
        const std::string name = Name(side);
        if (!Quiet("ip netns add " + name))
            return error = "ip netns add " + name + " failed", false;
        m_made.push_back(name);
        // The lobby, side -1, takes the last slot, index 2, after the players' 0 and 1; Shape
        // finds its switch as sw2.
        const int at = side < 0 ? kSides : side;
        const std::string sw = m_dir + "/sw" + std::to_string(at);
        std::vector<std::string> argv = In(side);
        argv.insert(argv.end(), {"vde_switch", "-t", kTap, "-s", sw});
        m_switches[at] = SpawnKept(argv, m_dir + "/switch" + std::to_string(at) + ".log",
                                   m_switchInput[at], false);
        // A switch that dies ends the wait early; the address commands below then fail for want of
        // the tap and report it.
        WaitFor(
            10s,
            [&] {
                return !Alive(m_switches[at]) ||
                       (fs::exists(sw + "/ctl") && Quiet("ip -n " + name + " link show " + kTap));
            },
            50ms);
        const std::string address = "10.77.0." + std::to_string(side + 2) + "/24";
        if (!Quiet("ip -n " + name + " addr add " + address + " dev " + kTap) ||
            !Quiet("ip -n " + name + " link set " + kTap + " up") ||
            !Quiet("ip -n " + name + " link set lo up"))
            return error = "no switch with its tap in " + name, false;
    }
    return true;
}

// Replaces the player's link, so it can be called again to change the delay; nothing passes
// between the old filter's end and the new one's start. Shape(0, 80, 20) runs a plug on sw0,
// wirefilter -d 80+20 and a plug on sw2, piped both ways by dpipe. Without a delay the filter gets
// no -d, and the jitter is not used.
bool LinkedNet::Shape(int side, int delayMs, int jitterMs)
{
    End(m_filters[side], true);
    std::vector<std::string> argv = {"dpipe", "vde_plug", m_dir + "/sw" + std::to_string(side), "=",
                                     "wirefilter"};
    if (delayMs > 0)
        argv.insert(argv.end(), {"-d", std::to_string(delayMs) + "+" + std::to_string(jitterMs)});
    argv.insert(argv.end(), {"=", "vde_plug", m_dir + "/sw" + std::to_string(kSides)});
    int unused = -1;
    // dpipe leads a process group of its own: its plugs and filter end with it.
    m_filters[side] =
        SpawnKept(argv, m_dir + "/filter" + std::to_string(side) + ".log", unused, true);
    // Time for a failing start to show as an ended process.
    std::this_thread::sleep_for(200ms);
    return Alive(m_filters[side]);
}

// The old table goes first, so a new share replaces the last one instead of adding to it; that
// delete fails harmlessly when there is none. The random number runs from 0 to 99, so "< 5" drops
// five in a hundred, separately on the way in and out. Loopback traffic does not match the tap's
// name.
bool LinkedNet::Lose(int side, int percent)
{
    Run(side, "nft delete table inet thl_loss");
    if (percent <= 0) return true;
    const std::string p = std::to_string(percent);
    return Run(side, "nft 'add table inet thl_loss; "
                     "add chain inet thl_loss in { type filter hook input priority 0; }; "
                     "add chain inet thl_loss out { type filter hook output priority 0; }; "
                     "add rule inet thl_loss in iifname " +
                         std::string(kTap) + " numgen random mod 100 < " + p +
                         " drop; "
                         "add rule inet thl_loss out oifname " +
                         kTap + " numgen random mod 100 < " + p + " drop'");
}

// A table apart from the loss's, so restoring the link leaves the loss as it was. Restoring a link
// that was not cut returns false, as there is no table to delete.
bool LinkedNet::Cut(int side, bool cut)
{
    if (!cut) return Run(side, "nft delete table inet thl_cut");
    return Run(side, "nft 'add table inet thl_cut; "
                     "add chain inet thl_cut in { type filter hook input priority -10; }; "
                     "add chain inet thl_cut out { type filter hook output priority -10; }; "
                     "add rule inet thl_cut in iifname " +
                         std::string(kTap) +
                         " drop; "
                         "add rule inet thl_cut out oifname " +
                         kTap + " drop'");
}

// Filters go before the switches they plug into, and namespaces after the programs inside them.
// Ids, inputs and names are reset on the way, so the destructor may follow an explicit call.
void LinkedNet::Down()
{
    for (pid_t& filter : m_filters) End(filter, true);
    for (int at = 0; at <= kSides; ++at) {
        if (m_switchInput[at] >= 0) close(m_switchInput[at]);
        m_switchInput[at] = -1;
        End(m_switches[at], false);
    }
    for (const std::string& name : m_made) Quiet("ip netns del " + name);
    m_made.clear();
    std::error_code ignored;
    if (!m_dir.empty()) fs::remove_all(m_dir, ignored);
}
} // namespace thornet_e2e
