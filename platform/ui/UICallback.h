#pragma once
// A handler bound by name: called as function(widget, context); 1 means handled.
#include "engine/runtime/TorvelTypes.h"

class CWidget;

using UICallbackFunction = int (*)(CWidget* widget, TorvelContext context);

struct UICallback {
    UICallbackFunction function = nullptr;
    TorvelContext context = 0;

    bool IsSet() const { return function != nullptr; }
    // Calls the handler when one is set; 0 otherwise.
    int Call(CWidget* widget) const { return function ? function(widget, context) : 0; }
};
