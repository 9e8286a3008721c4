#pragma once
// A handler bound by name: called as function(widget, context); it answers whether it
// handled the event.
#include "engine/runtime/TorvelTypes.h"

class CWidget;

// A handler's answer.
enum : int { UI_NOT_HANDLED = 0, UI_HANDLED = 1 };

using UICallbackFunction = int (*)(CWidget* widget, TorvelContext context);

struct UICallback {
    UICallbackFunction function = nullptr;
    TorvelContext context = 0;

    bool IsSet() const { return function != nullptr; }
    // Calls the handler when one is set; UI_NOT_HANDLED otherwise.
    int Call(CWidget* widget) const
    {
        return function ? function(widget, context) : UI_NOT_HANDLED;
    }
};
