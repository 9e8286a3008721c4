#pragma once
// A named table of colours that layouts refer to by name, loaded from the theme's media
// pack ("quortheme_<name>.tvp" holding "theme_<name>.xml"), which is looked for in the
// per-user settings folder first and then beside the executable.
#include "engine/runtime/TorvelSortedMap.h"
#include "engine/runtime/TorvelString.h"

#include <cstdint>

class IUIApplication;

struct QuorThemeColour {
    CTorvelString name;
    uint32_t argb;
};

class CQuorTheme {
public:
    CQuorTheme() = default;
    CQuorTheme(const CQuorTheme&) = delete;
    CQuorTheme& operator=(const CQuorTheme&) = delete;
    // Frees the table storage; the entries go with Clear.
    virtual ~CQuorTheme();

    // TE_OK loaded; TE_ERR_NOT_FOUND when the pack is in neither folder or holds no theme file; 0 when the
    // loader cannot be set up.
    virtual int Load(IUIApplication* application, const CTorvelString& name);
    virtual void Clear();
    [[nodiscard]] virtual int LoadPack(const CTorvelString& packName);
    // Below 0x10000000 the value gets an opaque alpha.
    virtual void SetColour(const QuorThemeColour& colour);
    virtual int GetColour(const CTorvelString& name, uint32_t* argb);
    virtual void GetXmlFileName(CTorvelString& result);
    virtual void GetPackDigest(CTorvelString& result);

    const CTorvelString& GetName() const { return m_name; }
    IUIApplication* GetApplication() const { return m_application; }
    int GetColourCount() const { return m_colours.Count(); }

private:
    void GetPackName(CTorvelString& result) const;

    IUIApplication* m_application = nullptr;
    CTorvelString m_name;
    CTorvelSortedMap<CTorvelString, QuorThemeColour*> m_colours;
};
