/*
 * Turns layout elements into widgets that draw or behave in their own way. Each creator gets its
 * widget from Prepare, overlays what the element specifies and returns the widget. Creators with
 * fixed defaults apply them only when Prepare reports the widget fresh, so a second pass over an
 * existing widget does not reset them. Optional settings mostly fall back to the widget's current
 * value. Images come from the loader with a reference that has to be handed on, through GiveImage
 * or GiveSurface.
 */
#include "platform/ui/UIWidgetKinds.h"

#include "engine/runtime/TorvelXMLDataNode.h"
#include "platform/ui/Bubble.h"
#include "platform/ui/Expandable.h"
#include "platform/ui/FrameWidget.h"
#include "platform/ui/GradientWidget.h"
#include "platform/ui/InfiniteList.h"
#include "platform/ui/PieWidget.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UILayoutReaders.h"
#include "platform/ui/UIPixels.h"
#include "platform/ui/UIResourceManager.h"
#include "platform/ui/WebButton.h"

#include <cmath>
#include <cstring>

using namespace UILayoutReaders;

namespace {
// A layout fraction of the reference length in whole pixels, rounded, and held like every
// other layout number.
int Pixels(float value, int reference)
{
    // Adding a half before the floor rounds halves upwards, also below zero: 0.25 of 750 is 187.5
    // and gives 188, while -0.25 of 750 gives -187. The product is taken in double because a float
    // cannot hold every large int.
    return UIPixels(std::floor(0.5 + static_cast<double>(value) * static_cast<double>(reference)));
}

// Hands a surface to a setter that takes its own reference, then lets go of the loader's.
template <class T>
void GiveSurface(CUIXMLLoader* loader, T* widget, void (T::*set)(CTorvelSurface*),
                 CTorvelSurface* surface)
{
    // No image leaves the surface the widget already has, instead of clearing it.
    if (!surface) return;
    (widget->*set)(surface);
    // The release must come after the setter: until the widget has its own reference, the loader's
    // may be the last one, and releasing that destroys the surface. ReleaseSurface clears only
    // this function's copy of the pointer.
    if (IUIResourceManager* resources = Resources(loader)) resources->ReleaseSurface(&surface);
}
} // namespace

