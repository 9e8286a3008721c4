/*
 * Turns the elements of an XML layout into configured widgets, and ties event names to the setters
 * that take their handlers. RegisterKinds gives the loader one creator function per element name.
 * A creator gets the element, the parent and a candidate widget, settles on a widget of its kind,
 * and lets the shared readers copy attributes into it. Sizes are written as fractions of the
 * loader's reference width or height and become whole pixels here. Surfaces and fonts arrive with
 * a counted reference, which is given back once the widget has them. BindEvent works apart from
 * the creators, through a table of names and typed binders.
 */
#include "platform/ui/UILayoutSchema.h"
#include "platform/ui/UIPixels.h"
#include "platform/ui/UILayoutReaders.h"
#include "platform/ui/UIWidgetKinds.h"
#include "platform/ui/Expandable.h"
#include "platform/ui/InfiniteList.h"
#include "platform/ui/RotatingImageWidget.h"
#include "platform/ui/Slider.h"

#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelXMLDataNode.h"
#include "platform/ui/Alignment.h"
#include "platform/ui/AspectLayout.h"
#include "platform/ui/Divider.h"
#include "platform/ui/EasingCurve.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/PageButton.h"
#include "platform/ui/PageView.h"
#include "platform/ui/RatioDivider.h"
#include "platform/ui/RunningList.h"
#include "platform/ui/TextWidget.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILoaderServices.h"
#include "platform/ui/UIResourceManager.h"
#include "platform/ui/UIXMLLoader.h"

#include <cmath>
#include <cstring>

