#pragma once
// The platform's menu state: the pages of "menu_root.xml" laid over the game. From its
// Init on it owns the game: it updates the game every frame, draws it under the pages,
// passes it the input the pages do not take, and releases and deletes it at the end.
#include "platform/application/QuorMenu.h"

class CPageView;
class CWidget;
class IQuorGameState;
class UIActionList;

class CQuorMenuState : public IQuorMenu {
public:
    // Makes the menu state for the application's start.
    class Maker : public IQuorMenuMaker {
    public:
        IQuorMenu* MakeMenu(CQuorApplication* application) override;
    };

    CQuorMenuState() = default;
    ~CQuorMenuState() override;

    int Init(CQuorApplication* application) override;
    void Release() override;
    int Enter() override;
    void Leave() override {}
    int Update(float seconds) override;
    void Render() override;
    int OnResize(int width, int height) override;
    int OnFocusChanged(int active) override;
    int ReloadResources() override;
    int UnloadResources() override;
    int OnPointerDown(int button, int x, int y) override;
    int OnPointerMove(int button, int x, int y) override;
    int OnPointerUp(int button, int x, int y) override;
    int OnWheel(int delta, int x, int y) override;
    int OnKeyDown(int key) override;
    int OnChar(int character) override;
    int OnLanguageChanged(const CTorvelString& code) override;
    void ReloadLayout() override;
    void ShowPage(const CTorvelString& name, int openOverlay) override;

    // 1, or the loader's code; the tree is built for the screen.
    int LoadMenuLayout();
    CWidget* GetTree() const { return m_tree; }
    CPageView* GetPageView() const { return m_pages; }

private:
    void DropTree();

    CQuorApplication* m_application = nullptr;
    IQuorGameState* m_game = nullptr;
    CWidget* m_tree = nullptr;
    CPageView* m_pages = nullptr;
    UIActionList* m_actions = nullptr;
    int m_resourcesLoaded = 0;
};
