#pragma once
// A button that opens a page of the platform in the device's browser. Placeholders in its
// link are filled in from the running session at click time; the stored link keeps them.
#include "platform/ui/widgets/Button.h"

class IUIWebServices;

class CWebButton : public CButton {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::WebButton(); }
    static CWebButton* Cast(CWidget* widget) { return WidgetCast<CWebButton>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    CWidget* CreateInstance() const override { return new CWebButton; }
    void CopyFrom(CWidget* other) override;
    void FireClick() override;

    virtual const CTorvelString& GetURL() const { return m_url; }
    virtual void SetURL(const CTorvelString& url) { m_url = url; }

    // The link as it is opened: entities undone and the placeholders filled in. The token
    // and the link check go only into https links to the platform's own web host.
    static CTorvelString ExpandURL(const CTorvelString& url, IUIWebServices* services);
    // The host part of an absolute URL, lower-cased; empty when there is none.
    static CTorvelString HostOf(const CTorvelString& url);
    // Percent-encodes everything but the unreserved characters, from the UTF-8 form.
    static CTorvelString Encode(const CTorvelString& value);

private:
    CTorvelString m_url;
};
