/*
 * Checks how widget kinds are told apart: by the static Cast functions, by the base chain of
 * CWidgetType and by the finders that walk up a widget tree. The first two tests are tables, one
 * of live objects against casts and one of pairs of types, with a loop that checks each row. The
 * third builds a tree three levels deep and asks for ancestors by type. All three rest on one
 * rule: a derived kind also counts as its bases.
 */
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/layouts/Alignment.h"
#include "platform/ui/layouts/AspectLayout.h"
#include "platform/ui/layouts/Divider.h"
#include "platform/ui/layouts/RatioDivider.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/Widget.h"
#include "tests/platform/ui/ProbeWidget.h"

#include <gtest/gtest.h>

#include <memory>

TEST(WidgetType, EveryCastAgainstEveryClass)
{
    CWidget widget;
    CAlignment alignment;
    CAspectLayout aspect;
    CDivider divider;
    CRatioDivider ratio;
    CImageWidget image;
    CButton button;
    CToggleButton toggle;
    CTextWidget text;
    struct Row {
        const char* name;
        // Held through the base pointer, so a cast has to learn the kind from the object and not
        // from the static type.
        CWidget* object;
        // Widget, Image, Button, Toggle, Text, WebView
        bool casts[6];
    };
    // A toggle button is a button, a button is an image and an image is a widget, so its first
    // four casts succeed and the last two give null.
    const Row rows[] = {
        {"widget", &widget, {true, false, false, false, false, false}},
        {"alignment", &alignment, {true, false, false, false, false, false}},
        {"aspect_layout", &aspect, {true, false, false, false, false, false}},
        {"divider", &divider, {true, false, false, false, false, false}},
        {"ratio_divider_layout", &ratio, {true, false, false, false, false, false}},
        {"image", &image, {true, true, false, false, false, false}},
        {"button", &button, {true, true, true, false, false, false}},
        {"toggle_button", &toggle, {true, true, true, true, false, false}},
        {"text_widget", &text, {true, false, false, false, true, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.object->GetType()->GetName().Text().Compare(CTorvelString(r.name)), 0);
        EXPECT_EQ(CWidget::Cast(r.object) != nullptr, r.casts[0]);
        EXPECT_EQ(CImageWidget::Cast(r.object) != nullptr, r.casts[1]);
        EXPECT_EQ(CButton::Cast(r.object) != nullptr, r.casts[2]);
        EXPECT_EQ(CToggleButton::Cast(r.object) != nullptr, r.casts[3]);
        EXPECT_EQ(CTextWidget::Cast(r.object) != nullptr, r.casts[4]);
        EXPECT_EQ(CastToWebView(r.object) != nullptr, r.casts[5]);
    }
    // Null passes through each cast as null, so a pointer may be cast before it is tested.
    EXPECT_EQ(CWidget::Cast(nullptr), nullptr);
    EXPECT_EQ(CImageWidget::Cast(nullptr), nullptr);
    EXPECT_EQ(CButton::Cast(nullptr), nullptr);
    EXPECT_EQ(CToggleButton::Cast(nullptr), nullptr);
    EXPECT_EQ(CTextWidget::Cast(nullptr), nullptr);
    EXPECT_EQ(CastToWebView(nullptr), nullptr);
}

TEST(WidgetType, KindTestsFollowTheBaseChain)
{
    namespace T = UIWidgetTypes;
    struct Case {
        const CWidgetType* type;
        const CWidgetType* kind;
        int expected;
    };
    // PageButton counts as ToggleButton, Button, Image and Widget, while Button against
    // ToggleButton gives 0, because the chain is followed upwards only. The last row shows that a
    // null kind gives 0.
    const Case cases[] = {
        {T::PageButton(), T::ToggleButton(), 1},
        {T::PageButton(), T::Button(), 1},
        {T::PageButton(), T::Image(), 1},
        {T::PageButton(), T::Widget(), 1},
        {T::WebButton(), T::Button(), 1},
        {T::Bubble(), T::Button(), 1},
        {T::Expandable(), T::Button(), 1},
        {T::Button(), T::ToggleButton(), 0},
        {T::InfiniteList(), T::GridLayout(), 1},
        {T::RunningList(), T::GridLayout(), 1},
        {T::SlideArea(), T::GridLayout(), 0},
        {T::GridLayout(), T::Layout(), 1},
        {T::PageLayout(), T::Layout(), 1},
        {T::Frame(), T::Image(), 1},
        {T::Gradient(), T::Image(), 1},
        {T::ProgressBar(), T::Image(), 1},
        {T::RotatingImage(), T::Image(), 1},
        {T::Slider(), T::Widget(), 1},
        {T::Pie(), T::Image(), 0},
        {T::TextWidget(), T::Image(), 0},
        {T::WebView(), T::Widget(), 1},
        {T::Widget(), T::WebView(), 0},
        {T::Button(), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type->GetName().Text().Length());
        EXPECT_EQ(CWidgetType::IsSameOrDerived(c.type, c.kind), c.expected);
    }
    // Widget is the root; its null base is what ends a walk up the chain.
    EXPECT_EQ(T::Widget()->GetBase(), nullptr);
    EXPECT_EQ(T::Button()->GetName().GetHash(), 0x6BDEA976u);
    EXPECT_EQ(T::Button(), CButton::StaticType()); // made once
}

TEST(WidgetType, AncestorFindersUseKinds)
{
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 10, 10));
    TreeOwner owner{root};
    CButton* button = Make<CButton>(root, "button", R(0, 0, 10, 10));
    CWidget* inner = Make<CWidget>(button, "inner", R(0, 0, 1, 1));
    // The parent is a CButton, not a plain image, and is still found, since a button is derived
    // from an image.
    EXPECT_EQ(inner->FindAncestorOfType(CImageWidget::StaticType()), button);
    EXPECT_EQ(button->FindAncestorOfType(CImageWidget::StaticType()),
              nullptr); // proper ancestors only
    // Both button and root are widgets; the nearest one wins.
    EXPECT_EQ(inner->FindAncestorOfType(CWidget::StaticType()), button);
    EXPECT_EQ(inner->FindAncestorExpandable(), nullptr);
    EXPECT_EQ(inner->FindAncestorInfiniteList(), nullptr);
}
