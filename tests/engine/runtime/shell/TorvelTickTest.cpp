// The frame's rules, without a display.
#include "tests/engine/runtime/shell/support/RecordingShellApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {
class Headless : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("DISPLAY"); }
};

// Logs its name before calling extra, so the log shows the order in which runs began even when
// extra changes the list. The log pointer must be set before the first Run.
struct Recorder : ITorvelRunnable {
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::function<void(float)> extra;
    void Run(float seconds) override
    {
        log->push_back(name);
        if (extra) {
            extra(seconds);
        }
    }
};

int64_t ElapsedMs(const std::function<void()>& f)
{
    CTorvelTimer t;
    t.Init();
    t.Start();
    f();
    // The timer reports the time of its last Update, so the sample is taken right after f returns.
    t.Update();
    return t.GetMilliseconds();
}
} // namespace

TEST_F(Headless, WithoutADisplayTheWindowCannotBeMade)
{
    CRecordingShellApplication app;
    TorvelDisplayMode mode;
    app.GetDefaultMode(mode);
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.height, 480);
    EXPECT_EQ(mode.pixelFormat, 7);
    EXPECT_EQ(mode.windowed, 0);
    // The missing mode is reported as 2 before the display matters; with a mode given, the missing
    // display is reported as 9. OnCreate is reached in neither case.
    EXPECT_EQ(app.CreateWindow(0, nullptr), 2);
    EXPECT_EQ(app.CreateWindow(0, &mode), 9);
    EXPECT_EQ(app.Open(0, nullptr, 0), 2);
    EXPECT_TRUE(app.Only("OnCreate").empty());
}

TEST_F(Headless, AtMostOneEngineTimerFiresAFrame)
{
    CRecordingShellApplication app;
    app.OpenHeadless();
    EXPECT_EQ(app.AddTimer(7, 20), 1);
    EXPECT_EQ(app.AddTimer(8, 20), 2);
    app.Tick();
    EXPECT_TRUE(app.Only("OnTimer").empty()) << "neither is due yet";
    TorvelSleep(30);
    // After 30 ms both 20 ms timers are due, but a frame fires only one: 7 in this Tick, 8 in the
    // next. The third finds neither due again.
    app.Tick();
    app.Tick();
    app.Tick();
    EXPECT_EQ(app.Only("OnTimer"), (std::vector<std::string>{"OnTimer 7", "OnTimer 8"}));
    app.RemoveTimer(7);
    TorvelSleep(30);
    app.Tick();
    EXPECT_EQ(app.Only("OnTimer").back(), "OnTimer 8");
}

TEST_F(Headless, TimersAreDueByElapsedTimeAcrossTheMillisecondWrap)
{
    // The answers are those of the 32-bit difference now - last. 0x100 - 0xFFFFFF00 wraps to
    // 0x200, which reaches the interval, while 0xF0 gives 0x1F0 and falls short. Comparing now
    // with last + interval would fail the first wrapping case, where the sum wraps to 0x100 and
    // now already looks later.
    struct Case {
        uint32_t now, last, interval;
        bool due;
    } cases[] = {
        {100, 0, 100, true},
        {99, 0, 100, false},
        {0xFFFFFF10u, 0xFFFFFF00u, 0x200, false}, // last + interval wraps: not due yet
        {0x00000100u, 0xFFFFFF00u, 0x200, true},  // the interval passed across the wrap
        {0x000000F0u, 0xFFFFFF00u, 0x200, false},
        {5, 5, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ITorvelApplication::TimerDue(c.now, c.last, c.interval), c.due)
            << std::hex << c.now << " " << c.last << " " << c.interval;
    }
}

TEST_F(Headless, RunnablesRunInRegistrationOrderAndLeaveWhenRemoved)
{
    CRecordingShellApplication app;
    app.OpenHeadless();
    Recorder a, b, c;
    // The runnables share the application's own log, so their runs and its "Render" entries form
    // one sequence.
    a.log = b.log = c.log = &app.log;
    a.name = "a";
    b.name = "b";
    c.name = "c";
    // The answer is the number of runnables registered so far.
    EXPECT_EQ(app.AddRunnable(&a), 1);
    EXPECT_EQ(app.AddRunnable(&b), 2);
    EXPECT_EQ(app.AddRunnable(&c), 3);
    EXPECT_EQ(b.IsActive(), 1);
    app.Tick();
    EXPECT_EQ(app.log, (std::vector<std::string>{"a", "b", "c", "Render"}));
    app.RemoveRunnable(&a);
    EXPECT_EQ(a.IsActive(), 0);
    app.RemoveRunnable(&a); // absent: nothing
    app.log.clear();
    app.Tick();
    EXPECT_EQ(app.log, (std::vector<std::string>{"b", "c", "Render"}));
}

