/*
 * Builds buttons, images, text, gradients, frames, sliders and other single widgets from layout
 * elements. Apart from CreateText, which sets up its own widget, the creators get theirs from
 * Prepare, directly or through CreateButtonKind, and then apply the element's attributes and
 * children. Images come from the loader's LoadImage with a reference that GiveImage or GiveSurface
 * releases after the widget has the surface. Many settings use the widget's current value as the
 * default, so a reused widget changes where the XML says something.
 */
#include "platform/ui/loader/UIWidgetKinds.h"

#include "engine/runtime/TorvelXMLDataNode.h"
#include "platform/ui/widgets/Bubble.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/FrameWidget.h"
#include "platform/ui/widgets/GradientWidget.h"
#include "platform/ui/widgets/PieWidget.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/loader/UILayoutReaders.h"
#include "platform/ui/UIPixels.h"
#include "platform/ui/UIResourceManager.h"
#include "platform/ui/widgets/WebButton.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/PageButton.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILoaderServices.h"
#include "engine/graphics/TorvelSurface.h"

#include <cmath>
#include <cstring>

using namespace UILayoutReaders;

namespace {
// A layout fraction of the reference length in whole pixels, rounded, and held like every
// other layout number.
int Pixels(float value, int reference)
{
    // Adding 0.5 and taking the floor sends halves upwards: 0.5 of 101 is 50.5 and gives 51, while
    // -0.5 of 101 gives -50.
    return UIPixels(std::floor(0.5 + static_cast<double>(value) * static_cast<double>(reference)));
}

// Hands a surface to a setter that takes its own reference, then lets go of the loader's.
template <class T>
void GiveSurface(CUIXMLLoader* loader, T* widget, void (T::*set)(CTorvelSurface*),
                 CTorvelSurface* surface)
{
    // With no surface the setter is not called, so a missing image leaves the one the widget
    // already has.
    if (!surface) return;
    (widget->*set)(surface);
    // One the manager does not hold stays with the image.
    if (IUIResourceManager* resources = Resources(loader))
        (void)resources->ReleaseSurface(&surface);
}
} // namespace

namespace {
// T has to derive from CButton for ReadButton to accept it. Since Prepare compares exact classes,
// a toggle button is not reused for a plain button element, nor the other way round.
template <class T>
CWidget* CreateButtonKind(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    T* button = Prepare<T>(loader, parent, candidate, &fresh);
    ReadButton(loader, element, button);
    return button;
}

// The bit 0x80000 is part of every result, and a table entry adds to it: "right-middle" gives
// 0x80000 | 0x40200 = 0xC0200. A word that is not in the table gives 0x80000 alone, the same as
// having no $align.
int TextAlignFlags(const CTorvelString& align)
{
    const struct {
        const wchar_t* name;
        int flags;
    } table[] = {{L"left-middle", 0x200}, {L"right-middle", 0x40200}, {L"right", 0x40000},
                 {L"middle", 0x200},      {L"center", 0x100},         {L"center-middle", 0x300}};
    for (const auto& entry : table)
        if (Is(align, entry.name)) return 0x80000 | entry.flags;
    return 0x80000;
}
} // namespace

