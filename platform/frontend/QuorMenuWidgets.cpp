#include "platform/frontend/QuorMenuWidgets.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/Widget.h"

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
} // namespace quor_menu
