// The window, its input and its close message on a real X server.
#include "engine/runtime/shell/TorvelShellHelpers.h"
#include "engine/runtime/shell/TorvelStopSignals.h"
#include "tests/engine/runtime/shell/support/XTestDriver.h"

#include <gtest/gtest.h>
// after gtest: Xlib defines None and Bool as macros
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/support/window/ThornetSpareKeys.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <memory>
#include <thread>

namespace {
using Log = std::vector<std::string>;

// Opens a window with the default mode and brings it to the state the cases start from: focused,
// active and with an empty log. When creation fails the constructor stops early and leaves the
// code in result, so each case must check result before using the window.
struct Opened {
    CRecordingShellApplication app;
    CXTestDriver driver;
    int result = 0;
    Opened(int windowed = 0)
    {
        app.SetTitle(CTorvelString("Shell Test"));
        TorvelDisplayMode mode;
        app.GetDefaultMode(mode);
        mode.windowed = windowed;
        result = app.CreateWindow(0, &mode);
        if (result == 1) {
            driver.Focus(app.GetWindow());
            PumpEventsUntil(app, [this] { return app.IsActive() == 1; });
            // Events that trail the focus change are drained here; otherwise they would land in
            // the log after it is cleared.
            PumpEvents(app, 50);
            app.log.clear();
        }
    }
};
} // namespace

TEST(WindowDisplay, TheWindowCarriesItsTitleClassAndFullScreenState)
{
    Opened o;
    ASSERT_EQ(o.result, 1);
    ASSERT_TRUE(o.driver.Ok());
    unsigned long win = o.app.GetWindow();
    ASSERT_NE(win, 0u);
    EXPECT_EQ(o.app.IsOpen(), 1);
    EXPECT_EQ(o.app.IsActive(), 1);
    EXPECT_EQ(o.driver.StringProperty(win, "WM_CLASS"), std::string("TorvelEngineApp", 15));
    EXPECT_EQ(o.driver.StringProperty(win, "WM_NAME"), "Shell Test");
    EXPECT_EQ(o.driver.Property32(win, "_NET_WM_STATE"),
              (std::vector<unsigned long>{o.driver.Atom("_NET_WM_STATE_FULLSCREEN")}));
    EXPECT_EQ(o.driver.Property32(win, "_HILDON_NON_COMPOSITED_WINDOW"),
              (std::vector<unsigned long>{1}));
    EXPECT_EQ(o.driver.Property32(win, "WM_PROTOCOLS"),
              (std::vector<unsigned long>{o.driver.Atom("WM_DELETE_WINDOW")}));
    EXPECT_EQ(o.app.GetClientRect().right, 800);
    EXPECT_EQ(o.app.GetClientRect().bottom, 480);
    ITorvelGraphicsContext* gc = o.app.GetGraphicsContext();
    EXPECT_EQ(gc->GetRenderer(), 1);
    EXPECT_EQ(gc->GetWidth(), 800);
    EXPECT_EQ(gc->GetHeight(), 480);
    EXPECT_EQ(o.app.GetScreenFormat(), 7);
    // Masked, because other flags may be set beside this one.
    EXPECT_EQ(o.app.GetMode().flags & TE_MODE_SHELL_WINDOW, TE_MODE_SHELL_WINDOW);
    // held keys report no release between repeats, so they never repeat their key-down
    Bool supported = False;
    // The setting belongs to one client connection, so it is asked on the application's own
    // display. The return value is the state; supported is a separate answer.
    EXPECT_TRUE(XkbGetDetectableAutoRepeat(o.app.GetDisplay(), &supported));
}

TEST(WindowDisplay, AnEmptyTitleAndAWindowedModeAndAFailedCreation)
{
    {
        // No title is set before the window is made, so both names fall back to the default.
        CRecordingShellApplication app;
        TorvelDisplayMode mode{320, 200, 7, 0, 1, 0};
        ASSERT_EQ(app.CreateWindow(0, &mode), 1);
        CXTestDriver driver;
        EXPECT_EQ(driver.StringProperty(app.GetWindow(), "WM_NAME"), "TorvelApplication");
        EXPECT_EQ(driver.StringProperty(app.GetWindow(), "WM_ICON_NAME"), "TorvelApplication");
        EXPECT_TRUE(driver.Property32(app.GetWindow(), "_NET_WM_STATE").empty());
        EXPECT_EQ(app.IsWindowed(), 1);
        // A title set on an open window must reach its property at once, without a new window or a
        // Tick.
        app.SetTitle(CTorvelString("Renamed"));
        EXPECT_EQ(driver.StringProperty(app.GetWindow(), "WM_NAME"), "Renamed");
    }
    CRecordingShellApplication failing;
    // OnCreate reports this code. CreateWindow hands it on unchanged, calls OnClose after the
    // failed OnCreate and leaves no window behind.
    failing.createResult = 4;
    TorvelDisplayMode mode;
    failing.GetDefaultMode(mode);
    EXPECT_EQ(failing.CreateWindow(0, &mode), 4);
    EXPECT_EQ(failing.log, (Log{"OnCreate", "OnClose"}));
    EXPECT_EQ(failing.IsOpen(), 0);
    EXPECT_EQ(failing.GetWindow(), 0u);
}

