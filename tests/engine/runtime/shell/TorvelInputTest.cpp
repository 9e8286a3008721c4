// Input handling that needs no display: engine events, pointer X events, text entry and
// the key names.
#include "engine/runtime/shell/TorvelInput.h"
#include "engine/runtime/shell/TorvelTextInput.h"
#include "tests/engine/runtime/shell/support/RecordingShellApplication.h"

#include <gtest/gtest.h>
// after gtest: Xlib defines None and Bool as macros
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace {
using Log = std::vector<std::string>;

// Fixture without a window: engine events enter through OnEvent and X events through
// DispatchXEvent, and the recording application logs the callbacks they cause. Tests compare the
// whole log, so an extra callback or a changed order fails as well as a lost one.
class Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With DISPLAY gone no default X server can be found, so the tests run alike on a desktop
        // and on a build machine.
        unsetenv("DISPLAY");
        app.OpenHeadless();
    }
    // The arguments are positional: a key event needs four zeros before its keysym, a character
    // event five before its character.
    void Send(int type, int button = 0, int x = 0, int y = 0, int wheel = 0, int keysym = 0,
              int character = 0)
    {
        CTorvelEvent e;
        e.type = type;
        e.button = button;
        e.x = x;
        e.y = y;
        e.wheel = wheel;
        e.keysym = keysym;
        e.character = character;
        app.OnEvent(&e);
    }
    void XButton(int type, unsigned button, int x, int y)
    {
        XEvent ev;
        // XEvent is a union without initial values; clearing it keeps stack garbage out of the
        // fields that are not set here.
        memset(&ev, 0, sizeof ev);
        ev.type = type;
        ev.xbutton.button = button;
        ev.xbutton.x = x;
        ev.xbutton.y = y;
        app.DispatchXEvent(&ev);
    }
    CRecordingShellApplication app;
};

// Each unit is narrowed to one byte, so a Latin-1 code such as 0xE9 compares equal to the literal
// "\xE9" and not to its UTF-8 form.
std::string Text(const CTorvelString& s)
{
    std::string out;
    for (int i = 0; i < s.Length(); ++i) {
        out += (char)s.Data()[i];
    }
    return out;
}
} // namespace

TEST_F(Input, AHeldKeyGivesOneKeyDownButEveryCharacter)
{
    Send(TE_EVENT_KEY_DOWN, 0, 0, 0, 0, 'a');
    Send(TE_EVENT_CHAR, 0, 0, 0, 0, 0, 'a');
    // The key is still down, so this repeat logs no OnKeyDown; the character after it is logged
    // again.
    Send(TE_EVENT_KEY_DOWN, 0, 0, 0, 0, 'a');
    Send(TE_EVENT_CHAR, 0, 0, 0, 0, 0, 'a');
    EXPECT_EQ(app.GetKeyStates()[15], 1);
    Send(TE_EVENT_KEY_UP, 0, 0, 0, 0, 'a');
    EXPECT_EQ(app.GetKeyStates()[15], 0);
    // Return has code 14. The release of 'a' logged nothing but cleared its state, so the next
    // press of 'a' counts as new.
    Send(TE_EVENT_KEY_DOWN, 0, 0, 0, 0, 0xFF0D);
    Send(TE_EVENT_KEY_DOWN, 0, 0, 0, 0, 'a');
    EXPECT_EQ(app.log,
              (Log{"OnKeyDown 15", "OnChar 97", "OnChar 97", "OnKeyDown 14", "OnKeyDown 15"}));
}

