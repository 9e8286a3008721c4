#pragma once
// A handler bound by name: called as function(widget, context); it answers whether it
// handled the event.
#include "engine/runtime/TorvelTypes.h"
#include "platform/ui/UIHandled.h"

class CWidget;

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
