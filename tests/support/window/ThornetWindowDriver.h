#pragma once
// The executable as a person drives it: started as built from a folder of its own, its
// window found on the test's X display, touched through XTest pointer and key events and
// looked at through screenshots. No hooks inside the product: only what a window system
// gives any client. The loopback lobby program runs beside it as the platform's server.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/WaitUntil.h"

struct ThornetPoint {
    int x, y;
};
struct ThornetBox {
    int x0, y0, x1, y1;
};
inline ThornetBox ThornetBoxAround(ThornetPoint p, int r)
{
    return {p.x - r, p.y - r, p.x + r, p.y + r};
}

// A screenshot: 0xRRGGBB per pixel.
struct ThornetShot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;

    bool Empty() const { return px.empty(); }
    ThornetBox All() const { return {0, 0, w, h}; }
    uint32_t At(ThornetPoint p) const;
    // The number of distinct colours in a box: a blank or flat screen has very few.
    int Colours(ThornetBox b) const;
    // The mean red, green and blue of a box.
    void Mean(ThornetBox b, double out[3]) const;
};

// The share of pixels of a box that differ clearly between two screenshots.
double ThornetChanged(const ThornetShot& a, const ThornetShot& b, ThornetBox box);
// The distance of the mean colours of a box in two screenshots.
double ThornetDistance(const ThornetShot& a, const ThornetShot& b, ThornetBox box);

// The test's scratch folder (also its HOME), "." outside ctest.
std::string ThornetScratch();

// The centre of a named element of the platform's page layout (content/quorlayouts, the
// source the build packs) on a screen of that size: its position and those of its
// ancestors are fractions of the screen. {-1, -1} when there is no such element.
// The element may be a path "outer/inner": the first element named inner inside the first
// named outer.
ThornetPoint ThornetLayoutCentre(const char* layout, const char* element, int width = 800,
                                 int height = 480);
// The same element's box in pixels; an empty box at {-1, -1} when there is none.
ThornetBox ThornetLayoutBox(const char* layout, const char* element, int width = 800,
                            int height = 480);
// An attribute of a child of that element (a list's "item-spacing" "$vertical"), as a
// number; the fallback when either is missing.
float ThornetLayoutValue(const char* layout, const char* element, const char* child,
                         const char* attribute, float fallback = 0.0f);

// Runs the loopback lobby on free ports, its output kept in a file for the test to read.
class CThornetLobby {
public:
    ~CThornetLobby() { Stop(); }
    // The lobby port, or 0 when the program did not come up; port 0 picks a free one.
    int Start(const std::string& logFile, int port = 0);
    // The platform content the next start serves (the build's lobby-content folder for the
    // shop, advertisements, language and data packs); none by default, so that no
    // advertisement or theme comes over the screens a test reads.
    void ServeContent(const std::string& folder) { m_content = folder; }
    // The next start sends the content's advertisement to be shown (closing it ends the
    // client): the lobby's fixture for the pop-up's tests.
    void Advertise(bool on) { m_advertise = on; }
    // The next start runs the lobby under this command (a network namespace's), listening
    // on that address instead of the loopback one.
    void RunUnder(const std::vector<std::string>& wrapper, const std::string& listen)
    {
        m_wrapper = wrapper;
        m_listen = listen;
    }
    static std::string BuiltContent();
    void Stop();
    bool Running();
    std::string Log() const;
    int Port() const { return m_port; }

private:
    pid_t m_pid = 0;
    int m_port = 0;
    std::string m_log;
    std::string m_content;
    bool m_advertise = false;
    std::vector<std::string> m_wrapper;
    std::string m_listen;
};

// The executable copied into a folder of its own beside links to the built packs, with a
// settings file of the window's size that names the lobby's port; the program's path.
std::string ThornetPrepareFolder(const std::string& folder, int lobbyPort, int width = 800,
                                 int height = 480);

// A connection of the test's own to its display (the error handler set that keeps a test
// running past a window gone), usable beside those of other threads; null without a display.
struct _XDisplay* ThornetOpenDisplay();
// A window's pixels as shown now; empty once the window is gone.
ThornetShot ThornetGrabWindow(struct _XDisplay* display, unsigned long window);
// Returns once the program has drawn into the window since the last return (as the damage
// object made on this connection reports it), after a stretched second without a frame, or
// once `running` tells that the program has ended.
void ThornetAwaitDrawn(struct _XDisplay* display, unsigned long window, unsigned long damage,
                       int damageEvents, const std::function<bool()>& running);

