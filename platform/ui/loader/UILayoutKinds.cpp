/*
 * Builds paging, scrolling, grid, list, divider, aspect and anchor widgets from layout elements.
 * Each creator gets its widget from Prepare, which hands back the candidate when its class matches
 * exactly and a new, initialised widget otherwise, then writes the element's settings into it and
 * returns it. A reused widget is thus updated in place: a setting that is written just when its
 * child element or attribute exists keeps its earlier value. Sizes in the XML are fractions of the
 * loader's reference width or height and become pixels here or in the shared readers.
 */
#include "platform/ui/loader/UILayoutKinds.h"

#include "engine/runtime/TorvelXMLDataNode.h"
#include "platform/ui/UIPixels.h"
#include "platform/ui/layouts/Alignment.h"
#include "platform/ui/layouts/AspectLayout.h"
#include "platform/ui/layouts/Divider.h"
#include "platform/ui/layouts/GridLayout.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/layouts/RatioDivider.h"
#include "platform/ui/layouts/RunningList.h"
#include "platform/ui/layouts/Transition.h"
#include "platform/ui/loader/UILayoutReaders.h"
#include "platform/ui/widgets/EasingCurve.h"

#include <cmath>

using namespace UILayoutReaders;

namespace {
// Builds one transition for CreatePageLayout, which passes it on to the view. A direction word
// outside the table leaves UI_TRANSITION_NONE, and a $type other than "in" counts as out.
CTransition* ReadTransition(CUIXMLLoader* loader, Node* t)
{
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
    // A transition with unknown values stays as it was.
    (void)transition->Setup(XMLGetIntAttribute(t, "$move_other", 0), direction,
                            Is(type, L"in") ? UI_TRANSITION_IN : UI_TRANSITION_OUT,
                            XMLGetFloatAttribute(t, "$duration", 0.0f));
    IEasingCurve* in = loader->ReadCurve(t, "easing_in", 0);
    IEasingCurve* out = loader->ReadCurve(t, "easing_out", 0);
    // When ReadCurve yields no curve a new linear one takes its place, so neither setter is given
    // null.
    transition->SetInCurve(in ? in : new CEasingCurveLinear);
    transition->SetOutCurve(out ? out : new CEasingCurveLinear);
    return transition;
}
} // namespace

namespace UILayoutKinds {
CWidget* CreatePageLayout(CUIXMLLoader* loader, Node* element, CWidget* parent, CWidget* candidate)
{
    bool fresh;
    CPageView* view = Prepare<CPageView>(loader, parent, candidate, &fresh);
    if (fresh) view->SetTransparent(1);
    Node* history = XMLFindChild(element, "history");
    const int size = XMLGetIntAttribute(history, "$max-size", 0);
    // Without a positive $max-size the view is returned here, so transitions are read just for
    // views that keep a history.
    if (size <= 0) return view;
    view->SetHistorySize(size);
    Node* first = XMLFindChild(element, "transition");
    // The first transition element decides for all of them: if it has no $type, the later ones are
    // not looked at.
    if (!first || !XMLFindAttribute(first, "$type")) return view;
    const wchar_t* kinds[2] = {L"in", L"out"};
    // One pass for "in" and one for "out" add at most one transition of each type, in that order
    // wherever they stand in the XML. Given out, in, in, the first "in" is added and then the
    // "out".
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
    // Both counts are written on every call, so an element without them puts a reused grid back to
    // 0.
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
    list->SetMaximum(XMLGetIntAttribute(XMLFindChild(element, "max-item-count"), "$value", 20));
    // "top" puts the newest item at the top; another word, or no $value, puts it at the bottom.
    // Without the element the list keeps its setting.
    if (Node* e = XMLFindChild(element, "expands-to"))
        list->SetNewestAtBottom(Is(XMLGetStringAttribute(e, "$value"), L"top") ? 0 : 1);
    ReadLayoutMode(element, list);
    // The bare element is enough to turn scrolling on, since $enabled defaults to 1. The number in
    // $speed is handed over as the autoscroll time, unconverted.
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
    // Two vocabularies share the mode numbers: "horizontal" equals "left" and "vertical" equals
    // "top", while "right" and "bottom" have modes of their own. An unknown or missing word gives
    // mode 0.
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
    // Zero means no limit was given, and the setter is skipped. With a reference width of 1280, a
    // $max_item_width of 0.25 passes 320 to UIPixels.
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
    // The first item's size limits are fractions of the axis picked here: the height for
    // "vertical", the width for everything else.
    const int axis = orientation == 1 ? RefH(loader) : RefW(loader);
    ratio->SetRatio(XMLGetFloatAttribute(element, "$ratio", 1.0f));
    const float length = static_cast<float>(axis);
    ratio->SetMinimum(UIPixels(
        std::floor(0.5f + XMLGetFloatAttribute(element, "$min_first_item_size", 0.0f) * length)));
    // The default is chosen so that multiplying by the length below gives about 1e9 pixels, in
    // effect no maximum. With an axis of 0 the division is avoided, and the attribute is then
    // multiplied by 1.0, so it is taken as a pixel count.
    const float maxDefault = axis != 0 ? 1e9f / length : 1e9f;
    // On a length of 720, a $max_first_item_size of 0.5 gives floor(0.5 + 360), which is 360. The
    // sum is done in double because a float cannot hold the int limits used below exactly.
    const double maxPixels = std::floor(0.5 + static_cast<double>(XMLGetFloatAttribute(
                                                  element, "$max_first_item_size", maxDefault)) *
                                                  (axis != 0 ? static_cast<double>(length) : 1.0));
    // Large fractions can exceed the int range, where the cast would be undefined, so the value is
    // limited first.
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
    // The name is made from the same two numbers the layout has just been given, and is renewed
    // when a widget is reused.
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
    // At most one vertical and one horizontal flag are added. A word that matches none adds
    // nothing for its axis, so with neither attribute the flags are 0.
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
    // The zeros matter: ReadBorders leaves the array alone when there is no border-size, and the
    // loop then clears all four margins, even on a reused widget. Grids differ, as ReadGridBorders
    // keeps the old borders in that case.
    int margins[4] = {0, 0, 0, 0};
    ReadBorders(loader, element, margins);
    for (int i = 0; i < 4; ++i) anchor->SetMargin(i, margins[i]);
    return anchor;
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
    // A page holds 10 items unless the XML gives another number.
    list->SetPageSize(XMLGetIntAttribute(XMLFindChild(element, "page-size"), "$value", 10));
    return list;
}
} // namespace UILayoutKinds
