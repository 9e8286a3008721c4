// Cached surfaces are shared by every widget that shows them: a widget that needs a changed
// picture makes its own instead of changing the shared one.
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/loader/QuorTheme.h"
#include "platform/ui/layouts/SlideArea.h"
#include "platform/ui/loader/UIXMLLoader.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/UISurfaces.h"
#include "tests/platform/ui/WidgetTestApp.h"

#include <gtest/gtest.h>

// A slide area finds its scrollbar through a named template child and colours it from the theme.
// The bar starts with the same cached surface as an unrelated image, so colouring in place would
// show up in both.
TEST(SharedSurfaces, ThemedScrollbarLeavesTheCachedImageAlone)
{
    CWidgetTestApp app;
    CQuorTheme theme;
    theme.SetColour(QuorThemeColour{CTorvelString("scrollbar"), 0xff336699u});
    app.theme = &theme;
    CTorvelSurface* shared = NewSurface(4, 16, 0xffffffffu);
    app.resources.AddSurface("bar.png", shared);

    CWidget* root = new CWidget;
    EXPECT_EQ(TE_OK, root->Init(&app, &app.resources, R(0, 0, 200, 200)));
    TreeOwner owner{root};
    CImageWidget* other = new CImageWidget;
    EXPECT_EQ(TE_OK, other->Init(&app, &app.resources, R(0, 0, 4, 16)));
    root->AddChild(other);
    // With the bar's use below, the cached surface has three references before the update: the
    // manager's and one for each image.
    other->SetImage(shared);
    CSlideArea* area = new CSlideArea;
    EXPECT_EQ(TE_OK, area->Init(&app, &app.resources, R(0, 0, 100, 100)));
    root->AddChild(area);
    CWidget* wrapper = new CWidget;
    EXPECT_EQ(TE_OK, wrapper->Init(&app, &app.resources, R(96, 0, 100, 16)));
    // The name is on the wrapper, but the image inside it is what the area reports as its
    // scrollbar.
    wrapper->SetName(CTorvelString("scrollbar_vertical_template"));
    area->AddChild(wrapper);
    CImageWidget* bar = new CImageWidget;
    EXPECT_EQ(TE_OK, bar->Init(&app, &app.resources, R(0, 0, 4, 16)));
    wrapper->AddChild(bar);
    bar->SetImage(shared);

    // By the end of this update the area has its scrollbar and the bar shows a recoloured picture.
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    ASSERT_EQ(area->GetScrollbar(1), bar);
    ASSERT_NE(bar->GetImage(), nullptr);
    EXPECT_NE(bar->GetImage(), shared);
    EXPECT_EQ(bar->GetImage()->GetPixel(1, 1), 0xff336699u);
    EXPECT_EQ(shared->GetPixel(1, 1), 0xffffffffu) << "the other widget's picture is unchanged";
    EXPECT_EQ(other->GetImage(), shared);
    // Down from three: the bar gave up its reference when it took its own picture.
    EXPECT_EQ(app.resources.References(shared), 2) << "the manager's and the other widget's";
    EXPECT_EQ(app.resources.References(bar->GetImage()), 1) << "the bar's, held by the manager";
    theme.Clear();
}

// A layout that cuts a sheet into frames needs other frame settings than the cached sheet has, so
// it gets a copy. The four elements cover the uncut sheet, two identical cuts and a different one.
TEST(SharedSurfaces, FramesFromALayoutGoOnACopyOfTheSheet)
{
    CWidgetTestApp app;
    CTorvelSurface* sheet = NewSurface(30, 30, 0x80ff0000u);
    CRect corner = R(0, 0, 10, 10);
    // Marks the top left cell in another colour and alpha, so the pixel checks below can tell
    // whether the copy kept both.
    EXPECT_EQ(TE_OK, sheet->Fill(0xff00ff00u, &corner));
    app.resources.AddSurface("sheet", sheet);
    app.AddText("layout.xml", R"(<layout>
      <element name="whole" type="image"><image path="sheet"/></element>
      <element name="cells" type="image"><image path="sheet" frames_x="3" frames_y="3"/></element>
      <element name="again" type="image"><image path="sheet" frames_x="3" frames_y="3"/></element>
      <element name="rows" type="image"><image path="sheet" frames_y="2"/></element>
    </layout>)");
    CWidget* root = new CWidget;
    EXPECT_EQ(TE_OK, root->Init(&app, &app.resources, R(0, 0, 800, 480)));
    TreeOwner owner{root};
    CUIXMLLoader loader;
    EXPECT_EQ(TE_OK, loader.Load(&app, nullptr, nullptr, root, nullptr, nullptr));
    ASSERT_EQ(loader.LoadAndParse(CTorvelString("layout.xml")), 1);
    loader.Finish();
    auto image = [&](const char* name) {
        return CImageWidget::Cast(root->FindChild(CTorvelString(name), 1))->GetImage();
    };
    CRect cell;
    sheet->GetFrameRect(0, &cell);
    // Had the layout cut the sheet itself, frame 0 would be a 10 x 10 cell here.
    EXPECT_EQ(cell, R(0, 0, 30, 30)) << "the cached sheet keeps its single frame";
    EXPECT_EQ(image("whole"), sheet);
    CTorvelSurface* cells = image("cells");
    ASSERT_NE(cells, sheet);
    EXPECT_EQ(image("again"), cells) << "layouts that cut the sheet alike share the copy";
    // In a 3 x 3 grid of 10 x 10 cells, frame 4 is row 1, column 1.
    cells->GetFrameRect(4, &cell);
    EXPECT_EQ(cell, R(10, 10, 20, 20));
    EXPECT_EQ(cells->GetPixel(5, 5), 0xff00ff00u);
    EXPECT_EQ(cells->GetPixel(25, 25), 0x80ff0000u);
    // With just frames_y given, there is a single column of full width: two rows of 15, the second
    // starting at y = 15.
    image("rows")->GetFrameRect(1, &cell);
    EXPECT_EQ(cell, R(0, 15, 30, 30));
    // The copies hold no reference to the sheet they were made from.
    EXPECT_EQ(app.resources.References(sheet), 2) << "the manager's and the whole image's";
    EXPECT_EQ(app.resources.References(cells), 2)
        << "one per widget: the copy goes with the last of them";
}
