/*
 * Builds the chain of type descriptors that widgets use for checked casts and answers whether one
 * type is built on another. Each accessor makes its descriptor on the first call and asks its
 * base's accessor for the link, so a chain is complete before it can be walked. IsSameOrDerived
 * follows those links upwards and leaves each comparison to AreEqual.
 */
#include "platform/ui/widgets/WidgetType.h"

#include "platform/ui/widgets/Widget.h"

void CWidgetType::Init(const CWidgetType* base, const CTorvelString& name)
{
    m_base = base;
    m_name = CTorvelHashedString(name);
}

// Compares contents, so two descriptors at different addresses can be equal, though their bases
// must be the same object. The hash rejects most differences cheaply and the text settles a
// collision. Null equals only null.
bool CWidgetType::AreEqual(const CWidgetType* a, const CWidgetType* b)
{
    if (!a || !b) return a == b;
    return a->m_base == b->m_base && a->m_name.GetHash() == b->m_name.GetHash() &&
           a->m_name.GetText().Compare(b->m_name.GetText()) == 0;
}

// For "page_button" the walk passes "toggle_button", "button", "image" and "widget". A null on
// either side gives 0.
int CWidgetType::IsSameOrDerived(const CWidgetType* type, const CWidgetType* other)
{
    if (!other) return 0;
    for (const CWidgetType* t = type; t; t = t->m_base)
        if (AreEqual(t, other)) return 1;
    return 0;
}

namespace {
// A function-local static is made once, thread-safely, and its base is made first.
struct TypeHolder {
    // Filling the descriptor in the constructor makes it part of the static's one-time
    // initialisation, so no caller sees it half set.
    TypeHolder(const CWidgetType* base, const wchar_t* name)
    {
        type.Init(base, CTorvelString(name));
    }
    CWidgetType type;
};
} // namespace

#define THORNET_WIDGET_TYPE(fn, base, name)                                                        \
    const CWidgetType* UIWidgetTypes::fn()                                                         \
    {                                                                                              \
        static TypeHolder holder(base, name);                                                      \
        return &holder.type;                                                                       \
    }

// The null base ends every walk; the other types lead back to this one.
THORNET_WIDGET_TYPE(Widget, nullptr, L"widget")
THORNET_WIDGET_TYPE(Layout, Widget(), L"layout")
THORNET_WIDGET_TYPE(Alignment, Layout(), L"alignment")
THORNET_WIDGET_TYPE(AspectLayout, Layout(), L"aspect_layout")
THORNET_WIDGET_TYPE(Divider, Layout(), L"divider")
THORNET_WIDGET_TYPE(RatioDivider, Layout(), L"ratio_divider_layout")
THORNET_WIDGET_TYPE(PageLayout, Layout(), L"page_layout")
THORNET_WIDGET_TYPE(SlideArea, Layout(), L"slide_area")
THORNET_WIDGET_TYPE(GridLayout, SlideArea(), L"grid_layout")
THORNET_WIDGET_TYPE(InfiniteList, GridLayout(), L"infinite_list")
THORNET_WIDGET_TYPE(RunningList, GridLayout(), L"running_list")
THORNET_WIDGET_TYPE(Image, Widget(), L"image")
THORNET_WIDGET_TYPE(Button, Image(), L"button")
THORNET_WIDGET_TYPE(ToggleButton, Button(), L"toggle_button")
THORNET_WIDGET_TYPE(PageButton, ToggleButton(), L"page_button")
THORNET_WIDGET_TYPE(Expandable, Button(), L"expandable")
THORNET_WIDGET_TYPE(WebButton, Button(), L"web_button")
THORNET_WIDGET_TYPE(Bubble, Button(), L"bubble")
THORNET_WIDGET_TYPE(Frame, Image(), L"frame")
THORNET_WIDGET_TYPE(Gradient, Image(), L"gradient")
THORNET_WIDGET_TYPE(ProgressBar, Image(), L"progressbar")
THORNET_WIDGET_TYPE(RotatingImage, Image(), L"rotating_image")
THORNET_WIDGET_TYPE(TextWidget, Widget(), L"text_widget")
THORNET_WIDGET_TYPE(Slider, Widget(), L"slider")
THORNET_WIDGET_TYPE(Pie, Widget(), L"pie")
THORNET_WIDGET_TYPE(WebView, Widget(), L"web_view")

#undef THORNET_WIDGET_TYPE

const CWidgetType* WebViewStaticType() { return UIWidgetTypes::WebView(); }

CWidget* CastToWebView(CWidget* widget)
{
    return widget && widget->IsKindOf(WebViewStaticType()) ? widget : nullptr;
}
