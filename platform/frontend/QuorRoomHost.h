#pragma once
// Private to the folder.
// What a room asks of the menu it lives in: the menu's tree and pages, the game, the
// application and its services, the session, the language's texts, and the frame's status
// message and loading dialog. The menu state is the host; a test gives a small one of its own.
#include "engine/runtime/TorvelString.h"

class CPageView;
class CQuorApplication;
class CQuorNetworkSession;
class CWidget;
class IQuorGameState;
class IQuorMenuHost;

class IQuorRoomHost {
public:
    // The menu's tree and its page view; null while no layout is loaded.
    virtual CWidget* GetTree() const = 0;
    virtual CPageView* GetPageView() const = 0;
    virtual IQuorGameState* GetGame() const = 0;
    virtual CQuorApplication* GetApplication() const = 0;
    // The application's services for the menu; none for an application without them.
    virtual IQuorMenuHost* Host() const = 0;
    virtual CQuorNetworkSession* GetSession() = 0;
    // A widget by a path from the root ("//name" searches at any depth), or in the pages.
    virtual CWidget* Find(const char* path) = 0;
    virtual CWidget* FindInPages(const char* path) = 0;
    virtual CTorvelString LanguageText(int number) = 0;
    virtual void ShowStatusMessage(const CTorvelString& text) = 0;
    virtual void ShowLoadingDialog(const CTorvelString& title,
                                   const CTorvelString& description) = 0;
    virtual void HideLoadingDialog() = 0;
    virtual int IsLoadingDialogCurrent() = 0;
    // The loading dialog's closing leaves the overlay closed.
    virtual void ForgetSavedOpen() = 0;
    // A game room view is open.
    virtual int IsInRoom() = 0;
    // Navigates the menu's page view to the named page; `open` shows the overlay.
    virtual void ShowPage(const CTorvelString& name, int open) = 0;
    // Shows or hides the overlay of pages over the game.
    virtual void SetMenuOpen(int open) = 0;

protected:
    virtual ~IQuorRoomHost() = default;
};