TEST(WindowDisplay, InjectedKeysReachTheHandlersByTheTables)
{
    Opened o;
    ASSERT_EQ(o.result, 1);
    o.driver.Tap(XK_a);
    // Shift has a key-down of its own, 80, and does not alter the letter's key code: a is 15 both
    // times, while its character changes from 97 to 65.
    o.driver.Key(XK_Shift_L, true);
    o.driver.Tap(XK_a);
    o.driver.Key(XK_Shift_L, false);
    o.driver.Tap(XK_KP_Enter);
    o.driver.Tap(XK_Escape);
    o.driver.Tap(XK_F1);
    Log keys;
    // Rebuilds the list from the whole log on each call and keeps only key-downs and characters.
    // The ten entries come from six key presses: Shift and F1 type no character, the other four
    // add one each.
    const auto keyEntries = [&] {
        keys.clear();
        for (const std::string& s : o.app.log) {
            if (s.rfind("OnKeyDown", 0) == 0 || s.rfind("OnChar", 0) == 0) {
                keys.push_back(s);
            }
        }
        return keys.size() >= 10;
    };
    PumpEventsUntil(o.app, keyEntries);
    PumpEvents(o.app, 50); // anything more would show as an extra entry
    // Collected again, since the predicate last ran before the extra pumping.
    keyEntries();
    EXPECT_EQ(keys,
              (Log{"OnKeyDown 15", "OnChar 97", "OnKeyDown 80", "OnKeyDown 15", "OnChar 65",
                   "OnKeyDown 14", "OnChar 13", "OnKeyDown 75", "OnChar 27", "OnKeyDown 51"}));
    // Every key was released, so a state still at 1 would mean a release was lost.
    for (int code : {15, 80, 14, 75, 51}) {
        EXPECT_EQ(o.app.GetKeyStates()[code], 0) << code;
    }
}

