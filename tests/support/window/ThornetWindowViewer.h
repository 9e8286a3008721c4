#pragma once
// A driver's window looked at through another connection to the display, so that screenshots
// can be taken from a thread of their own while the driver's thread taps: a tap waits for a
// loaded program's frames, and a screen shown for a few seconds is still seen meanwhile.
#include "tests/support/window/ThornetWindowDriver.h"

class CThornetWindowViewer {
public:
    // The driver's window as found; a viewer of no window takes only empty screenshots.
    explicit CThornetWindowViewer(const CThornetWindowDriver& driver);
    ~CThornetWindowViewer();
    CThornetWindowViewer(const CThornetWindowViewer&) = delete;
    CThornetWindowViewer& operator=(const CThornetWindowViewer&) = delete;

    // As the driver's: the window once the program has drawn a frame since the last
    // screenshot (or has drawn none for a while); empty once the window is gone.
    ThornetShot Take();

private:
    struct _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_damage = 0;
    int m_damageEvents = -1;
};
