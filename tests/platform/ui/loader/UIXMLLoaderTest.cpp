// Layout files built into widget trees: names, rectangles, flags, kinds, bound handlers,
// imports and their conditions, colours and rebuilds.
#include "engine/runtime/TorvelXMLDataNode.h"
#include "platform/ui/layouts/Alignment.h"
#include "platform/ui/layouts/AspectLayout.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/layouts/Divider.h"
#include "platform/ui/layouts/GridLayout.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/PageButton.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/layouts/RatioDivider.h"
#include "platform/ui/layouts/RunningList.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/layouts/Transition.h"
#include "platform/ui/widgets/EasingCurve.h"
#include "platform/ui/actions/UIActionList.h"
#include "platform/ui/actions/UIActionSequence.h"
#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/loader/UIXMLLoader.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/loader/FakeLoaderApplication.h"

#include <gtest/gtest.h>

namespace {
// Loads small layout files from a fake application into a widget tree of 800 by 480 and checks the
// widgets that come out. Tests that parse a file go through Built, whose Load hands the tree to
// the loader, parses and finishes, so the assertions read the tree after the loader is done. The
// others call CUIXMLLoader directly, to look at colour lookup, the loader's own root or an old
// tree. Sizes given as fractions become pixels of the 800 by 480 root. The click counter is shared
// by the whole process, so a test that counts clicks sets it to 0 first.
int g_clicks = 0;
int Click(CWidget*, TorvelContext) { return ++g_clicks; }
int Shown(CWidget*, TorvelContext) { return 1; }

// Members are destroyed in reverse order of declaration: the loader and the tree owner go first,
// then the registry and the sequences, and the application with its resources goes last. Keep that
// order when adding members, because the tree is set up with pointers to the application and its
// resources.
struct Built {
    CFakeLoaderApplication app;
    UIActionList sequences;
    UIActionRegistry registry;
    CWidget* root = nullptr;
    TreeOwner owner{nullptr};
    CUIXMLLoader loader;

    // Uses EXPECT because a fatal gtest assertion cannot be used in a constructor. The registry is
    // given the sequence list before any file is read, so actions found in a layout have somewhere
    // to go.
    Built()
    {
        app.AddLayouts();
        registry.SetSequenceList(&sequences);
        // The context 7 has no meaning of its own; it lets a test see that the value registered
        // with a handler arrives at the widget along with the function.
        registry.Register(CTorvelString(L"ok_click"), {Click, 7}, 1);
        registry.Register(CTorvelString(L"shown"), {Shown, 0}, 1);
        root = new CWidget;
        EXPECT_EQ(TE_OK, root->Init(&app, &app.resources, R(0, 0, 800, 480)));
        root->SetName(CTorvelString(L"layout"));
        owner.root = root;
    }
    // The body runs before the members are destroyed, so the sequences are freed while the tree,
    // registry and application still exist.
    ~Built() { sequences.FreeAll(); }
    // Returns the result of LoadAndParse: 1 for a file that was read, 8 for one that does not
    // exist. With useRegistry false the loader gets no registry at all, whatever reg holds;
    // otherwise a null reg means the fixture's own.
    int Load(const char* file, UIActionRegistry* reg = nullptr, bool useRegistry = true)
    {
        EXPECT_EQ(TE_OK, loader.Load(&app, useRegistry ? (reg ? reg : &registry) : nullptr, nullptr,
                                     root, nullptr, nullptr));
        const int result = loader.LoadAndParse(CTorvelString(file));
        // Runs on failure too, and before the result is handed back, so the reference counts a
        // test reads no longer include what the loader held.
        loader.Finish();
        return result;
    }
    // With -1 the search goes below the root's direct children: d1, which sits inside div in
    // huge.xml, is found this way.
    CWidget* Find(const wchar_t* name) { return root->FindChild(CTorvelString(name), -1); }
};
} // namespace

