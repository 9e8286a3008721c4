#pragma once
// Builds a widget tree from UI layout XML: each element becomes a widget of its kind through
// a table of element creators, placed by fractions of a reference size; events are bound to
// named handlers of an action registry, imports are followed into nested loaders, and a
// rebuild takes widgets of the old tree over by unique name. Theme files fill a theme.
#include "engine/runtime/TorvelHashedString.h"
#include "engine/runtime/TorvelSortedMap.h"
#include "platform/ui/loader/XMLLoaderWrapper.h"

#include <cstdint>

class CEasingCurveFactory;
class CQuorTheme;
class CTorvelSurface;
class CTorvelXMLDataNode;
class CUIXMLLoader;
class CWidget;
class IEasingCurve;
class UIActionRegistry;

// Creates (candidate null) or updates (candidate of the creator's class) the widget of one
// element; never adds it to a parent. Null for no widget.
using UIElementCreator = CWidget* (*)(CUIXMLLoader* loader, CTorvelXMLDataNode* element,
                                      CWidget* parent, CWidget* candidate);
using UICreatorTable = CTorvelSortedMap<CTorvelHashedString, UIElementCreator>;
using UIReuseTable = CTorvelSortedMap<CTorvelHashedString, CWidget*>;

class CUIXMLLoader : public CXMLLoaderWrapper {
public:
    CUIXMLLoader() = default;
    ~CUIXMLLoader() override;

    [[nodiscard]] int Load(IUIApplication* application, UIActionRegistry* registry,
                           const UICreatorTable* extraCreators, CWidget* root,
                           CWidget* attachParent, CWidget* oldTree);
    [[nodiscard]] int Parse(CTorvelXMLDataNode* element);
    int LoadAndParse(const CTorvelString& path);
    // The theme file's result: 1 read, 8 missing.
    [[nodiscard]] int LoadTheme(CQuorTheme* theme);
    void Finish();

    IUIApplication* GetApplication() const { return m_application; }
    CQuorTheme* GetTheme() const;
    CWidget* TakeRoot();
    CWidget* GetRoot() const { return m_root; }
    int GetReferenceWidth() const { return m_refWidth; }
    int GetReferenceHeight() const { return m_refHeight; }
    void SetReferenceSize(int width, int height)
    {
        m_refWidth = width;
        m_refHeight = height;
    }
    UIActionRegistry* GetRegistry() const { return m_registry; }
    void ShareReuseTable(UIReuseTable* table)
    {
        ReleaseReuseTable();
        m_reuse = table;
        m_ownsReuse = 0;
    }
    UIReuseTable* GetReuseTable() const { return m_reuse; }
    const UICreatorTable& GetCreators() const { return m_creators; }
    // A kind already present keeps its first creator.
    void AddCreator(const wchar_t* name, UIElementCreator creator);

    static CWidget* CreateWebView(CUIXMLLoader*, CTorvelXMLDataNode*, CWidget*, CWidget*)
    {
        return nullptr;
    }
    IEasingCurve* CreateCurve(const CTorvelString& name, int init, int count, const float* params);
    IEasingCurve* ReadCurve(const CTorvelXMLDataNode* element, const char* childName, int init);
    // A counted surface (the caller releases its reference) or null.
    CTorvelSurface* LoadImage(const CTorvelXMLDataNode* element, const char* childName,
                              float* frameTime, int* frame);

    // Colour rules: a theme colour by name, else hexadecimal text.
    uint32_t ColourWithAlphaDefault(const CTorvelString& text) const;
    // False (and *argb untouched) when the text is neither a theme name nor hexadecimal.
    bool PlainColour(const CTorvelString& text, uint32_t* argb) const;
    // At least one hexadecimal digit from the start; the value of the digits read.
    static bool ScanHex(const CTorvelString& text, uint32_t* value);

    // How deep imports may nest, and how many one top-level load may follow in all
    // (files importing each other several times would otherwise multiply); the rest are
    // skipped.
    static constexpr int kMaxImportDepth = 16;
    static constexpr int kMaxImports = 256;

private:
    void ParseRoot(CTorvelXMLDataNode* element);
    void ReadChildren(CTorvelXMLDataNode* node, CWidget* parent, CWidget* reference);
    void ReadElement(CTorvelXMLDataNode* element, CWidget* parent, CWidget* reference);
    void ReadEvents(CTorvelXMLDataNode* events, CWidget* widget);
    void ReadImport(CTorvelXMLDataNode* import, CWidget* parent);
    void ReadActions(CTorvelXMLDataNode* actions);
    void ReadColourConfig(CTorvelXMLDataNode* root);
    void IndexOldTree(CWidget* widget);
    void ReleaseReuseTable();
    // True when this loader or one it was nested in is reading that file now.
    bool IsReading(const CTorvelString& path) const;

    UICreatorTable m_creators;
    UIActionRegistry* m_registry = nullptr;
    int m_refWidth = 0;
    int m_refHeight = 0;
    CWidget* m_createdRoot = nullptr;
    CWidget* m_root = nullptr;
    CWidget* m_attachParent = nullptr;
    CQuorTheme* m_theme = nullptr;
    const UICreatorTable* m_extraCreators = nullptr;
    CEasingCurveFactory* m_curves = nullptr;
    int m_ownsReuse = 0;
    UIReuseTable* m_reuse = nullptr;
    CUIXMLLoader* m_outer = nullptr;
    int m_depth = 0;
    int m_importsLeft = kMaxImports;
    CTorvelString m_reading;
};
