#pragma once
// What the layout loader and the themes ask of the platform application beyond the
// widgets' needs: files and packs from its resource manager, surfaces and fonts by name,
// the device's operating-system name, its folders and its graphics context. The platform
// application implements it beside IUIApplication.
#include "engine/runtime/TorvelString.h"
#include "platform/ui/UIApplication.h"

#include <cstdint>

class CTorvelSurface;
class IUIFont;
class ITorvelGraphicsContext;

class IUILoaderServices {
public:
    virtual ~IUILoaderServices() = default;
    // The named file's bytes from the open packs or the file system, allocated with new[]
    // for the caller to free; null when there is no such file.
    virtual uint8_t* ReadFile(const CTorvelString& name, int* length) = 0;
    // A counted surface by name, or null; the caller releases its reference through the
    // resource manager.
    virtual CTorvelSurface* GetSurface(const CTorvelString& path) = 0;
    // A counted font by file name, or null.
    virtual IUIFont* GetFont(const CTorvelString& name) = 0;
    // 1 when the pack opened and its entries are readable through ReadFile.
    [[nodiscard]] virtual int OpenPack(const CTorvelString& path, int fullPath, int group) = 0;
    virtual CTorvelString GetDeviceOS() = 0;
    // The path of a file in the per-user settings folder and in the executable's folder.
    virtual void GetSettingsPath(CTorvelString& result, const CTorvelString& fileName) = 0;
    virtual void MakeExePath(CTorvelString& result, const CTorvelString& fileName) = 0;
    // The window's context, or null without a window.
    virtual ITorvelGraphicsContext* GetGraphicsContext() = 0;
};

// The application's loader services, or null when it offers none.
inline IUILoaderServices* UILoaderServicesOf(IUIApplication* application)
{
    return dynamic_cast<IUILoaderServices*>(application);
}
