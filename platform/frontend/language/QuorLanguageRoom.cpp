// The language chooser: the list of the platform's language packs, the choice, and the
// page of the first launch that holds the login back until a language is chosen.
#include "platform/frontend/language/QuorLanguageRoom.h"

#include "platform/application/QuorApplication.h"
#include "platform/application/QuorLanguage.h"
#include "platform/frontend/QuorActionTable.h"
#include "platform/frontend/login/LoginController.h"
#include "platform/frontend/QuorMenuWidgets.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/TextWidget.h"

namespace {
// The same page under two forms: the name opens it in ShowStartupLanguageChooser, the path lets
// OnChooseLanguage find out whether it was called from there. Both must change together.
constexpr const char* kStartupPage = "startup_language_chooser";
constexpr const char* kStartupPagePath = "<startup_language_chooser";
// Fails the range check in OnChooseLanguage, so choosing with nothing selected leaves the language
// as it is.
constexpr int kNoSelection = -1;

using quor_menu::T;

// The packs in the order the list shows them; every handler sorts first so that the
// list's indices, the names and the codes always agree.
CQuorLanguage* SortedLanguage(CQuorApplication* application)
{
    CQuorLanguage* language = application ? application->GetLanguage() : nullptr;
    if (language) language->SortPacks(CQuorLanguage::kSortByName);
    return language;
}

// Shows "selected" or "unselected" inside the item's "select-button".
void MarkItem(CWidget* item, int selected)
{
    // Both marks are set in opposite senses on each call, so an item reused for another pack
    // carries no mark over. A missing button or mark is skipped.
    CWidget* button = item ? item->FindChild(T("select-button"), -1) : nullptr;
    if (!button) return;
    if (CWidget* on = button->FindChild(T("selected"), -1)) on->SetVisible(selected);
    if (CWidget* off = button->FindChild(T("unselected"), -1)) off->SetVisible(!selected);
}
} // namespace

void CQuorLanguageRoom::ShowStartupLanguageChooser()
{
    // The page is asked for once in the room's life; nothing sets the flag back.
    if (m_startupChooserShown) return;
    m_startupChooserShown = 1;
    m_host.ShowPage(T(kStartupPage), 1);
}

// Prepares the list and preselects the pack in use. The items themselves are filled later, one by
// one, by OnLoadLanguageItem.
int CQuorLanguageRoom::OnShowLanguageChooser(CWidget* widget)
{
    CInfiniteList* list = CInfiniteList::Cast(widget);
    CQuorLanguage* language = SortedLanguage(App());
    if (!list || !language) return UI_HANDLED;
    CTorvelStringArray names;
    language->GetPackNames(names);
    const CQuorLanguage::Pack* current = language->GetCurrentPack();
    // The current pack is looked up by name because the selection is an index into the sorted
    // list. Without a current pack, or without a match, the earlier selection stays.
    for (int i = 0; current && i < names.Count(); ++i)
        if (names.At(i).Compare(current->name) == 0) {
            m_selectedLanguage = i;
            break;
        }
    // Comes after the selection is set, since OnLoadLanguageItem compares each index with it to
    // mark the item.
    list->RequestReload();
    list->SetItemCount(names.Count());
    return UI_HANDLED;
}

// Works only on an item whose direct parent is the list, because the list alone knows which index
// it is loading.
int CQuorLanguageRoom::OnLoadLanguageItem(CWidget* item)
{
    CInfiniteList* list = item ? CInfiniteList::Cast(item->GetParent()) : nullptr;
    CQuorLanguage* language = SortedLanguage(App());
    if (!Pages() || !list || !language) return UI_HANDLED;
    CTorvelStringArray names;
    language->GetPackNames(names);
    // An item the list is not loading has no index: it names no pack.
    const int index = list->GetLoadingIndex(item);
    if (index < 0 || index >= names.Count()) return UI_HANDLED;
    if (CTextWidget* name = CTextWidget::Cast(item->FindChild(T("language-name"), -1)))
        name->SetText(names.At(index));
    MarkItem(item, index == m_selectedLanguage);
    return UI_HANDLED;
}

int CQuorLanguageRoom::OnUnloadLanguageItem(CWidget*) { return UI_HANDLED; }

