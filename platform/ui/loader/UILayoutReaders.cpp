/*
 * Reads the pieces of a layout element that several creators have in common and writes them
 * straight into the widget. Most readers look up one child element and return early when it is
 * missing, which leaves the widget's setting as it was. Lengths are fractions multiplied by RefW
 * for horizontal values and RefH for vertical ones, then passed through UIPixels. ReadButton
 * combines the image, flag and blend colour helpers for the button kinds.
 */
#include "platform/ui/loader/UILayoutReaders.h"

#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelXMLDataNode.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIPixels.h"
#include "platform/ui/UIResourceManager.h"
#include "platform/ui/layouts/GridLayout.h"
#include "platform/ui/layouts/SlideArea.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/ImageWidget.h"

#include <cmath>

namespace UILayoutReaders {
// Null when the loader has no application, so callers test the result before releasing anything
// through it.
IUIResourceManager* Resources(CUIXMLLoader* loader)
{
    IUIApplication* app = loader->GetApplication();
    return app ? app->GetResourceManager() : nullptr;
}

bool Is(const CTorvelString& text, const wchar_t* word)
{
    return text.Compare(CTorvelString(word)) == 0;
}

int RefW(CUIXMLLoader* l) { return l->GetReferenceWidth(); }
int RefH(CUIXMLLoader* l) { return l->GetReferenceHeight(); }

// Hands a surface to an image widget and lets go of the loader's own reference.
void GiveImage(CUIXMLLoader* loader, CImageWidget* widget, CTorvelSurface* surface)
{
    // The widget is given the surface before the loader's reference is released; in the other
    // order the last reference could go while the surface is still needed.
    widget->SetImage(surface);
    IUIResourceManager* resources = Resources(loader);
    // One the manager does not hold stays with the image.
    if (surface && resources) (void)resources->ReleaseSurface(&surface);
}

void SetImageFlag(CImageWidget* widget, int flag, int on)
{
    // The other flag bits are kept, so calls for different flags can follow each other in any
    // order.
    widget->SetFlags(on ? (widget->GetFlags() | flag) : (widget->GetFlags() & ~flag));
}

void ReadBlendColour(CUIXMLLoader* loader, Node* element, CWidget* widget)
{
    Node* blend = XMLFindChild(element, "blend_color");
    if (!blend) return;
    // Starts from the current colour and writes it back just when PlainColour reports success, so
    // a value it rejects changes nothing.
    uint32_t argb = widget->GetBlendColour();
    if (loader->PlainColour(XMLGetStringAttribute(blend, "$value"), &argb))
        widget->SetBlendColour(argb);
}

// --- scroll, spacing and borders ----------------------------------------------------------

void ReadScroll(CUIXMLLoader* loader, Node* element, CSlideArea* area)
{
    Node* scroll = XMLFindChild(element, "scroll");
    if (!scroll) return;
    area->SetScrollEnabled(XMLGetIntAttribute(scroll, "$enabled", 0));
    // Drops the sign and moves a nonzero distance to a multiple of 10, at least 10. This is not a
    // plain round up: 12.8 gives 1.28 + 0.99 = 2.27, so 20, but 16 gives 2.59, so 30. Zero stays
    // zero.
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

void ReadSpacing(CUIXMLLoader* loader, Node* element, CGridLayout* grid)
{
    Node* spacing = XMLFindChild(element, "item-spacing");
    if (!spacing) return;
    // Once the child exists both spacings are written, and a missing attribute counts as 0. The
    // product goes to UIPixels without the std::round that borders get.
    grid->SetHorizontalSpacing(UIPixels(static_cast<float>(RefW(loader)) *
                                        XMLGetFloatAttribute(spacing, "$horizontal", 0.0f)));
    grid->SetVerticalSpacing(UIPixels(static_cast<float>(RefH(loader)) *
                                      XMLGetFloatAttribute(spacing, "$vertical", 0.0f)));
}

// Left, top, right, bottom in pixels; false without the child.
bool ReadBorders(CUIXMLLoader* loader, Node* element, int out[4])
{
    Node* border = XMLFindChild(element, "border-size");
    if (!border) return false;
    // $width is the fallback for left and right, $height for top and bottom. With a reference
    // width of 1000, $width 0.02 and $left 0.05 give 50 on the left and 20 on the right.
    const float width = XMLGetFloatAttribute(border, "$width", 0.0f);
    const float height = XMLGetFloatAttribute(border, "$height", 0.0f);
    const float w = static_cast<float>(RefW(loader)), h = static_cast<float>(RefH(loader));
    out[0] = UIPixels(std::round(w * XMLGetFloatAttribute(border, "$left", width)));
    out[1] = UIPixels(std::round(h * XMLGetFloatAttribute(border, "$top", height)));
    out[2] = UIPixels(std::round(w * XMLGetFloatAttribute(border, "$right", width)));
    out[3] = UIPixels(std::round(h * XMLGetFloatAttribute(border, "$bottom", height)));
    return true;
}

void ReadGridBorders(CUIXMLLoader* loader, Node* element, CGridLayout* grid)
{
    int b[4];
    // The array has no values until ReadBorders returns true, so it must not be used past a false
    // result.
    if (!ReadBorders(loader, element, b)) return;
    for (int i = 0; i < 4; ++i) grid->SetBorder(i, b[i]);
}

void ReadLayoutMode(Node* element, CGridLayout* grid)
{
    // Without the attribute the mode stays as it is; an attribute with an unknown word selects the
    // plain grid.
    if (!XMLFindAttribute(element, "$layout_mode")) return;
    const CTorvelString mode = XMLGetStringAttribute(element, "$layout_mode");
    grid->SetLayoutMode(Is(mode, L"list")           ? UI_GRID_MODE_LIST
                        : Is(mode, L"uniform_list") ? UI_GRID_MODE_UNIFORM_LIST
                                                    : UI_GRID_MODE_GRID);
}

// --- buttons ------------------------------------------------------------------------------

void ReadButton(CUIXMLLoader* loader, Node* element, CButton* button)
{
    button->SetTransparent(0);
    if (XMLGetIntAttribute(element, "$keep_aspect", 0) != 0)
        SetImageFlag(button, UI_IMAGE_KEEP_ASPECT, 1);
    float frameTime = 0.0f;
    // Stays at -1 unless LoadImage reports a frame, which is how the code below tells a fixed
    // frame from none, as frame 0 is a valid choice.
    int frame = -1;
    CTorvelSurface* surface = loader->LoadImage(element, "image", &frameTime, &frame);
    if (surface) {
        GiveImage(loader, button, surface);
        button->SetFrameDuration(frameTime);
    }
    ReadBlendColour(loader, element, button);
    if (frame >= 0) {
        // A chosen frame is held by switching the animation off as well.
        button->SetFrame(static_cast<unsigned>(frame));
        SetImageFlag(button, UI_IMAGE_SKIP_ANIMATION, 1);
    }
    if (Node* c = XMLFindChild(element, "cancellable"))
        button->SetCancellable(XMLGetIntAttribute(c, "$value", button->GetCancellable()));
    if (Node* c = XMLFindChild(element, "layout_widgets")) {
        const int on = XMLGetIntAttribute(c, "$value", button->GetLayoutWidgets());
        button->SetLayoutWidgets(on);
        if (on) {
            // The pressed state is flipped and put back after the new setting is in place, so
            // SetPressed runs in both directions and the button ends in the state it had.
            const int pressed = button->IsPressed();
            button->SetPressed(!pressed);
            button->SetPressed(pressed);
        }
    }
    if (Node* c = XMLFindChild(element, "hitarea")) {
        // The current values serve as defaults, so either attribute can be given without
        // disturbing the other.
        button->SetScale(XMLGetFloatAttribute(c, "$size", button->GetScale()));
        button->SetPressedScaleDelta(
            XMLGetFloatAttribute(c, "$extra", button->GetPressedScaleDelta()));
    }
    if (Node* c = XMLFindChild(element, "clickdelay"))
        button->SetClickDelay(XMLGetFloatAttribute(c, "$value", button->GetClickDelay()));
}

} // namespace UILayoutReaders
