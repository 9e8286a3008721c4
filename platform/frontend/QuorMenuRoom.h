#pragma once
// Private to the folder.
// The base of the menu's page rooms: each room keeps one page's state and handlers, and
// reaches the menu's tree, pages, game, application and session through its host.
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/frontend/QuorRoomHost.h"
#include "platform/ui/UICallback.h"

class CQuorMenuState;

class CQuorMenuRoom {
public:
    explicit CQuorMenuRoom(IQuorRoomHost& host) : m_host(host) {}
    CQuorMenuRoom(const CQuorMenuRoom&) = delete;
    CQuorMenuRoom& operator=(const CQuorMenuRoom&) = delete;

    // An action handler: the sender widget (null when the menu runs it) and the room that
    // registered it, which is every handler's context.
    using Handler = int(CWidget* sender, TorvelContext room);
    CWidget* Tree() const { return m_host.GetTree(); }
    CPageView* Pages() const { return m_host.GetPageView(); }
    IQuorGameState* Game() const { return m_host.GetGame(); }
    CQuorApplication* App() const { return m_host.GetApplication(); }
    IQuorMenuHost* Host() const { return m_host.Host(); }
    CQuorNetworkSession* GetSession() const { return m_host.GetSession(); }
    CWidget* Find(const char* path) const { return m_host.Find(path); }
    CWidget* FindInPages(const char* path) const { return m_host.FindInPages(path); }
    CTorvelString Text(int number) const { return m_host.LanguageText(number); }

protected:
    ~CQuorMenuRoom() = default;

    IQuorRoomHost& m_host;
};

// A room that still reaches the menu's frame (its widgets, bubbles and flags) through the
// menu state itself; other rooms it reaches through the narrow interfaces it is handed.
class CQuorMenuBoundRoom : public CQuorMenuRoom {
public:
    CQuorMenuBoundRoom(IQuorRoomHost& host, CQuorMenuState& menu)
        : CQuorMenuRoom(host), m_menu(menu)
    {}
    CQuorMenuState& Menu() const { return m_menu; }

protected:
    ~CQuorMenuBoundRoom() = default;

    CQuorMenuState& m_menu;
};
