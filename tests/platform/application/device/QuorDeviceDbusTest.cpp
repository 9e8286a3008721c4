// The handset backend against a bus of the test's own: a dbus-daemon started here and fake
// vibrator, browser and SIM services. The bus address reaches libdbus through this process's
// environment, as the system bus's would on the handset.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/application/QuorDevice.h"
#include "platform/application/device/QuorDbusDeviceBackend.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/TestText.h"

// Runs the device wrapper over its D-Bus backend and checks both what reaches the services and how
// long a call may block. One private bus serves the whole suite, and its address is put into the
// environment before any backend is made. A test that needs services starts them as a child
// process, waits for their "ready" line, makes its calls and compares the lines they logged. Other
// tests leave out the services, the bus or the answers to see the calls fail quietly.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string Scratch()
{
    const char* scratch = std::getenv("THORNET_SCRATCH");
    return scratch ? scratch : ".";
}

// A child process, ended when the object goes.
class Child {
public:
    // The program is given as a path, since posix_spawn does not search PATH. With stdoutPipe the
    // caller receives the read end of the child's output, or -1 if no pipe could be made, and has
    // to close it.
    Child(std::vector<std::string> argv, int* stdoutPipe = nullptr)
    {
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int fds[2] = {-1, -1};
        if (stdoutPipe && pipe(fds) == 0) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
        }
        if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end has to go, or a reader would never see the end of the
        // output when the child dies.
        if (fds[1] >= 0) close(fds[1]);
        if (stdoutPipe) *stdoutPipe = fds[0];
    }
    ~Child()
    {
        // Without this check a failed start would call kill with -1, which signals every process
        // the user may signal.
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    // A copy would signal and wait for the same process twice.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Reads the whole file again every 20 ms and compares full lines, so a file that is missing or
// half written just counts as not there yet.
bool WaitForLine(const std::string& path, const std::string& line, double seconds)
{
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(seconds));
    return WaitFor(
        limit,
        [&] {
            for (const std::string& l : ReadLines(path))
                if (l == line) return true;
            return false;
        },
        std::chrono::milliseconds(20));
}

double SecondsOf(const std::function<void()>& call)
{
    const auto start = Clock::now();
    call();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class DbusDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string config = Scratch() + "/bus.conf";
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the daemon reads it.
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus "
                                 "Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/"
                                 "busconfig.dtd\">\n"
                                 "<busconfig><type>session</type>"
                                 "<listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                                 "<policy context=\"default\"><allow user=\"*\"/>"
                                 "<allow own=\"*\"/><allow send_destination=\"*\"/>"
                                 "<allow receive_sender=\"*\"/></policy></busconfig>\n";
        int out = -1;
        s_daemon = new Child(
            {DBUS_DAEMON_PROGRAM, "--nofork", "--config-file=" + config, "--print-address=1"},
            &out);
        // The daemon prints its address as one line once it listens, so reading up to the newline
        // also waits for it to be up. If it dies first the address stays empty, and SetUp reports
        // that.
        std::string address;
        char c = 0;
        while (out >= 0 && read(out, &c, 1) == 1 && c != '\n') address += c;
        if (out >= 0) close(out);
        s_address = address;
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete s_daemon;
        s_daemon = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_address.empty()) << "the private dbus-daemon did not start";
        m_log = Scratch() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                ".log";
        // The services append to their log, so an old "ready" from an earlier run would end the
        // wait in StartServices too early.
        std::remove(m_log.c_str());
    }

    // Starts the fake services and waits until they own their names.
    std::unique_ptr<Child> StartServices(const char* mode)
    {
        auto services = std::make_unique<Child>(
            std::vector<std::string>{FAKE_DEVICE_SERVICES, s_address, m_log, mode});
        EXPECT_TRUE(services->Started());
        EXPECT_TRUE(WaitForLine(m_log, "ready", 5.0)) << "fake services did not come up";
        return services;
    }

    // Leaves out the services' own "ready" line, so the result holds method calls only.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> lines = ReadLines(m_log);
        if (!lines.empty() && lines.front() == "ready") lines.erase(lines.begin());
        return lines;
    }

    static Child* s_daemon;
    static std::string s_address;
    std::string m_log;
};

Child* DbusDeviceTest::s_daemon = nullptr;
std::string DbusDeviceTest::s_address;

