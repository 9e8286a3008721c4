/*
 * Connects names in the layout files to code through two tables, one from element kind to creator
 * function and one from event name to widget setter. RegisterKinds hands the whole first table to
 * the loader. BindEvent searches the second for an event name and calls the binder found there,
 * which casts the widget to the class that owns the event and stores the callback. Both tables are
 * constant, so a new kind or event is added as one more row.
 */
#include "platform/ui/loader/UILayoutSchema.h"

#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/SlideArea.h"
#include "platform/ui/loader/UILayoutKinds.h"
#include "platform/ui/loader/UIWidgetKinds.h"
#include "platform/ui/loader/UIXMLLoader.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/RotatingImageWidget.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/TextWidget.h"

#include <cstring>

namespace {
// Every element kind of the layout files and its creator, in the schema's order.
const struct {
    // Kind names are wide strings, as AddCreator takes them, while the event names further down
    // are narrow because they are compared with strcmp.
    const wchar_t* kind;
    UIElementCreator create;
} kCreators[] = {
    {L"button", UIWidgetKinds::CreateButton},
    {L"toggle_button", UIWidgetKinds::CreateToggleButton},
    {L"image", UIWidgetKinds::CreateImage},
    {L"gradient", UIWidgetKinds::CreateGradient},
    {L"text", UIWidgetKinds::CreateText},
    {L"page_layout", UILayoutKinds::CreatePageLayout},
    {L"page_button", UIWidgetKinds::CreatePageButton},
    {L"slidearea", UILayoutKinds::CreateSlideArea},
    {L"grid_layout", UILayoutKinds::CreateGrid},
    {L"divider_layout", UILayoutKinds::CreateDivider},
    {L"ratio_layout", UILayoutKinds::CreateRatio},
    {L"aspect_layout", UILayoutKinds::CreateAspect},
    {L"anchor_layout", UILayoutKinds::CreateAnchor},
    {L"expand_layout", UIWidgetKinds::CreateExpandable},
    {L"frame", UIWidgetKinds::CreateFrame},
    {L"infinite_list", UILayoutKinds::CreateInfiniteList},
    {L"running_list", UILayoutKinds::CreateRunningList},
    {L"web_button", UIWidgetKinds::CreateWebButton},
    {L"slider", UIWidgetKinds::CreateSlider},
    {L"progressbar", UIWidgetKinds::CreateProgressBar},
    {L"web_view", CUIXMLLoader::CreateWebView},
    {L"pie", UIWidgetKinds::CreatePie},
    {L"rotating_image", CRotatingImageWidget::CreateFromXML},
    {L"bubble", UIWidgetKinds::CreateBubble},
};

using Binder = bool (*)(CWidget* widget, const UICallback& callback);

// Turns a class and one of its setters into a plain function that fits Binder. T must be the class
// that declares the setter: a member pointer of a base class is not converted when it is a
// template argument.
template <class T, void (T::*Set)(const UICallback&)>
bool BindTo(CWidget* widget, const UICallback& callback)
{
    // Cast gives null for a widget that is not a T, and the callback is then not stored.
    T* target = T::Cast(widget);
    if (!target) return false;
    (target->*Set)(callback);
    return true;
}

// Names are unique here, so the order of the rows does not affect which binder is found.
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
void RegisterKinds(CUIXMLLoader* loader)
{
    for (const auto& entry : kCreators) loader->AddCreator(entry.kind, entry.create);
}

int BindEvent(const char* eventName, CWidget* widget, const UICallback& callback)
{
    for (const auto& e : kEvents) {
        // The whole name must match, including case, which keeps "onclone" and "oncloned" apart.
        // The name must not be null, since strcmp reads it.
        if (std::strcmp(e.name, eventName) != 0) continue;
        // The binder's result is not passed on: TE_OK says that the event name is known, even if
        // the widget is of another class and got no callback.
        e.bind(widget, callback);
        return TE_OK;
    }
    return 0;
}
} // namespace UILayoutSchema
