// The layout kinds of the drawing and list widgets: each element builds its class with the
// attributes it reads, and its events bind to registered handlers.
#include "platform/ui/widgets/Bubble.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/FrameWidget.h"
#include "platform/ui/widgets/GradientWidget.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/widgets/PieWidget.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/widgets/RotatingImageWidget.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/loader/UIXMLLoader.h"
#include "platform/ui/widgets/WebButton.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/UISurfaces.h"
#include "tests/platform/ui/WidgetTestApp.h"

#include <gtest/gtest.h>

namespace {
// Builds one layout that holds every widget kind under test and checks what each element's
// attributes became. The fixture does the work: SetUp stores the surfaces, the handler and the
// layout text, then loads them into a fresh 800 by 480 tree, and each test fetches its widgets by
// name through Get. The tests share no state, since the fixture is made anew for each. This
// handler is there to be bound under the name "h"; the tests ask whether an event is set and do
// not call it.
int Handler(CWidget*, TorvelContext) { return 1; }

// Several values are odd on purpose: a colour with alpha 00, unknown directions, a limit above 1,
// a count that is too small, and an address escaped twice. The paths are the names under which
// SetUp stores the surfaces, and "h" is the registered handler. ReferencesAreHandedBack counts the
// users of picture and mask, so another element using either changes its numbers.
const char kLayout[] = R"(<layout>
  <element name="g" type="gradient">
    <dir value="radial"/><radius value="0.5"/><colors color1="00ff0000" color2="0000ff"/>
  </element>
  <element name="g2" type="gradient"><dir value="sideways"/></element>
  <element name="e" type="expand_layout">
    <width value="0.5"/><height value="0.1"/><height value="0.25"/><transition-time value="0.5"/>
    <events><onbeginexpand action="h"/><onendexpand action="h"/><onclick action="h"/></events>
  </element>
  <element name="f" type="frame">
    <background_image path="picture"/><mask_image path="mask"/><border_image path="border"/>
  </element>
  <element name="l" type="infinite_list" layout_mode="uniform_list">
    <item-spacing vertical="0.01"/><page-size value="2"/><scroll enabled="1"/>
    <events><onloaditem action="h"/><onforgetitem action="h"/><onloaditembatch action="h"/>
            <onloadgroup action="h"/><onvaluechanged action="h"/></events>
  </element>
  <element name="w" type="web_button"><target url="https://x.test/?a=1&amp;amp;b=LANGUAGE"/></element>
  <element name="s" type="slider" min-value="10" max-value="20" value="15">
    <events><onvaluechanged action="h"/><onclick action="h"/></events>
  </element>
  <element name="p" type="progressbar">
    <background path="picture"/><progress path="mask"/><progresslowlimit value="1.5"/><side value="2"/>
  </element>
  <element name="pie" type="pie"><color value="336699"/><segments value="2"/><angle value="1.5"/></element>
  <element name="r" type="rotating_image">
    <image path="picture"/><blend_color value="80ffffff"/><rotation angle="1" steps="4"/>
  </element>
  <element name="r2" type="rotating_image"/>
  <element name="b" type="bubble"><arrow value="bottom-right"/></element>
  <element name="b2" type="bubble"><arrow value="sideways"/></element>
</layout>)";

struct KindsTest : ::testing::Test {
    CWidgetTestApp app;
    CWidget* root = nullptr;
    UIActionRegistry registry;