TEST(WindowDisplay, KeysBeyondAsciiTypeTheirLatin1LetterUnderAUtf8LocaleToo)
{
    // The toolkit sets the process locale from the environment, and under a UTF-8 locale
    // the X library writes "ä" as two bytes. The locale must be the one in force when the
    // window's display makes its first lookup, so the toolkit's own setting comes first.
    TorvelShellInitToolkit();
    // Copied into a string, because a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string before = setlocale(LC_ALL, nullptr);
    const std::unique_ptr<Display, int (*)(Display*)> own(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_NE(own, nullptr);
    {
        // The inner block ends the life of keys before the connection it was given is closed.
        CThornetSpareKeys keys(own.get());
        ASSERT_TRUE(keys.Prepare("äüß¡çÿ"));
        const KeyCode euro = keys.Add(XK_EuroSign);
        ASSERT_NE(euro, 0);
        // The locale is set before Opened makes a new window, so each pass does its first lookup
        // under its own locale. The same codes are expected from both.
        for (const char* locale : {"C.UTF-8", "C"}) {
            SCOPED_TRACE(locale);
            ASSERT_NE(setlocale(LC_ALL, locale), nullptr);
            Opened o;
            ASSERT_EQ(o.result, 1);
            // The euro sign has no Latin-1 code: it types nothing, not the first byte of
            // its UTF-8.
            XTestFakeKeyEvent(own.get(), euro, True, 0);
            XTestFakeKeyEvent(own.get(), euro, False, 0);
            // The final plain a marks the end. Events arrive in order, so once 97 is last in the
            // list, a character typed by the earlier euro key would already stand before it.
            EXPECT_TRUE(keys.Type("äüß¡çÿ a"));
            Log chars;
            const auto typed = [&] {
                chars = o.app.Only("OnChar");
                return !chars.empty() && chars.back() == "OnChar 97";
            };
            PumpEventsUntil(o.app, typed);
            // Refreshes chars once more, so that the comparison sees the latest log even when the
            // wait ran out.
            typed();
            EXPECT_EQ(chars, (Log{"OnChar 228", "OnChar 252", "OnChar 223", "OnChar 161",
                                  "OnChar 231", "OnChar 255", "OnChar 32", "OnChar 97"}));
        }
    }
    // The locale belongs to the process, so later cases would inherit the last one tried.
    setlocale(LC_ALL, before.c_str());
}

TEST(WindowDisplay, InjectedPointerEventsReachTheHandlers)
{
    Opened o;
    ASSERT_EQ(o.result, 1);
    // Places the pointer first and drops the resulting entries, which gives the button press a
    // known position of 100, 50.
    o.driver.MoveTo(100, 50);
    PumpEvents(o.app, 30);
    o.app.log.clear();
    o.driver.Button(1, true);
    o.driver.MoveTo(120, 60);
    o.driver.Button(1, false);
    o.driver.MoveTo(130, 70); // no button held: nothing
    // X reports the wheel as buttons 4 and 5. Each press becomes one step of 120 or -120, and the
    // release adds nothing.
    o.driver.Button(4, true);
    o.driver.Button(4, false);
    o.driver.Button(5, true);
    o.driver.Button(5, false);
    // X button 3 reaches the handlers as 2, just as button 1 reaches them as 0.
    o.driver.Button(3, true);
    o.driver.Button(3, false);
    PumpEventsUntil(o.app, [&] { return o.app.log.size() >= 14; });
    PumpEvents(o.app, 50); // anything more would show as an extra entry
    EXPECT_EQ(
        o.app.log,
        (Log{"OnMouseDown 0 100 50", "OnPointerDown 0", "OnMouseMove 0 120 60", "OnPointerMove 0",
             "OnMouseUp 0 120 60", "OnPointerUp 0", "OnMouseWheel 120 130 70", "OnPointerWheel 120",
             "OnMouseWheel -120 130 70", "OnPointerWheel -120", "OnMouseDown 2 130 70",
             "OnPointerDown 2", "OnMouseUp 2 130 70", "OnPointerUp 2"}));
    // The two wheel steps cancel out: 120 - 120.
    EXPECT_EQ(o.app.GetWheelTotal(), 0);
    // The position is divided by the client width: 130 of 800 is 0.1625.
    EXPECT_FLOAT_EQ(o.app.GetPointer()->normalized.x, 130.0f / 800.0f);
}

TEST(WindowDisplay, FocusChangesToggleActivityAndForgetHeldKeys)
{
    Opened o;
    ASSERT_EQ(o.result, 1);
    o.driver.Key(XK_b, true);
    PumpEventsUntil(o.app, [&] { return o.app.GetKeyStates()[16] == 1; });
    EXPECT_EQ(o.app.GetKeyStates()[16], 1);
    // The focus leaves while b is down, so its release goes to another window. Unless the key
    // states are cleared on this change, b would stay held after the focus returns.
    o.driver.Focus(o.driver.OtherWindow());
    PumpEventsUntil(o.app, [&] { return o.app.IsActive() == 0; });
    EXPECT_EQ(o.app.IsActive(), 0);
    EXPECT_EQ(o.app.GetKeyStates()[16], 0);
    o.driver.Key(XK_b, false);
    o.driver.Focus(o.app.GetWindow());
    PumpEventsUntil(o.app, [&] { return o.app.IsActive() == 1; });
    EXPECT_EQ(o.app.IsActive(), 1);
    o.app.log.clear();
    // With the old press forgotten, this one must count as a new key-down, and exactly once.
    o.driver.Key(XK_b, true);
    o.driver.Key(XK_b, false);
    PumpEventsUntil(o.app, [&] { return !o.app.Only("OnKeyDown").empty(); });
    PumpEvents(o.app, 50); // a second key-down would show here
    EXPECT_EQ(o.app.Only("OnKeyDown"), (Log{"OnKeyDown 16"}));
    Log active = o.app.Only("SetActive");
    EXPECT_TRUE(active.empty());
}

TEST(WindowDisplay, TheCloseMessageEndsTheRunLoopAndShutsDownInOrder)
{
    Opened o;
    ASSERT_EQ(o.result, 1);
    unsigned long win = o.app.GetWindow();
    int frames = 0;
    bool gaveUp = false;
    CTorvelTimer sent;
    sent.Init();
    o.app.SetFrameLimit(1, 5);
    o.app.onRender = [&](CRecordingShellApplication& app) {
        ++frames;
        // The message goes out in the third frame, when the loop is known to be running. The timer
        // starts with it, so a message that never arrives ends in gaveUp and not in an endless
        // loop.
        if (frames == 3) {
            o.driver.SendDelete(win);
            sent.Start();
        }
        if (frames > 3) {
            sent.Update();
            if (sent.GetMilliseconds() >= kEventWaitMs) {
                gaveUp = true;
                app.Close(); // never reached when the message works
            }
        }
    };
    EXPECT_EQ(o.app.Run(), 0);
    EXPECT_FALSE(gaveUp) << "the close message never arrived";
    ASSERT_FALSE(o.app.log.empty());
    EXPECT_EQ(o.app.log.back(), "OnClose");
    EXPECT_EQ(o.app.IsOpen(), 0);
    EXPECT_EQ(o.app.IsActive(), 0);
    EXPECT_EQ(o.app.GetWindow(), 0u);
    // The context can still be asked after the close and then reports renderer 0.
    EXPECT_EQ(o.app.GetGraphicsContext()->GetRenderer(), 0) << "the renderer is gone";
}

// A window that goes without the close message (destroyed by another client, or its
// connection dropped by the server) ends the loop in the same order as the message.
TEST(WindowDisplay, ALostWindowEndsTheRunLoopAndShutsDownInOrder)
{
    // The two losses differ for the application: a destroyed window leaves its connection usable,
    // while a killed client loses the connection itself. Xlib's default handler for a lost
    // connection ends the process, but Run has to return here.
    const struct {
        const char* name;
        void (CXTestDriver::*lose)(unsigned long);
    } cases[] = {{"destroyed", &CXTestDriver::DestroyWindow},
                 {"connection killed", &CXTestDriver::KillClientOf}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o;
        ASSERT_EQ(o.result, 1);
        unsigned long win = o.app.GetWindow();
        bool gaveUp = false;
        CTorvelTimer sent;
        sent.Init();
        o.app.SetFrameLimit(1, 5);
        o.app.onRender = [&](CRecordingShellApplication& app) {
            // Equality makes the loss happen once; the later frames only watch the time.
            if (app.renders == 3) {
                (o.driver.*c.lose)(win);
                sent.Start();
            }
            if (app.renders > 3) {
                sent.Update();
                if (sent.GetMilliseconds() >= kEventWaitMs) {
                    gaveUp = true;
                    app.Close(); // never reached when the loss is noticed
                }
            }
        };
        EXPECT_EQ(o.app.Run(), 0);
        EXPECT_FALSE(gaveUp) << "the lost window was not noticed";
        // However the loss is noticed, the shutdown must run one time and not again when the loop
        // ends.
        EXPECT_EQ(o.app.Only("OnClose").size(), 1u);
        ASSERT_FALSE(o.app.log.empty());
        EXPECT_EQ(o.app.log.back(), "OnClose");
        EXPECT_EQ(o.app.IsOpen(), 0);
        EXPECT_EQ(o.app.GetWindow(), 0u);
    }
}

TEST(WindowDisplay, CloseFromTheApplicationEndsTheRunLoop)
{
    Opened o;
    ASSERT_EQ(o.result, 1);
    // Closing from inside a render lets that frame finish and starts no other, hence exactly two
    // renders.
    o.app.onRender = [](CRecordingShellApplication& app) {
        if (app.renders == 2) {
            app.Close();
        }
    };
    EXPECT_EQ(o.app.Run(), 0);
    EXPECT_EQ(o.app.renders, 2);
    EXPECT_EQ(o.app.Only("OnClose").size(), 1u);
}

TEST(WindowDisplay, AnActiveWindowDrawsAtMostOneFrameARefreshWherePresentingDoesNotWait)
{
    Opened o;
    ASSERT_EQ(o.result, 1);
    ASSERT_EQ(o.app.IsPacedToDisplay(), 1) << "an X server without vsync never waits";
    const int period = o.app.GetRefreshPeriodUs();
    // Accepts refresh rates from 20 to 240 Hz, that is periods from 50000 down to 4166
    // microseconds.
    ASSERT_GE(period, 1000000 / 240);
    ASSERT_LE(period, 1000000 / 20);
    constexpr int kRunMs = 500;
    CTorvelTimer t;
    t.Init();
    t.Start();
    o.app.onRender = [&](CRecordingShellApplication& app) {
        t.Update();
        if (t.GetMilliseconds() >= kRunMs) app.Close();
    };
    EXPECT_EQ(o.app.Run(), 0);
    // At 60 Hz the period is about 16666 microseconds, so 500 ms hold 30 frames; the 2 allows for
    // the frames at both ends.
    EXPECT_LE(o.app.renders, kRunMs * 1000 / period + 2);
    EXPECT_GE(o.app.renders, 5) << "frames still follow each other";
}

TEST(WindowDisplay, WhileInactiveTheLoopOnlyPresentsAndSleeps)
{
    Opened o;
    ASSERT_EQ(o.result, 1);
    o.driver.Focus(o.driver.OtherWindow());
    PumpEventsUntil(o.app, [&] { return o.app.IsActive() == 0; });
    ASSERT_EQ(o.app.IsActive(), 0);
    int runs = 0;
    struct Counter : ITorvelRunnable {
        int* runs;
        void Run(float) override { ++*runs; }
    } counter;
    counter.runs = &runs;
    o.app.AddRunnable(&counter);
    // Closes in the first frame drawn, so one run of the counter and one render are all that may
    // happen after the focus returns.
    o.app.onRender = [](CRecordingShellApplication& app) { app.Close(); };
    // the focus comes back while the loop sleeps its inactive pass
    std::thread giver([&] {
        // The delay lets Run enter its inactive sleep before the focus is given back.
        TorvelSleep(300);
        // The thread uses a driver of its own, leaving o.driver to the main thread.
        CXTestDriver other;
        other.Focus(o.app.GetWindow());
    });
    CTorvelTimer t;
    t.Init();
    t.Start();
    EXPECT_EQ(o.app.Run(), 0);
    t.Update();
    giver.join();
    // The focus returns after about 300 ms but does not cut the sleep short; the bound leaves 100
    // ms below the two seconds.
    EXPECT_GE(t.GetMilliseconds(), 1900) << "one inactive pass sleeps two seconds";
    EXPECT_EQ(runs, 1) << "nothing ran before the focus came back";
    EXPECT_EQ(o.app.renders, 1);
}

// Ctrl-C in a terminal, a kill or a closed terminal: the run loop closes the application as
// the window manager's message does, also while another window has the focus.
TEST(WindowDisplay, AStopSignalClosesTheApplicationInOrderWithOrWithoutTheFocus)
{
    const struct {
        int signal;
        bool focused;
    } cases[] = {{SIGINT, true}, {SIGTERM, true}, {SIGTERM, false}, {SIGHUP, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signal << (c.focused ? " focused" : " unfocused"));
        Opened o;
        ASSERT_EQ(o.result, 1);
        if (!c.focused) {
            o.driver.Focus(o.driver.OtherWindow());
            PumpEventsUntil(o.app, [&] { return o.app.IsActive() == 0; });
            ASSERT_EQ(o.app.IsActive(), 0);
        }
        // The test may run as a background job, which starts with SIGINT ignored.
        std::signal(c.signal, SIG_DFL);
        // Called after the default action is restored, because a signal found ignored is left
        // ignored. It is repeated for each case since a caught signal goes back to its default
        // action.
        TorvelCatchStopSignals();
        bool gaveUp = false;
        o.app.onRender = [&](CRecordingShellApplication& app) {
            // Raised during the second frame, so the loop must notice it before drawing a third.
            if (app.renders == 2) std::raise(c.signal);
            if (app.renders > 10) {
                gaveUp = true;
                app.Close(); // never reached when the signal works
            }
        };
        std::thread sender;
        // Without the focus nothing is rendered, so onRender could never raise the signal; a
        // thread does it while the loop is in its inactive pass.
        if (!c.focused)
            sender = std::thread([&] {
                TorvelSleep(300);
                std::raise(c.signal);
            });
        CTorvelTimer t;
        t.Init();
        t.Start();
        EXPECT_EQ(o.app.Run(), 0);
        t.Update();
        // Joined before the checks, because an ASSERT that returns early would otherwise destroy a
        // running thread object and end the process.
        if (sender.joinable()) sender.join();
        EXPECT_FALSE(gaveUp) << "the signal did not end the loop";
        EXPECT_EQ(o.app.renders, c.focused ? 2 : 0);
        // Leaves room for a whole two-second inactive sleep before the signal is acted on.
        EXPECT_LT(t.GetMilliseconds(), 5000);
        EXPECT_EQ(o.app.Only("OnClose").size(), 1u);
        ASSERT_FALSE(o.app.log.empty());
        EXPECT_EQ(o.app.log.back(), "OnClose");
        EXPECT_EQ(o.app.IsOpen(), 0);
        EXPECT_EQ(o.app.GetWindow(), 0u);
        // The loop has taken the signal, so nothing is left over to close the next case's window.
        EXPECT_EQ(TorvelTakeStopSignal(), 0);
    }
}
