#include "tests/support/window/ThornetWindowDriver.h"

#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelXMLDataNode.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/WaitUntil.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

extern char** environ;

namespace {
using namespace std::chrono_literals;

// Frames the program shows between two steps of a touch or key: at the display's 60 Hz about
// the pace of a person's quick tap.
constexpr int kTouchFrames = 6;
// The longest a screenshot waits for the program to draw a frame after the one before: a
// program that shows none (paused, or at rest when it draws only on change) is still looked at.
constexpr auto kFrameWait = 1s;
// Frames further apart than this are of a program that draws on change, at rest between them,
// not of one that is slow: they tell nothing of the machine's pace.
constexpr auto kLongestFrame = 250ms;

// The drivers of this process with a display.
int& LiveDrivers()
{
    static int live = 0;
    return live;
}

// Windows already taken by a driver of this process: two instances share one display.
std::set<unsigned long>& TakenWindows()
{
    static std::set<unsigned long> taken;
    return taken;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HasPrefix(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Spawns with the given environment changes; standard output and error go to the log.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& set,
            const std::string& log, bool logStdout)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& s : set)
            replaced |= HasPrefix(entry, s.substr(0, s.find('=') + 1).c_str());
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (std::string& a : argvCopy) args.push_back(a.data());
    args.push_back(nullptr);
    // The parent goes on once the child has run the program (or failed to), as posix_spawn
    // would: a log read at once is the new one, not the last run's.
    int exec[2];
    if (pipe2(exec, O_CLOEXEC) != 0) return 0;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(exec[0]);
        close(exec[1]);
        return 0;
    }
    if (pid > 0) {
        close(exec[1]);
        char failed = 0;
        const ssize_t got = read(exec[0], &failed, 1);
        close(exec[0]);
        if (got == 1) {
            waitpid(pid, nullptr, 0);
            return 0;
        }
        return pid;
    }
    // The child: only calls that are safe after a fork of a process with threads. It dies
    // with the test, so that a test killed by hand leaves no game or lobby behind.
    close(exec[0]);
    const auto fail = [&] {
        const char failed = 1;
        (void)!write(exec[1], &failed, 1);
        _exit(127);
    };
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) fail();
    if (!log.empty()) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        if (fd < 0 || dup2(fd, 2) < 0 || (logStdout && dup2(fd, 1) < 0)) fail();
        if (fd > 2) close(fd);
    }
    execve(args[0], args.data(), envp.data());
    fail();
    return 0;
}

