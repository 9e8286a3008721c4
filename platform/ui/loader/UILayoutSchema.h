#pragma once
// The element kinds of the layout files: the creator of each kind, which reads the kind's
// own attributes, and the event names that bind handlers to widget classes.
// Private to the folder.
#include "platform/ui/UICallback.h"

class CUIXMLLoader;
class CWidget;

namespace UILayoutSchema {
// Registers the element kinds of the layout schema, in its order.
void RegisterKinds(CUIXMLLoader* loader);
// Sets the widget's callback for that event when the widget is of the event's class;
// 0 when the name is no event.
int BindEvent(const char* eventName, CWidget* widget, const UICallback& callback);
} // namespace UILayoutSchema
