#pragma once
// Small steps the menu's files share on the widgets of its pages.
#include "engine/runtime/TorvelString.h"

class CWidget;

namespace quor_menu {
// The parent's descendant of that name at any depth; none without a parent.
CWidget* Child(CWidget* parent, const char* name);
CWidget* Child(CWidget* parent, const CTorvelString& name);
// A text from the server or a player, drawn as typed: a colour code in it stays text. A
// widget that is not a text widget is left alone.
void SetServerText(CWidget* widget, const CTorvelString& text);
void SetServerText(CWidget* parent, const char* name, const CTorvelString& text);
CTorvelString Decimal(int value);
} // namespace quor_menu