// Takes the tapped widget's parent as the item and its place among the list's children as the pack
// index. Tapping inside the third child stores 2, marks that item and unmarks the others.
int CQuorLanguageRoom::OnSelectLanguageItem(CWidget* widget)
{
    // Called for the sorting alone: the index stored below has to fit the order in which
    // OnChooseLanguage reads the codes.
    SortedLanguage(App());
    CInfiniteList* list = widget ? widget->FindAncestorInfiniteList() : nullptr;
    if (!list) return UI_HANDLED;
    CWidget* chosen = widget->GetParent();
    int selected = kNoSelection;
    CTorvelArray<CWidget*>& items = list->GetChildren();
    // Bounded by both counts, as the list may hold a different number of child widgets than items.
    for (int i = 0; i < list->GetItemCount() && i < items.Count(); ++i) {
        CWidget* item = items.At(i);
        if (!item) continue;
        if (item == chosen) selected = i;
        MarkItem(item, item == chosen);
    }
    // When the parent is no child of the list this stores kNoSelection, and every visited item has
    // been unmarked.
    m_selectedLanguage = selected;
    return UI_HANDLED;
}

int CQuorLanguageRoom::OnChooseLanguage(CWidget* widget)
{
    CQuorLanguage* language = SortedLanguage(App());
    if (language) {
        CTorvelStringArray codes;
        language->GetPackCodes(codes);
        // A language implies an application, so App() needs no check of its own here. An index
        // outside the codes changes nothing, yet the startup page still goes on to the login.
        if (m_selectedLanguage >= 0 && m_selectedLanguage < codes.Count())
            App()->ChangeLanguage(codes.At(m_selectedLanguage));
    }
    // Only the startup page holds a login back; anywhere else the choice ends with the language
    // change.
    CWidget* page = widget ? widget->FindByPath(T(kStartupPagePath)) : nullptr;
    if (!page) return UI_HANDLED;
    // Relogin sends the stored login once the lobby is connected; Connect merely opens the
    // connection and leaves the login to the player. The language is changed before either, so
    // their messages come in the new one.
    if (m_login.CanAutoLogin())
        m_login.Relogin();
    else
        m_login.Connect();
    return UI_HANDLED;
}

int CQuorLanguageRoom::OnGetLanguages(CWidget*)
{
    if (CQuorNetworkSession* session = GetSession()) session->RequestLanguageList();
    return UI_HANDLED;
}

int CQuorLanguageRoom::OnUpdateSettingsLanguageLabel(CWidget* widget)
{
    CTextWidget* label = CTextWidget::Cast(widget);
    CQuorLanguage* language = SortedLanguage(App());
    const CQuorLanguage::Pack* current = language ? language->GetCurrentPack() : nullptr;
    if (label && current) label->SetText(current->name);
    return UI_HANDLED;
}

void CQuorLanguageRoom::RegisterActions(UIActionRegistry& registry)
{
    // Shared by all rooms of this class: the entries name member functions only, and the room they
    // run on is passed at registration.
    static const SQuorAction kActions[] = {
        {"update_settings_language_label",
         quor_actions::Call<CQuorLanguageRoom, &CQuorLanguageRoom::OnUpdateSettingsLanguageLabel>},
        {"show_language_chooser",
         quor_actions::Call<CQuorLanguageRoom, &CQuorLanguageRoom::OnShowLanguageChooser>},
        {"select_language_item",
         quor_actions::Call<CQuorLanguageRoom, &CQuorLanguageRoom::OnSelectLanguageItem>},
        {"choose_language",
         quor_actions::Call<CQuorLanguageRoom, &CQuorLanguageRoom::OnChooseLanguage>},
        {"load_language_item",
         quor_actions::Call<CQuorLanguageRoom, &CQuorLanguageRoom::OnLoadLanguageItem>},
        {"unload_language_item",
         quor_actions::Call<CQuorLanguageRoom, &CQuorLanguageRoom::OnUnloadLanguageItem>},
        {"get_languages",
         quor_actions::Call<CQuorLanguageRoom, &CQuorLanguageRoom::OnGetLanguages>},
    };
    quor_actions::Register(registry, this, kActions);
}
