/*
 * Builds a pop-up's widget tree from a layout and owns it together with the action list its
 * handlers are registered into. Attach keeps the application, reads the screen size from its
 * graphics context and passes that to the derived class's Build, from where LoadTree can be given
 * a layout and handlers. FindInTree and RenderTree then work on m_root and give null or draw
 * nothing while there is no tree.
 */
#include "platform/application/QuorLayoutNotification.h"

#include "engine/runtime/TorvelOwned.h"
#include "platform/application/QuorApplication.h"
#include "platform/ui/actions/UIActionList.h"
#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/loader/GameXMLLoader.h"
#include "platform/ui/widgets/Widget.h"

namespace {
// Handlers at this level also answer to "app:<name>" in the layout.
constexpr int kHandlerLevel = 1;
} // namespace

CQuorLayoutNotification::~CQuorLayoutNotification() { FreeTree(); }

int CQuorLayoutNotification::Attach(CQuorApplication* application)
{
    m_application = application;
    ITorvelGraphicsContext* context = application ? application->GetGraphicsContext() : nullptr;
    if (!context) return TE_ERR_NOTHING;
    return Build(context->GetWidth(), context->GetHeight());
}

int CQuorLayoutNotification::LoadTree(const char* layout, const Handler* handlers, int count,
                                      int width, int height)
{
    // The old pointer is overwritten here, so FreeTree has to run before another load, even after
    // a failed one, which leaves its new list in m_actions.
    m_actions = new UIActionList;
    UIActionRegistry registry;
    registry.SetSequenceList(m_actions);
    for (int i = 0; i < count; ++i)
        registry.Register(CTorvelString(handlers[i].name),
                          UICallback{handlers[i].call, (TorvelContext)this}, kHandlerLevel);
    CGameXMLLoader loader;
    loader.Setup(m_application ? m_application->GetUIApplication() : nullptr, &registry, nullptr);
    const int loaded = loader.Load(CTorvelString(layout));
    if (loaded == TE_OK) m_root = loader.Build(width, height, nullptr);
    loader.Release();
    registry.Clear();
    if (loaded != TE_OK) return loaded;
    return m_root ? TE_OK : TE_ERR_NOT_FOUND;
}

void CQuorLayoutNotification::FreeTree()
{
    // The actions go first, while the widgets they may refer to still exist.
    DestroyOwned(m_actions, &UIActionList::FreeAll);
    DestroyOwned(m_root, &CWidget::Shutdown);
}

CWidget* CQuorLayoutNotification::FindInTree(const char* name) const
{
    return m_root ? m_root->FindChild(CTorvelString(name), -1) : nullptr;
}

void CQuorLayoutNotification::RenderTree()
{
    if (!m_root || !m_application) return;
    if (ITorvelGraphicsContext* context = m_application->GetGraphicsContext())
        m_root->Render(context);
}
