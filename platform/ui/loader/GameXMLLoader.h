#pragma once
// Loads a layout file of one or more "area" alternatives, each made for one screen size,
// and builds the one that fits the screen best.
#include "engine/runtime/TorvelArray.h"
#include "platform/ui/loader/UIXMLLoader.h"

struct GameXMLArea {
    CTorvelXMLDataNode* element;
    int width;
    int height;
    float aspect;
    CTorvelString name;
};

class CGameXMLLoader : public CXMLLoaderWrapper {
public:
    CGameXMLLoader() = default;
    ~CGameXMLLoader() override;

    int Setup(IUIApplication* application, UIActionRegistry* registry,
              const UICreatorTable* extraCreators);
    // The reader's code for a missing or unreadable file; 1 otherwise, areas or not.
    [[nodiscard]] int Load(const CTorvelString& fileName);
    GameXMLArea* ChooseArea(int width, int height);
    // The built root, the caller's; null when no area fits.
    CWidget* Build(int width, int height, CWidget* oldTree);
    void Release();
    GameXMLArea* FindArea(int width, int height);
    int GetAreaCount() const { return m_areas.Count(); }
    GameXMLArea* GetArea(int index) { return m_areas.At(index); }

private:
    void ReadArea(CTorvelXMLDataNode* element);

    UIActionRegistry* m_registry = nullptr;
    CTorvelArray<GameXMLArea*> m_areas;
    const UICreatorTable* m_extraCreators = nullptr;
};