namespace UIWidgetKinds {
CWidget* CreateGradient(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CGradientWidget* gradient = Prepare<CGradientWidget>(loader, parent, candidate, &fresh);
    if (fresh) gradient->SetTransparent(1);
    // An unknown direction matches no branch and leaves the mode as it was.
    if (Node* dir = XMLFindChild(element, "dir")) {
        const CTorvelString value = XMLGetStringAttribute(dir, "$value");
        if (Is(value, L"vertical"))
            gradient->SetMode(UI_GRADIENT_VERTICAL);
        else if (Is(value, L"horizontal"))
            gradient->SetMode(UI_GRADIENT_HORIZONTAL);
        else if (Is(value, L"radial"))
            gradient->SetMode(UI_GRADIENT_RADIAL);
    }
    if (Node* radius = XMLFindChild(element, "radius")) {
        const float r = XMLGetFloatAttribute(radius, "$value", 0.0f);
        // A missing or unparsed radius reads as 0 and is skipped together with infinities and NaN,
        // so a layout cannot set a radius of exactly 0.
        if (r != 0.0f && std::isfinite(r)) gradient->SetRadius(r);
    }
    if (Node* colours = XMLFindChild(element, "colors")) {
        // The current colour seeds argb, and the setter runs only when PlainColour accepts the
        // text, so one colour can be given without disturbing the other.
        uint32_t argb = gradient->GetColor1();
        if (loader->PlainColour(XMLGetStringAttribute(colours, "$color1"), &argb))
            gradient->SetColor1(argb);
        argb = gradient->GetColor2();
        if (loader->PlainColour(XMLGetStringAttribute(colours, "$color2"), &argb))
            gradient->SetColor2(argb);
    }
    if (CTorvelSurface* surface = loader->LoadImage(element, "image", nullptr, nullptr))
        GiveImage(loader, gradient, surface);
    return gradient;
}

CWidget* CreateExpandable(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CExpandable* expandable = Prepare<CExpandable>(loader, parent, candidate, &fresh);
    if (fresh) expandable->SetTransparent(0);
    // Widths and heights are collected separately, each in document order. With a reference of 800
    // by 600, the children width 0.5, height 0.5, width 1 give widths {400, 800} and heights
    // {300}; the lists need not be equally long.
    CTorvelIntArray widths, heights;
    bool any = false;
    for (Node* child = XMLFirstChild(element); child; child = XMLNextSibling(child)) {
        const char* name = XMLNodeName(child);
        if (!name) continue;
        const bool width = std::strcmp(name, "width") == 0;
        if (!width && std::strcmp(name, "height") != 0) continue;
        const float value = XMLGetFloatAttribute(child, "$value", 0.0f);
        CTorvelIntArray& list = width ? widths : heights;
        list.SetAt(list.Count(), Pixels(value, width ? RefW(loader) : RefH(loader)));
        any = true;
    }
    // Sizes are replaced as a pair: an element that names only widths also passes an empty height
    // list. An existing widget keeps its sizes only when the element names neither, while a fresh
    // one is given the empty lists.
    if (any || fresh) expandable->SetSizes(widths, heights);
    if (Node* time = XMLFindChild(element, "transition-time"))
        expandable->SetTransitionTime(XMLGetFloatAttribute(time, "$value", 0.0f));
    return expandable;
}

CWidget* CreateFrame(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CFrameWidget* frame = Prepare<CFrameWidget>(loader, parent, candidate, &fresh);
    if (fresh) frame->SetTransparent(1);
    if (CTorvelSurface* surface = loader->LoadImage(element, "background_image", nullptr, nullptr))
        GiveImage(loader, frame, surface);
    // Mask and border have setters that take their own reference, so both go through GiveSurface;
    // a missing image passes null, which it ignores.
    GiveSurface(loader, frame, &CFrameWidget::SetMaskSurface,
                loader->LoadImage(element, "mask_image", nullptr, nullptr));
    GiveSurface(loader, frame, &CFrameWidget::SetBorderSurface,
                loader->LoadImage(element, "border_image", nullptr, nullptr));
    return frame;
}

CWidget* CreateInfiniteList(CUIXMLLoader* loader, Node* element, CWidget* parent,
                            CWidget* candidate)
{
    bool fresh;
    CInfiniteList* list = Prepare<CInfiniteList>(loader, parent, candidate, &fresh);
    ReadLayoutMode(element, list);
    ReadSpacing(loader, element, list);
    ReadGridBorders(loader, element, list);
    ReadScroll(loader, element, list);
    // The fallback is the constant 10, not the list's current page size, so an element without
    // this child puts an existing list back to 10.
    list->SetPageSize(XMLGetIntAttribute(XMLFindChild(element, "page-size"), "$value", 10));
    return list;
}

CWidget* CreateWebButton(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CWebButton* button = Prepare<CWebButton>(loader, parent, candidate, &fresh);
    ReadButton(loader, element, button);
    // Without a target child the button keeps the URL it had; a target that lacks the attribute
    // still calls SetURL with whatever the reader returns.
    if (Node* target = XMLFindChild(element, "target"))
        button->SetURL(XMLGetStringAttribute(target, "$url"));
    return button;
}

CWidget* CreateSlider(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CSlider* slider = Prepare<CSlider>(loader, parent, candidate, &fresh);
    if (fresh) slider->SetTransparent(0);
    // These three are attributes of the element itself, not children. The range goes in before the
    // value, so SetValue meets the new limits, and the value's fallback is read from the slider
    // after both limits are set.
    slider->SetMin(XMLGetFloatAttribute(element, "$min-value", slider->GetMin()));
    slider->SetMax(XMLGetFloatAttribute(element, "$max-value", slider->GetMax()));
    slider->SetValue(XMLGetFloatAttribute(element, "$value", slider->GetValue()));
    return slider;
}

CWidget* CreateProgressBar(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CProgressBar* bar = Prepare<CProgressBar>(loader, parent, candidate, &fresh);
    if (fresh) bar->SetTransparent(1);
    if (CTorvelSurface* surface = loader->LoadImage(element, "background", nullptr, nullptr))
        GiveImage(loader, bar, surface);
    GiveSurface(loader, bar, &CProgressBar::SetFillSurface,
                loader->LoadImage(element, "progress", nullptr, nullptr));
    GiveSurface(loader, bar, &CProgressBar::SetLowFillSurface,
                loader->LoadImage(element, "progresslow", nullptr, nullptr));
    // The limit belongs with the "progresslow" image but is read independently of it, so a layout
    // can change either one alone.
    if (Node* limit = XMLFindChild(element, "progresslowlimit"))
        bar->SetLowLimit(XMLGetFloatAttribute(limit, "$value", bar->GetLowLimit()));
    if (Node* side = XMLFindChild(element, "side"))
        bar->SetMode(XMLGetIntAttribute(side, "$value", bar->GetMode()));
    return bar;
}

CWidget* CreatePie(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CPieWidget* pie = Prepare<CPieWidget>(loader, parent, candidate, &fresh);
    if (fresh) pie->SetTransparent(1);
    // Unlike the gradient's colours, this one has no accept test: a color child that is present
    // always replaces the pie's colour with the loader's result.
    if (Node* colour = XMLFindChild(element, "color"))
        pie->SetColour(loader->ColourWithAlphaDefault(XMLGetStringAttribute(colour, "$value")));
    if (Node* segments = XMLFindChild(element, "segments"))
        pie->SetSegments(XMLGetIntAttribute(segments, "$value", pie->GetSegments()));
    if (Node* angle = XMLFindChild(element, "angle"))
        pie->SetAngle(XMLGetFloatAttribute(angle, "$value", pie->GetAngle()));
    return pie;
}

CWidget* CreateBubble(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CBubble* bubble = Prepare<CBubble>(loader, parent, candidate, &fresh);
    // Only a present arrow child touches the bubble, so a reused one keeps its arrow otherwise.
    if (Node* arrow = XMLFindChild(element, "arrow"))
        bubble->SetArrow(CBubble::ArrowFromName(XMLGetStringAttribute(arrow, "$value")));
    return bubble;
}
} // namespace UIWidgetKinds
