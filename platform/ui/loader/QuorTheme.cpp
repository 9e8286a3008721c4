/*
 * Loads a named colour theme from a pack and keeps its colours by name. Load remembers the
 * application and the name, from which the pack's and the XML file's names are formed, so it comes
 * before the other calls that use them. The pack is looked for under the settings path first and
 * beside the program second, and GetPackDigest searches in the same order. The map holds pointers
 * to colours allocated in SetColour, which Clear deletes.
 */
#include "platform/ui/loader/QuorTheme.h"

#include "engine/runtime/MD5.h"
#include "engine/runtime/MD5File.h"
#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/ui/UILoaderServices.h"
#include "platform/ui/loader/UIXMLLoader.h"

CQuorTheme::~CQuorTheme() { m_colours.Free(); }

void CQuorTheme::GetPackName(CTorvelString& result) const
{
    result.Clear();
    result.Format(L"quortheme_%s.tvp", m_name);
}

int CQuorTheme::Load(IUIApplication* application, const CTorvelString& name)
{
    m_application = application;
    m_name = name;
    CTorvelString pack;
    GetPackName(pack);
    return LoadPack(pack);
}

void CQuorTheme::Clear()
{
    for (int i = 0; i < m_colours.Count(); ++i) delete m_colours.At(i).value;
    m_colours.Free();
}

int CQuorTheme::LoadPack(const CTorvelString& packName)
{
    IUILoaderServices* services = UILoaderServicesOf(m_application);
    if (!services) return TE_ERR_NOT_FOUND;
    CTorvelString path;
    services->GetSettingsPath(path, packName);
    if (services->OpenPack(path, 1, 0) != TE_OK) {
        path.Clear();
        services->MakeExePath(path, packName);
        if (services->OpenPack(path, 1, 0) != TE_OK) return TE_ERR_NOT_FOUND;
    }
    CUIXMLLoader* loader = new CUIXMLLoader;
    if (loader->Load(m_application, nullptr, nullptr, nullptr, nullptr, nullptr) != TE_OK) {
        delete loader;
        return 0;
    }
    // A pack without its theme file is no theme: the caller can fall back to another one.
    const int result = loader->LoadTheme(this);
    loader->Finish();
    delete loader;
    return result == TE_OK ? TE_OK : TE_ERR_NOT_FOUND;
}

void CQuorTheme::SetColour(const QuorThemeColour& colour)
{
    uint32_t value = colour.argb;
    // A value with a top hex digit of zero counts as having no alpha and is made opaque:
    // 0x00336699 becomes 0xff336699, while 0x80336699 stays as it is. An alpha below 0x10
    // therefore cannot be set.
    if (value < 0x10000000u) value |= 0xff000000u;
    int at;
    // Old entries of this name go first, so that a later colour replaces an earlier one.
    while ((at = m_colours.Find(colour.name)) >= 0) {
        delete m_colours.At(at).value;
        m_colours.RemoveAt(at);
    }
    m_colours.Add(colour.name, new QuorThemeColour{colour.name, value});
}

// Compares the stored names one by one. The output may be null to ask only whether the colour
// exists, and is left untouched when it does not.
int CQuorTheme::GetColour(const CTorvelString& name, uint32_t* argb)
{
    int found = 0;
    for (int i = 0; i < m_colours.Count(); ++i) {
        const QuorThemeColour* entry = m_colours.At(i).value;
        if (!entry || entry->name.Compare(name) != 0) continue;
        if (argb) *argb = entry->argb;
        found = 1;
    }
    return found;
}

void CQuorTheme::GetXmlFileName(CTorvelString& result)
{
    result.Clear();
    result.Format(L"theme_%s.xml", m_name);
}

void CQuorTheme::GetPackDigest(CTorvelString& result)
{
    result.Clear();
    IUILoaderServices* services = UILoaderServicesOf(m_application);
    if (!services) return;
    CTorvelString pack;
    GetPackName(pack);
    CTorvelString paths[2];
    services->GetSettingsPath(paths[0], pack);
    services->MakeExePath(paths[1], pack);
    for (const CTorvelString& path : paths) {
        CTorvelFile file;
        // The first file that opens decides the digest; if neither does, the result stays empty.
        if (file.Open(path, TE_FILE_READ) != TE_OK) continue;
        CMD5 md5;
        TorvelMD5DigestFile(md5, file);
        CMD5::DigestToHex(md5.Digest(), result);
        return;
    }
}