// Ends a process: SIGTERM, then SIGKILL after five seconds.
void EndProcess(pid_t& pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (WaitFor(
            5s, [&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 100ms)) {
        pid = 0;
        return;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}
} // namespace

uint32_t ThornetShot::At(ThornetPoint p) const
{
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return 0;
    return px[size_t(p.y * w + p.x)];
}

int ThornetShot::Colours(ThornetBox b) const
{
    std::set<uint32_t> seen;
    for (int y = std::max(0, b.y0); y < std::min(h, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(w, b.x1); ++x)
            seen.insert(px[size_t(y * w + x)] & 0xF0F0F0);
    return int(seen.size());
}

void ThornetShot::Mean(ThornetBox b, double out[3]) const
{
    out[0] = out[1] = out[2] = 0;
    long n = 0;
    for (int y = std::max(0, b.y0); y < std::min(h, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(w, b.x1); ++x) {
            const uint32_t c = px[size_t(y * w + x)];
            out[0] += (c >> 16) & 0xFF;
            out[1] += (c >> 8) & 0xFF;
            out[2] += c & 0xFF;
            ++n;
        }
    for (int i = 0; i < 3 && n; ++i) out[i] /= double(n);
}

double ThornetChanged(const ThornetShot& a, const ThornetShot& b, ThornetBox box)
{
    if (a.w != b.w || a.h != b.h || a.Empty()) return 1.0;
    long differ = 0, n = 0;
    for (int y = std::max(0, box.y0); y < std::min(a.h, box.y1); ++y)
        for (int x = std::max(0, box.x0); x < std::min(a.w, box.x1); ++x) {
            const uint32_t p = a.px[size_t(y * a.w + x)], q = b.px[size_t(y * a.w + x)];
            int d = 0;
            for (int s = 0; s < 24; s += 8)
                d += std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF));
            differ += d > 60;
            ++n;
        }
    return n ? double(differ) / double(n) : 0.0;
}

double ThornetDistance(const ThornetShot& a, const ThornetShot& b, ThornetBox box)
{
    double ma[3], mb[3];
    a.Mean(box, ma);
    b.Mean(box, mb);
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += (ma[i] - mb[i]) * (ma[i] - mb[i]);
    return std::sqrt(sum);
}

std::string ThornetScratch()
{
    const char* s = std::getenv("THORNET_SCRATCH");
    return s ? s : ".";
}

namespace {
float Attribute(const CTorvelXMLDataNode* element, const char* child, const char* name)
{
    const CTorvelXMLDataNode* node = element->FindChild(child, 0);
    const CTorvelXMLDataNode* value = node ? node->FindChild(name, 0) : nullptr;
    return value && value->GetValue() ? float(std::atof(value->GetValue())) : 0.0f;
}

const std::string& LayoutFolder()
{
    static const std::string folder = std::string(THORNET_SOURCE_DIR) + "/content/quorlayouts/";
    return folder;
}

std::vector<std::string> PathNames(const char* path)
{
    std::vector<std::string> names;
    std::string rest(path);
    for (size_t at; (at = rest.find('/')) != std::string::npos; rest.erase(0, at + 1))
        if (at > 0) names.push_back(rest.substr(0, at));
    if (!rest.empty()) names.push_back(rest);
    return names;
}

// What a search found: the element and its box in fractions of the screen.
struct Found {
    float box[4] = {0, 0, 0, 0};
    std::unique_ptr<CTorvelXMLDataNode> file; // the imported file that holds it
    const CTorvelXMLDataNode* node = nullptr;
};

// Depth first, adding up the positions of the elements on the way; an imported file's
// elements stand where its import does. The names are searched for one inside the other.
bool FindElement(const CTorvelXMLDataNode* node, const std::vector<std::string>& names, size_t next,
                 float x, float y, Found& out, int depth = 0)
{
    for (const CTorvelXMLDataNode* c = node->GetFirstChild(); c; c = c->GetNext()) {
        if (c->IsValueNode()) continue;
        if (std::strcmp(c->GetName(), "import") == 0) {
            const CTorvelXMLDataNode* path = c->FindChild("$path", 0);
            auto part = std::make_unique<CTorvelXMLDataNode>("part");
            if (depth < 8 && path && path->GetValue() &&
                part->LoadFile(CTorvelString((LayoutFolder() + path->GetValue()).c_str())) ==
                    TE_OK &&
                FindElement(part.get(), names, next, x, y, out, depth + 1)) {
                if (!out.file) out.file = std::move(part);
                return true;
            }
            continue;
        }
        if (std::strcmp(c->GetName(), "element") != 0) {
            if (FindElement(c, names, next, x, y, out, depth)) return true;
            continue;
        }
        const float cx = x + Attribute(c, "position", "$x");
        const float cy = y + Attribute(c, "position", "$y");
        const CTorvelXMLDataNode* name = c->FindChild("$name", 0);
        const bool match = name && name->GetValue() && names[next] == name->GetValue();
        if (match && next + 1 == names.size()) {
            out.box[0] = cx;
            out.box[1] = cy;
            out.box[2] = Attribute(c, "size", "$w");
            out.box[3] = Attribute(c, "size", "$h");
            out.node = c;
            return true;
        }
        if (FindElement(c, names, match ? next + 1 : next, cx, cy, out, depth)) return true;
    }
    return false;
}

bool FindInLayout(const char* layout, const char* element, CTorvelXMLDataNode& root, Found& out)
{
    const std::vector<std::string> names = PathNames(element);
    return !names.empty() &&
           root.LoadFile(CTorvelString((LayoutFolder() + layout).c_str())) == TE_OK &&
           FindElement(&root, names, 0, 0, 0, out);
}
} // namespace

ThornetPoint ThornetLayoutCentre(const char* layout, const char* element, int width, int height)
{
    const ThornetBox b = ThornetLayoutBox(layout, element, width, height);
    if (b.x0 < 0 && b.x1 < 0) return {-1, -1};
    return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
}

ThornetBox ThornetLayoutBox(const char* layout, const char* element, int width, int height)
{
    CTorvelXMLDataNode root("root");
    Found found;
    if (!FindInLayout(layout, element, root, found)) return {-1, -1, -1, -1};
    const float* b = found.box;
    return {int(std::lround(b[0] * float(width))), int(std::lround(b[1] * float(height))),
            int(std::lround((b[0] + b[2]) * float(width))),
            int(std::lround((b[1] + b[3]) * float(height)))};
}

float ThornetLayoutValue(const char* layout, const char* element, const char* child,
                         const char* attribute, float fallback)
{
    CTorvelXMLDataNode root("root");
    Found found;
    if (!FindInLayout(layout, element, root, found)) return fallback;
    const CTorvelXMLDataNode* node = found.node->FindChild(child, 0);
    const CTorvelXMLDataNode* value = node ? node->FindChild(attribute, 0) : nullptr;
    return value && value->GetValue() ? float(std::atof(value->GetValue())) : fallback;
}

int CThornetLobby::Start(const std::string& logFile, int port)
{
    Stop();
    m_log = logFile;
    const std::string program = std::string(THORNET_BINARY_DIR) + "/bin/thornet-lobby";
    // Its store lies beside its log, so each test's lobby starts empty and keeps to itself.
    const std::string data = logFile + ".data";
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    std::vector<std::string> args = {program,  "--port", std::to_string(port), "--game-port", "0",
                                     "--data", data,     "--content",          m_content};
    if (m_advertise) args.push_back("--advertise");
    if (!m_listen.empty()) args.insert(args.end(), {"--listen", m_listen});
    args.insert(args.begin(), m_wrapper.begin(), m_wrapper.end());
    m_pid = Spawn(args, {}, m_log, true);
    if (m_pid <= 0) return 0;
    WaitFor(
        10s,
        [&] {
            if (!Running()) return true;
            const std::string text = Log();
            const size_t at = text.find("lobby port ");
            if (at != std::string::npos)
                m_port = std::atoi(text.c_str() + at + std::strlen("lobby port "));
            return m_port > 0;
        },
        100ms);
    return m_port;
}

std::string CThornetLobby::BuiltContent()
{
    return std::string(THORNET_BINARY_DIR) + "/bin/lobby-content";
}

void CThornetLobby::Stop()
{
    // A lobby already reaped has no id any more: another process may have it by now.
    if (Running()) EndProcess(m_pid);
    m_pid = 0;
    m_port = 0;
}

bool CThornetLobby::Running()
{
    if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) != 0) m_pid = 0;
    return m_pid > 0;
}