TEST_F(DbusDeviceTest, EachCallReachesItsServicePathInterfaceAndMethod)
{
    auto services = StartServices("answer");
    CQuorDevice device(new CQuorDbusDeviceBackend);
    EXPECT_EQ(TE_OK, device.Init(nullptr));
    EXPECT_EQ("351234567890123", Narrow(device.GetInfo().imei));
    struct Row {
        const char* name;
        std::function<void()> call;
        const char* line;
    };
    // The rows also fix how an address is rewritten: a space becomes an underscore, and a
    // character beyond ASCII is percent-encoded from its UTF-8 bytes, so U+012F gives C4 AF.
    const Row rows[] = {
        {"vibrate", [&] { device.Vibrate(0); },
         "com.nokia.mce /com/nokia/mce/request com.nokia.mce.request "
         "req_vibrator_pattern_activate PatternTouchscreen"},
        {"open a page", [&] { device.OpenUrl(CTorvelString("https://example.org/a b")); },
         "com.nokia.osso_browser /com/nokia/osso_browser/request com.nokia.osso_browser load_url "
         "https://example.org/a_b"},
        {"open a page beyond ASCII",
         [&] { device.OpenUrl(CTorvelString(u"http://example.org/\u012F")); },
         "com.nokia.osso_browser /com/nokia/osso_browser/request com.nokia.osso_browser load_url "
         "http://example.org/%C4%AF"},
        {"ask the identifier", [&] { device.QueryImei(); },
         "com.nokia.phone.SIM /com/nokia/phone/SIM/security Phone.Sim.Security get_imei -"},
    };
    // Starts with one query because Init has already asked for the identifier.
    std::vector<std::string> expected = {
        "com.nokia.phone.SIM /com/nokia/phone/SIM/security Phone.Sim.Security get_imei -"};
    for (const Row& row : rows) {
        row.call();
        expected.push_back(row.line);
        // The list grows with each row and is compared whole, so a call sent twice or an
        // unexpected extra one fails at the row that made it.
        EXPECT_EQ(expected, Calls()) << row.name;
    }
}

TEST_F(DbusDeviceTest, RefusedOrSilentCallsMakeNoCall)
{
    auto services = StartServices("answer");
    // Init is left out here, so its identifier query does not appear in the log and the single
    // line expected below is the explicit one.
    CQuorDevice device(new CQuorDbusDeviceBackend);
    device.SetVibration(0);
    device.Vibrate(0);
    device.OpenUrl(CTorvelString(""));
    device.OpenUrl(CTorvelString("file:///etc/passwd"));
    device.OpenUrl(CTorvelString("javascript:alert(1)"));
    // A call that does go through, so that anything sent before it was seen by now.
    device.QueryImei();
    EXPECT_EQ(std::vector<std::string>{"com.nokia.phone.SIM /com/nokia/phone/SIM/security "
                                       "Phone.Sim.Security get_imei -"},
              Calls());
}

TEST_F(DbusDeviceTest, NoServiceGivesSilenceAndAnEmptyIdentifier)
{
    CQuorDevice device(new CQuorDbusDeviceBackend);
    EXPECT_EQ(TE_OK, device.Init(nullptr));
    EXPECT_TRUE(device.GetInfo().imei.IsEmpty());
    // The bus itself answers a call to a name nobody owns with an error, so both calls together
    // stay under a second without waiting for a timeout.
    EXPECT_LT(SecondsOf([&] {
                  device.Vibrate(0);
                  device.OpenUrl(CTorvelString("https://example.org/"));
              }),
              1.0);
}

TEST_F(DbusDeviceTest, NoBusGivesSilenceAndAnEmptyIdentifier)
{
    // Set before the backend is made, so that it finds no socket at this address. Init still
    // succeeds, which lets the program run on a machine with no bus.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/thornet-bus", 1);
    CQuorDevice device(new CQuorDbusDeviceBackend);
    EXPECT_EQ(TE_OK, device.Init(nullptr));
    device.Vibrate(0);
    device.OpenUrl(CTorvelString("https://example.org/"));
    // The environment belongs to the whole process, so the next test would miss the suite's bus if
    // this were not put back.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", s_address.c_str(), 1);
    EXPECT_TRUE(device.GetInfo().imei.IsEmpty());
}

TEST_F(DbusDeviceTest, AServiceThatNeverAnswersCostsUnderASecondPerCall)
{
    auto services = StartServices("hang");
    CQuorDevice device(new CQuorDbusDeviceBackend);
    device.SetVibration(1);
    struct Row {
        const char* name;
        std::function<void()> call;
    };
    // Starts with a text, so finding it empty at the end proves that the timed-out query returned
    // an empty identifier.
    CTorvelString imei("unset");
    const Row rows[] = {
        {"vibrate", [&] { device.Vibrate(0); }},
        {"open", [&] { device.OpenUrl(CTorvelString("https://example.org/")); }},
        {"identifier", [&] { imei = device.QueryImei(); }},
    };
    for (const Row& row : rows) {
        const double seconds = SecondsOf(row.call);
        EXPECT_LT(seconds, 1.0) << row.name;
        // The lower bound shows that the call really waited for a reply; one that failed at once
        // would also pass the upper bound.
        EXPECT_GT(seconds, 0.3) << row.name << ": the call should have waited for the service";
    }
    EXPECT_TRUE(imei.IsEmpty());
    // The services logged each call although none was answered, and without Init there is no
    // fourth.
    EXPECT_EQ(3u, Calls().size());
}

} // namespace