namespace UILayoutReaders {
// Null when the loader has no application or the application has no manager, so callers test the
// result before releasing anything through it.
IUIResourceManager* Resources(CUIXMLLoader* loader)
{
    IUIApplication* app = loader->GetApplication();
    return app ? app->GetResourceManager() : nullptr;
}

bool Is(const CTorvelString& text, const wchar_t* word)
{
    return text.Compare(CTorvelString(word)) == 0;
}

// Horizontal fractions are multiplied by the reference width and vertical ones by the reference
// height; mixing them up would distort a layout whose reference is not square.
int RefW(CUIXMLLoader* l) { return l->GetReferenceWidth(); }
int RefH(CUIXMLLoader* l) { return l->GetReferenceHeight(); }

// Hands a surface to an image widget and lets go of the loader's own reference.
void GiveImage(CUIXMLLoader* loader, CImageWidget* widget, CTorvelSurface* surface)
{
    // The widget gets the surface before the loader's reference goes back; in the other order the
    // last reference could be dropped first. A null surface is still passed on, but nothing is
    // released for it.
    widget->SetImage(surface);
    IUIResourceManager* resources = Resources(loader);
    if (surface && resources) resources->ReleaseSurface(&surface);
}

// Touches only the bits of the given flag and keeps the rest: with flags 5, switching flag 4 off
// leaves 1.
void SetImageFlag(CImageWidget* widget, int flag, int on)
{
    widget->SetFlags(on ? (widget->GetFlags() | flag) : (widget->GetFlags() & ~flag));
}

// Without the child, or when PlainColour cannot read its value, the widget keeps the blend colour
// it has.
void ReadBlendColour(CUIXMLLoader* loader, Node* element, CWidget* widget)
{
    Node* blend = XMLFindChild(element, "blend_color");
    if (!blend) return;
    uint32_t argb = widget->GetBlendColour();
    if (loader->PlainColour(XMLGetStringAttribute(blend, "$value"), &argb))
        widget->SetBlendColour(argb);
}

// --- scroll, spacing and borders ----------------------------------------------------------

void ReadScroll(CUIXMLLoader* loader, Node* element, CSlideArea* area)
{
    // No scroll child leaves the area's settings alone, but a child without $enabled switches
    // scrolling off, because the default is 0.
    Node* scroll = XMLFindChild(element, "scroll");
    if (!scroll) return;
    area->SetScrollEnabled(XMLGetIntAttribute(scroll, "$enabled", 0));
    // Drops the sign and moves a non-zero distance up to a multiple of ten; zero stays zero. With
    // a reference width of 640 and 0.02, t is 12.8, 1.28 + 0.99 rounds to 2, and the threshold is
    // 20. Because 0.99 is added before rounding, an exact 10 also becomes 20, and 16 becomes 30.
    auto threshold = [](float t) {
        t = std::fabs(t);
        return t > 0.0f ? 10.0f * std::roundf(t / 10.0f + 0.99f) : t;
    };
    CTorvelVector2 v;
    v.Set(threshold(static_cast<float>(RefW(loader)) *
                    XMLGetFloatAttribute(scroll, "$threshold_x", 0.0f)),
          threshold(static_cast<float>(RefH(loader)) *
                    XMLGetFloatAttribute(scroll, "$threshold_y", 0.0f)));
    area->SetThreshold(v);
}

// Once the child exists both spacings are written, a missing attribute counting as 0. The product
// is cut off, not rounded: 480 * 0.01 = 4.8 gives 4, where ReadBorders would give 5.
void ReadSpacing(CUIXMLLoader* loader, Node* element, CGridLayout* grid)
{
    Node* spacing = XMLFindChild(element, "item-spacing");
    if (!spacing) return;
    grid->SetHorizontalSpacing(UIPixels(static_cast<float>(RefW(loader)) *
                                        XMLGetFloatAttribute(spacing, "$horizontal", 0.0f)));
    grid->SetVerticalSpacing(UIPixels(static_cast<float>(RefH(loader)) *
                                      XMLGetFloatAttribute(spacing, "$vertical", 0.0f)));
}

// Left, top, right, bottom in pixels; false without the child.
bool ReadBorders(CUIXMLLoader* loader, Node* element, int out[4])
{
    // $width and $height are the defaults for their two sides, and a side's own attribute wins.
    // With a reference width of 1000, $width 0.02 and $left 0.05, left is 50 and right is 20. When
    // the child is missing the array is not written, so a caller that goes on to use it must fill
    // it first.
    Node* border = XMLFindChild(element, "border-size");
    if (!border) return false;
    const float width = XMLGetFloatAttribute(border, "$width", 0.0f);
    const float height = XMLGetFloatAttribute(border, "$height", 0.0f);
    const float w = static_cast<float>(RefW(loader)), h = static_cast<float>(RefH(loader));
    out[0] = UIPixels(std::round(w * XMLGetFloatAttribute(border, "$left", width)));
    out[1] = UIPixels(std::round(h * XMLGetFloatAttribute(border, "$top", height)));
    out[2] = UIPixels(std::round(w * XMLGetFloatAttribute(border, "$right", width)));
    out[3] = UIPixels(std::round(h * XMLGetFloatAttribute(border, "$bottom", height)));
    return true;
}

// Returns before reading the array when there is no border-size, so the grid then keeps its
// borders. The index order is that of ReadBorders: left, top, right, bottom.
void ReadGridBorders(CUIXMLLoader* loader, Node* element, CGridLayout* grid)
{
    int b[4];
    if (!ReadBorders(loader, element, b)) return;
    for (int i = 0; i < 4; ++i) grid->SetBorder(i, b[i]);
}

// A missing attribute keeps the present mode, while a present one with an unknown word selects the
// plain grid.
void ReadLayoutMode(Node* element, CGridLayout* grid)
{
    if (!XMLFindAttribute(element, "$layout_mode")) return;
    const CTorvelString mode = XMLGetStringAttribute(element, "$layout_mode");
    grid->SetLayoutMode(Is(mode, L"list")           ? UI_GRID_MODE_LIST
                        : Is(mode, L"uniform_list") ? UI_GRID_MODE_UNIFORM_LIST
                                                    : UI_GRID_MODE_GRID);
}

// --- buttons ------------------------------------------------------------------------------

void ReadButton(CUIXMLLoader* loader, Node* element, CButton* button)
{
    // Set on every pass, so a reused button also loses a transparency it had before.
    button->SetTransparent(0);
    // The flag is only ever switched on here; a missing or zero attribute leaves it as it was.
    if (XMLGetIntAttribute(element, "$keep_aspect", 0) != 0)
        SetImageFlag(button, UI_IMAGE_KEEP_ASPECT, 1);
    // A frame of -1 means that the image names no fixed frame; LoadImage overwrites both values
    // when it has something to report.
    float frameTime = 0.0f;
    int frame = -1;
    CTorvelSurface* surface = loader->LoadImage(element, "image", &frameTime, &frame);
    // When no surface is loaded, the button keeps its former image together with its frame
    // duration.
    if (surface) {
        GiveImage(loader, button, surface);
        button->SetFrameDuration(frameTime);
    }
    ReadBlendColour(loader, element, button);
    // A fixed frame goes together with the skip-animation flag, so that the frame time set above
    // does not move the button off it.
    if (frame >= 0) {
        button->SetFrame(static_cast<unsigned>(frame));
        SetImageFlag(button, UI_IMAGE_SKIP_ANIMATION, 1);
    }
    // Here and in the readers below, the button's current value is the default, so a child without
    // its attribute changes nothing.
    if (Node* c = XMLFindChild(element, "cancellable"))
        button->SetCancellable(XMLGetIntAttribute(c, "$value", button->GetCancellable()));
    if (Node* c = XMLFindChild(element, "layout_widgets")) {
        const int on = XMLGetIntAttribute(c, "$value", button->GetLayoutWidgets());
        button->SetLayoutWidgets(on);
        // The pressed state is flipped and then put back after the new setting is in place.
        // SetPressed thus sees two real changes, and the button ends in the state it started in.
        if (on) {
            const int pressed = button->IsPressed();
            button->SetPressed(!pressed);
            button->SetPressed(pressed);
        }
    }
    if (Node* c = XMLFindChild(element, "hitarea")) {
        button->SetScale(XMLGetFloatAttribute(c, "$size", button->GetScale()));
        button->SetPressedScaleDelta(
            XMLGetFloatAttribute(c, "$extra", button->GetPressedScaleDelta()));
    }
    if (Node* c = XMLFindChild(element, "clickdelay"))
        button->SetClickDelay(XMLGetFloatAttribute(c, "$value", button->GetClickDelay()));
}

} // namespace UILayoutReaders