std::string CThornetLobby::Log() const { return ReadText(m_log); }

std::string ThornetPrepareFolder(const std::string& folder, int lobbyPort, int width, int height)
{
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(THORNET_BINARY_DIR) / "bin";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(bin))
        if (entry.path().extension() == ".tvp" || entry.path().extension() == ".mp3")
            fs::create_symlink(entry.path(), fs::path(folder) / entry.path().filename());
    fs::copy_file(bin / "thornet", fs::path(folder) / "thornet");
    fs::permissions(fs::path(folder) / "thornet", fs::perms::owner_all, fs::perm_options::add);
    std::ofstream(folder + "/settings.txt")
        << "[GRAPHICS]\nresx=" << width << "\nresy=" << height
        << "\nfullscreen=0\n\n[NETWORK]\nserver=\"127.0.0.1\"\nport=" << lobbyPort << "\n";
    return folder + "/thornet";
}

namespace {
// A window that went away (the game ended) fails a request, and its damage watch goes with it;
// Xlib's default handler, or the toolkit's that a library of the test may have put in its place,
// would end the test before it says what it saw.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
} // namespace

_XDisplay* ThornetOpenDisplay()
{
    // A screen can be watched from a thread of its own while another one taps, each through
    // its own connection; Xlib's shared state wants its locks made before the first one.
    XInitThreads();
    XSetErrorHandler(IgnoreXError);
    return XOpenDisplay(nullptr);
}

