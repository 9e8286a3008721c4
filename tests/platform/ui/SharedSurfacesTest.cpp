// Cached surfaces are shared by every widget that shows them: a widget that needs a changed
// picture makes its own instead of changing the shared one.
#include "platform/ui/ImageWidget.h"
#include "platform/ui/QuorTheme.h"
#include "platform/ui/SlideArea.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/UISurfaces.h"
#include "tests/platform/ui/WidgetTestApp.h"

#include <gtest/gtest.h>

TEST(SharedSurfaces, ThemedScrollbarLeavesTheCachedImageAlone) {
    CWidgetTestApp app;
    CQuorTheme theme;
    theme.SetColour(QuorThemeColour{CTorvelString("scrollbar"), 0xff336699u});
    app.theme = &theme;
    CTorvelSurface* shared = NewSurface(4, 16, 0xffffffffu);
    app.resources.AddSurface("bar.png", shared);

    CWidget* root = new CWidget;
    root->Init(&app, &app.resources, R(0, 0, 200, 200));
    // Declared after app and theme, so it is destroyed before them and the widgets shut down while
    // both still exist.
    TreeOwner owner{root};
    CImageWidget* other = new CImageWidget;
    other->Init(&app, &app.resources, R(0, 0, 4, 16));
    root->AddChild(other);
    other->SetImage(shared);
    CSlideArea* area = new CSlideArea;
    area->Init(&app, &app.resources, R(0, 0, 100, 100));
    root->AddChild(area);
    CWidget* wrapper = new CWidget;
    wrapper->Init(&app, &app.resources, R(96, 0, 100, 16));
    // The slide area finds its scrollbar through this name and takes the wrapper's child, so
    // GetScrollbar(1) returns bar and not wrapper.
    wrapper->SetName(CTorvelString("scrollbar_vertical_template"));
    area->AddChild(wrapper);
    CImageWidget* bar = new CImageWidget;
    bar->Init(&app, &app.resources, R(0, 0, 4, 16));
    wrapper->AddChild(bar);
    bar->SetImage(shared);

    // Until now bar and other show the same surface. This update adopts the scrollbar and applies
    // the theme colour, which is when bar switches to a surface of its own.
    root->Update(0.016f);
    ASSERT_EQ(area->GetScrollbar(1), bar);
    ASSERT_NE(bar->GetImage(), nullptr);
    EXPECT_NE(bar->GetImage(), shared);
    EXPECT_EQ(bar->GetImage()->GetPixel(1, 1), 0xff336699u);
    EXPECT_EQ(shared->GetPixel(1, 1), 0xffffffffu) << "the other widget's picture is unchanged";
    EXPECT_EQ(other->GetImage(), shared);
    // Bar gave up its reference when it switched; a count of 3 would mean that it still held the
    // shared surface.
    EXPECT_EQ(app.resources.References(shared), 2) << "the manager's and the other widget's";
    theme.Clear();
}
