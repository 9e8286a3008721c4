/*
 * Turns engine key codes into readable names and keeps lists of input device records. Letters,
 * digits and the first function keys get their names by arithmetic, the other named codes from a
 * fixed table indexed by the code. Device records are allocated here, handed over through the
 * caller's list and must come back through FreeDevices. The naming and list functions are static
 * and need no attached application.
 */
#include "engine/runtime/shell/TorvelInput.h"

#include "engine/runtime/shell/TorvelApplication.h"

#include <cstdio>

namespace {
// Names of the codes that are not letters, digits or function keys; null for none.
const char* const kNames[131] = {
    "DEVICE0",
    "DEVICE1",
    "DEVICE2",
    "DEVICE3",
    "DEVICE4",
    "DEVICE5",
    "DEVICE6",
    "DEVICE7",
    "DEVICE8",
    "DEVICE9",
    "ARROW LEFT",
    "ARROW UP",
    "ARROW RIGHT",
    "ARROW DOWN",
    "ENTER",
    // 15..74 are made below
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Esc",
    "SPACE",
    "Back",
    "L CONTROL",
    "R CONTROL",
    "L SHIFT",
    "R SHIFT",
    "CAPS LOCK",
    ",",
    ".",
    "Tab",
    "HOME",
    "END",
    "PAGEUP",
    "PAGEDOWN",
    "-",
    "=",
    "[",
    "]",
    "\\",
    "\\",
    "NUMLOCK",
    "SCROLL LOCK",
    "NUMPAD 1",
    "NUMPAD 2",
    "NUMPAD 3",
    "NUMPAD 4",
    "NUMPAD 5",
    "NUMPAD 6",
    "NUMPAD 7",
    "NUMPAD 8",
    "NUMPAD 9",
    "NUMPAD 0",
    "L ALT",
    "R ALT",
    "INSERT",
    "DELETE",
    "APPS KEY",
    "L FUNC",
    "R FUNC",
    "'",
    "YES",
    "NO",
    "*",
    "#",
    "NUMPAD .",
    "NUMPAD /",
    "NUMPAD *",
    "NUMPAD +",
    "NUMPAD -",
    "NUMPAD ENTER",
    "PAUSE/BREAK",
    "Menu",
    "Search",
    "Camera",
    "Backspace",
};

void AddDevice(CTorvelPtrArrayOf<TorvelInputDevice>* list, const char* name)
{
    // Checked before the allocation, since a record without a list would have no owner.
    if (list == nullptr) {
        return;
    }
    TorvelInputDevice* device = new TorvelInputDevice;
    device->name.AssignChars(name);
    list->Add(device);
}
} // namespace

CTorvelInput::CTorvelInput() { m_timer.Init(); }

CTorvelInput::~CTorvelInput() = default;

// The result is written for every code, so out-of-range codes such as -1 or 255 give the default
// name.
void CTorvelInput::GetKeyName(int code, CTorvelString& result)
{
    // Declared outside the branches because name may point into it until the final assignment.
    char text[16];
    const char* name = "Unknown key";
    // Code 17 gives 'A' + 2, which is C.
    if (code >= 15 && code <= 40) {
        snprintf(text, sizeof text, "%c", 'A' + (code - 15));
        name = text;
    } else if (code >= 41 && code <= 49) {
        snprintf(text, sizeof text, "%c", '1' + (code - 41));
        name = text;
    } else if (code == 50) {
        // Zero follows nine in the code order, so the digit formula would give '1' + 9, a colon.
        name = "0";
    } else if (code >= 51 && code <= 65) {
        snprintf(text, sizeof text, "F%d", code - 50);
        // Code 51 gives F1 and 65 gives F15; 66 to 74 meet null table entries and keep the
        // default.
        name = text;
    } else if (code >= 0 && code <= 130 && kNames[code] != nullptr) {
        name = kNames[code];
    }
    result.AssignChars(name);
}

int CTorvelInput::Attach(ITorvelApplication* application)
{
    m_application = application;
    // The window handle is read once here, so a window created later is seen only after another
    // Attach.
    m_window = application != nullptr ? application->GetWindow() : 0;
    return TE_OK;
}

void CTorvelInput::AddKeyboardDevice(CTorvelPtrArrayOf<TorvelInputDevice>* list)
{
    AddDevice(list, "TorvelInput keyboard device.");
}

void CTorvelInput::AddPointerDevice(CTorvelPtrArrayOf<TorvelInputDevice>* list)
{
    AddDevice(list, "TorvelInput mouse/stylus device.");
}

void CTorvelInput::FreeDevices(CTorvelPtrArrayOf<TorvelInputDevice>* list)
{
    if (list == nullptr) {
        return;
    }
    for (int i = 0; i < list->Count(); ++i) {
        // Records go before Clear, while the list still holds their pointers; the list object
        // itself stays with the caller.
        delete list->At(i);
    }
    list->Clear();
}
