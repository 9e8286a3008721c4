/*
 * Stands in for the application, the loader's services and the web services at once, so one object
 * can be handed to a widget wherever it asks for any of them. Answers come from public fields that
 * a test sets before the widget reads them. Files are served from a map filled by AddText,
 * surfaces from the fake resource manager, and opened addresses are collected for inspection.
 */
#pragma once
// A fake application for the widget kinds' tests: the fake resource manager behind it, the
// loader's services over in-memory files, and the web values and browser of a session.
#include "platform/ui/UILoaderServices.h"
#include "platform/ui/UIWebServices.h"
#include "tests/support/FakeUIServices.h"
#include "tests/support/TestText.h"

#include <map>
#include <string>
#include <vector>

class CWidgetTestApp : public CFakeUIApplication, public IUILoaderServices, public IUIWebServices {
public:
    // Bases are constructed before members, so the base class receives only the address of
    // resources here; the manager's own constructor runs afterwards.
    CWidgetTestApp() : CFakeUIApplication(&resources) {}

    CQuorTheme* GetTheme() override { return theme; }

    // --- loader services ---
    uint8_t* ReadFile(const CTorvelString& name, int* length) override
    {
        auto it = files.find(Narrow(name));
        if (it == files.end()) {
            *length = 0;
            return nullptr;
        }
        // The caller receives a new[] array and has to release it. An empty file still gives a
        // non-null pointer with length 0, which sets it apart from a missing file.
        uint8_t* bytes = new uint8_t[it->second.size()];
        std::copy(it->second.begin(), it->second.end(), bytes);
        *length = static_cast<int>(it->second.size());
        return bytes;
    }
    CTorvelSurface* GetSurface(const CTorvelString& path) override
    {
        return resources.GetSurface(Narrow(path));
    }
    IUIFont* GetFont(const CTorvelString&) override { return nullptr; }
    int OpenPack(const CTorvelString&, int, int) override { return 0; }
    CTorvelString GetDeviceOS() override { return CTorvelString(L"Linux"); }
    void GetSettingsPath(CTorvelString& result, const CTorvelString& name) override
    {
        result = name;
    }
    void MakeExePath(CTorvelString& result, const CTorvelString& name) override { result = name; }
    ITorvelGraphicsContext* GetGraphicsContext() override { return nullptr; }

    // --- web services ---
    int GetGameId() override { return gameId; }
    int GetRelease() override { return release; }
    CTorvelString GetStoreName() override { return CTorvelString(store.c_str()); }
    CTorvelString GetLanguageCode() override { return CTorvelString(languageCode.c_str()); }
    void GetSessionToken(CTorvelString& out) override { out = CTorvelString(token.c_str()); }
    void GetSessionLinkCheck(CTorvelString& out) override { out = CTorvelString(check.c_str()); }
    CTorvelString GetWebHost() override { return CTorvelString(webHost.c_str()); }
    // No browser is started; the address is kept in call order.
    void OpenUrl(const CTorvelString& url) override { opened.push_back(Narrow(url)); }

    void AddText(const std::string& name, const std::string& text)
    {
        // Replaces the whole content when the name is already present, and stores the bytes
        // without a terminator.
        files[name] = std::vector<uint8_t>(text.begin(), text.end());
    }

    CFakeResourceManager resources;
    CQuorTheme* theme = nullptr;
    std::map<std::string, std::vector<uint8_t>> files;
    int gameId = 42;
    int release = 7;
    std::string store = "Ezu";
    std::string languageCode = "en";
    // Contains a space and a slash, so a percent-encoded token differs visibly from the raw one.
    std::string token = "tok en/1";
    std::string check = "0123abcd";
    std::string webHost = "www.quorhallix.test";
    std::vector<std::string> opened;
};