TEST(UIXMLLoader, PlacementNamesFlagsAndKinds)
{
    Built b;
    ASSERT_EQ(b.Load("placement.xml"), 1);
    // One row holds what a widget of that name must look like after loading. Rectangles are in
    // pixels relative to the parent, with right and bottom as edges and not sizes: panel is 400
    // wide and 240 high.
    struct Case {
        const wchar_t* name;
        CRect rect;
        const CWidgetType* type;
        bool transparent, enabled, visible;
    } cases[] = {
        {L"panel", R(80, 120, 480, 360), CImageWidget::StaticType(), true, false, true},
        {L"ok", R(600, 420, 800, 480), CButton::StaticType(), false, true, true},
        // "middle" is no horizontal value: x applies; "center" is no vertical one: y does not.
        {L"label", R(266, 0, 533, 48), CTextWidget::StaticType(), true, true, true},
        {L"template", R(0, 0, 80, 48), CWidget::StaticType(), true, true, true},
        {L"plain", R(0, 0, 800, 480), CWidget::StaticType(), true, true, true},
        {L"inner", R(200, 120, 600, 360), CWidget::StaticType(), true, true, true},
        {L"hidden", R(0, 0, 0, 0), CWidget::StaticType(), true, true, false},
    };
    for (const Case& c : cases) {
        // Adds the widget's name to a failure message, since the checks below share the same lines
        // for every row.
        SCOPED_TRACE(Narrow(CTorvelString(c.name)));
        CWidget* w = b.Find(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetRect(), c.rect);
        EXPECT_TRUE(CWidgetType::AreEqual(w->GetType(), c.type));
        EXPECT_EQ(w->IsTransparent(), c.transparent);
        EXPECT_EQ(w->IsEnabled(), c.enabled);
        EXPECT_EQ(w->IsVisible(), c.visible);
    }
    // The load above returned 1, so a file can count as read although these names have no widget
    // in the tree.
    EXPECT_EQ(b.Find(L"web"), nullptr);
    EXPECT_EQ(b.Find(L"lost"), nullptr);
    ASSERT_NE(b.Find(L"panel")->GetUniqueName(), nullptr);

    // The template is wrapped in a plain widget of its name and place.
    CWidget* wrapper = b.Find(L"panel")->FindChild(CTorvelString(L"item_template"), 0);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(CWidgetType::AreEqual(wrapper->GetType(), CWidget::StaticType()));
    // The wrapper carries the place and the size, 300 - 100 = 200 by 240 - 120 = 120. The image
    // inside therefore starts at 0,0 and has that same size; giving it the place as well would
    // shift it twice.
    EXPECT_EQ(wrapper->GetRect(), R(100, 120, 300, 240));
    ASSERT_EQ(wrapper->GetChildren().Count(), 1);
    CWidget* inside = wrapper->GetChildren().At(0);
    EXPECT_TRUE(CWidgetType::AreEqual(inside->GetType(), CImageWidget::StaticType()));
    EXPECT_EQ(inside->GetRect(), R(0, 0, 200, 120));

    CTextWidget* label = CTextWidget::Cast(b.Find(L"label"));
    EXPECT_EQ(Narrow(label->GetText()), "Hello");
    // Opaque red: the top byte is alpha, then red, green and blue.
    EXPECT_EQ(label->GetColour(), 0xffff0000u);
    EXPECT_EQ(label->GetTextFlags(), 0x80100);
    EXPECT_FALSE(label->IsEditable());
}

