#pragma once
// What an input operation or a bound handler answers. The answers stay ints: they pass
// through interfaces whose results are ints, where any non-zero answer counts as taken.
enum : int {
    UI_NOT_HANDLED = 0, // the event goes on to the next receiver
    UI_HANDLED = 1,     // the event was taken
};
