// The language chooser over the real layout without a window, with English, Suomi and an
// "ar-sa" fixture pack: the first start's page, the list's order and marks, the choice,
// a choice that matched no item, and the login that follows.
#include "platform/ui/layouts/InfiniteList.h"

#include "tests/platform/frontend/HeadlessMenuFixture.h"

using namespace headless_menu;

namespace {

class LanguageChooser : public MenuTest {
protected:
    CInfiniteList* List()
    {
        return CInfiniteList::Cast(Find("//startup_language_chooser//language_list"));
    }
    CWidget* Item(int i)
    {
        CInfiniteList* list = List();
        return list && i < list->GetChildren().Count() ? list->GetChildren().At(i) : nullptr;
    }
    // Each item's name with "*" after the one marked selected; "?" for an item whose marks
    // disagree.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        CInfiniteList* list = List();
        for (int i = 0; list && i < list->GetChildren().Count(); ++i) {
            CWidget* item = list->GetChildren().At(i);
            CWidget* on = item->FindChild(CTorvelString("selected"), -1);
            CWidget* off = item->FindChild(CTorvelString("unselected"), -1);
            std::string mark = !on || !off || on->IsVisible() == off->IsVisible() ? "?"
                               : on->IsVisible()                                  ? "*"
                                                                                  : "";
            shown.push_back(TextOf(item->FindChild(CTorvelString("language-name"), -1)) + mark);
        }
        return shown;
    }
    void Fire(const char* action, CWidget* sender)
    {
        ASSERT_EQ(1, menu->RunAction(action, sender)) << action;
    }
    // A touch in the middle of the widget, through the menu's input routing; with
    // `oneFrame` the press and the release come before a single frame.
    void TapAt(CWidget* widget, bool oneFrame = false)
    {
        ASSERT_NE(nullptr, widget);
        const CRect at = ScreenRectOf(widget);
        const int x = at.CenterX(), y = at.CenterY();
        menu->OnPointerDown(0, x, y);
        if (!oneFrame) Frames(2);
        menu->OnPointerUp(0, x, y);
        Frames(5); // past the button's click delay
    }
    CWidget* Continue() { return Find("//startup_language_chooser//language_continue"); }
    // A first start beside the build's English and the fixture's packs; with `installed`
    // the build's other languages are there too, as the executable's folder has them.
    void StartFirstLaunch(bool credentials = false, bool installed = false)
    {
        MakeMenuFolder("chooser", installed ? std::vector<std::string>() : kOtherBuiltLanguages);
        ASSERT_NO_FATAL_FAILURE(MakeApplication("chooser", 1, credentials));
        ASSERT_EQ(1, EnterMenu());
        Frames(3);
    }
};
} // namespace

TEST_F(LanguageChooser, TheFirstStartShowsThePacksArSaFirstThenByNameWithTheCurrentMarked)
{
    ASSERT_NO_FATAL_FAILURE(StartFirstLaunch());
    EXPECT_EQ("startup_language_chooser", Page());
    EXPECT_TRUE(menu->GetPageView()->IsVisible());
    EXPECT_TRUE(menu->Language().IsStartupChooserShown());
    for (const std::string& line : log)
        EXPECT_TRUE(line != "menu.Connect" && line != "menu.Relogin") << "no login before a choice";
    const std::vector<std::string> expected = {std::string(kArabicName), "English*", "Suomi"};
    EXPECT_EQ(expected, Shown());
    EXPECT_EQ(1, menu->Language().GetSelectedLanguage());

    // A second call in the same run leaves the page where the user went.
    menu->GetPageView()->Navigate(CTorvelString("loginscreen_root"));
    menu->Language().ShowStartupLanguageChooser();
    EXPECT_EQ("loginscreen_root", Page());
}

TEST_F(LanguageChooser, TheFirstStartListsEveryLanguageTheBuildInstalls)
{
    ASSERT_NO_FATAL_FAILURE(StartFirstLaunch(false, true));
    ASSERT_NE(nullptr, List());
    const std::vector<std::string> expected = {std::string(kArabicName),
                                               "Deutsch",
                                               "English*",
                                               "Espa\xc3\xb1ol",
                                               "Fran\xc3\xa7"
                                               "ais",
                                               "Suomi"};
    EXPECT_EQ(static_cast<int>(expected.size()), List()->GetItemCount());
    // The rows the list has made, from the top.
    const std::vector<std::string> shown = Shown();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + shown.size()), shown);
    // Deutsch chosen before any login: the platform's texts are German from then on.
    ASSERT_NO_FATAL_FAILURE(TapAt(Item(1)->FindChild(CTorvelString("select-button"), -1)));
    ASSERT_NO_FATAL_FAILURE(Fire("choose_language", Continue()));
    EXPECT_EQ("de", Narrow(app->GetLanguage()->GetCurrentPack()->code));
    CTextWidget* label =
        CTextWidget::Cast(Find("//startup_language_chooser//language_continue_text"));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("Weiter", Narrow(label->GetDisplayText()));
}

