#pragma once
// Two players and their lobby each in a network namespace of its own, the players joined to
// the lobby's by a link of their own: a virtual switch in each namespace, the player's
// joined to the lobby's through a wire filter that delays and jitters what passes, and the
// player's own firewall dropping a share of it or all of it. What the test makes it takes
// down again, also when it fails.
#include <sys/types.h>

#include <string>
#include <vector>

namespace thornet_e2e {
class LinkedNet {
public:
    static constexpr int kSides = 2;
    // Why the machine cannot make the namespaces and links, or empty when it can.
    static std::string Unavailable();

    LinkedNet() = default;
    ~LinkedNet() { Down(); }
    LinkedNet(const LinkedNet&) = delete;
    LinkedNet& operator=(const LinkedNet&) = delete;

    // The lobby's namespace and the two players', their switches and addresses; false with
    // the reason when a step failed.
    bool Up(std::string& error);
    void Down();

    // The lobby's address, and a command that runs a program in a namespace (-1 the lobby's).
    static constexpr const char* kLobbyAddress = "10.77.0.1";
    std::vector<std::string> In(int side) const;
    // The same for a player, with a /tmp of its own (the executable's single-instance lock
    // lies there) that still holds the X server's socket folder: a namespace of its own
    // cannot reach the X server's abstract socket.
    std::vector<std::string> PlayerIn(int side) const;

    // Each way, what passes a player's link is held for the delay plus or minus the jitter
    // before it goes on; false when the filter did not start.
    bool Shape(int side, int delayMs, int jitterMs);
    // Each way, this share in a hundred of the packets on a player's link is lost.
    bool Lose(int side, int percent);
    // A player's link carries nothing while cut.
    bool Cut(int side, bool cut);

private:
    std::string Name(int side) const;
    bool Run(int side, const std::string& command) const;
    pid_t SpawnKept(const std::vector<std::string>& argv, const std::string& log, int& keep,
                    bool group);

    std::string m_dir;               // the switches' sockets and the programs' logs
    std::vector<std::string> m_made; // the namespaces made
    pid_t m_switches[kSides + 1] = {};
    int m_switchInput[kSides + 1] = {-1, -1, -1}; // held open: a switch ends at its end
    pid_t m_filters[kSides] = {};
};
} // namespace thornet_e2e
