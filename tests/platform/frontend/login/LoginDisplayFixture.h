#pragma once
// The login pages on the shared menu fixture, from a first start: a second start over the
// kept preferences, typing into fields, taps that wait for the page to settle and the
// button to click, and a stand-in game that tells whether the menu left it paused.
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/TextWidget.h"
#include "tests/platform/frontend/MenuFixture.h"

namespace login_display {
using namespace menu_fixture;

// The stand-in game, telling whether the menu left it paused.
class CPausingGame : public CStandInGame {
public:
    void Pause() override { m_paused = 1; }
    void Resume() override { m_paused = 0; }
    int m_paused = 0;
};

class LoginDisplay : public MenuFixture {
protected:
    static constexpr int kEnter = 13;

    IQuorGameState* MakeGame() override { return game = new CPausingGame; }
    void TearDown() override { StopApp(); }
    // Ends the application, keeping its preferences for the next start.
    void StopApp()
    {
        MenuFixture::TearDown();
        game = nullptr;
    }
    CWidget* Widget(const char* path)
    {
        CQuorMenuState* menu = Menu();
        return menu ? menu->Find(path) : nullptr;
    }
    std::string TextOf(const char* path)
    {
        CTextWidget* text = CTextWidget::Cast(Widget(path));
        return text ? Narrow(text->GetText()) : "(none)";
    }
    std::string LanguageText(int number) { return Narrow(Menu()->LanguageText(number)); }
    bool Shown(const char* path)
    {
        CWidget* w = Widget(path);
        if (!w) return false;
        for (; w; w = w->GetParent())
            if (!w->IsVisible()) return false;
        return true;
    }
    // The login page, its start-up work done.
    bool AtLoginPage()
    {
        return Run([&] { return Page() == "loginscreen_root" && Menu() && !Menu()->IsLoading(); });
    }
    void Tap(CWidget* widget) override
    {
        ASSERT_NE(nullptr, widget);
        // A page still sliding in takes no input where it will be.
        CPageView* pages = Menu() ? Menu()->GetPageView() : nullptr;
        ASSERT_TRUE(Run([&] { return !pages || !pages->IsRunning(); }));
        MenuFixture::Tap(widget);
        // A button clicks a moment after it is let go.
        CButton* button = CButton::Cast(widget);
        ASSERT_TRUE(Run([&] { return !button || button->GetPendingClick() <= 0.0f; }));
        Frames(3);
    }
    void Tap(const char* path)
    {
        CWidget* w = Widget(path);
        ASSERT_NE(nullptr, w) << path;
        ASSERT_NO_FATAL_FAILURE(Tap(w));
    }
    // A tap on the emptied field, then the text typed key by key and Enter.
    void Type(const char* path, const std::string& text)
    {
        CTextWidget* field = CTextWidget::Cast(Widget(path));
        ASSERT_NE(nullptr, field) << path;
        field->SetText(CTorvelString());
        ASSERT_NO_FATAL_FAILURE(Tap(field));
        for (char c : text) app->OnChar(static_cast<unsigned char>(c));
        // Enter ends the entry, so that the next tap is not taken as the end of it.
        app->OnChar(kEnter);
        Frames(2);
        ASSERT_FALSE(field->IsFocused()) << path;
        ASSERT_EQ(text, TextOf(path)) << "typed into " << path;
    }

    CPausingGame* game = nullptr;
};
} // namespace login_display
