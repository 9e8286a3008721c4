/*
 * Finds widgets by name under a parent and changes their text, visibility, toggle state or list
 * contents, doing nothing when the widget is missing or of another kind. Lookups go through Child,
 * whose null result passes straight into the setters, so callers can chain them unchecked. Items
 * carry their id in the widget's user data, while the index-to-widget records live in a map the
 * caller owns.
 */
#include "platform/frontend/QuorMenuWidgets.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "platform/ui/widgets/Widget.h"

#include <climits>
#include <cstdint>

namespace quor_menu {
CWidget* Child(CWidget* parent, const char* name)
{
    return parent ? parent->FindChild(CTorvelString(name), -1) : nullptr;
}

CWidget* Child(CWidget* parent, const CTorvelString& name)
{
    return parent ? parent->FindChild(name, -1) : nullptr;
}

void SetServerText(CWidget* widget, const CTorvelString& text)
{
    if (CTextWidget* t = CTextWidget::Cast(widget)) {
        // The flag is added to those already set, and it stays on the widget for later texts.
        t->SetTextFlags(t->GetTextFlags() | TE_TEXT_NO_COLOR_CODES);
        t->SetText(text);
    }
}

void SetServerText(CWidget* parent, const char* name, const CTorvelString& text)
{
    SetServerText(Child(parent, name), text);
}

CTorvelString Decimal(int value)
{
    CTorvelString text;
    text.SetInt(value);
    return text;
}
int Clamped(long long value)
{
    // The format takes an int, so larger values stop at its limits instead of wrapping: 3000000000
    // becomes 2147483647.
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
}

void SetNumber(CWidget* parent, const char* name, long long value, const wchar_t* format)
{
    CTorvelString text;
    text.Format(format, Clamped(value));
    if (CTextWidget* widget = CTextWidget::Cast(Child(parent, name))) widget->SetText(text);
}

void SetShown(CWidget* widget, int shown)
{
    if (widget) widget->SetVisible(shown);
}

void SetChildrenShown(CWidget* widget, int shown)
{
    if (!widget) return;
    CTorvelArray<CWidget*>& children = widget->GetChildren();
    // Only direct children change; the widget's own visibility stays as it was.
    for (int i = 0; i < children.Count(); ++i) SetShown(children.At(i), shown);
}

void RemoveChild(CWidget* widget)
{
    // Its own parent always holds it, so the delete cannot miss.
    if (widget && widget->GetParent()) (void)widget->GetParent()->DeleteChild(widget);
}

void SetToggle(CWidget* widget, int state)
{
    if (CToggleButton* toggle = CToggleButton::Cast(widget)) toggle->SetState(state ? 1 : 0);
}

CWidget* ItemOf(CWidget* sender)
{
    if (!sender) return nullptr;
    if (CExpandable::Cast(sender)) return sender;
    return sender->FindAncestorExpandable();
}

int ItemIdOf(CWidget* sender)
{
    CWidget* item = ItemOf(sender);
    // The id is stored in the pointer's value itself, so nothing is dereferenced. A result of 0
    // can mean no item or an item whose id is 0.
    return item ? static_cast<int>(static_cast<intptr_t>(item->GetUserData())) : 0;
}

int ShowItemFace(CWidget* item)
{
    CExpandable* expandable = CExpandable::Cast(item);
    // Anything that is not expandable counts as closed and shows its small face.
    const int state = expandable ? expandable->GetState() : 0;
    SetShown(Child(item, "list_item_big"), state != 0);
    SetShown(Child(item, "list_item_small"), state == 0);
    return state;
}

void ReloadList(CWidget* widget, int count)
{
    CInfiniteList* list = CInfiniteList::Cast(widget);
    if (!list) return;
    list->RequestReload();
    list->SetItemCount(count < 0 ? 0 : count);
}

void RequestReload(CWidget* widget)
{
    if (CInfiniteList* list = CInfiniteList::Cast(widget)) list->RequestReload();
}

CWidget* Recorded(const CQuorItemWidgetMap& map, long long index)
{
    // Checked before narrowing: 4294967296 would otherwise typically become 0 and find the item at
    // index 0.
    if (index < INT_MIN || index > INT_MAX) return nullptr;
    const int at = map.Find(static_cast<int>(index));
    return at >= 0 ? map.GetAt(at).value : nullptr;
}

CWidget* FirstWithId(const CQuorItemWidgetMap& map, int id)
{
    // The map is keyed by index, so finding an id takes a scan; with duplicates, the first in map
    // order wins.
    for (int i = 0; i < map.Size(); ++i) {
        CWidget* w = map.GetAt(i).value;
        if (w && static_cast<int>(static_cast<intptr_t>(w->GetUserData())) == id) return w;
    }
    return nullptr;
}

void Record(CQuorItemWidgetMap& map, int index, CWidget* widget)
{
    // An index keeps one entry: recording again replaces the pointer and does not delete the
    // earlier widget.
    const int at = map.Find(index);
    if (at >= 0)
        map.GetAt(at).value = widget;
    else
        map.Add(index, widget);
}
} // namespace quor_menu