namespace UIWidgetKinds {
CWidget* CreateButton(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    return CreateButtonKind<CButton>(loader, element, parent, candidate);
}

CWidget* CreateToggleButton(CUIXMLLoader* loader, Node* element, CWidget* parent,
                            CWidget* candidate)
{
    return CreateButtonKind<CToggleButton>(loader, element, parent, candidate);
}

CWidget* CreatePageButton(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CPageButton* button = Prepare<CPageButton>(loader, parent, candidate, &fresh);
    ReadButton(loader, element, button);
    // The target names two things: $name is the path of the page view and $page the path of the
    // page to show in it. Without the element a reused button keeps both paths.
    if (Node* target = XMLFindChild(element, "target")) {
        button->SetPageViewPath(XMLGetStringAttribute(target, "$name"));
        button->SetPagePath(XMLGetStringAttribute(target, "$page"));
    }
    return button;
}

// --- image and text -----------------------------------------------------------------------

CWidget* CreateImage(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CImageWidget* image = Prepare<CImageWidget>(loader, parent, candidate, &fresh);
    if (fresh) image->SetTransparent(1);
    float frameTime = 0.0f;
    int frame = -1;
    CTorvelSurface* surface = loader->LoadImage(element, "image", &frameTime, &frame);
    if (surface) GiveImage(loader, image, surface);
    // Written on every call, unlike in ReadButton: when no image was loaded the duration goes back
    // to 0, even on a reused widget.
    image->SetFrameDuration(XMLFindChild(element, "image") && surface ? frameTime : 0.0f);
    // This comes before the flag table and animation_frame below, so those explicit elements have
    // the last word. A skip_animation element with $value 0 turns the animation on again although
    // a frame was chosen here.
    if (frame >= 0) {
        image->SetFrame(static_cast<unsigned>(frame));
        SetImageFlag(image, UI_IMAGE_SKIP_ANIMATION, 1);
    }
    const struct {
        const char* name;
        int flag;
    } flags[] = {{"skip_clipped_draw", UI_IMAGE_SKIP_CLIPPED_DRAW},
                 {"skip_clipping", UI_IMAGE_SKIP_CLIPPING},
                 {"skip_animation", UI_IMAGE_SKIP_ANIMATION}};
    // A flag without its element is left alone, but an element without $value clears its flag,
    // because the default is 0.
    for (const auto& f : flags)
        if (Node* c = XMLFindChild(element, f.name))
            SetImageFlag(image, f.flag, XMLGetIntAttribute(c, "$value", 0));
    if (Node* c = XMLFindChild(element, "animation_frame"))
        image->SetFrame(static_cast<unsigned>(XMLGetIntAttribute(c, "$value", 0)));
    if (XMLGetIntAttribute(element, "$keep_aspect", 0) != 0)
        SetImageFlag(image, UI_IMAGE_KEEP_ASPECT, 1);
    ReadBlendColour(loader, element, image);
    return image;
}

CWidget* CreateText(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    CTextWidget* text;
    // The same exact class test as in Prepare, repeated here because a text widget is started with
    // InitWithFont. It begins without a font, and one is set further down if the services provide
    // it.
    if (candidate && CWidgetType::AreEqual(candidate->GetType(), CTextWidget::StaticType())) {
        text = static_cast<CTextWidget*>(candidate);
    } else {
        text = new CTextWidget;
        CRect rect = parent ? parent->GetClientRect() : CRect{};
        // A widget starts whatever it is given.
        (void)text->InitWithFont(loader->GetApplication(), Resources(loader), rect, nullptr);
        // New text is read-only until $type says otherwise. A reused widget skips this and keeps
        // its editable state.
        text->SetEditable(0, 0);
    }
    Node* t = XMLFindChild(element, "text");
    if (!t) return text;
    int id = 0;
    if (XMLFindAttribute(t, "$local")) {
        const CTorvelString local = XMLGetStringAttribute(t, "$local");
        const char16_t* s = local.Data();
        // Accepts a string that starts with a digit, or with a minus and a digit, before Scan is
        // tried. "12" and "-5" go on to be text ids, while "title" leaves the id unset. Reading
        // s[1] is fine for a lone minus, as it meets the terminator.
        const bool numeric =
            s && ((s[0] >= u'0' && s[0] <= u'9') || (s[0] == u'-' && s[1] >= u'0' && s[1] <= u'9'));
        if (numeric && local.Scan(L"%d", &id) == 1) text->SetTextId(id);
    }
    // $value is the fallback for when nothing is displayed yet: text that came from the id, or
    // that a reused widget already shows, is kept.
    if (text->GetDisplayText().IsEmpty() && XMLFindAttribute(t, "$value"))
        text->SetText(XMLGetStringAttribute(t, "$value"));
    IUILoaderServices* services = UILoaderServicesOf(loader->GetApplication());
    IUIFont* font = nullptr;
    if (services) {
        // The file name is the attribute plus ".fnt", so "menu" asks for "menu.fnt". If that
        // yields no font, or none is named, "default" is tried without an extension.
        if (XMLFindAttribute(t, "$font")) {
            CTorvelString file = XMLGetStringAttribute(t, "$font");
            file.Append(CTorvelString(L".fnt"));
            font = services->GetFont(file);
        }
        if (!font) font = services->GetFont(CTorvelString(L"default"));
    }
    if (font) {
        // As with images, the widget gets the font before the loader's reference is released.
        // Without a font the widget keeps what it had.
        text->SetFont(font);
        IUIResourceManager* resources = Resources(loader);
        if (!resources || !resources->ReleaseFont(&font)) {
            // The widget holds it now; the manager never knew it.
        }
    }
    // This must precede the display colour, which falls back to GetColour and should see the new
    // value.
    if (XMLFindAttribute(t, "$color"))
        text->SetColour(loader->ColourWithAlphaDefault(XMLGetStringAttribute(t, "$color")));
    // Set on every call, so a reused widget without $displaycolor goes back to its text colour.
    text->SetDisplayColour(
        XMLFindAttribute(t, "$displaycolor")
            ? loader->ColourWithAlphaDefault(XMLGetStringAttribute(t, "$displaycolor"))
            : text->GetColour());
    if (XMLFindAttribute(t, "$type")) {
        const CTorvelString type = XMLGetStringAttribute(t, "$type");
        // Other types leave the editable state alone. The password flag is set here but not
        // cleared for "input", and the title is read just when $type is present, with 0 as its
        // default.
        if (Is(type, L"input")) {
            text->SetEditable(1, 255);
        } else if (Is(type, L"password")) {
            text->SetEditable(1, 64);
            text->SetPassword(1);
        }
        text->SetTitleId(XMLGetIntAttribute(t, "$title", 0));
    }
    if (XMLFindAttribute(t, "$align"))
        text->SetTextFlags(TextAlignFlags(XMLGetStringAttribute(t, "$align")));
    else
        text->SetTextFlags(0x80000);
    return text;
}

CWidget* CreateGradient(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CGradientWidget* gradient = Prepare<CGradientWidget>(loader, parent, candidate, &fresh);
    if (fresh) gradient->SetTransparent(1);
    if (Node* dir = XMLFindChild(element, "dir")) {
        const CTorvelString value = XMLGetStringAttribute(dir, "$value");
        // A word outside these three keeps the current mode.
        if (Is(value, L"vertical"))
            gradient->SetMode(UI_GRADIENT_VERTICAL);
        else if (Is(value, L"horizontal"))
            gradient->SetMode(UI_GRADIENT_HORIZONTAL);
        else if (Is(value, L"radial"))
            gradient->SetMode(UI_GRADIENT_RADIAL);
    }
    if (Node* radius = XMLFindChild(element, "radius")) {
        const float r = XMLGetFloatAttribute(radius, "$value", 0.0f);
        // Zero, which also stands for a missing $value, and infinite or NaN values are skipped, so
        // the current radius stays.
        if (r != 0.0f && std::isfinite(r)) gradient->SetRadius(r);
    }
    if (Node* colours = XMLFindChild(element, "colors")) {
        uint32_t argb = gradient->GetColor1();
        if (loader->PlainColour(XMLGetStringAttribute(colours, "$color1"), &argb))
            gradient->SetColor1(argb);
        // Loaded afresh so that the first colour cannot carry over into the second. Each colour is
        // written just when PlainColour succeeds for it.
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
    // Widths and heights are collected separately, each in document order, and may be mixed in the
    // XML. At a reference width of 1280, width children of 0.25 and 0.5 give the list 320, 640.
    CTorvelIntArray widths, heights;
    bool any = false;
    for (Node* child = XMLFirstChild(element); child; child = XMLNextSibling(child)) {
        const char* name = XMLNodeName(child);
        // The name is tested first because strcmp must not be given null.
        if (!name) continue;
        const bool width = std::strcmp(name, "width") == 0;
        if (!width && std::strcmp(name, "height") != 0) continue;
        const float value = XMLGetFloatAttribute(child, "$value", 0.0f);
        CTorvelIntArray& list = width ? widths : heights;
        // Writing at the index Count() appends to the list.
        list.SetAt(list.Count(), Pixels(value, width ? RefW(loader) : RefH(loader)));
        any = true;
    }
    // A reused widget without any size child keeps its sizes, while a new one is given two empty
    // lists. As soon as one size is found both lists are passed, so the height list is empty if
    // the XML has just widths.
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
    // The background is the frame's own image and goes through GiveImage; mask and border have
    // their own setters. Any of the three that is not loaded stays as it was.
    if (CTorvelSurface* surface = loader->LoadImage(element, "background_image", nullptr, nullptr))
        GiveImage(loader, frame, surface);
    GiveSurface(loader, frame, &CFrameWidget::SetMaskSurface,
                loader->LoadImage(element, "mask_image", nullptr, nullptr));
    GiveSurface(loader, frame, &CFrameWidget::SetBorderSurface,
                loader->LoadImage(element, "border_image", nullptr, nullptr));
    return frame;
}

CWidget* CreateWebButton(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CWebButton* button = Prepare<CWebButton>(loader, parent, candidate, &fresh);
    ReadButton(loader, element, button);
    // Without a target the button keeps its address, which matters when it is reused.
    if (Node* target = XMLFindChild(element, "target"))
        button->SetURL(XMLGetStringAttribute(target, "$url"));
    return button;
}

CWidget* CreateSlider(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CSlider* slider = Prepare<CSlider>(loader, parent, candidate, &fresh);
    if (fresh) slider->SetTransparent(0);
    // The range is set before the value so that SetValue runs with the new limits in place. Each
    // missing attribute writes the current number back.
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
    // Both fills are optional and independent: a bar without a progresslow image keeps the low
    // fill it had.
    GiveSurface(loader, bar, &CProgressBar::SetFillSurface,
                loader->LoadImage(element, "progress", nullptr, nullptr));
    GiveSurface(loader, bar, &CProgressBar::SetLowFillSurface,
                loader->LoadImage(element, "progresslow", nullptr, nullptr));
    // The child must exist for the setter to run, and if it lacks $value the current limit is
    // written back. The side below works the same way.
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
    // The three children are independent, and a pie that is reused keeps the setting of each one
    // that is left out.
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
    // Without an arrow child the bubble keeps its arrow; with one, ArrowFromName turns the word
    // into the value SetArrow takes.
    if (Node* arrow = XMLFindChild(element, "arrow"))
        bubble->SetArrow(CBubble::ArrowFromName(XMLGetStringAttribute(arrow, "$value")));
    return bubble;
}
} // namespace UIWidgetKinds