    // Surfaces, handler and text come before the load, because the loader looks them up by name
    // while it builds. The root exists before the first fatal assertion; gtest still calls
    // TearDown when SetUp fails, and TearDown needs the root.
    void SetUp() override
    {
        const struct {
            const char* name;
            int w, h;
        } images[] = {{"picture", 32, 32}, {"mask", 24, 24}, {"border", 24, 24}};
        for (const auto& i : images) app.resources.AddSurface(i.name, NewSurface(i.w, i.h));
        registry.Register(CTorvelString("h"), UICallback{Handler, 0}, 1);
        app.AddText("layout.xml", kLayout);
        root = new CWidget;
        EXPECT_EQ(TE_OK, root->Init(&app, &app.resources, R(0, 0, 800, 480)));
        // Local to this function, so the loader is gone when a test body starts and the tree has
        // to stand on its own.
        CUIXMLLoader loader;
        EXPECT_EQ(TE_OK, loader.Load(&app, &registry, nullptr, root, nullptr, nullptr));
        ASSERT_EQ(loader.LoadAndParse(CTorvelString("layout.xml")), 1);
        loader.Finish();
    }
    void TearDown() override
    {
        // The tree is shut down first and then deleted, while the application and the registry, as
        // members, still exist.
        root->Shutdown();
        delete root;
    }
    template <class T>
    T* Get(const char* name)
    {
        // Looks the widget up by name and casts it to the wanted class, so a test's null check
        // covers both.
        return T::Cast(root->FindChild(CTorvelString(name), 1));
    }
};
} // namespace

TEST_F(KindsTest, GradientsReadDirectionRadiusAndColours)
{
    CGradientWidget* g = Get<CGradientWidget>("g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetMode(), UI_GRADIENT_RADIAL);
    EXPECT_FLOAT_EQ(g->GetRadius(), 0.5f);
    // The layout writes 00ff0000: an alpha of 0 is taken as not given and becomes ff. The second
    // colour has six digits and gets ff as well.
    EXPECT_EQ(g->GetColor1(), 0xffff0000u);
    EXPECT_EQ(g->GetColor2(), 0xff0000ffu);
    EXPECT_TRUE(g->IsTransparent());
    CGradientWidget* g2 = Get<CGradientWidget>("g2");
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(g2->GetMode(), UI_GRADIENT_VERTICAL) << "an unknown direction keeps the current one";
}

TEST_F(KindsTest, ExpandablesReadTheirSizeStatesAndEvents)
{
    CExpandable* e = Get<CExpandable>("e");
    ASSERT_NE(e, nullptr);
    // The layout has one width and two heights, so the longer list sets the number of states. The
    // single width, 0.5 * 800 = 400, serves the second state too.
    EXPECT_EQ(e->GetStateCount(), 2);
    EXPECT_EQ(e->GetStateWidth(1), 400);
    // 0.1 * 480 = 48 for the first state, and 0.25 * 480 = 120 for the second.
    EXPECT_EQ(e->GetStateHeight(0), 48);
    EXPECT_EQ(e->GetStateHeight(1), 120);
    EXPECT_FLOAT_EQ(e->GetTransitionTime(), 0.5f);
    EXPECT_TRUE(e->GetOnBeginExpand().IsSet());
    EXPECT_TRUE(e->GetOnEndExpand().IsSet());
    EXPECT_TRUE(e->GetOnClick().IsSet());
    EXPECT_FALSE(e->IsTransparent());
}

TEST_F(KindsTest, FramesTakeTheirThreeImages)
{
    CFrameWidget* f = Get<CFrameWidget>("f");
    ASSERT_NE(f, nullptr);
    // Compares pointers: the widget has to use the stored surface itself and not one of equal
    // content.
    EXPECT_EQ(f->GetImage(), app.resources.GetSurface("picture"));
    EXPECT_EQ(f->GetMaskSurface(), app.resources.GetSurface("mask"));
    EXPECT_EQ(f->GetBorderSurface(), app.resources.GetSurface("border"));
    EXPECT_TRUE(f->IsTransparent());
}

TEST_F(KindsTest, InfiniteListsReadModeSpacingPageAndEvents)
{
    CInfiniteList* l = Get<CInfiniteList>("l");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetLayoutMode(), UI_GRID_MODE_UNIFORM_LIST);
    // 0.01 * 480 = 4.8, cut down to 4 and not rounded.
    EXPECT_EQ(l->GetVerticalSpacing(), 4);
    // The layout asks for 2, and the list raises it to 3.
    EXPECT_EQ(l->GetPageSize(), 3);
    EXPECT_TRUE(l->IsScrollEnabled());
    EXPECT_TRUE(l->GetOnLoadItem().IsSet());
    EXPECT_TRUE(l->GetOnForgetItem().IsSet());
    EXPECT_TRUE(l->GetOnLoadItemBatch().IsSet());
    EXPECT_TRUE(l->GetOnLoadGroup().IsSet());
}

