#pragma once
// The language chooser: the list of the platform's language packs, the choice, and the page
// of the first launch that holds the login back until a language is chosen; the choice then
// starts the login it is handed.
#include "platform/frontend/QuorMenuRoom.h"

class CLoginController;
class UIActionRegistry;

class CQuorLanguageRoom : public CQuorMenuRoom {
public:
    // The first launch's choice starts the login through `login`.
    CQuorLanguageRoom(IQuorRoomHost& host, CLoginController& login)
        : CQuorMenuRoom(host), m_login(login)
    {}
    // Registers the room's actions with the room as their context.
    void RegisterActions(UIActionRegistry& registry);

    void ShowStartupLanguageChooser();
    int OnShowLanguageChooser(CWidget* widget);
    int OnLoadLanguageItem(CWidget* item);
    int OnUnloadLanguageItem(CWidget* item);
    int OnSelectLanguageItem(CWidget* widget);
    int OnChooseLanguage(CWidget* widget);
    int OnGetLanguages(CWidget* widget);
    int OnUpdateSettingsLanguageLabel(CWidget* widget);
    int GetSelectedLanguage() const { return m_selectedLanguage; }
    int IsStartupChooserShown() const { return m_startupChooserShown; }

private:
    CLoginController& m_login;
    int m_selectedLanguage = 0;
    int m_startupChooserShown = 0;
};
