/*
 * Reads the areas of a layout file into a list sorted by aspect ratio, then builds a widget tree
 * from the one chosen for a given size. Setup supplies what Build passes to the UI loader, and
 * Load must succeed before Build has areas to choose from. Each area points into the loaded
 * document, so areas and document are released together.
 */
#include "platform/ui/loader/GameXMLLoader.h"

#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/TorvelXMLDataNode.h"
#include "platform/ui/widgets/Widget.h"

CGameXMLLoader::~CGameXMLLoader() { Release(); }

int CGameXMLLoader::Setup(IUIApplication* application, UIActionRegistry* registry,
                          const UICreatorTable* extraCreators)
{
    SetApplication(application);
    m_registry = registry;
    m_extraCreators = extraCreators;
    return TE_OK;
}

int CGameXMLLoader::Load(const CTorvelString& fileName)
{
    Release();
    const int result = LoadFile(fileName);
    if (result != TE_OK) return result;
    CTorvelXMLDataNode* root = GetFirstElement();
    for (CTorvelXMLDataNode* a = XMLFindChild(root, "area"); a; a = XMLNextSibling(a)) ReadArea(a);
    return TE_OK;
}

void CGameXMLLoader::ReadArea(CTorvelXMLDataNode* element)
{
    const int width = XMLGetIntAttribute(element, "$width", 1);
    const int height = XMLGetIntAttribute(element, "$height", 1);
    // Of two areas with the same size, the first in the file wins.
    if (FindArea(width, height)) return;
    GameXMLArea* area = new GameXMLArea;
    area->element = element;
    area->width = width;
    area->height = height;
    // Taken as unsigned, a negative size becomes a large positive one, so the ratio is never below
    // zero; a zero height gives 0.
    const unsigned h = static_cast<unsigned>(height);
    area->aspect =
        h ? static_cast<float>(static_cast<unsigned>(width)) / static_cast<float>(h) : 0.0f;
    area->name = XMLFindAttribute(element, "$name") ? XMLGetStringAttribute(element, "$name")
                                                    : CTorvelString(L"rootwidget");
    // Binary search for the insertion point that keeps the ratios ascending, which ChooseArea
    // relies on. Adding 1.6 to 0.75, 1.33 and 1.78 ends with lo at 2, just before 1.78.
    int lo = 0, hi = m_areas.Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const float a = m_areas.At(mid)->aspect;
        if (area->aspect < a) {
            hi = mid - 1;
        } else if (area->aspect > a) {
            lo = mid + 1;
        } else {
            lo = mid;
            break;
        }
    }
    m_areas.InsertAt(lo, area);
}

GameXMLArea* CGameXMLLoader::FindArea(int width, int height)
{
    for (int i = 0; i < m_areas.Count(); ++i)
        if (m_areas.At(i)->width == width && m_areas.At(i)->height == height) return m_areas.At(i);
    return nullptr;
}

// An exact size wins. Otherwise a wide screen takes the widest area no wider in ratio than itself,
// and a tall or square one the narrowest area no narrower. With areas of 1.33, 1.6 and 2.0, a 1600
// by 900 screen (1.78) gets 1.6.
GameXMLArea* CGameXMLLoader::ChooseArea(int width, int height)
{
    if (width == 0 || height == 0) return nullptr;
    if (GameXMLArea* exact = FindArea(width, height)) return exact;
    const float a = static_cast<float>(width) / static_cast<float>(height);
    if (a > 1.0f) {
        for (int i = m_areas.Count() - 1; i >= 0; --i) {
            if (m_areas.At(i)->aspect < 1.0f) break;
            if (m_areas.At(i)->aspect <= a) return m_areas.At(i);
        }
    } else {
        for (int i = 0; i < m_areas.Count(); ++i) {
            if (m_areas.At(i)->aspect > 1.0f) break;
            if (m_areas.At(i)->aspect >= a) return m_areas.At(i);
        }
    }
    if (m_areas.Count() == 0) return nullptr;
    // Nothing suitable on the screen's side of 1, so the middle area serves: index 1 of four.
    return m_areas.At((m_areas.Count() - 1) / 2);
}

CWidget* CGameXMLLoader::Build(int width, int height, CWidget* oldTree)
{
    GameXMLArea* area = ChooseArea(width, height);
    if (!area) return nullptr;
    CWidget* root = new CWidget;
    CRect rect;
    rect.Set(0, 0, width, height);
    // A widget starts whatever it is given.
    (void)root->Init(m_application, nullptr, rect);
    root->SetName(area->name);
    CUIXMLLoader loader;
    // If the loader does not start, the caller still gets the root, named but without the area's
    // content.
    if (loader.Load(m_application, m_registry, m_extraCreators, root, nullptr, oldTree) == TE_OK) {
        (void)loader.Parse(area->element); // what did not parse is left out of the area
        root->RestoreState();
    }
    loader.Finish();
    return root;
}

void CGameXMLLoader::Release()
{
    for (int i = 0; i < m_areas.Count(); ++i) delete m_areas.At(i);
    m_areas.Free();
    CXMLLoaderWrapper::Release();
}
