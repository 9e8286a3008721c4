#pragma once
// Small steps the menu's files share on the widgets of its pages.
#include "engine/runtime/TorvelString.h"
#include "platform/frontend/QuorItemMaps.h"

class CWidget;

namespace quor_menu {
// A text of the menu's own, given as a literal.
inline CTorvelString T(const char* text) { return CTorvelString(text); }
// The parent's descendant of that name at any depth; none without a parent.
CWidget* Child(CWidget* parent, const char* name);
CWidget* Child(CWidget* parent, const CTorvelString& name);
// A text from the server or a player, drawn as typed: a colour code in it stays text. A
// widget that is not a text widget is left alone.
void SetServerText(CWidget* widget, const CTorvelString& text);
void SetServerText(CWidget* parent, const char* name, const CTorvelString& text);
CTorvelString Decimal(int value);
// The value, held to an int, in the format, in the parent's text widget of that name.
void SetNumber(CWidget* parent, const char* name, long long value, const wchar_t* format = L"%d");
int Clamped(long long value);
void SetShown(CWidget* widget, int shown);
void SetChildrenShown(CWidget* widget, int shown);
void RemoveChild(CWidget* widget);
void SetToggle(CWidget* widget, int state);
// The item an action's sender sits in: the nearest expandable; its user data is the id of
// what it shows.
CWidget* ItemOf(CWidget* sender);
int ItemIdOf(CWidget* sender);
// Once an item's expand ends, its large face shows while it is open and its row while it is
// closed (the expand hid the face it left); the state it came to, 0 when it is no expandable.
int ShowItemFace(CWidget* item);
// An infinite list reloads, with that item count.
void ReloadList(CWidget* widget, int count);
void RequestReload(CWidget* widget);
// The widget recorded under an index; reply indexes come from the server, so an index
// without a loaded item finds nothing and records nothing.
CWidget* Recorded(const CQuorItemWidgetMap& map, long long index);
CWidget* FirstWithId(const CQuorItemWidgetMap& map, int id);
void Record(CQuorItemWidgetMap& map, int index, CWidget* widget);
} // namespace quor_menu