TEST_F(Input, PointerEventsFollowTheButtonTable)
{
    Send(TE_EVENT_MOTION, 0, 5, 6);      // not held: becomes held, down only
    Send(TE_EVENT_MOTION, 0, 7, 8);      // held: move
    Send(TE_EVENT_BUTTON_DOWN, 0, 9, 9); // held already: nothing
    Send(TE_EVENT_BUTTON_UP, 0, 10, 11);
    Send(TE_EVENT_BUTTON_UP, 0, 10, 11); // not held: nothing
    Send(TE_EVENT_WHEEL, 0, 3, 4, -120);
    Send(TE_EVENT_BUTTON_DOWN, 8, 1, 1); // index above 7: ignored
    // The press made by a motion logs OnMouseDown without OnPointerDown, while moves, releases and
    // the wheel log both forms.
    EXPECT_EQ(app.log,
              (Log{"OnMouseDown 0 5 6", "OnMouseMove 0 7 8", "OnPointerMove 0", "OnMouseUp 0 10 11",
                   "OnPointerUp 0", "OnMouseWheel -120 3 4", "OnPointerWheel -120"}));
    EXPECT_EQ(app.GetWheelTotal(), -120);
    // The button of the last event was ignored but its position was still stored: the wheel event
    // before it was at x = 3.
    EXPECT_EQ(app.GetPointer()->x, 1);
}

TEST_F(Input, XButtonsBecomeWheelAndButtonEventsAndNoneStaysHeld)
{
    // An X button number minus one is the engine index, so 3 gives 2 and 8 gives 7. Numbers 4 and
    // 5 are wheel steps of 120 up and down whose release logs nothing; 9 would be index 8, past
    // the last one, and is dropped.
    struct Case {
        unsigned button;
        Log expected;
    } cases[] = {
        {1, {"OnMouseDown 0 10 20", "OnPointerDown 0", "OnMouseUp 0 11 21", "OnPointerUp 0"}},
        {3, {"OnMouseDown 2 10 20", "OnPointerDown 2", "OnMouseUp 2 11 21", "OnPointerUp 2"}},
        {4, {"OnMouseWheel 120 10 20", "OnPointerWheel 120"}},
        {5, {"OnMouseWheel -120 10 20", "OnPointerWheel -120"}},
        {6, {"OnMouseDown 5 10 20", "OnPointerDown 5", "OnMouseUp 5 11 21", "OnPointerUp 5"}},
        {8, {"OnMouseDown 7 10 20", "OnPointerDown 7", "OnMouseUp 7 11 21", "OnPointerUp 7"}},
        {9, {}},
    };
    for (const Case& c : cases) {
        app.log.clear();
        XButton(ButtonPress, c.button, 10, 20);
        XButton(ButtonRelease, c.button, 11, 21);
        EXPECT_EQ(app.log, c.expected) << "button " << c.button;
        // All eight indices are checked, because a wheel press that was also kept as a button
        // would stay held at index 3 or 4.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(app.IsButtonDown(i), 0) << "button " << c.button << " index " << i;
        }
    }
}

TEST_F(Input, MotionGoesToEveryHeldButtonAndInactiveOrPausedDropsEvents)
{
    XButton(ButtonPress, 1, 1, 1);
    XButton(ButtonPress, 3, 1, 1);
    // Drops the log of the two presses, so that only the motion is compared below.
    app.log.clear();
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.type = MotionNotify;
    ev.xmotion.x = 30;
    ev.xmotion.y = 40;
    app.DispatchXEvent(&ev);
    // One motion event is reported once for each held button in rising index order; index 1 was
    // not pressed and gets nothing.
    EXPECT_EQ(app.log, (Log{"OnMouseMove 0 30 40", "OnPointerMove 0", "OnMouseMove 2 30 40",
                            "OnPointerMove 2"}));
    app.SetPaused(1);
    app.log.clear();
    Send(TE_EVENT_CHAR, 0, 0, 0, 0, 0, 'x');
    EXPECT_TRUE(app.log.empty());
    // The pause ends before the deactivation, so the second dropped character can only be due to
    // the inactive state.
    app.SetPaused(0);
    app.SetActive(0); // also forgets the held buttons
    EXPECT_EQ(app.IsButtonDown(0), 0);
    app.log.clear();
    Send(TE_EVENT_CHAR, 0, 0, 0, 0, 0, 'x');
    EXPECT_TRUE(app.log.empty());
}

