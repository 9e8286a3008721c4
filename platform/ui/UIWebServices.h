#pragma once
// What web buttons ask of the platform application: the values that links to the platform's
// pages carry, the platform's own web host, and the device's browser. The platform
// application implements it beside IUIApplication.
#include "engine/runtime/TorvelString.h"
#include "platform/ui/UIApplication.h"

class IUIWebServices {
public:
    virtual ~IUIWebServices() = default;
    // The game's numeric id on the platform.
    virtual int GetGameId() = 0;
    // The release number the server reported; 0 before the connection.
    virtual int GetRelease() = 0;
    // The game's store name.
    virtual CTorvelString GetStoreName() = 0;
    // The code of the current language.
    virtual CTorvelString GetLanguageCode() = 0;
    virtual void GetSessionToken(CTorvelString& out) = 0;
    virtual void GetSessionLinkCheck(CTorvelString& out) = 0;
    // The host name of the platform's web front, whose pages may receive the session's
    // token and link check.
    virtual CTorvelString GetWebHost() = 0;
    // Opens the URL in the device's browser; an empty URL is ignored.
    virtual void OpenUrl(const CTorvelString& url) = 0;
};

// The application's web services, or null when it offers none.
inline IUIWebServices* UIWebServicesOf(IUIApplication* application)
{
    return dynamic_cast<IUIWebServices*>(application);
}
