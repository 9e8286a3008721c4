#include "platform/application/QuorApplication.h"

#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/QuorLanguage.h"

CQuorApplication::CQuorApplication() : CQuorResourceManager(this), m_uiResources(this) {}

CQuorApplication::~CQuorApplication() = default;

CTorvelSurface* CQuorApplication::GetSurface(const CTorvelString& name)
{
    return CQuorResourceManager::GetSurface(name);
}

int CQuorApplication::OpenPack(const CTorvelString& name, int fullPath, int group)
{
    return CQuorResourceManager::OpenPack(name, fullPath, group);
}

ITorvelGraphicsContext* CQuorApplication::GetGraphicsContext()
{
    return ITorvelApplication::GetGraphicsContext();
}

CTorvelString CQuorApplication::GetLanguageString(int number)
{
    CQuorLanguage* language = GetLanguage();
    return language ? language->GetString(number) : CTorvelString("X-X");
}

int CQuorApplication::GetLanguageTextFlags()
{
    CQuorLanguage* language = GetLanguage();
    return language ? language->GetTextFlags() : 0;
}

void CQuorApplication::Vibrate(int value)
{
    if (CQuorDevice* device = GetDevice()) device->Vibrate(value);
}

uint8_t* CQuorApplication::ReadUIFile(const CTorvelString& name, int* length)
{
    uint8_t* bytes = nullptr;
    const int n = CQuorResourceManager::ReadFile(name, &bytes);
    if (length) *length = n;
    return bytes;
}

IUIFont* CQuorApplication::GetUIFont(const CTorvelString& name)
{
    return m_uiResources.GetFont(name);
}

CTorvelString CQuorApplication::GetDeviceOS()
{
    CQuorDevice* device = GetDevice();
    return device ? device->GetInfo().os : CTorvelString();
}

void CQuorApplication::GetSettingsPath(CTorvelString& result, const CTorvelString& fileName)
{
    ITorvelApplication::GetSettingsPath(result, fileName);
}

void CQuorApplication::MakeExePath(CTorvelString& result, const CTorvelString& fileName)
{
    result = ExePath(fileName);
}

CTorvelString CQuorApplication::ExePath(const CTorvelString& name)
{
    if (m_exeFolder.IsEmpty()) return CQuorResourceManager::ExePath(name);
    CTorvelString path = m_exeFolder;
    path.AppendChar(u'/');
    path.Append(name);
    return path;
}
