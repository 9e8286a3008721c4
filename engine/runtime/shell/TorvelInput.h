#pragma once
// Keyboard and pointer device description with the engine's key names.
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelTimer.h"

class ITorvelApplication;

// A device record of the lists AddKeyboardDevice and AddPointerDevice fill.
struct TorvelInputDevice {
    CTorvelString name;
};

class CTorvelInput {
public:
    CTorvelInput();
    virtual ~CTorvelInput();

    // The name of an engine key code; "Unknown key" for one without a name.
    static void GetKeyName(int code, CTorvelString& result);

    [[nodiscard]] int Attach(ITorvelApplication* application);
    void Detach() { m_window = 0; }
    static void AddKeyboardDevice(CTorvelPtrArrayOf<TorvelInputDevice>* list);
    static void AddPointerDevice(CTorvelPtrArrayOf<TorvelInputDevice>* list);
    // Frees and deletes every record of such a list and clears it.
    static void FreeDevices(CTorvelPtrArrayOf<TorvelInputDevice>* list);

private:
    CTorvelTimer m_timer;
    unsigned long m_window = 0;
    ITorvelApplication* m_application = nullptr;
};
