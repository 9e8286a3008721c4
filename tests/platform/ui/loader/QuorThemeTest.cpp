// Themes from a pack made by the pack tool: the folders looked in, the colour table and
// its alpha rule, and colours used by layouts.
#include "platform/ui/loader/QuorTheme.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/loader/UIXMLLoader.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/loader/FakeLoaderApplication.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// A theme and the services it loads from. Members are destroyed in reverse order, so the theme
// goes before the application whose packs it used.
struct ThemeApp {
    CFakeLoaderApplication app;
    CQuorTheme theme;
    ThemeApp()
    {
        // Only the executable folder points at the built packs, which makes a load try the
        // settings folder first and then fall back.
        app.settingsDir = (std::filesystem::current_path() / "settings").string();
        app.exeDir = UI_THEME_PACK_DIR;
    }
    ~ThemeApp() { theme.Clear(); }
    uint32_t Colour(const wchar_t* name)
    {
        // A marker value: GetColour leaves its output alone for an unknown name, so getting
        // 0x12345678 back means the colour was not found.
        uint32_t argb = 0x12345678u;
        theme.GetColour(CTorvelString(name), &argb);
        return argb;
    }
};
} // namespace

TEST(QuorTheme, LoadsItsPackFromTheExecutableFolderWhenTheSettingsFolderHasNone)
{
    ThemeApp t;
    ASSERT_EQ(t.theme.Load(&t.app, CTorvelString(L"test")), 1);
    // Two attempts: the settings folder, which fails, then the executable folder, which succeeds.
    ASSERT_EQ(t.app.opened.size(), 2u);
    EXPECT_EQ(t.app.opened[0], t.app.settingsDir + "/quortheme_test.tvp");
    const struct {
        const wchar_t* name;
        uint32_t argb;
    } cases[] = {
        {L"accent", 0xff0000ffu},                                // the later entry wins
        {L"half", 0x80112233u},                                  // eight digits keep their alpha
        {L"low", 0xff112233u},                                   // below 0x10000000: opaque
        {L"unreadable", 0xff000000u},                            // no digits: opaque black
        {L"scrollbar", 0xff00ff00u},  {L"skipped", 0x12345678u}, // another config type
        {L"", 0x12345678u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.Colour(c.name), c.argb) << Narrow(CTorvelString(c.name));
    // The five are accent, half, low, unreadable and scrollbar. The repeated accent counts once,
    // and the skipped entry is not stored.
    EXPECT_EQ(t.theme.GetColourCount(), 5);

    CTorvelString digest;
    t.theme.GetPackDigest(digest);
    EXPECT_EQ(digest.Length(), 32);
}

TEST(QuorTheme, MissingPackOrThemeFileLetsTheCallerFallBack)
{
    ThemeApp t;
    EXPECT_EQ(t.theme.Load(&t.app, CTorvelString(L"absent")), 8);
    // Starts non-empty, so the check below proves that the digest is emptied after a failed load
    // and not merely left alone.
    CTorvelString digest(L"x");
    t.theme.GetPackDigest(digest);
    EXPECT_TRUE(digest.IsEmpty());
    // The pack opens, but it holds no "theme_other.xml".
    EXPECT_EQ(t.theme.LoadPack(CTorvelString(L"quortheme_test.tvp")), 8);
    // Null services give the same result, 8, as a missing pack, so a caller needs only one
    // fallback path.
    CQuorTheme noServices;
    EXPECT_EQ(noServices.Load(nullptr, CTorvelString(L"test")), 8);
}

TEST(QuorTheme, SetColourReplacesAndGetColourLeavesOutAloneWhenAbsent)
{
    CQuorTheme theme;
    theme.SetColour({CTorvelString(L"a"), 0x0a000001u});
    theme.SetColour({CTorvelString(L"a"), 0x20000002u});
    EXPECT_EQ(theme.GetColourCount(), 1);
    uint32_t out = 7;
    EXPECT_EQ(theme.GetColour(CTorvelString(L"a"), &out), 1);
    EXPECT_EQ(out, 0x20000002u);
    // Reset first, so the value found for "a" cannot be mistaken for a result of the failed
    // lookup.
    out = 7;
    EXPECT_EQ(theme.GetColour(CTorvelString(L"b"), &out), 0);
    EXPECT_EQ(out, 7u);
    CTorvelString file;
    theme.Clear();
    EXPECT_EQ(theme.GetColourCount(), 0);
    theme.GetXmlFileName(file);
    // No theme name is set here, so nothing stands between the fixed prefix "theme_" and ".xml".
    EXPECT_EQ(Narrow(file), "theme_.xml");
}

TEST(QuorTheme, LayoutColoursComeFromTheTheme)
{
    ThemeApp t;
    ASSERT_EQ(t.theme.Load(&t.app, CTorvelString(L"test")), 1);
    // Must be set before parsing, because the loader can reach the theme only through the
    // application's GetTheme.
    t.app.theme = &t.theme;
    // "half" and "accent" are names from the theme's table, while "00ff00" is a plain hex value.
    // Its six digits carry no alpha, so it comes out opaque as 0xff00ff00, whereas "half" keeps
    // its 0x80.
    t.app.AddFile(
        "coloured.xml",
        "<l><element name=\"t\" type=\"text\"><text value=\"x\" color=\"half\" displaycolor=\"00ff00\"/>"
        "</element><element name=\"i\" type=\"image\"><blend_color value=\"accent\"/></element></l>");
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 800, 480));
    TreeOwner owner{root};
    CUIXMLLoader loader;
    EXPECT_EQ(TE_OK, loader.Load(&t.app, nullptr, nullptr, root, nullptr, nullptr));
    ASSERT_EQ(loader.LoadAndParse(CTorvelString(L"coloured.xml")), 1);
    loader.Finish();
    CTextWidget* text = CTextWidget::Cast(root->FindChild(CTorvelString(L"t"), 0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetColour(), 0x80112233u);
    EXPECT_EQ(text->GetDisplayColour(), 0xff00ff00u);
    EXPECT_EQ(root->FindChild(CTorvelString(L"i"), 0)->GetBlendColour(), 0xff0000ffu);
}