class CThornetWindowDriver {
public:
    struct Launch {
        std::string program;
        std::string log;         // standard error goes here ("" keeps the test's)
        std::string home;        // "" keeps the test's HOME
        bool silent = true;      // no sound device: ALSA finds no configuration to open
        bool privateTmp = false; // a /tmp of its own, so another instance's lock is not met
        // Runs the program under this command (a network namespace's): the program's path
        // follows it as the last argument.
        std::vector<std::string> wrapper;
        std::vector<std::string> environment; // NAME=value entries set for the program
    };

    CThornetWindowDriver();
    ~CThornetWindowDriver();
    CThornetWindowDriver(const CThornetWindowDriver&) = delete;
    CThornetWindowDriver& operator=(const CThornetWindowDriver&) = delete;

    bool HasDisplay() const { return m_display != nullptr; }
    // The program's window once found, 0 before.
    unsigned long WindowId() const { return m_window; }
    // Whether instances can get a /tmp of their own (root with mount namespaces).
    static bool CanIsolateTmp();
    // The command that runs a program (its path and arguments follow) with a /tmp of its own
    // in which the checkout, the build and the other kept paths are still where they were.
    static std::vector<std::string> PrivateTmp(const std::vector<std::string>& alsoKeep = {});
    // Keeps keyboard focus on the root window, so that no window is told it lost the focus
    // when the pointer moves to another one; keys still go to the window under the pointer.
    void FixFocusOnRoot();

    bool Start(const Launch& launch);
    // The exit status once the process has ended by itself within the time (also when a
    // look whether it runs saw the end first), else -1.
    int WaitExit(std::chrono::seconds limit);
    void Stop();
    void Kill(int signal);
    bool Running();
    pid_t Pid() const { return m_pid; }
    std::string Log() const;

    // A mapped window named Thornet that no other driver of this test has taken; a limit of
    // zero looks once.
    bool FindWindow(std::chrono::seconds limit);
    void MoveWindow(int x, int y);
    // As a window manager does when it maximises or turns the window.
    void ResizeWindow(int width, int height);

    // The window as shown once the program has drawn a frame since the last screenshot (or
    // has drawn none for a while), so that two alike tell of a screen at rest.
    ThornetShot Take();
    // Screenshots until one passes the test, up to the limit (stretched on a loaded machine);
    // the last one is saved.
    template <class Test>
    ThornetShot Until(const std::string& file, std::chrono::milliseconds limit, const Test& test)
    {
        ThornetShot shot;
        m_last = false;
        const auto start = std::chrono::steady_clock::now();
        WaitUntil(
            start + limit,
            [&] {
                // Not asked again once the time is up: the last screenshot is the one kept.
                if (!Running() || std::chrono::steady_clock::now() - start >= Stretched(limit))
                    return true;
                shot = Take();
                m_last = !shot.Empty() && test(shot);
                return m_last;
            },
            std::chrono::milliseconds(200));
        if (!shot.Empty() && !file.empty()) Save(shot, file);
        return shot;
    }
    bool Passed() const { return m_last; }

    void Press(ThornetPoint p, bool down);
    void Tap(ThornetPoint p);
    // A key given by its X keysym name ("Escape", "BackSpace", "a").
    void Key(const char* name);
    // Printable ASCII text typed key by key, with the shift key where the character needs it.
    void Type(const std::string& text);
    // Saved as a PNG in the scratch folder.
    void Save(const ThornetShot& shot, const std::string& file);
    // Saved as a PNG at the path.
    static void SaveTo(const ThornetShot& shot, const std::string& path);

private:
    // Returns once the program has taken the input sent so far and shown frames after it (or
    // shows none for a while).
    void AwaitHandled(int frames);
    // Returns once the program has drawn a frame since the last screenshot (or shows none for
    // a while).
    void AwaitFrame();
    // Whether the process has ended, its exit status kept once it has.
    bool Ended();

    struct _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_damage = 0; // the window's frames as the server reports them
    int m_damageEvents = -1;    // the number of the first damage event, -1 without the extension
    pid_t m_pid = 0;
    int m_exit = -1; // the exit status once the process has ended
    std::string m_log;
    bool m_last = false;
};