CThornetWindowDriver::CThornetWindowDriver() : m_display(ThornetOpenDisplay())
{
    // Whoever reads a slow run's log sees how far its deadlines stretched, at the start and
    // at the most (the game's frames raise the figure as they come).
    static const bool told = [] {
        std::printf("deadlines stretched by %.2f: how much slower than a free one the machine "
                    "runs\n",
                    TestSlowness());
        return true;
    }();
    (void)told;
    XSetErrorHandler(IgnoreXError);
    int errorBase = 0;
    if (m_display && !XDamageQueryExtension(m_display, &m_damageEvents, &errorBase))
        m_damageEvents = -1;
    // A key is let go once the program has shown its frames after the press, which a loaded
    // machine takes longer for than the server's delay before it repeats a key held: "player"
    // came as "plaaaa...ayer". The test's keys are strokes, never held; the repeat comes back
    // with the last driver, for a display that is not the test's own.
    if (m_display && LiveDrivers()++ == 0) {
        XAutoRepeatOff(m_display);
        XSync(m_display, False);
    }
}

CThornetWindowDriver::~CThornetWindowDriver()
{
    Stop();
    if (m_display)
        std::printf("deadlines stretched by %.2f at the most so far\n", HighestTestSlowness());
    if (m_damage && m_display) {
        XSetErrorHandler(IgnoreXError);
        XDamageDestroy(m_display, m_damage);
        XSync(m_display, False);
    }
    if (m_window) TakenWindows().erase(m_window);
    if (m_display && --LiveDrivers() == 0) {
        XAutoRepeatOn(m_display);
        XSync(m_display, False);
    }
    if (m_display) XCloseDisplay(m_display);
}

bool CThornetWindowDriver::CanIsolateTmp()
{
    static const bool can = [] {
        std::string command;
        for (const std::string& part : PrivateTmp()) command += "'" + part + "' ";
        return geteuid() == 0 && std::system((command + "true >/dev/null 2>&1").c_str()) == 0;
    }();
    return can;
}

std::vector<std::string> CThornetWindowDriver::PrivateTmp(const std::vector<std::string>& alsoKeep)
{
    std::vector<std::string> argv = {std::string(THORNET_BINARY_DIR) + "/tests/with-private-tmp",
                                     "--keep", THORNET_SOURCE_DIR, "--keep", THORNET_BINARY_DIR};
    for (const std::string& path : alsoKeep) argv.insert(argv.end(), {"--keep", path});
    argv.push_back("--");
    return argv;
}

void CThornetWindowDriver::FixFocusOnRoot()
{
    XSetInputFocus(m_display, DefaultRootWindow(m_display), RevertToNone, CurrentTime);
    XSync(m_display, False);
}

bool CThornetWindowDriver::Start(const Launch& launch)
{
    std::vector<std::string> set;
    if (!launch.home.empty()) {
        std::filesystem::create_directories(launch.home);
        set.push_back("HOME=" + launch.home);
    }
    if (launch.silent) {
        const std::string conf = ThornetScratch() + "/no-alsa.conf";
        std::ofstream(conf) << "# no devices\n";
        set.push_back("ALSA_CONFIG_PATH=" + conf);
    }
    // The GL driver unloaded at the end leaves allocations of a module that is gone,
    // which a sanitizer build's leak check would turn into the exit status.
    set.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<std::string> argv{launch.program};
    if (launch.privateTmp) {
        const std::vector<std::string> own = PrivateTmp();
        argv.insert(argv.begin(), own.begin(), own.end());
    }
    argv.insert(argv.begin(), launch.wrapper.begin(), launch.wrapper.end());
    set.insert(set.end(), launch.environment.begin(), launch.environment.end());
    m_log = launch.log;
    m_exit = -1;
    m_pid = Spawn(argv, set, m_log, false);
    return m_pid > 0;
}

int CThornetWindowDriver::WaitExit(std::chrono::seconds limit)
{
    if (m_pid <= 0) return -1;
    WaitFor(
        limit, [&] { return Ended(); }, 100ms);
    if (m_exit < 0) return -1;
    m_pid = 0;
    return m_exit;
}

