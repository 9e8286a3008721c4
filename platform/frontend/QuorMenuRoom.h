#pragma once
// Private to the folder.
// The base of the menu's page rooms: each room keeps one page's state and handlers, and
// reaches the menu state's tree, pages, game, application and session through these steps.
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelTypes.h"

class CPageView;
class CQuorApplication;
class IQuorMenuHost;
class CQuorMenuState;
class CQuorNetworkSession;
class CWidget;
class IQuorGameState;

class CQuorMenuRoom {
public:
    explicit CQuorMenuRoom(CQuorMenuState& menu) : m_menu(menu) {}
    CQuorMenuRoom(const CQuorMenuRoom&) = delete;
    CQuorMenuRoom& operator=(const CQuorMenuRoom&) = delete;

    // An action handler: the sender widget (null when the menu runs it) and the room that
    // registered it, which is every handler's context.
    using Handler = int(CWidget* sender, TorvelContext room);
    CQuorMenuState& Menu() const { return m_menu; }
    CWidget* Tree() const;
    CPageView* Pages() const;
    IQuorGameState* Game() const;
    CQuorApplication* App() const;
    IQuorMenuHost* Host() const;
    CQuorNetworkSession* GetSession() const;
    CWidget* Find(const char* path) const;
    CWidget* FindInPages(const char* path) const;
    CTorvelString Text(int number) const;

protected:
    ~CQuorMenuRoom() = default;

    CQuorMenuState& m_menu;
};
