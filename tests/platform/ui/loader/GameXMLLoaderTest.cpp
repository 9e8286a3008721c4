// Screen-size alternatives: the area that fits the screen, and rebuilds that keep widgets.
#include "platform/ui/loader/GameXMLLoader.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/TextWidget.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/loader/FakeLoaderApplication.h"

#include <gtest/gtest.h>

namespace {
std::string AreaName(CGameXMLLoader& loader, int w, int h)
{
    GameXMLArea* area = loader.ChooseArea(w, h);
    return area ? Narrow(area->name) : "none";
}
} // namespace

TEST(GameXMLLoader, PicksTheAreaThatFitsTheScreen)
{
    CFakeLoaderApplication app;
    app.AddLayouts();
    CGameXMLLoader loader;
    loader.Setup(&app, nullptr, nullptr);
    ASSERT_EQ(loader.Load(CTorvelString(L"areas.xml")), 1);
    ASSERT_EQ(loader.GetAreaCount(), 3); // the duplicate size is skipped
    EXPECT_EQ(Narrow(loader.GetArea(0)->name), "portrait");
    EXPECT_EQ(Narrow(loader.GetArea(2)->name), "landscape");
    const struct {
        int w, h;
        const char* area;
    } cases[] = {
        {800, 480, "landscape"}, {854, 480, "landscape"}, {640, 480, "wide"},
        {480, 800, "portrait"},  {480, 854, "portrait"},  {1024, 768, "wide"},
        {0, 0, "none"},          {800, 0, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AreaName(loader, c.w, c.h), c.area) << c.w << " x " << c.h;

    CWidget* root = loader.Build(854, 480, nullptr);
    ASSERT_NE(root, nullptr);
    TreeOwner owner{root};
    EXPECT_EQ(Narrow(root->GetName()), "landscape");
    EXPECT_EQ(root->GetRect(), R(0, 0, 854, 480));
    CWidget* title = root->FindChild(CTorvelString(L"title"), 0);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetRect(), R(0, 0, 427, 48));

    CWidget* portrait = loader.Build(480, 800, nullptr);
    TreeOwner owner2{portrait};
    EXPECT_EQ(portrait->FindChild(CTorvelString(L"title"), 0)->GetRect(), R(0, 0, 480, 80));
    EXPECT_EQ(loader.Build(0, 0, nullptr), nullptr);
}

TEST(GameXMLLoader, OnlyLandscapeAreasForAPortraitScreenTakeTheMiddleOne)
{
    CFakeLoaderApplication app;
    app.AddFile(
        "land.xml",
        "<s><area name=\"a\" width=\"800\" height=\"480\"/><area name=\"b\" width=\"1024\" height=\"768\"/>"
        "<area name=\"c\" width=\"1280\" height=\"720\"/></s>");
    app.AddFile("square.xml",
                "<s><area name=\"one\"/><area name=\"c\" width=\"1280\" height=\"720\"/></s>");
    CGameXMLLoader loader;
    loader.Setup(&app, nullptr, nullptr);
    ASSERT_EQ(loader.Load(CTorvelString(L"land.xml")), 1);
    // Sorted b (1.33), a (1.67), c (1.78): the scan up from b stops at once.
    EXPECT_EQ(AreaName(loader, 480, 854), "a");
    // An area without a size counts as 1 x 1, which a portrait screen takes.
    ASSERT_EQ(loader.Load(CTorvelString(L"square.xml")), 1);
    ASSERT_NE(loader.FindArea(1, 1), nullptr);
    EXPECT_EQ(loader.FindArea(1, 1)->aspect, 1.0f);
    EXPECT_EQ(AreaName(loader, 480, 854), "one");
    EXPECT_EQ(loader.Load(CTorvelString(L"gone.xml")), 8);
    EXPECT_EQ(loader.GetAreaCount(), 0);
    EXPECT_EQ(loader.Build(800, 480, nullptr), nullptr);
}

TEST(GameXMLLoader, RebuildKeepsWidgetsByUniqueNameAndTheShownPages)
{
    CFakeLoaderApplication app;
    app.AddLayouts();
    CGameXMLLoader loader;
    loader.Setup(&app, nullptr, nullptr);
    ASSERT_EQ(loader.Load(CTorvelString(L"rebuild.xml")), 1);
    CWidget* first = loader.Build(800, 480, nullptr);
    ASSERT_NE(first, nullptr);
    CPageView* pages = CPageView::Cast(first->FindChild(CTorvelString(L"pages"), -1));
    ASSERT_NE(pages, nullptr);
    pages->Navigate(CTorvelString(L"p2"));
    first->FindChild(CTorvelString(L"keep"), -1)->SetUserData(41);
    // The old tree is indexed from its last child: of two widgets with one unique name the
    // later one is kept, and the first element of that name takes it.
    CWidget* keep = first->FindChild(CTorvelString(L"keep_again"), -1);
    keep->SetUserData(42);

    CWidget* second = loader.Build(800, 480, first); // takes the old tree and deletes the rest
    ASSERT_NE(second, nullptr);
    TreeOwner owner{second};
    EXPECT_EQ(second->FindChild(CTorvelString(L"keep"), -1), keep);
    EXPECT_EQ(keep->GetUserData(), 42u);
    CWidget* again = second->FindChild(CTorvelString(L"keep_again"), -1);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, keep);
    EXPECT_EQ(again->GetUserData(), 0u);
    CPageView* rebuilt = CPageView::Cast(second->FindChild(CTorvelString(L"pages"), -1));
    EXPECT_EQ(rebuilt, pages);
    ASSERT_NE(rebuilt->GetCurrentPage(), nullptr);
    EXPECT_EQ(Narrow(rebuilt->GetCurrentPage()->GetName()), "p2");
    EXPECT_EQ(rebuilt->GetChildren().Count(), 3);

    // A widget of another kind under the same unique name is replaced, not misused.
    CGameXMLLoader other;
    other.Setup(&app, nullptr, nullptr);
    ASSERT_EQ(other.Load(CTorvelString(L"rebuild_other_kind.xml")), 1);
    CWidget* old = second->FindChild(CTorvelString(L"kind_changes"), -1);
    ASSERT_NE(CImageWidget::Cast(old), nullptr);
    owner.root = nullptr;
    CWidget* third = other.Build(800, 480, second);
    TreeOwner owner3{third};
    CTextWidget* text = CTextWidget::Cast(third->FindChild(CTorvelString(L"kind_changes"), -1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Narrow(text->GetText()), "now text");
}