bool CThornetWindowDriver::Ended()
{
    // The status is taken once, by whichever look comes first: a look whether the program
    // runs (while a tap waits for its frames) must leave it to the wait on its end.
    if (m_pid <= 0 || m_exit >= 0) return true;
    int status = 0;
    const pid_t got = waitpid(m_pid, &status, WNOHANG);
    if (got == m_pid) m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return got != 0;
}

void CThornetWindowDriver::Stop()
{
    // A process already reaped has no id any more: another may have it by now.
    if (Ended()) {
        m_pid = 0;
        return;
    }
    EndProcess(m_pid);
}

void CThornetWindowDriver::Kill(int signal)
{
    if (Ended()) return;
    kill(m_pid, signal);
}

bool CThornetWindowDriver::Running() { return !Ended(); }

std::string CThornetWindowDriver::Log() const { return m_log.empty() ? "" : ReadText(m_log); }

bool CThornetWindowDriver::FindWindow(std::chrono::seconds limit)
{
    // A limit of zero looks once.
    const auto look = [&] {
        if (!Running()) return true;
        Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_display, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !m_window; ++i) {
                if (TakenWindows().count(children[i])) continue;
                char* name = nullptr;
                XWindowAttributes a;
                if (XFetchName(m_display, children[i], &name) && name &&
                    std::string(name) == "Thornet" &&
                    XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable)
                    m_window = children[i];
                if (name) XFree(name);
            }
            if (children) XFree(children);
        }
        return m_window != 0;
    };
    WaitFor(limit, look, 100ms);
    if (!m_window) return false;
    TakenWindows().insert(m_window);
    // Every frame the program shows draws into its window, which the server reports.
    if (m_damageEvents >= 0) m_damage = XDamageCreate(m_display, m_window, XDamageReportNonEmpty);
    XSync(m_display, False);
    return true;
}

void CThornetWindowDriver::MoveWindow(int x, int y)
{
    XMoveWindow(m_display, m_window, x, y);
    XSync(m_display, False);
}

void CThornetWindowDriver::ResizeWindow(int width, int height)
{
    XResizeWindow(m_display, m_window, unsigned(width), unsigned(height));
    XSync(m_display, False);
}

ThornetShot CThornetWindowDriver::Take()
{
    AwaitFrame();
    return ThornetGrabWindow(m_display, m_window);
}

ThornetShot ThornetGrabWindow(_XDisplay* display, unsigned long window)
{
    ThornetShot shot;
    XWindowAttributes a;
    if (!window || !XGetWindowAttributes(display, window, &a)) return shot;
    XImage* image =
        XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.w = a.width;
    shot.h = a.height;
    shot.px.resize(size_t(a.width * a.height));
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            shot.px[size_t(y * a.width + x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return shot;
}

void CThornetWindowDriver::Press(ThornetPoint p, bool down)
{
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), p.x, p.y, &rx, &ry,
                          &child);
    XTestFakeMotionEvent(m_display, -1, rx, ry, 0);
    AwaitHandled(kTouchFrames);
    XTestFakeButtonEvent(m_display, 1, down, 0);
    AwaitHandled(kTouchFrames);
}

void CThornetWindowDriver::Tap(ThornetPoint p)
{
    Press(p, true);
    Press(p, false);
}

