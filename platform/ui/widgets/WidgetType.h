#pragma once
// The widgets' own run-time types: one descriptor per class, naming it and pointing to its
// base's descriptor. Descriptors are made on first use and live until the process ends.
#include "engine/runtime/TorvelHashedString.h"

class CWidgetType {
public:
    CWidgetType() = default;
    CWidgetType(const CWidgetType&) = delete;
    CWidgetType& operator=(const CWidgetType&) = delete;

    void Init(const CWidgetType* base, const CTorvelString& name);
    const CWidgetType* GetBase() const { return m_base; }
    const CTorvelHashedString& GetName() const { return m_name; }

    // 1 when `type` is `other` or derives from it.
    static int IsSameOrDerived(const CWidgetType* type, const CWidgetType* other);
    // Same base, same hash and same name.
    static bool AreEqual(const CWidgetType* a, const CWidgetType* b);

private:
    const CWidgetType* m_base = nullptr;
    CTorvelHashedString m_name;
};

// The descriptor of every widget type the layouts name. A class answers its own from
// StaticType; the types of classes built elsewhere are reachable here as well.
namespace UIWidgetTypes {
const CWidgetType* Widget();
const CWidgetType* Layout();
const CWidgetType* Alignment();
const CWidgetType* AspectLayout();
const CWidgetType* Divider();
const CWidgetType* RatioDivider();
const CWidgetType* PageLayout();
const CWidgetType* SlideArea();
const CWidgetType* GridLayout();
const CWidgetType* InfiniteList();
const CWidgetType* RunningList();
const CWidgetType* Image();
const CWidgetType* Button();
const CWidgetType* ToggleButton();
const CWidgetType* PageButton();
const CWidgetType* Expandable();
const CWidgetType* WebButton();
const CWidgetType* Bubble();
const CWidgetType* Frame();
const CWidgetType* Gradient();
const CWidgetType* ProgressBar();
const CWidgetType* RotatingImage();
const CWidgetType* TextWidget();
const CWidgetType* Slider();
const CWidgetType* Pie();
const CWidgetType* WebView();
} // namespace UIWidgetTypes

class CWidget;
// No widget class answers "web_view": the cast is always null.
const CWidgetType* WebViewStaticType();
CWidget* CastToWebView(CWidget* widget);
