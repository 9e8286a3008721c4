/*
 * Forwards each request of a room to the menu state at the moment of the call. Nothing is cached
 * here, so a room that asks again after the layout was rebuilt gets the new tree and pages.
 */
#include "platform/frontend/QuorMenuRoom.h"

#include "platform/frontend/QuorMenuState.h"

CWidget* CQuorMenuRoom::Tree() const { return m_menu.GetTree(); }
CPageView* CQuorMenuRoom::Pages() const { return m_menu.GetPageView(); }
IQuorGameState* CQuorMenuRoom::Game() const { return m_menu.GetGame(); }
CQuorApplication* CQuorMenuRoom::App() const { return m_menu.GetApplication(); }
IQuorMenuHost* CQuorMenuRoom::Host() const { return m_menu.Host(); }
CQuorNetworkSession* CQuorMenuRoom::GetSession() const { return m_menu.GetSession(); }
CWidget* CQuorMenuRoom::Find(const char* path) const { return m_menu.Find(path); }
CWidget* CQuorMenuRoom::FindInPages(const char* path) const { return m_menu.FindInPages(path); }
CTorvelString CQuorMenuRoom::Text(int number) const { return m_menu.LanguageText(number); }
