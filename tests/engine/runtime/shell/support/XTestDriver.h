#pragma once
// Drives the shell from outside as a user would: a second X connection that injects input
// with XTest, reads window properties and sends window-manager messages.
#include "tests/engine/runtime/shell/support/RecordingShellApplication.h"

#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

class CXTestDriver {
public:
    CXTestDriver();
    ~CXTestDriver();
    bool Ok() const { return m_display != nullptr; }

    void Key(unsigned long keysym, bool press);
    void Tap(unsigned long keysym);
    void Button(unsigned button, bool press);
    void MoveTo(int x, int y);
    void Focus(unsigned long window);
    // A window of the driver's own, to take the focus away.
    unsigned long OtherWindow();
    void SendDelete(unsigned long window);
    // Another client destroys the window, or the X server drops the connection of the
    // client that owns it (as xkill does).
    void DestroyWindow(unsigned long window);
    void KillClientOf(unsigned long window);
    void Sync();

    // A property as bytes (format 8), or as 32-bit items (format 32).
    std::string StringProperty(unsigned long window, const char* name);
    std::vector<unsigned long> Property32(unsigned long window, const char* name);
    unsigned long Atom(const char* name);

private:
    struct _XDisplay* m_display = nullptr;
    unsigned long m_other = 0;
};

// Handles every X event the application has pending, repeatedly for the given time.
void PumpEvents(CRecordingShellApplication& app, int ms);

// The longest a test waits for the X server's answer; a loaded machine may take seconds.
constexpr int kEventWaitMs = 20000;

// Handles the application's X events until done holds or the wait limit passes; done's
// answer at the end.
bool PumpEventsUntil(CRecordingShellApplication& app, const std::function<bool()>& done,
                     int limitMs = kEventWaitMs);