TEST(TextInput, EntryKeepsPrintableCharactersUpToTheLimit)
{
    // With a limit of 3 the first case goes "abc", 'd' finds no room, 8 removes 'c' and 'e' fits
    // again: "abe". Both 13 and 10 finish the entry, so the 'b' after them is lost, and 8 on an
    // empty text does nothing.
    struct Case {
        std::vector<unsigned> chars;
        std::string text;
        int done;
    } cases[] = {
        {{'a', 'b', 'c', 'd', 8, 'e'}, "abe", 0},
        {{'a', 13, 'b'}, "a", 1},
        {{'a', 10, 'b'}, "a", 1},
        {{8, 'x'}, "x", 0},
        {{27, 127, 0x85, 7, 31, ' ', 0xE9}, " \xE9", 0}, // ESC, DEL, C1 and C0 controls dropped
        {{0x9F, 0xA0, 0xA1, 0xFF}, "\xA0\xA1\xFF", 0},   // Latin-1 from its first letter to ÿ
    };
    for (const Case& c : cases) {
        CTorvelTextInput input;
        EXPECT_EQ(input.Begin(nullptr, CTorvelString(""), CTorvelString("Name"), 3), 1);
        for (unsigned ch : c.chars) {
            input.OnChar(ch);
        }
        EXPECT_EQ(Text(input.GetText()), c.text);
        EXPECT_EQ(input.IsDone(), c.done);
    }
}

TEST(TextInput, PasswordsShowStarsAndSetTextIsCut)
{
    CTorvelTextInput input;
    EXPECT_EQ(input.Begin(nullptr, CTorvelString("ab"), CTorvelString(""), 3), TE_OK);
    // Text given at the start is shown as it is until the password mode is switched on.
    EXPECT_EQ(Text(*input.GetDisplayText()), "ab");
    input.SetText(CTorvelString("secret"));
    // SetText obeys the limit of 3 passed to Begin and keeps the front of the string.
    EXPECT_EQ(Text(input.GetText()), "sec");
    input.SetPassword(1);
    // One star per stored character; the text itself is unchanged, as the check after Finish
    // shows.
    EXPECT_EQ(Text(*input.GetDisplayText()), "***");
    input.Finish();
    // A finished entry takes no more characters. The text is already full here, so the limit alone
    // would refuse this one too.
    input.OnChar('x');
    EXPECT_EQ(Text(input.GetText()), "sec");
    input.Reset();
    EXPECT_EQ(input.IsDone(), 0);
}

TEST(KeyNames, EveryCodeHasItsName)
{
    // The cases sit at the ends of each run of codes: letters 15 to 40, digits 41 to 50 with 0
    // last, F1 to F15 at 51 to 65. Codes in a gap, past the end or negative give "Unknown key"
    // instead of reading outside a table.
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {0, "DEVICE0"},
        {9, "DEVICE9"},
        {10, "ARROW LEFT"},
        {14, "ENTER"},
        {15, "A"},
        {40, "Z"},
        {41, "1"},
        {49, "9"},
        {50, "0"},
        {51, "F1"},
        {65, "F15"},
        {66, "Unknown key"},
        {74, "Unknown key"},
        {75, "Esc"},
        {76, "SPACE"},
        {77, "Back"},
        {83, ","},
        {93, "]"},
        {94, "\\"},
        {95, "\\"},
        {98, "NUMPAD 1"},
        {107, "NUMPAD 0"},
        {115, "'"},
        {119, "#"},
        {125, "NUMPAD ENTER"},
        {126, "PAUSE/BREAK"},
        {129, "Camera"},
        {130, "Backspace"},
        {131, "Unknown key"},
        {255, "Unknown key"},
        {-1, "Unknown key"},
    };
    for (const Case& c : cases) {
        CTorvelString name;
        CTorvelInput::GetKeyName(c.code, name);
        EXPECT_EQ(Text(name), c.name) << c.code;
    }
    CTorvelPtrArrayOf<TorvelInputDevice> devices;
    CTorvelInput::AddKeyboardDevice(&devices);
    CTorvelInput::AddPointerDevice(&devices);
    // A null list is accepted and adds nothing, so the count below stays at two.
    CTorvelInput::AddPointerDevice(nullptr);
    ASSERT_EQ(devices.Count(), 2);
    EXPECT_EQ(Text(devices.At(1)->name), "TorvelInput mouse/stylus device.");
    CTorvelInput::FreeDevices(&devices);
    EXPECT_EQ(devices.Count(), 0);
}