TEST_F(LanguageChooser, TheFirstStartsPageIdlesThoughTheLoadingDialogUnderItKeepsItsFlag)
{
    ASSERT_NO_FATAL_FAILURE(StartFirstLaunch());
    app->PaceForTest();
    ASSERT_EQ("startup_language_chooser", Page());
    ASSERT_EQ(1, menu->IsLoading());
    app->SetIdleForTest(1);
    Frames(3);
    EXPECT_EQ(1, app->IsIdle()) << "nothing moves on the page: frames may slow down";
    // The loading dialog itself keeps frames at full rate.
    menu->GetPageView()->Navigate(CTorvelString("loading_dialog"));
    Frames(1);
    EXPECT_EQ(0, app->IsIdle());
}

TEST_F(LanguageChooser, ChoosingSuomiMarksItSwitchesEveryTextAndGoesOnToTheLogin)
{
    struct Case {
        bool credentials;
        const char* login;
    };
    for (const Case& c : {Case{false, "menu.Connect"}, Case{true, "menu.Relogin"}}) {
        SCOPED_TRACE(c.login);
        TearDown();
        log.clear();
        fs::remove_all(fs::path(ScratchPath(".Thornet")));
        ASSERT_NO_FATAL_FAILURE(StartFirstLaunch(c.credentials));
        ASSERT_NE(nullptr, Item(2));
        ASSERT_NO_FATAL_FAILURE(TapAt(Item(2)->FindChild(CTorvelString("select-button"), -1)));
        const std::vector<std::string> marked = {std::string(kArabicName), "English", "Suomi*"};
        EXPECT_EQ(marked, Shown());
        EXPECT_EQ(2, menu->Language().GetSelectedLanguage());

        log.clear();
        ASSERT_NO_FATAL_FAILURE(Fire("choose_language", Continue()));
        EXPECT_EQ("fi", Narrow(app->GetLanguage()->GetCurrentPack()->code));
        const Log told = {"session.ChangeLanguage", c.login};
        EXPECT_EQ(told, log);
        // Every text the layout names by number now comes from the Suomi pack.
        EXPECT_GT(CountTextsFrom(menu->GetTree(), kSuomiMarker), 10);
    }
}

TEST_F(LanguageChooser, ATapWhosePressAndReleaseComeInOneFrameSelectsToo)
{
    ASSERT_NO_FATAL_FAILURE(StartFirstLaunch());
    ASSERT_NE(nullptr, Item(2));
    ASSERT_NO_FATAL_FAILURE(TapAt(Item(2)->FindChild(CTorvelString("select-button"), -1), true));
    EXPECT_EQ(2, menu->Language().GetSelectedLanguage());
}

TEST_F(LanguageChooser, AChoiceThatMatchedNoItemChangesNothingButTheLoginStillStarts)
{
    ASSERT_NO_FATAL_FAILURE(StartFirstLaunch());
    ASSERT_NE(nullptr, Item(0));
    // The mark inside the button is no item of the list: nothing is selected.
    CWidget* mark = Item(0)->FindChild(CTorvelString("selected"), -1);
    ASSERT_NO_FATAL_FAILURE(Fire("select_language_item", mark));
    EXPECT_EQ(-1, menu->Language().GetSelectedLanguage());
    log.clear();
    ASSERT_NO_FATAL_FAILURE(Fire("choose_language", Continue()));
    EXPECT_EQ("en", Narrow(app->GetLanguage()->GetCurrentPack()->code));
    EXPECT_EQ(Log{"menu.Connect"}, log);

    // Outside the first start's page a choice starts no login.
    log.clear();
    ASSERT_NO_FATAL_FAILURE(Fire("choose_language", menu->GetQuorButtonRoot()));
    EXPECT_TRUE(log.empty());
}

TEST_F(LanguageChooser, AnItemTheListIsNotLoadingKeepsItsNameAndMarks)
{
    ASSERT_NO_FATAL_FAILURE(StartFirstLaunch());
    CWidget* item = Item(1);
    ASSERT_NE(nullptr, item);
    CTextWidget* name = CTextWidget::Cast(item->FindChild(CTorvelString("language-name"), -1));
    ASSERT_NE(nullptr, name);
    name->SetText(CTorvelString("kept"));
    ASSERT_NO_FATAL_FAILURE(Fire("load_language_item", item));
    EXPECT_EQ("kept", Narrow(name->GetText()));
    ASSERT_NO_FATAL_FAILURE(Fire("load_language_item", nullptr));
    ASSERT_NO_FATAL_FAILURE(Fire("unload_language_item", item));
    EXPECT_EQ("kept*", Shown()[1]);
}

TEST_F(LanguageChooser, LaterStartsLogInAtOnceAndTheSettingsLabelNamesTheCurrentPack)
{
    MakeMenuFolder("chooser");
    ASSERT_NO_FATAL_FAILURE(MakeApplication("chooser", 2));
    ASSERT_EQ(1, EnterMenu());
    EXPECT_FALSE(menu->Language().IsStartupChooserShown());
    EXPECT_EQ(Log{"menu.Connect"}, log);

    CWidget* label = Find("//loading_dialog//text_title");
    ASSERT_NO_FATAL_FAILURE(Fire("update_settings_language_label", label));
    EXPECT_EQ("English", TextOf(label));
    ASSERT_NO_FATAL_FAILURE(Fire("update_settings_language_label", nullptr));
    ASSERT_NO_FATAL_FAILURE(Fire("get_languages", nullptr)); // no network session: nothing to ask
}