// Covers a bound event, an event left empty, and a text widget whose show handler stays empty. An
// unbound event has a null function, which is what the checks compare against.
TEST(UIXMLLoader, EventsBindOnlyRegisteredHandlersOnTheirClass)
{
    Built b;
    b.Load("placement.xml");
    CButton* ok = CButton::Cast(b.Find(L"ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetOnClick().function, &Click);
    EXPECT_EQ(ok->GetOnClick().context, 7u);
    EXPECT_EQ(ok->GetOnShow().function, &Shown);
    EXPECT_EQ(ok->GetOnHide().function, nullptr);
    EXPECT_EQ(b.Find(L"label")->GetOnShow().function, nullptr);

    // Without a registry the button is still built, and only its handler is missing.
    Built without;
    without.Load("placement.xml", nullptr, false);
    EXPECT_EQ(CButton::Cast(without.Find(L"ok"))->GetOnClick().function, nullptr);
}

TEST(UIXMLLoader, KindAttributes)
{
    Built b;
    // Stores the text of kinds.xml a second time under a new name and loads that copy.
    b.app.AddFile("k.xml", b.app.files["kinds.xml"]);
    ASSERT_EQ(b.Load("k.xml"), 1);

    CPageView* pages = CPageView::Cast(b.Find(L"pages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetHistorySize(), 3);
    ASSERT_EQ(pages->GetTransitionCount(), 2);
    CTransition* in = pages->FindTransition(UI_TRANSITION_IN);
    ASSERT_NE(in, nullptr);
    EXPECT_FLOAT_EQ(in->GetDuration(), 0.4f);
    EXPECT_EQ(in->GetDirection(), UI_TRANSITION_RIGHT);
    EXPECT_EQ(in->GetMoveOther(), 1);
    // The expected value is the smooth curve t * t * (3 - 2t): at 0.25 that is 0.0625 * 2.5 =
    // 0.15625. A linear curve would give 0.25, so this point tells the two apart, which 0, 0.5 or
    // 1 would not.
    EXPECT_FLOAT_EQ(in->GetInCurve()->Value(0.25f), 0.25f * 0.25f * (3.0f - 2.0f * 0.25f));
    EXPECT_FLOAT_EQ(in->GetOutCurve()->Value(0.25f), 0.25f); // linear when absent
    EXPECT_FLOAT_EQ(pages->FindTransition(UI_TRANSITION_OUT)->GetDuration(), 0.3f);
    EXPECT_EQ(CPageView::Cast(b.Find(L"no_history"))->GetTransitionCount(), 0);

    CGridLayout* grid = CGridLayout::Cast(b.Find(L"grid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 3);
    EXPECT_EQ(grid->GetLayoutMode(), UI_GRID_MODE_UNIFORM_LIST);
    EXPECT_EQ(grid->GetHorizontalSpacing(), 8);
    EXPECT_EQ(grid->GetVerticalSpacing(), 12);
    EXPECT_EQ(grid->GetBorder(0), 80);
    EXPECT_EQ(grid->GetBorder(1), 24);
    EXPECT_EQ(grid->GetBorder(2), 80);
    EXPECT_EQ(grid->GetBorder(3), 0);
    EXPECT_TRUE(grid->IsScrollEnabled());
    EXPECT_FLOAT_EQ(grid->GetThreshold().x, 0.0f);
    EXPECT_FLOAT_EQ(grid->GetThreshold().y, 20.0f); // 6 pixels become 20

    CRunningList* chat = CRunningList::Cast(b.Find(L"chat"));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->GetMaximum(), 5);
    EXPECT_EQ(chat->GetNewestAtBottom(), 0);
    EXPECT_FLOAT_EQ(chat->GetAutoscrollTime(), 0.3f);
    EXPECT_FLOAT_EQ(chat->GetThreshold().y, 10.0f); // 2.4 pixels become 10
    EXPECT_FALSE(chat->IsScrollEnabled());
    EXPECT_EQ(chat->GetLayoutMode(), UI_GRID_MODE_LIST);

    CPageButton* go = CPageButton::Cast(b.Find(L"go"));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(Narrow(go->GetPage()), "first");
    EXPECT_FLOAT_EQ(go->GetScale(), 1.5f);
    EXPECT_FLOAT_EQ(go->GetPressedScaleDelta(), 0.5f);
    EXPECT_FLOAT_EQ(go->GetClickDelay(), 0.5f);
    EXPECT_EQ(go->GetCancellable(), 0);
    EXPECT_FALSE(go->IsTransparent());
    // The page view is read only after an update of the whole tree. By then the button, which
    // holds just the page name, must point to the view found above.
    EXPECT_EQ(TE_OK, b.root->Update(0.0f));
    EXPECT_EQ(go->GetPageView(), pages);

    // A static_cast checks nothing at run time, so the file must go on building this name as a
    // CRatioDivider. The same holds for the alignment and the divider below.
    CRatioDivider* ratio = static_cast<CRatioDivider*>(b.Find(L"ratio"));
    EXPECT_EQ(ratio->GetMinimum(), 200);
    EXPECT_EQ(ratio->GetMaximum(), 1000000000);
    CAlignment* anchor = static_cast<CAlignment*>(b.Find(L"anchor"));
    // One vertical and one horizontal flag are added into a single value.
    EXPECT_EQ(anchor->GetFlags(), CAlignment::V_BOTTOM + CAlignment::H_CENTER);
    EXPECT_EQ(anchor->GetMargin(0), 80);
    EXPECT_EQ(anchor->GetMargin(1), 0);
    EXPECT_EQ(anchor->GetMargin(2), 80);
    // An unnamed aspect layout is named after its values, with nine decimals each.
    EXPECT_NE(b.root->FindChild(CTorvelString(L"aspect(1.500000000,0.500000000)"), -1), nullptr);
    CDivider* divider = static_cast<CDivider*>(b.Find(L"divider"));
    EXPECT_EQ(divider->GetMode(), 3);
    // A quarter of the root's 800 pixels.
    EXPECT_EQ(divider->GetMaxItemWidth(), 200);

    CTextWidget* input = CTextWidget::Cast(b.Find(L"input"));
    EXPECT_TRUE(input->IsEditable());
    EXPECT_TRUE(input->IsPassword());
    EXPECT_EQ(input->GetMaxLength(), 64);
    EXPECT_EQ(Narrow(input->GetText()), "secret");
    EXPECT_EQ(input->GetTextFlags(), 0x80000);
    EXPECT_EQ(input->GetColour(), 0u); // neither a theme colour nor hexadecimal
    // A text widget with neither font nor text is a valid result: the font is null and the text is
    // empty.
    CTextWidget* bare = CTextWidget::Cast(b.Find(L"bare"));
    EXPECT_FALSE(bare->IsEditable());
    EXPECT_EQ(bare->GetFont(), nullptr);
    EXPECT_TRUE(bare->GetText().IsEmpty());
}

// Each name stands for an element that is either in the tree or not, and the table holds both
// outcomes. Conditions that let everything through and conditions that let nothing through would
// both fail here.
TEST(UIXMLLoader, ImportsObeyTheirConditionsAndNeverLoopOnThemselves)
{
    Built b;
    ASSERT_EQ(b.Load("imports.xml"), 1);
    const struct {
        const wchar_t* name;
        bool present;
    } cases[] = {
        {L"platform_1_2", false},   {L"platform_3", true}, {L"platform_1_3", true},
        {L"not_13", true},          {L"not_3_4", false},   {L"renderer_gles2", true},
        {L"renderer_upper", false}, {L"os_linux", true},   {L"os_android", false},
        {L"after_missing", true},   {L"self_once", true},  {L"partner", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.Find(c.name) != nullptr, c.present) << Narrow(CTorvelString(c.name));

    // The file's elements come before the import's own.
    CTorvelArray<CWidget*>& top = b.root->GetChildren();
    // -1 marks a name that was not seen at the top level.
    int fromFile = -1, after = -1;
    for (int i = 0; i < top.Count(); ++i) {
        if (top.At(i)->GetName().Compare(CTorvelString(L"from_file")) == 0) fromFile = i;
        if (top.At(i)->GetName().Compare(CTorvelString(L"after_file")) == 0) after = i;
    }
    // Needed before the next check: with from_file missing and after_file at index 0, -1 + 1 would
    // equal 0 and the order would seem right.
    ASSERT_GE(fromFile, 0);
    EXPECT_EQ(after, fromFile + 1);
    // Counts reads in the fake application and not widgets, so an import loop shows up even when
    // it adds nothing to the tree.
    EXPECT_LE(b.app.reads["imports_self.xml"], 3);

    // Nested sizes refer to the parent, the root, or an aspect-fitted parent.
    EXPECT_EQ(b.Find(L"nested_size")->GetRect(), R(0, 0, 400, 240));
    EXPECT_EQ(b.Find(L"root_size")->GetRect(), R(0, 0, 800, 480));
    // 400 by 200 differs from the 400 by 240 that half the root gives, so a fit that had no effect
    // would be noticed.
    EXPECT_EQ(b.Find(L"aspect_size")->GetRect(), R(0, 0, 400, 200));
}

// Compares the two lookups on the same text. Both try the theme first and then read hexadecimal
// digits; they differ in the alpha of a colour that names none and in how they report a text that
// is no colour.
TEST(UIXMLLoader, ColourRulesAndHexScan)
{
    CFakeLoaderApplication app;
    CQuorTheme theme;
    theme.SetColour({CTorvelString(L"brand"), 0x80123456u});
    // The application gets only a pointer to this local theme, so the theme has to stay in place
    // while the loader looks up colours.
    app.theme = &theme;
    CUIXMLLoader loader;
    EXPECT_EQ(TE_OK, loader.Load(&app, nullptr, nullptr, nullptr, nullptr, nullptr));
    // For ff0000 the first lookup fills in alpha ff and the second leaves it 0, while 80ff0000
    // keeps its own alpha in both. In 12zz the scan stops at the first z and keeps 0x12. Unknown
    // and empty text give 0 from the first lookup and "not found" from the second.
    struct Case {
        const wchar_t* text;
        uint32_t withAlpha;
        bool plainFound;
        uint32_t plain;
    } cases[] = {
        {L"brand", 0x80123456u, true, 0x80123456u},    {L"ff0000", 0xffff0000u, true, 0x00ff0000u},
        {L"80ff0000", 0x80ff0000u, true, 0x80ff0000u}, {L"12zz", 0xff000012u, true, 0x12u},
        {L"nosuch", 0u, false, 0xdeadbeefu},           {L"", 0u, false, 0xdeadbeefu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(CTorvelString(c.text)));
        EXPECT_EQ(loader.ColourWithAlphaDefault(CTorvelString(c.text)), c.withAlpha);
        // Set anew for each row to a value no row expects as a colour, so the checks prove that a
        // failed lookup leaves the output untouched.
        uint32_t plain = 0xdeadbeefu;
        EXPECT_EQ(loader.PlainColour(CTorvelString(c.text), &plain), c.plainFound);
        EXPECT_EQ(plain, c.plain);
    }
    loader.Finish();
    theme.Clear();
}

TEST(UIXMLLoader, TimedActionsOfALayoutAreRead)
{
    Built b;
    b.app.AddFile(
        "actions.xml",
        "<layout><actions>"
        "<action name=\"ok_click\"><vibrate time=\"0.5\"/><trigger time=\"0\" action=\"ok_click\"/></action>"
        "<action name=\"app:hidden\"/>"
        "</actions>"
        "<element name=\"b\" type=\"button\"><events><onclick action=\"ok_click\"/></events></element>"
        "</layout>");
    b.Load("actions.xml");
    // Both action elements count, including app:hidden, which has no steps.
    ASSERT_EQ(b.sequences.Count(), 2);
    CButton* button = CButton::Cast(b.Find(L"b"));
    ASSERT_NE(button, nullptr);
    // The layout's sequence shadows the owner's handler, and its trigger reaches the owner.
    EXPECT_EQ(button->GetOnClick().function, &UIActionSequence::OnStart);
    g_clicks = 0;
    button->GetOnClick().Call(button);
    // The trigger has time 0, so starting the sequence runs it at once, before any time has been
    // advanced.
    EXPECT_EQ(g_clicks, 1);
    // 0.6 goes past the vibration's time of 0.5, so the step is due within this one advance.
    b.sequences.AdvanceAll(0.6f);
    EXPECT_EQ(b.app.vibrations.size(), 2u); // the vibration and the trigger read as one
}

// A missing file gives a result other than 1 and leaves the given root without children.
TEST(UIXMLLoader, MissingFileReadsNothing)
{
    Built b;
    EXPECT_EQ(b.Load("nothing_here.xml"), 8);
    EXPECT_EQ(b.root->GetChildren().Count(), 0);
}

// With no root passed in, the loader makes one of its own after Load alone, before any file is
// parsed. Finish takes it away again, so a pointer from GetRoot must not be kept past that call.
TEST(UIXMLLoader, RootWithoutGivenRootTakesTheContextSize)
{
    CFakeLoaderApplication app;
    CUIXMLLoader loader;
    EXPECT_EQ(TE_OK, loader.Load(&app, nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(loader.GetRoot(), nullptr);
    EXPECT_EQ(Narrow(loader.GetRoot()->GetName()), "rootwidget");
    EXPECT_EQ(loader.GetReferenceWidth(), 0);
    loader.Finish();
    EXPECT_EQ(loader.GetRoot(), nullptr);
}

// The new root is a child of the old tree passed as the last argument. Taking the old tree apart
// for reuse would touch the very widget being loaded into, so no reuse table may exist, and
// afterwards the same child must still hang in its place.
TEST(UIXMLLoader, AnOldTreeHoldingTheNewRootIsLeftAlone)
{
    Built b;
    CWidget* child = Make<CWidget>(b.root, "child", R(0, 0, 10, 10));
    child->SetUniqueName(CTorvelString(L"child"));
    // Calls the loader directly, since Built::Load passes null for the old tree.
    EXPECT_EQ(TE_OK, b.loader.Load(&b.app, nullptr, nullptr, child, nullptr, b.root));
    EXPECT_EQ(b.loader.GetReuseTable(), nullptr);
    b.loader.Finish();
    EXPECT_EQ(b.root->FindChild(CTorvelString(L"child"), 0), child);
}

TEST(UIXMLLoader, ImportsThatMultiplyStopAtTheirBudget)
{
    Built b;
    // Each level imports the next four times: nine levels would be 4^9 file reads.
    for (int level = 0; level < 10; ++level) {
        std::string text = "<part><element name=\"level" + std::to_string(level) + "\"/>";
        // Level 9 imports nothing, so the chain of files ends there; levels 0 to 8 each name the
        // next file four times.
        for (int i = 0; level < 9 && i < 4; ++i)
            text += "<import path=\"fan" + std::to_string(level + 1) + ".xml\"/>";
        b.app.AddFile("fan" + std::to_string(level) + ".xml", text + "</part>");
    }
    // Running into the budget is no failure: the load still returns 1 with the widgets built so
    // far. In full, the last level alone would take 4^9 = 262144 reads.
    ASSERT_EQ(b.Load("fan0.xml"), 1);
    int reads = 0;
    for (const auto& [name, count] : b.app.reads) reads += count;
    // The extra one is fan0.xml, which is read as the layout and not as an import.
    EXPECT_LE(reads, CUIXMLLoader::kMaxImports + 1);
    // Shows that the budget cuts the number of imports and not their depth.
    EXPECT_NE(b.Find(L"level8"), nullptr);
}

TEST(UIXMLLoader, TextTakesItsFontAndLanguageText)
{
    Built b;
    CFakeFont* title = new CFakeFont;
    CFakeFont* fallback = new CFakeFont;
    b.app.resources.AddFont(title);
    b.app.resources.AddFont(fallback);
    // The key is the file name: the font "title" in the layout is found as title.fnt. A font that
    // cannot be found, such as "nosuch", ends at the entry "default".
    b.app.fonts["title.fnt"] = title;
    b.app.fonts["default"] = fallback;
    // Language texts are counted from 0, so local="2" gives "two". The "x" of the second element
    // is no number, and its literal value is shown instead.
    b.app.language = {u"zero", u"one", u"two"};
    b.app.AddFile(
        "texts.xml",
        "<l><element name=\"a\" type=\"text\"><text font=\"title\" local=\"2\" value=\"unused\"/></element>"
        "<element name=\"b\" type=\"text\"><text font=\"nosuch\" local=\"x\" value=\"word\"/></element>"
        "<element name=\"c\" type=\"text\"><text type=\"input\" title=\"1\"/></element></l>");
    ASSERT_EQ(b.Load("texts.xml"), 1);
    CTextWidget* a = CTextWidget::Cast(b.Find(L"a"));
    CTextWidget* w = CTextWidget::Cast(b.Find(L"b"));
    CTextWidget* c = CTextWidget::Cast(b.Find(L"c"));
    ASSERT_TRUE(a && w && c);
    EXPECT_EQ(a->GetFont(), title);
    EXPECT_EQ(Narrow(a->GetDisplayText()), "two");
    EXPECT_TRUE(a->GetText().IsEmpty()); // the literal only stands in for a missing text
    EXPECT_EQ(w->GetFont(), fallback);
    EXPECT_EQ(Narrow(w->GetDisplayText()), "word");
    EXPECT_TRUE(c->IsEditable());
    // The layout gives no length, so this is the value an input field starts with.
    EXPECT_EQ(c->GetMaxLength(), 255);
    EXPECT_EQ(c->GetTitleId(), 1);
    // The loader let go of its own references: the widgets' and the manager's remain.
    EXPECT_EQ(b.app.resources.References(title), 2);
    // The manager, b and c: c names no font and so takes the default too. The title font above has
    // just the manager and a.
    EXPECT_EQ(b.app.resources.References(fallback), 3);
}

// Values that no int can hold, and one that is no number, must become bounded rectangles which can
// then be updated and touched.
TEST(UIXMLLoader, NumbersBeyondAnyScreenGiveHeldRectsAndLayOut)
{
    Built b;
    b.app.AddFile(
        "huge.xml",
        "<l><element name=\"far\"><position x=\"1e30\" y=\"-1e30\"/><size w=\"1e30\" h=\"nan\"/></element>"
        "<element name=\"centred\"><size w=\"-3e9\" h=\"0.5\"/><align v=\"center\" h=\"middle\"/></element>"
        "<element name=\"div\" type=\"divider_layout\" aspect=\"1e30\" max_item_width=\"1e30\">"
        "<size w=\"1\" h=\"1\"/><element name=\"d1\"/><element name=\"d2\"/></element>"
        "<element name=\"ratio\" type=\"ratio_layout\" ratio=\"1e30\" min_first_item_size=\"-1e30\">"
        "<size w=\"1\" h=\"1\"/><element name=\"r1\"/><element name=\"r2\"/></element>"
        "<element name=\"grid\" type=\"grid_layout\"><item-spacing horizontal=\"1e30\" vertical=\"-1e30\"/>"
        "<border-size width=\"1e30\" height=\"-1e30\"/><element name=\"g1\"/></element>"
        "<element name=\"press\" type=\"button\"><size w=\"0.5\" h=\"0.5\"/><hitarea size=\"1e30\"/></element>"
        "</l>");
    ASSERT_EQ(b.Load("huge.xml"), 1);
    // 2^24 = 16777216. Twice that still fits an int with ample room, so edges computed from a held
    // position and a held size do not overflow.
    const int limit = 1 << 24;
    // The position and width are each held on their own, so right is limit + limit and not limit.
    // The height nan becomes 0, which leaves bottom equal to top.
    EXPECT_EQ(b.Find(L"far")->GetRect(), R(limit, -limit, 2 * limit, -limit));
    // A negative width is kept, held at -limit. Centring gives left = (800 + limit) / 2 and right
    // = left - limit, so right lies left of left. The height is half of 480, which gives 120 to
    // 360.
    EXPECT_EQ(b.Find(L"centred")->GetRect(), R(400 + limit / 2, 120, 400 - limit / 2, 360));
    EXPECT_EQ(TE_OK, b.root->Update(0.1f));
    // The point lies within the 400 by 240 of the button, whose hit area was also given as 1e30.
    b.root->DispatchPointerDown(1, 100, 100);
    b.root->DispatchPointerUp(1, 100, 100);
    EXPECT_LE(b.Find(L"d1")->GetRect().right, limit);
    EXPECT_LE(b.Find(L"r1")->GetRect().right, limit);
}
