#pragma once
// A pop-up drawn from a layout file of its own: the widget tree and the action list its
// handlers were registered into are built together for the screen's size and dropped
// together, so that no sequence outlives the widgets it drives.
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorNotification.h"

class CWidget;
class UIActionList;

class CQuorLayoutNotification : public CQuorNotification {
public:
    // An action of the layout, called with the pop-up as its context.
    struct Handler {
        const char* name;
        int (*call)(CWidget*, TorvelContext);
    };

    ~CQuorLayoutNotification() override;

    // Keeps the application and builds the tree for its screen; TE_ERR_NOTHING without one.
    [[nodiscard]] int Attach(CQuorApplication* application) override;
    virtual int Build(int width, int height) = 0;
    virtual int RefreshTheme() { return TE_OK; }
    CWidget* GetRoot() const { return m_root; }

protected:
    // Loads the layout with the handlers registered at the pop-up level over a tree already
    // dropped: TE_OK with a tree, else the loader's failure or TE_ERR_NOT_FOUND.
    int LoadTree(const char* layout, const Handler* handlers, int count, int width, int height);
    void FreeTree();
    CWidget* FindInTree(const char* name) const;
    // The tree on the application's screen.
    void RenderTree();

    CWidget* m_root = nullptr;
    UIActionList* m_actions = nullptr;
};
