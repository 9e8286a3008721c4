#pragma once
// The UI toolkit's view of the application: the widgets' and the layout loader's questions,
// answered from the application's language, device, theme, resource manager and folders.
// The application owns one and hands it to the toolkit in its own place. An application
// with web services owns the web form, through which web buttons reach them.
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILoaderServices.h"
#include "platform/ui/UIWebServices.h"

#include <cstdint>

class CQuorApplication;

class CQuorUIBridge : public IUIApplication, public IUILoaderServices {
public:
    explicit CQuorUIBridge(CQuorApplication& application) : m_application(application) {}
    CQuorUIBridge(const CQuorUIBridge&) = delete;
    CQuorUIBridge& operator=(const CQuorUIBridge&) = delete;

    // What the widgets ask.
    CTorvelString GetLanguageString(int number) override;
    int GetLanguageTextFlags() override;
    void Vibrate(int value) override;
    CQuorTheme* GetTheme() override;
    IUIResourceManager* GetResourceManager() override;
    ITorvelApplication* GetShell() override;

    // What the layout loader and the themes ask.
    uint8_t* ReadFile(const CTorvelString& name, int* length) override;
    CTorvelSurface* GetSurface(const CTorvelString& path) override;
    IUIFont* GetFont(const CTorvelString& name) override;
    int OpenPack(const CTorvelString& path, int fullPath, int group) override;
    CTorvelString GetDeviceOS() override;
    void GetSettingsPath(CTorvelString& result, const CTorvelString& fileName) override;
    void MakeExePath(CTorvelString& result, const CTorvelString& fileName) override;
    ITorvelGraphicsContext* GetGraphicsContext() override;

private:
    CQuorApplication& m_application;
};

// The bridge of an application that offers web services: web buttons find them on it.
class CQuorWebUIBridge final : public CQuorUIBridge, public IUIWebServices {
public:
    CQuorWebUIBridge(CQuorApplication& application, IUIWebServices& web)
        : CQuorUIBridge(application), m_web(web)
    {}

    int GetGameId() override { return m_web.GetGameId(); }
    int GetRelease() override { return m_web.GetRelease(); }
    CTorvelString GetStoreName() override { return m_web.GetStoreName(); }
    CTorvelString GetLanguageCode() override { return m_web.GetLanguageCode(); }
    void GetSessionToken(CTorvelString& out) override { m_web.GetSessionToken(out); }
    void GetSessionLinkCheck(CTorvelString& out) override { m_web.GetSessionLinkCheck(out); }
    CTorvelString GetWebHost() override { return m_web.GetWebHost(); }
    void OpenUrl(const CTorvelString& url) override { m_web.OpenUrl(url); }

private:
    IUIWebServices& m_web;
};
