#include "platform/frontend/QuorMenuState.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorGameState.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/ui/actions/UIActionList.h"
#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/loader/GameXMLLoader.h"
#include "platform/ui/widgets/Widget.h"

#include <cstdio>

namespace {
constexpr const char* kLayout = "menu_root.xml";
constexpr const char* kPageView = "menu_root";
constexpr const char* kStartPage = "startscreen_root";
} // namespace

IQuorMenu* CQuorMenuState::Maker::MakeMenu(CQuorApplication*) { return new CQuorMenuState; }

CQuorMenuState::~CQuorMenuState() { DropTree(); }

int CQuorMenuState::Init(CQuorApplication* application)
{
    m_application = application;
    CQuorHallixApplication* hallix = dynamic_cast<CQuorHallixApplication*>(application);
    m_game = hallix ? hallix->GetGame() : nullptr;
    if (!m_game) return TE_OK;
    m_game->SetApplication(application);
    const int result = m_game->Init(application);
    if (result != TE_OK) {
        std::fprintf(stderr, "ERROR: %d\n", result);
        m_game = nullptr;
        return result;
    }
    return TE_OK;
}

void CQuorMenuState::DropTree()
{
    if (m_actions) {
        m_actions->FreeAll();
        delete m_actions;
        m_actions = nullptr;
    }
    if (m_tree) {
        m_tree->Shutdown();
        delete m_tree;
        m_tree = nullptr;
    }
    m_pages = nullptr;
}

void CQuorMenuState::Release()
{
    DropTree();
    if (m_game) {
        m_game->Release();
        delete m_game;
        m_game = nullptr;
    }
}

int CQuorMenuState::LoadMenuLayout()
{
    ITorvelGraphicsContext* context = m_application ? m_application->GetGraphicsContext() : nullptr;
    if (!context) return TE_ERR_NOTHING;
    UIActionList* actions = new UIActionList;
    UIActionRegistry registry;
    registry.SetSequenceList(actions);
    CGameXMLLoader loader;
    loader.Setup(m_application, &registry, nullptr);
    int result = loader.Load(CTorvelString(kLayout));
    CWidget* tree = nullptr;
    if (result == TE_OK) tree = loader.Build(context->GetWidth(), context->GetHeight(), m_tree);
    loader.Release();
    if (!tree) {
        delete actions;
        return result == TE_OK ? TE_ERR_NOT_FOUND : result;
    }
    // The old tree's widgets were taken over or freed by the build.
    m_tree = nullptr;
    DropTree();
    m_tree = tree;
    m_actions = actions;
    m_pages = CPageView::Cast(m_tree->FindChild(CTorvelString(kPageView), -1));
    if (!m_pages) return TE_ERR_NOT_FOUND;
    m_pages->Navigate(CTorvelString(kStartPage));
    return TE_OK;
}

int CQuorMenuState::Enter()
{
    if (!m_tree) {
        const int result = LoadMenuLayout();
        if (result != TE_OK) {
            std::fprintf(stderr, "ERROR: %d %s\n", result, kLayout);
            if (m_application) m_application->RequestQuit();
            return result;
        }
    }
    if (m_game && !m_resourcesLoaded) {
        m_resourcesLoaded = 1;
        m_game->LoadResources();
    }
    return TE_OK;
}

int CQuorMenuState::Update(float seconds)
{
    if (m_actions) m_actions->AdvanceAll(seconds);
    if (m_tree) m_tree->Update(seconds);
    if (m_game) m_game->Update(seconds);
    return 1;
}

void CQuorMenuState::Render()
{
    if (m_game) m_game->Render();
    ITorvelGraphicsContext* context = m_application ? m_application->GetGraphicsContext() : nullptr;
    if (m_tree && context) m_tree->Render(context);
}

int CQuorMenuState::OnResize(int width, int height)
{
    if (m_tree) ReloadLayout();
    if (m_game) m_game->OnResize(width, height);
    return 1;
}

int CQuorMenuState::OnFocusChanged(int) { return 1; }

int CQuorMenuState::ReloadResources() { return TE_OK; }

int CQuorMenuState::UnloadResources() { return TE_OK; }

int CQuorMenuState::OnPointerDown(int button, int x, int y)
{
    if (m_tree && m_tree->DispatchPointerDown(button, x, y)) return 1;
    if (m_game) m_game->OnPointerDown(button, x, y);
    return 1;
}

int CQuorMenuState::OnPointerMove(int button, int x, int y)
{
    if (m_tree && m_tree->DispatchPointerMove(button, x, y)) return 1;
    if (m_game) m_game->OnPointerMove(button, x, y);
    return 1;
}

int CQuorMenuState::OnPointerUp(int button, int x, int y)
{
    if (m_tree && m_tree->DispatchPointerUp(button, x, y)) return 1;
    if (m_game) m_game->OnPointerUp(button, x, y);
    return 1;
}

int CQuorMenuState::OnWheel(int delta, int x, int y)
{
    if (m_tree && m_tree->DispatchWheel(delta, x, y)) return 1;
    if (m_game) m_game->OnWheel(delta, x, y);
    return 1;
}

int CQuorMenuState::OnKeyDown(int key)
{
    if (m_tree && m_tree->DispatchKeyDown(key)) return 1;
    if (m_game) m_game->OnKeyDown(key);
    return 1;
}

int CQuorMenuState::OnChar(int character)
{
    if (m_tree && m_tree->DispatchChar(character)) return 1;
    if (m_game) m_game->OnChar(character);
    return 1;
}

int CQuorMenuState::OnLanguageChanged(const CTorvelString& code)
{
    if (m_tree) m_tree->ReloadLocalizedTexts();
    if (m_game) m_game->OnLanguageChanged(code);
    return 1;
}

void CQuorMenuState::ReloadLayout()
{
    if (m_tree) LoadMenuLayout();
}

void CQuorMenuState::ShowPage(const CTorvelString& name, int)
{
    if (m_pages && !name.IsEmpty()) m_pages->Navigate(name);
}
