#pragma once
// The UI toolkit's view of the application. Two of the loader's operations share a name
// with the resource manager's but answer other types; they are routed here to operations
// of their own names, which the application implements.
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILoaderServices.h"

#include <cstdint>

class CQuorUIBridge : public IUIApplication, public IUILoaderServices {
public:
    uint8_t* ReadFile(const CTorvelString& name, int* length) final
    {
        return ReadUIFile(name, length);
    }
    IUIFont* GetFont(const CTorvelString& name) final { return GetUIFont(name); }

    virtual uint8_t* ReadUIFile(const CTorvelString& name, int* length) = 0;
    virtual IUIFont* GetUIFont(const CTorvelString& name) = 0;
};