TEST_F(KindsTest, WebButtonsAndSliders)
{
    CWebButton* w = Get<CWebButton>("w");
    ASSERT_NE(w, nullptr);
    // The XML reader undoes one level of escaping, so &amp;amp; is stored as &amp;. The second
    // level and the word LANGUAGE stay in the stored address until the click.
    EXPECT_EQ(Narrow(w->GetURL()), "https://x.test/?a=1&amp;b=LANGUAGE");
    EXPECT_FALSE(w->IsTransparent());
    // The click opens the address with &amp; turned into & and LANGUAGE replaced by the language,
    // here en.
    w->FireClick();
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(app.opened.size(), 1u);
    EXPECT_EQ(app.opened[0], "https://x.test/?a=1&b=en");

    CSlider* s = Get<CSlider>("s");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->GetMin(), 10.0f);
    EXPECT_FLOAT_EQ(s->GetMax(), 20.0f);
    EXPECT_FLOAT_EQ(s->GetValue(), 15.0f);
    EXPECT_TRUE(s->GetOnValueChanged().IsSet());
    EXPECT_FALSE(s->IsTransparent());
}

TEST_F(KindsTest, ProgressBarsPiesRotatingImagesAndBubbles)
{
    CProgressBar* p = Get<CProgressBar>("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetImage(), app.resources.GetSurface("picture"));
    EXPECT_EQ(p->GetFillSurface(), app.resources.GetSurface("mask"));
    // The element names no image for the low state, so there is none, although a low limit is
    // given.
    EXPECT_EQ(p->GetLowFillSurface(), nullptr);
    // The 1.5 from the layout is held at 1.
    EXPECT_FLOAT_EQ(p->GetLowLimit(), 1.0f);
    EXPECT_EQ(p->GetMode(), UI_PROGRESS_RIGHT);

    CPieWidget* pie = Get<CPieWidget>("pie");
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->GetColour(), 0xff336699u);
    // The layout asks for 2 segments and the widget uses 6.
    EXPECT_EQ(pie->GetSegments(), 6);
    EXPECT_FLOAT_EQ(pie->GetAngle(), 1.5f);

    CRotatingImageWidget* r = Get<CRotatingImageWidget>("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetImage(), app.resources.GetSurface("picture"));
    EXPECT_EQ(r->GetBlendColour(), 0x80ffffffu);
    EXPECT_FLOAT_EQ(r->GetSpeed(), 0.0f) << "a rotation without a speed stops the image";
    EXPECT_FLOAT_EQ(r->GetAngle(), 1.0f);
    EXPECT_EQ(r->GetSteps(), 4);
    CRotatingImageWidget* r2 = Get<CRotatingImageWidget>("r2");
    ASSERT_NE(r2, nullptr);
    // Without a rotation element the starting speed, half a turn per unit of time, stays. A
    // rotation element that leaves out the speed sets it to 0, as r shows.
    EXPECT_FLOAT_EQ(r2->GetSpeed(), 3.1415927f);

    ASSERT_NE(Get<CBubble>("b"), nullptr);
    EXPECT_EQ(Get<CBubble>("b")->GetArrow(), UI_BUBBLE_BOTTOM_RIGHT);
    // An unknown arrow name gives a bubble without an arrow, not a failed load.
    EXPECT_EQ(Get<CBubble>("b2")->GetArrow(), UI_BUBBLE_NO_ARROW);
}

// The loader finished in SetUp, so what remains are the references of the manager and of the
// widgets. A reference the loader failed to give back would raise these counts.
TEST_F(KindsTest, ReferencesAreHandedBack)
{
    // picture: the manager, the frame, the progress bar, the rotating image; mask: the
    // manager, the frame's mask and the bar's fill.
    EXPECT_EQ(app.resources.References(app.resources.GetSurface("picture")) - 1, 4);
    EXPECT_EQ(app.resources.References(app.resources.GetSurface("mask")) - 1, 3);
}
