#pragma once
// Translated input events and the filters that see the raw X events first.

union _XEvent;

enum : int {
    TE_EVENT_KEY_DOWN = 1,
    TE_EVENT_KEY_UP = 2,
    TE_EVENT_CHAR = 3,
    TE_EVENT_BUTTON_DOWN = 4,
    TE_EVENT_BUTTON_UP = 5,
    TE_EVENT_MOTION = 6,
    TE_EVENT_WHEEL = 7,
};

class CTorvelEvent {
public:
    virtual ~CTorvelEvent() = default;

    int type = 0;
    int button = 0; // X button number minus 1: 0 left, 1 middle, 2 right
    int x = 0;
    int y = 0;
    int wheel = 0; // +120 or -120
    int keysym = 0;
    int character = 0; // 0 to 255
};

class ITorvelEventFilter {
public:
    virtual ~ITorvelEventFilter() = default;
    // Non-zero: the filter consumed the event and it goes no further.
    virtual int FilterEvent(union _XEvent* event) = 0;
};