void CThornetWindowDriver::AwaitHandled(int frames)
{
    // Synced: the server has taken the input and queued its events to the program. The program
    // reads all it has queued before each frame, so of the frames shown from here on the first
    // may have been under way already and the rest were drawn after it had the input. Frames
    // come at most once a display refresh, so that a count of them is also a least time: the
    // program's pages take a touch only once they have come in, which a person's touch leaves
    // them time for.
    XSetErrorHandler(IgnoreXError);
    XSync(m_display, False);
    if (!m_damage) return;
    XDamageSubtract(m_display, m_damage, 0, 0);
    XSync(m_display, False);
    XEvent event;
    while (XCheckTypedWindowEvent(m_display, m_window, m_damageEvents + XDamageNotify, &event)) {}
    // A program that shows no frames (paused, or gone) is not waited for longer than this.
    const auto end = std::chrono::steady_clock::now() + Stretched(2s);
    int shown = 0;
    std::chrono::steady_clock::time_point first, last;
    bool steady = true;
    while (shown < frames && Running()) {
        while (shown < frames && XCheckTypedWindowEvent(m_display, m_window,
                                                        m_damageEvents + XDamageNotify, &event)) {
            const auto now = std::chrono::steady_clock::now();
            if (shown == 0) first = now;
            steady = steady && (shown == 0 || now - last <= kLongestFrame);
            last = now;
            ++shown;
            XDamageSubtract(m_display, m_damage, 0, 0);
            XFlush(m_display);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (shown >= frames || left.count() <= 0) break;
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        if (XPending(m_display) == 0) poll(&fd, 1, int(std::min<long>(left.count(), 100)));
    }
    // The frames after an input come one after another as fast as the program can show
    // them, so their pace tells how slow the machine runs for it, whatever a probe of the
    // test's own finds.
    if (shown == frames && steady) NoteSlowness(FramePaceSlowness(last - first, shown));
}

void CThornetWindowDriver::AwaitFrame()
{
    if (!m_damage) return;
    XSetErrorHandler(IgnoreXError);
    ThornetAwaitDrawn(m_display, m_window, m_damage, m_damageEvents, [&] { return Running(); });
}

void ThornetAwaitDrawn(_XDisplay* display, unsigned long window, unsigned long damage,
                       int damageEvents, const std::function<bool()>& running)
{
    // Two screenshots alike tell that the screen is at rest only when the program drew
    // between them: a starved one may show no frame for a while, mid-slide or before it laid
    // itself out again at a new size.
    const auto end = std::chrono::steady_clock::now() + Stretched(kFrameWait);
    XEvent event;
    while (!XCheckTypedWindowEvent(display, window, damageEvents + XDamageNotify, &event)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !running()) return;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (XPending(display) == 0) poll(&fd, 1, int(std::min<long>(left.count(), 50)));
    }
    // Drawn since the last screenshot: the next one waits for a frame after this one.
    while (XCheckTypedWindowEvent(display, window, damageEvents + XDamageNotify, &event)) {}
    XDamageSubtract(display, damage, 0, 0);
    XSync(display, False);
}

void CThornetWindowDriver::Key(const char* name)
{
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(name));
    if (!code) return;
    XTestFakeKeyEvent(m_display, code, True, 0);
    AwaitHandled(kTouchFrames);
    XTestFakeKeyEvent(m_display, code, False, 0);
    AwaitHandled(kTouchFrames);
}

void CThornetWindowDriver::Save(const ThornetShot& shot, const std::string& file)
{
    SaveTo(shot, ThornetScratch() + "/" + file);
}

void CThornetWindowDriver::SaveTo(const ThornetShot& shot, const std::string& path)
{
    FakeGraphicsHost host;
    CTorvelSurface surface;
    TorvelSurfaceDesc desc{shot.w, shot.h, 0, 6, 0, 4};
    if (surface.Create(&host, &desc) != TE_OK) return;
    for (int y = 0; y < shot.h; ++y)
        for (int x = 0; x < shot.w; ++x)
            surface.SetPixel(x, y, 0xFF000000u | shot.px[size_t(y * shot.w + x)]);
    // The picture is kept for whoever reads a failed run; one that cannot be written is not
    // the run's fault.
    (void)surface.SaveImage(CTorvelString(path.c_str()));
    surface.Destroy();
}

void CThornetWindowDriver::Type(const std::string& text)
{
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    for (const char c : text) {
        const KeySym sym = KeySym(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (!code) continue;
        // The symbol on the key's second level needs the shift key held.
        const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != sym;
        if (shifted) XTestFakeKeyEvent(m_display, shift, True, 0);
        XTestFakeKeyEvent(m_display, code, True, 0);
        AwaitHandled(kTouchFrames);
        XTestFakeKeyEvent(m_display, code, False, 0);
        if (shifted) XTestFakeKeyEvent(m_display, shift, False, 0);
        AwaitHandled(kTouchFrames);
    }
}