namespace {
using namespace UILayoutReaders;

// One creator for the button classes whose layout holds nothing beyond what ReadButton reads. The
// fresh flag goes unused because new and reused buttons get the same treatment.
template <class T>
CWidget* CreateButtonKind(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    T* button = Prepare<T>(loader, parent, candidate, &fresh);
    ReadButton(loader, element, button);
    return button;
}

// Reads everything a plain button has, then the target. Both paths are handed over as text; this
// function does not look up the page view or the page.
CWidget* CreatePageButton(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CPageButton* button = Prepare<CPageButton>(loader, parent, candidate, &fresh);
    ReadButton(loader, element, button);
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
    // Only a new widget gets this default; a reused one keeps the transparency it has.
    if (fresh) image->SetTransparent(1);
    float frameTime = 0.0f;
    int frame = -1;
    CTorvelSurface* surface = loader->LoadImage(element, "image", &frameTime, &frame);
    if (surface) GiveImage(loader, image, surface);
    // Unlike in ReadButton, the duration is written every time: it falls to 0 when the element has
    // no image child or its surface did not load, even if the widget still shows an older image.
    image->SetFrameDuration(XMLFindChild(element, "image") && surface ? frameTime : 0.0f);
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
    // Runs after the fixed frame has set the skip-animation flag, so an explicit skip_animation of
    // 0 can clear it again. A child without $value counts as 0 and clears its flag.
    for (const auto& f : flags)
        if (Node* c = XMLFindChild(element, f.name))
            SetImageFlag(image, f.flag, XMLGetIntAttribute(c, "$value", 0));
    // Comes after the frame named by the image itself, so this child wins when both are given.
    if (Node* c = XMLFindChild(element, "animation_frame"))
        image->SetFrame(static_cast<unsigned>(XMLGetIntAttribute(c, "$value", 0)));
    if (XMLGetIntAttribute(element, "$keep_aspect", 0) != 0)
        SetImageFlag(image, UI_IMAGE_KEEP_ASPECT, 1);
    ReadBlendColour(loader, element, image);
    return image;
}

// The bit 0x80000 is in every result, and the table adds the rest: "right-middle" gives 0x80000 |
// 0x40200 = 0xC0200. "middle" and "left-middle" mean the same, and an unknown word gives 0x80000
// alone.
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

CWidget* CreateText(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    CTextWidget* text;
    // The candidate is reused only when its type equals CTextWidget's, which is also what makes
    // the static_cast below valid.
    if (candidate && CWidgetType::AreEqual(candidate->GetType(), CTextWidget::StaticType())) {
        text = static_cast<CTextWidget*>(candidate);
    } else {
        text = new CTextWidget;
        // A new text starts with its parent's client rectangle, or a default one without a parent.
        // It is initialised with a null font because the font is chosen further down.
        CRect rect = parent ? parent->GetClientRect() : CRect{};
        text->InitWithFont(loader->GetApplication(), Resources(loader), rect, nullptr);
        text->SetEditable(0, 0);
    }
    Node* t = XMLFindChild(element, "text");
    // Without a text child nothing else is read, so font, colours and alignment stay as they are.
    if (!t) return text;
    int id = 0;
    if (XMLFindAttribute(t, "$local")) {
        const CTorvelString local = XMLGetStringAttribute(t, "$local");
        const char16_t* s = local.Data();
        // Only a digit, or a minus followed by a digit, at the start makes $local a text number:
        // "12" and "-3" are scanned, while "title" and "-" are passed over and leave the text to
        // $value.
        const bool numeric =
            s && ((s[0] >= u'0' && s[0] <= u'9') || (s[0] == u'-' && s[1] >= u'0' && s[1] <= u'9'));
        if (numeric && local.Scan(L"%d", &id) == 1) text->SetTextId(id);
    }
    // $value is the fallback: it is used only while the display text is still empty, so a text
    // found by number, or one that a reused widget already shows, is not replaced.
    if (text->GetDisplayText().IsEmpty() && XMLFindAttribute(t, "$value"))
        text->SetText(XMLGetStringAttribute(t, "$value"));
    IUILoaderServices* services = UILoaderServicesOf(loader->GetApplication());
    IUIFont* font = nullptr;
    if (services) {
        // The extension is added here, so "title" in the layout asks for "title.fnt". If that font
        // is missing or none is named, "default" is asked for without an extension. Without loader
        // services the font stays null and the widget keeps its own.
        if (XMLFindAttribute(t, "$font")) {
            CTorvelString file = XMLGetStringAttribute(t, "$font");
            file.Append(CTorvelString(L".fnt"));
            font = services->GetFont(file);
        }
        if (!font) font = services->GetFont(CTorvelString(L"default"));
    }
    if (font) {
        // SetFont has to come before ReleaseFont, so that the reference from GetFont is given back
        // only once the widget has the font.
        text->SetFont(font);
        IUIResourceManager* resources = Resources(loader);
        if (!resources || !resources->ReleaseFont(&font)) {
            // The widget holds it now; the manager never knew it.
        }
    }
    if (XMLFindAttribute(t, "$color"))
        text->SetColour(loader->ColourWithAlphaDefault(XMLGetStringAttribute(t, "$color")));
    // Must follow the colour above, since without $displaycolor the display colour copies the one
    // just set.
    text->SetDisplayColour(
        XMLFindAttribute(t, "$displaycolor")
            ? loader->ColourWithAlphaDefault(XMLGetStringAttribute(t, "$displaycolor"))
            : text->GetColour());
    // "input" allows 255 and "password" 64 as the second argument of SetEditable. Another word
    // leaves editing as it was, but the title number is written for whatever type is given, 0 when
    // $title is missing.
    if (XMLFindAttribute(t, "$type")) {
        const CTorvelString type = XMLGetStringAttribute(t, "$type");
        if (Is(type, L"input")) {
            text->SetEditable(1, 255);
        } else if (Is(type, L"password")) {
            text->SetEditable(1, 64);
            text->SetPassword(1);
        }
        text->SetTitleId(XMLGetIntAttribute(t, "$title", 0));
    }
    // The flags are written in both branches, so a reused text without $align goes back to
    // 0x80000, the same value an unknown word gives.
    if (XMLFindAttribute(t, "$align"))
        text->SetTextFlags(TextAlignFlags(XMLGetStringAttribute(t, "$align")));
    else
        text->SetTextFlags(0x80000);
    return text;
}

// --- pages --------------------------------------------------------------------------------

CTransition* ReadTransition(CUIXMLLoader* loader, Node* t)
{
    // A type other than "in" counts as out, and an unknown or missing direction stays
    // UI_TRANSITION_NONE. The result is newly allocated and held by nothing here, so the caller
    // must pass it on.
    const CTorvelString type = XMLGetStringAttribute(t, "$type");
    const CTorvelString dir = XMLGetStringAttribute(t, "$direction");
    const struct {
        const wchar_t* name;
        int value;
    } directions[] = {{L"up", UI_TRANSITION_UP},
                      {L"down", UI_TRANSITION_DOWN},
                      {L"right", UI_TRANSITION_RIGHT},
                      {L"left", UI_TRANSITION_LEFT},
                      {L"center", UI_TRANSITION_CENTER}};
    int direction = UI_TRANSITION_NONE;
    for (const auto& d : directions)
        if (Is(dir, d.name)) direction = d.value;
    CTransition* transition = new CTransition;
    transition->Setup(XMLGetIntAttribute(t, "$move_other", 0), direction,
                      Is(type, L"in") ? UI_TRANSITION_IN : UI_TRANSITION_OUT,
                      XMLGetFloatAttribute(t, "$duration", 0.0f));
    IEasingCurve* in = loader->ReadCurve(t, "easing_in", 0);
    IEasingCurve* out = loader->ReadCurve(t, "easing_out", 0);
    // A linear curve stands in for each one the element does not supply, so the transition gets a
    // curve for both ways.
    transition->SetInCurve(in ? in : new CEasingCurveLinear);
    transition->SetOutCurve(out ? out : new CEasingCurveLinear);
    return transition;
}

CWidget* CreatePageLayout(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CPageView* view = Prepare<CPageView>(loader, parent, candidate, &fresh);
    if (fresh) view->SetTransparent(1);
    Node* history = XMLFindChild(element, "history");
    const int size = XMLGetIntAttribute(history, "$max-size", 0);
    // Transitions are read only for a view with a positive history size; otherwise the view
    // returns here with its history and transitions untouched.
    if (size <= 0) return view;
    view->SetHistorySize(size);
    Node* first = XMLFindChild(element, "transition");
    // Only the first transition is tested: if it has no $type, the later ones are ignored as well.
    if (!first || !XMLFindAttribute(first, "$type")) return view;
    const wchar_t* kinds[2] = {L"in", L"out"};
    // Adds at most one transition of each kind, the first match winning, and the "in" one before
    // the "out" one whatever their order in the file. For out A, in B, in C it adds B and then A.
    for (const wchar_t* kind : kinds) {
        for (Node* t = first; t; t = XMLNextSibling(t)) {
            if (!Is(XMLGetStringAttribute(t, "$type"), kind)) continue;
            view->AddTransition(ReadTransition(loader, t));
            break;
        }
    }
    return view;
}

// --- scrolling kinds ----------------------------------------------------------------------

CWidget* CreateSlideArea(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CSlideArea* area = Prepare<CSlideArea>(loader, parent, candidate, &fresh);
    ReadScroll(loader, element, area);
    return area;
}

CWidget* CreateGrid(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CGridLayout* grid = Prepare<CGridLayout>(loader, parent, candidate, &fresh);
    // Columns and rows are written every time and fall to 0 when missing, whereas the four readers
    // below leave a reused grid's settings alone when their child or attribute is absent.
    grid->SetColumns(XMLGetIntAttribute(element, "$num_columns", 0));
    grid->SetRows(XMLGetIntAttribute(element, "$num_rows", 0));
    ReadSpacing(loader, element, grid);
    ReadScroll(loader, element, grid);
    ReadGridBorders(loader, element, grid);
    ReadLayoutMode(element, grid);
    return grid;
}

CWidget* CreateRunningList(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CRunningList* list = Prepare<CRunningList>(loader, parent, candidate, &fresh);
    ReadSpacing(loader, element, list);
    ReadGridBorders(loader, element, list);
    ReadScroll(loader, element, list);
    // The limit is written on every pass, with 20 as the default.
    list->SetMaximum(XMLGetIntAttribute(XMLFindChild(element, "max-item-count"), "$value", 20));
    // Only the word "top" puts the newest item away from the bottom; another or missing word gives
    // 1, and without the child the list keeps its setting.
    if (Node* e = XMLFindChild(element, "expands-to"))
        list->SetNewestAtBottom(Is(XMLGetStringAttribute(e, "$value"), L"top") ? 0 : 1);
    ReadLayoutMode(element, list);
    // The child alone is enough to turn autoscroll on, as $enabled defaults to 1. The number under
    // $speed is passed on as the autoscroll time without scaling.
    if (Node* a = XMLFindChild(element, "autoscroll")) {
        list->SetAutoscroll(XMLGetIntAttribute(a, "$enabled", 1));
        list->SetAutoscrollTime(XMLGetFloatAttribute(a, "$speed", 0.0f));
    }
    return list;
}

// --- layouts ------------------------------------------------------------------------------

CWidget* CreateDivider(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CDivider* divider = Prepare<CDivider>(loader, parent, candidate, &fresh);
    divider->SetTransparent(1);
    const CTorvelString o = XMLGetStringAttribute(element, "$orientation");
    // Two vocabularies share one mode number: "horizontal" and "left" are 0, "vertical" and "top"
    // are 1, while "right" and "bottom" have 2 and 3 to themselves. An unknown or missing word
    // gives 0.
    const struct {
        const wchar_t* name;
        int mode;
    } modes[] = {{L"horizontal", 0}, {L"vertical", 1}, {L"left", 0},
                 {L"top", 1},        {L"right", 2},    {L"bottom", 3}};
    int mode = 0;
    for (const auto& m : modes)
        if (Is(o, m.name)) mode = m.mode;
    divider->SetMode(mode);
    divider->SetAspect(XMLGetFloatAttribute(element, "$aspect", 1.0f));
    const float maxW = XMLGetFloatAttribute(element, "$max_item_width", 0.0f);
    const float maxH = XMLGetFloatAttribute(element, "$max_item_height", 0.0f);
    // Zero or a missing attribute means that the layout states no limit, and the divider keeps its
    // own. Otherwise 0.25 of a reference width of 1280 becomes 320 pixels.
    if (maxW != 0.0f)
        divider->SetMaxItemWidth(UIPixels(std::round(static_cast<float>(RefW(loader)) * maxW)));
    if (maxH != 0.0f)
        divider->SetMaxItemHeight(UIPixels(std::round(static_cast<float>(RefH(loader)) * maxH)));
    return divider;
}

CWidget* CreateRatio(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CRatioDivider* ratio = Prepare<CRatioDivider>(loader, parent, candidate, &fresh);
    if (fresh) ratio->SetTransparent(1);
    const int orientation = Is(XMLGetStringAttribute(element, "$orientation"), L"vertical") ? 1 : 0;
    ratio->SetOrientation(orientation);
    // The first item's limits are fractions of the side along which the layout divides: height
    // when vertical, width for any other word.
    const int axis = orientation == 1 ? RefH(loader) : RefW(loader);
    ratio->SetRatio(XMLGetFloatAttribute(element, "$ratio", 1.0f));
    const float length = static_cast<float>(axis);
    // Adding 0.5 and taking the floor rounds to the nearest pixel: 0.25 of 720 gives 180.
    ratio->SetMinimum(UIPixels(
        std::floor(0.5f + XMLGetFloatAttribute(element, "$min_first_item_size", 0.0f) * length)));
    // The default fraction is chosen so that multiplying by the axis gives about 1e9 pixels, in
    // effect no limit: 1e9 / 1280 = 781250, and times 1280 it is 1e9 again. With an axis of 0 the
    // division is avoided, and the attribute is taken as pixels through the factor 1.
    const float maxDefault = axis != 0 ? 1e9f / length : 1e9f;
    const double maxPixels = std::floor(0.5 + static_cast<double>(XMLGetFloatAttribute(
                                                  element, "$max_first_item_size", maxDefault)) *
                                                  (axis != 0 ? static_cast<double>(length) : 1.0));
    // Held to the int range before the cast, because converting a larger double to int is
    // undefined. UIPixels would not do here: it would cut the 1e9 default down to 16777216.
    ratio->SetMaximum(maxPixels > 2147483647.0    ? 2147483647
                      : maxPixels < -2147483647.0 ? -2147483647
                                                  : static_cast<int>(maxPixels));
    return ratio;
}

CWidget* CreateAspect(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CAspectLayout* layout = Prepare<CAspectLayout>(loader, parent, candidate, &fresh);
    if (fresh) layout->SetTransparent(1);
    const float aspect = XMLGetFloatAttribute(element, "$aspect", 1.0f);
    const float positioning = XMLGetFloatAttribute(element, "$positioning", 0.0f);
    layout->SetAspect(aspect);
    layout->SetAlign(positioning);
    CTorvelString name;
    // The name carries the two numbers, so the layout can be told apart by its settings: 1.5 and 0
    // give "aspect(1.500000,0.000000)".
    name.Format(L"aspect(%f,%f)", aspect, positioning);
    layout->SetName(name);
    return layout;
}

CWidget* CreateAnchor(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CAlignment* anchor = Prepare<CAlignment>(loader, parent, candidate, &fresh);
    CTorvelString name;
    name.Format(L"alignment(%d)", anchor->GetFlags());
    anchor->SetName(name);
    anchor->SetTransparent(1);
    const CTorvelString v = XMLGetStringAttribute(element, "$vertical");
    const CTorvelString h = XMLGetStringAttribute(element, "$horizontal");
    // Each axis adds at most one value. A missing or other word, such as "top" or "left", adds
    // nothing, so 0 stands for an anchor at the default end of both axes.
    int flags = 0;
    if (Is(v, L"center"))
        flags += CAlignment::V_CENTER;
    else if (Is(v, L"scaled"))
        flags += CAlignment::V_SCALED;
    else if (Is(v, L"bottom"))
        flags += CAlignment::V_BOTTOM;
    if (Is(h, L"center"))
        flags += CAlignment::H_CENTER;
    else if (Is(h, L"scaled"))
        flags += CAlignment::H_SCALED;
    else if (Is(h, L"right"))
        flags += CAlignment::H_RIGHT;
    anchor->SetFlags(flags);
    // Zeroed first because ReadBorders does not write the array without a border-size child. The
    // margins are then set regardless, so a reused anchor goes back to 0, unlike a grid, which
    // keeps its borders.
    int margins[4] = {0, 0, 0, 0};
    ReadBorders(loader, element, margins);
    for (int i = 0; i < 4; ++i) anchor->SetMargin(i, margins[i]);
    return anchor;
}

// --- events -------------------------------------------------------------------------------

using Binder = bool (*)(CWidget* widget, const UICallback& callback);

// The setter is a template argument, so each instance is a plain function that fits Binder and can
// sit in the table below. A widget that T::Cast refuses is left alone and the answer is false.
template <class T, void (T::*Set)(const UICallback&)>
bool BindTo(CWidget* widget, const UICallback& callback)
{
    T* target = T::Cast(widget);
    if (!target) return false;
    (target->*Set)(callback);
    return true;
}

// Each row pairs an event name with the class that owns its setter. A new event needs only a row
// here; BindEvent takes the first row whose name matches, so names must stay unique.
const struct {
    const char* name;
    Binder bind;
} kEvents[] = {
    {"onvaluechanged", BindTo<CSlider, &CSlider::SetOnValueChanged>},
    {"onclick", BindTo<CButton, &CButton::SetOnClick>},
    {"onloaditem", BindTo<CInfiniteList, &CInfiniteList::SetOnLoadItem>},
    {"onforgetitem", BindTo<CInfiniteList, &CInfiniteList::SetOnForgetItem>},
    {"onloaditembatch", BindTo<CInfiniteList, &CInfiniteList::SetOnLoadItemBatch>},
    {"onloadgroup", BindTo<CInfiniteList, &CInfiniteList::SetOnLoadGroup>},
    {"onbeginexpand", BindTo<CExpandable, &CExpandable::SetOnBeginExpand>},
    {"onendexpand", BindTo<CExpandable, &CExpandable::SetOnEndExpand>},
    {"onbeginscroll", BindTo<CSlideArea, &CSlideArea::SetOnBeginScroll>},
    {"onendscroll", BindTo<CSlideArea, &CSlideArea::SetOnEndScroll>},
    {"onshow", BindTo<CWidget, &CWidget::SetOnShow>},
    {"onhide", BindTo<CWidget, &CWidget::SetOnHide>},
    {"onclone", BindTo<CWidget, &CWidget::SetOnClone>},
    {"oncloned", BindTo<CWidget, &CWidget::SetOnCloned>},
    {"onstartup", BindTo<CWidget, &CWidget::SetOnStartup>},
    {"onshutdown", BindTo<CWidget, &CWidget::SetOnShutdown>},
    {"onchanged", BindTo<CTextWidget, &CTextWidget::SetOnChanged>},
    {"onfinished", BindTo<CTextWidget, &CTextWidget::SetOnFinished>},
};
} // namespace

