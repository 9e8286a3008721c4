// Web buttons: links filled in from the session and opened through the device.
#include "platform/ui/widgets/WebButton.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/WidgetTestApp.h"

#include <gtest/gtest.h>

namespace {
// The context carries the address of a test's int, so a test can count clicks without any global
// state.
int CountClick(CWidget*, TorvelContext context)
{
    ++*reinterpret_cast<int*>(context);
    return 1;
}

// The caller owns the returned button and must call Shutdown before deleting it, unless it hands
// the button to a parent. Init's result is checked with EXPECT_EQ because ASSERT_EQ returns
// without a value and so does not compile in a function that returns a pointer.
CWebButton* MakeButton(CWidgetTestApp* app, const char* url, int* clicks)
{
    CWebButton* button = new CWebButton;
    // A null app is allowed here, so the address of its resources is taken only when there is an
    // app.
    EXPECT_EQ(TE_OK, button->Init(app, app ? &app->resources : nullptr, R(0, 0, 100, 40)));
    button->SetURL(CTorvelString(url));
    button->SetOnClick(UICallback{CountClick, reinterpret_cast<TorvelContext>(clicks)});
    return button;
}
} // namespace

TEST(WebButton, FillsPlaceholdersAndOpensTheLinkOnClick)
{
    struct Case {
        const char* url;
        const char* opened;
    } cases[] = {
        // Entities undone; the game id, release, store and language filled in.
        {"https://www.quorhallix.test/p?game=APPLICATION_ID&amp;lang=LANGUAGE&amp;r=RELEASE_ID&amp;s=RESELLER_ID",
         "https://www.quorhallix.test/p?game=42&lang=en&r=7&s=Ezu"},
        // Only the first occurrence of a placeholder is filled in.
        {"http://other.test/?a=LANGUAGE&b=LANGUAGE", "http://other.test/?a=en&b=LANGUAGE"},
        // The session's token and check go to the platform's own host, percent-encoded.
        {"https://www.quorhallix.test?link=quor_game&token=APPLICATION_TOKEN&check=APPLICATION_CHECK",
         "https://www.quorhallix.test?link=quor_game&token=tok%20en%2F1&check=0123abcd"},
        // Another host, a look-alike host, user information and plain http get neither.
        {"https://evil.test/?t=APPLICATION_TOKEN&c=APPLICATION_CHECK",
         "https://evil.test/?t=APPLICATION_TOKEN&c=APPLICATION_CHECK"},
        {"https://www.quorhallix.test.evil.test/?t=APPLICATION_TOKEN",
         "https://www.quorhallix.test.evil.test/?t=APPLICATION_TOKEN"},
        {"https://www.quorhallix.test@evil.test/?t=APPLICATION_TOKEN",
         "https://www.quorhallix.test@evil.test/?t=APPLICATION_TOKEN"},
        {"http://www.quorhallix.test/?t=APPLICATION_TOKEN",
         "http://www.quorhallix.test/?t=APPLICATION_TOKEN"},
        // Browsers end the host at a backslash or a fragment, so what follows is no host.
        {"https://evil.test\\@www.quorhallix.test/?t=APPLICATION_TOKEN",
         "https://evil.test\\@www.quorhallix.test/?t=APPLICATION_TOKEN"},
        {"https://evil.test#@www.quorhallix.test/?t=APPLICATION_TOKEN",
         "https://evil.test#@www.quorhallix.test/?t=APPLICATION_TOKEN"},
        // The host compares without case and without the port.
        {"HTTPS://WWW.QuorHallix.test:443/?t=APPLICATION_TOKEN",
         "HTTPS://WWW.QuorHallix.test:443/?t=tok%20en%2F1"},
        {"", ""},
    };
    // Each case gets a new app, so the list of opened links starts empty and one click must add
    // exactly one entry, even for the empty link.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CWidgetTestApp app;
        int clicks = 0;
        CWebButton* button = MakeButton(&app, c.url, &clicks);
        button->FireClick();
        // This has to be an ASSERT, because the next line reads element 0.
        ASSERT_EQ(app.opened.size(), 1u);
        EXPECT_EQ(app.opened[0], c.opened);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(Narrow(button->GetURL()), c.url) << "the stored link keeps its placeholders";
        button->Shutdown();
        delete button;
    }
}

// The store name holds both a placeholder word and an ampersand. Encoding turns "LANGUAGE & co"
// into "LANGUAGE%20%26%20co", so the ampersand cannot start a new parameter. Replacing names one
// after another in the growing result would hit the LANGUAGE inside the store name and leave
// "l=LANGUAGE" unfilled.
TEST(WebButton, ValuesAreEncodedAndNeverSearchedAgain)
{
    CWidgetTestApp app;
    app.store = "LANGUAGE & co";
    app.languageCode = "pt-BR";
    int clicks = 0;
    CWebButton* button = MakeButton(&app, "https://x.test/?s=RESELLER_ID&l=LANGUAGE", &clicks);
    button->FireClick();
    ASSERT_EQ(app.opened.size(), 1u);
    EXPECT_EQ(app.opened[0], "https://x.test/?s=LANGUAGE%20%26%20co&l=pt-BR");
    button->Shutdown();
    delete button;
}

// With no app there is nothing to open the link with, yet the click callback must still run once.
TEST(WebButton, WithoutApplicationTheClickStillRuns)
{
    int clicks = 0;
    CWebButton* button = MakeButton(nullptr, "https://x.test/", &clicks);
    button->FireClick();
    EXPECT_EQ(clicks, 1);
    button->Shutdown();
    delete button;
}

TEST(WebButton, CloneKeepsTheLinkAndTheClickGoesThroughThePointer)
{
    CWidgetTestApp app;
    int clicks = 0;
    CWidget* root = new CWidget;
    EXPECT_EQ(TE_OK, root->Init(&app, &app.resources, R(0, 0, 200, 100)));
    // Declared after app, so it is destroyed before app and the tree never outlives the
    // application it was initialised with.
    TreeOwner owner{root};
    CWebButton* button =
        MakeButton(&app, "https://www.quorhallix.test/?id=APPLICATION_ID", &clicks);
    // No Update runs in this test, so the click has to arrive by the time DispatchPointerUp
    // returns.
    button->SetClickDelay(0.0f);
    root->AddChild(button);
    CWidget* copy = button->Clone();
    ASSERT_NE(CWebButton::Cast(copy), nullptr);
    EXPECT_EQ(Narrow(CWebButton::Cast(copy)->GetURL()),
              "https://www.quorhallix.test/?id=APPLICATION_ID");
    // The copy has no place in root's tree, so it is shut down and deleted by hand. The single
    // opened link below therefore comes from the original.
    copy->Shutdown();
    delete copy;

    // The point (10, 10) lies inside the button's 100 by 40 area, so press and release both land
    // on it.
    root->DispatchPointerDown(0, 10, 10);
    root->DispatchPointerUp(0, 10, 10);
    ASSERT_EQ(app.opened.size(), 1u);
    EXPECT_EQ(app.opened[0], "https://www.quorhallix.test/?id=42");
    EXPECT_EQ(clicks, 1);
}
