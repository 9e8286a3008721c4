#pragma once
// What widgets and action sequences ask of the platform application: its language, its
// device's vibrator, its colour theme and the shell that owns text entries.
#include "engine/runtime/TorvelString.h"

class CQuorTheme;
class ITorvelApplication;
class IUIResourceManager;

class IUIApplication {
public:
    virtual ~IUIApplication() = default;
    // The text of that number in the current language; the language's fallback text for a
    // number outside its table.
    virtual CTorvelString GetLanguageString(int number) = 0;
    // Right-to-left and alignment flags of the current language pack.
    virtual int GetLanguageTextFlags() = 0;
    virtual void Vibrate(int value) = 0;
    // The current colour theme, or null before one is set.
    virtual CQuorTheme* GetTheme() = 0;
    // The resource manager that hands out counted images, fonts and sounds.
    virtual IUIResourceManager* GetResourceManager() = 0;
    // The shell that text entries belong to (may be null in tests).
    virtual ITorvelApplication* GetShell() = 0;
};
