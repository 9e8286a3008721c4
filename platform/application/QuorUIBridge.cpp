/*
 * Forwards each question of the toolkit to the application object that holds the answer, and keeps
 * nothing but the reference to that application. Fonts come through the UI resources, which wrap
 * them in adapters, while files, surfaces and packs come straight from the resource manager.
 * Language and device may be absent, and those calls then use a fallback.
 */
#include "platform/application/QuorUIBridge.h"

#include "platform/application/QuorApplication.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/QuorLanguage.h"

CTorvelString CQuorUIBridge::GetLanguageString(int number)
{
    CQuorLanguage* language = m_application.GetLanguage();
    // Without a language object the widgets get the fixed text "X-X" rather than an empty string.
    return language ? language->GetString(number) : CTorvelString("X-X");
}

int CQuorUIBridge::GetLanguageTextFlags()
{
    CQuorLanguage* language = m_application.GetLanguage();
    return language ? language->GetTextFlags() : 0;
}

void CQuorUIBridge::Vibrate(int value)
{
    if (CQuorDevice* device = m_application.GetDevice()) device->Vibrate(value);
}

CQuorTheme* CQuorUIBridge::GetTheme() { return m_application.GetTheme(); }

IUIResourceManager* CQuorUIBridge::GetResourceManager() { return &m_application.GetUIResources(); }

ITorvelApplication* CQuorUIBridge::GetShell() { return &m_application; }

uint8_t* CQuorUIBridge::ReadFile(const CTorvelString& name, int* length)
{
    // Starts as null, so a read that supplies no buffer returns null. The length is optional for
    // the caller.
    uint8_t* bytes = nullptr;
    const int n = m_application.GetResourceManager().ReadFile(name, &bytes);
    if (length) *length = n;
    return bytes;
}

CTorvelSurface* CQuorUIBridge::GetSurface(const CTorvelString& path)
{
    return m_application.GetResourceManager().GetSurface(path);
}

IUIFont* CQuorUIBridge::GetFont(const CTorvelString& name)
{
    // The result is a counted adapter, so it goes back through ReleaseFont of the same UI
    // resources.
    return m_application.GetUIResources().GetFont(name);
}

int CQuorUIBridge::OpenPack(const CTorvelString& path, int fullPath, int group)
{
    return m_application.GetResourceManager().OpenPack(path, fullPath, group);
}

CTorvelString CQuorUIBridge::GetDeviceOS()
{
    CQuorDevice* device = m_application.GetDevice();
    return device ? device->GetInfo().os : CTorvelString();
}

void CQuorUIBridge::GetSettingsPath(CTorvelString& result, const CTorvelString& fileName)
{
    m_application.GetSettingsPath(result, fileName);
}

void CQuorUIBridge::MakeExePath(CTorvelString& result, const CTorvelString& fileName)
{
    result = m_application.ExePath(fileName);
}

ITorvelGraphicsContext* CQuorUIBridge::GetGraphicsContext()
{
    return m_application.GetGraphicsContext();
}