// The list changes while one runnable is inside its Run: every runnable still in the list
// runs once, in order, and one that has left does not run again.
TEST_F(Headless, TheListChangingDuringTheRunnablePass)
{
    using Names = std::vector<std::string>;
    // Each case starts from the list a, b, c, d. When c removes a and b, d moves from index 3 to
    // index 1, so a pass that merely stepped its index would skip d. The pass has to follow its
    // current entry as the list shrinks.
    struct Case {
        const char* what;
        const char* actor; // whose Run changes the list, once
        Names removes;     // in this order
        bool addsE;        // appends "e" after the removals
        Names thisFrame;   // runs, "Render" left out
        Names nextFrame;
    } cases[] = {
        {"removes itself", "b", {"b"}, false, {"a", "b", "c", "d"}, {"a", "c", "d"}},
        {"the first removes itself", "a", {"a"}, false, {"a", "b", "c", "d"}, {"b", "c", "d"}},
        {"the last removes itself", "d", {"d"}, false, {"a", "b", "c", "d"}, {"a", "b", "c"}},
        {"removes the next", "b", {"c"}, false, {"a", "b", "d"}, {"a", "b", "d"}},
        {"removes the previous", "b", {"a"}, false, {"a", "b", "c", "d"}, {"b", "c", "d"}},
        {"removes two before it", "c", {"a", "b"}, false, {"a", "b", "c", "d"}, {"c", "d"}},
        {"removes the previous and itself",
         "c",
         {"b", "c"},
         false,
         {"a", "b", "c", "d"},
         {"a", "d"}},
        {"removes all after it", "b", {"c", "d"}, false, {"a", "b"}, {"a", "b"}},
        {"removes every one", "b", {"a", "b", "c", "d"}, false, {"a", "b"}, {}},
        // the count is read again after each Run, so an appended runnable joins this pass
        {"adds one", "b", {}, true, {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}},
        {"removes itself and adds one",
         "b",
         {"b"},
         true,
         {"a", "b", "c", "d", "e"},
         {"a", "c", "d", "e"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CRecordingShellApplication app;
        app.OpenHeadless();
        // Map nodes do not move as others are inserted, so the pointers handed to the application
        // stay valid.
        std::map<std::string, Recorder> runnables;
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            Recorder& r = runnables[name];
            r.log = &app.log;
            r.name = name;
        }
        for (const char* name : {"a", "b", "c", "d"}) {
            app.AddRunnable(&runnables[name]);
        }
        // The actor may run again in the next frame; without this flag it would change the list a
        // second time and nextFrame would not match.
        bool done = false;
        runnables[k.actor].extra = [&](float) {
            if (done) {
                return;
            }
            done = true;
            for (const std::string& name : k.removes) {
                app.RemoveRunnable(&runnables[name]);
            }
            if (k.addsE) {
                app.AddRunnable(&runnables["e"]);
            }
        };
        Names expected = k.thisFrame;
        expected.push_back("Render");
        app.Tick();
        EXPECT_EQ(app.log, expected);
        // Removal clears the active mark at once, also for a runnable taken out while the pass is
        // under way.
        for (const std::string& name : k.removes) {
            EXPECT_EQ(runnables[name].IsActive(), 0) << name;
        }
        expected = k.nextFrame;
        expected.push_back("Render");
        // The second frame shows the list as the change left it, apart from the pass in which it
        // happened.
        app.log.clear();
        app.Tick();
        EXPECT_EQ(app.log, expected);
    }
}

TEST_F(Headless, TheFrameDeltaIsMeasuredAndCappedAtOneSecond)
{
    CRecordingShellApplication app;
    // Before the first frame the delta is a tiny positive value and not zero.
    EXPECT_FLOAT_EQ(app.GetFrameDelta(), 0.00001f);
    app.OpenHeadless();
    std::vector<float> deltas;
    Recorder r;
    r.log = &app.log;
    r.extra = [&](float s) { deltas.push_back(s); };
    app.AddRunnable(&r);
    app.Tick();
    TorvelSleep(50);
    app.Tick();
    // Rendering follows the runnables within a Tick, so this sleep comes after the third delta was
    // handed out. It shows up in the fourth, deltas[3], where 1.1 seconds are capped to 1.0.
    app.onRender = [](CRecordingShellApplication&) { TorvelSleep(1100); };
    app.Tick(); // a stall
    app.onRender = nullptr;
    app.Tick();
    ASSERT_EQ(deltas.size(), 4u);
    EXPECT_LT(deltas[0], 0.05f);
    EXPECT_GE(deltas[1], 0.05f);
    EXPECT_LT(deltas[1], 0.5f);
    EXPECT_FLOAT_EQ(deltas[3], 1.0f);
}

TEST_F(Headless, NothingRunsWhileInactiveAndNothingRendersWhilePaused)
{
    CRecordingShellApplication app;
    // Before opening, Tick returns without a frame. Afterwards pausing and inactivity are tried
    // separately, each enough to stop rendering, and the single render at the end shows that both
    // were lifted.
    app.Tick();
    EXPECT_EQ(app.renders, 0) << "not open";
    app.OpenHeadless();
    app.SetPaused(1);
    app.Tick();
    EXPECT_EQ(app.renders, 0);
    app.SetPaused(0);
    app.SetActive(0);
    app.Tick();
    EXPECT_EQ(app.renders, 0);
    app.SetActive(1);
    app.Tick();
    EXPECT_EQ(app.renders, 1);
}

TEST_F(Headless, FixedFramePacingGivesEveryFrameTheSameTime)
{
    CRecordingShellApplication app;
    app.OpenHeadless();
    app.SetFrameLimit(1, 40);
    app.onRender = [](CRecordingShellApplication&) { TorvelSleep(10); };
    app.Tick(); // the first frame starts the measure
    int64_t ms = ElapsedMs([&] {
        for (int i = 0; i < 5; ++i) {
            app.Tick();
        }
    });
    // Five frames with only the 10 ms render sleep would take about 50 ms. At 40 ms each they take
    // 200, and 195 leaves a little room for rounding.
    EXPECT_GE(ms, 195);
    EXPECT_LT(ms, 400);
}

TEST_F(Headless, PowerSavingSleepsAfterTheIdleTimeUntilInputComes)
{
    // A frame that does not sleep stays well below the 250 ms power-saving sleep, with room
    // for a loaded machine running sanitized builds.
    constexpr int64_t kNoSleepMs = 200;
    CRecordingShellApplication app;
    app.OpenHeadless();
    // In mode 2 the second number is the idle time in milliseconds, so the 70 ms wait below passes
    // it.
    app.SetFrameLimit(2, 60);
    EXPECT_LT(ElapsedMs([&] { app.Tick(); }), kNoSleepMs);
    EXPECT_EQ(app.IsIdle(), 0);
    TorvelSleep(70);
    // This frame notices the idle time and sets the idle state; only a frame that begins idle
    // sleeps.
    EXPECT_LT(ElapsedMs([&] { app.Tick(); }), kNoSleepMs)
        << "the sleeping starts with the next frame";
    EXPECT_EQ(app.IsIdle(), 1);
    // The sleep is 250 ms; the bound leaves 5 ms for rounding.
    EXPECT_GE(ElapsedMs([&] { app.Tick(); }), 245);
    CTorvelEvent input;
    input.type = TE_EVENT_CHAR;
    input.character = 'x';
    // Input clears the idle state inside OnEvent itself, before another frame runs, so the next
    // Tick does not sleep.
    app.OnEvent(&input);
    EXPECT_EQ(app.IsIdle(), 0);
    EXPECT_LT(ElapsedMs([&] { app.Tick(); }), kNoSleepMs);
    // a keep-awake call ends it as well
    app.SetIdleForTest(1);
    app.ResetIdleTimer();
    EXPECT_EQ(app.IsIdle(), 0);
}
