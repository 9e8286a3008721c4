#pragma once
// A room's host without a menu state or a window: what the room shows of the frame (status
// messages, the loading dialog) goes to a log, its texts are "text <number>", and the tree,
// game, application and session are whatever the test gives it.
#include "platform/frontend/QuorRoomHost.h"
#include "platform/ui/widgets/Widget.h"
#include "tests/support/TestText.h"

#include <string>
#include <vector>

class CFakeRoomHost : public IQuorRoomHost {
public:
    CWidget* GetTree() const override { return tree; }
    CPageView* GetPageView() const override { return pages; }
    IQuorGameState* GetGame() const override { return game; }
    CQuorApplication* GetApplication() const override { return application; }
    IQuorMenuHost* Host() const override { return menuHost; }
    CQuorNetworkSession* GetSession() override { return session; }
    CWidget* Find(const char* path) override
    {
        return tree ? tree->FindByPath(CTorvelString(path)) : nullptr;
    }
    CWidget* FindInPages(const char* path) override { return Find(path); }
    CTorvelString LanguageText(int number) override
    {
        return CTorvelString(("text " + std::to_string(number)).c_str());
    }
    void ShowStatusMessage(const CTorvelString& text) override
    {
        log.push_back("status " + Narrow(text));
    }
    void ShowLoadingDialog(const CTorvelString& title, const CTorvelString& text) override
    {
        loading = 1;
        log.push_back("loading " + Narrow(title) + ", " + Narrow(text));
    }
    void HideLoadingDialog() override
    {
        loading = 0;
        log.push_back("loading hidden");
    }
    int IsLoadingDialogCurrent() override { return loading; }
    void ForgetSavedOpen() override { log.push_back("overlay closes after loading"); }
    int IsInRoom() override { return inRoom; }
    void ShowPage(const CTorvelString& name, int open) override
    {
        log.push_back("page " + Narrow(name) + (open ? " open" : ""));
    }

    void SetMenuOpen(int open) override { log.push_back("open " + std::to_string(open)); }

    CWidget* tree = nullptr;
    CPageView* pages = nullptr;
    IQuorGameState* game = nullptr;
    CQuorApplication* application = nullptr;
    IQuorMenuHost* menuHost = nullptr;
    CQuorNetworkSession* session = nullptr;
    int loading = 0;
    int inRoom = 0;
    std::vector<std::string> log;
};