namespace UILayoutSchema {
// Has to run before the loader meets these element names, since it is what connects them to their
// creators. All creators share one signature, so kinds built in other sources are registered in
// the same way as those above.
void RegisterKinds(CUIXMLLoader* loader)
{
    loader->AddCreator(L"button", CreateButtonKind<CButton>);
    loader->AddCreator(L"toggle_button", CreateButtonKind<CToggleButton>);
    loader->AddCreator(L"image", CreateImage);
    loader->AddCreator(L"gradient", UIWidgetKinds::CreateGradient);
    loader->AddCreator(L"text", CreateText);
    loader->AddCreator(L"page_layout", CreatePageLayout);
    loader->AddCreator(L"page_button", CreatePageButton);
    loader->AddCreator(L"slidearea", CreateSlideArea);
    loader->AddCreator(L"grid_layout", CreateGrid);
    loader->AddCreator(L"divider_layout", CreateDivider);
    loader->AddCreator(L"ratio_layout", CreateRatio);
    loader->AddCreator(L"aspect_layout", CreateAspect);
    loader->AddCreator(L"anchor_layout", CreateAnchor);
    loader->AddCreator(L"expand_layout", UIWidgetKinds::CreateExpandable);
    loader->AddCreator(L"frame", UIWidgetKinds::CreateFrame);
    loader->AddCreator(L"infinite_list", UIWidgetKinds::CreateInfiniteList);
    loader->AddCreator(L"running_list", CreateRunningList);
    loader->AddCreator(L"web_button", UIWidgetKinds::CreateWebButton);
    loader->AddCreator(L"slider", UIWidgetKinds::CreateSlider);
    loader->AddCreator(L"progressbar", UIWidgetKinds::CreateProgressBar);
    loader->AddCreator(L"web_view", CUIXMLLoader::CreateWebView);
    loader->AddCreator(L"pie", UIWidgetKinds::CreatePie);
    loader->AddCreator(L"rotating_image", CRotatingImageWidget::CreateFromXML);
    loader->AddCreator(L"bubble", UIWidgetKinds::CreateBubble);
}

// The answer says whether the event name is in the table, not whether the handler was set:
// "onclick" gives 1 even for a widget that CButton::Cast refuses. Names are compared exactly,
// including case, and eventName must not be null because strcmp reads it.
int BindEvent(const char* eventName, CWidget* widget, const UICallback& callback)
{
    for (const auto& e : kEvents) {
        if (std::strcmp(e.name, eventName) != 0) continue;
        e.bind(widget, callback);
        return 1;
    }
    return 0;
}
} // namespace UILayoutSchema
