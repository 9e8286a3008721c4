#pragma once
// The base of every UI element: a rectangle relative to the parent, owned children in
// drawing order, a name, six event callbacks and four flags. A tree is updated and drawn
// from its root once a frame and receives input at its root. Main thread only.
#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelHashedString.h"
#include "engine/runtime/TorvelString.h"
#include "platform/ui/UICallback.h"
#include "platform/ui/widgets/WidgetType.h"

#include <cstdint>

class CTorvelSurface;
class ITorvelGraphicsContext;
class IUIApplication;
class IUIResourceManager;
class CExpandable;
class CInfiniteList;

enum : uint8_t {
    UI_WIDGET_VISIBLE = 0x1,
    UI_WIDGET_ENABLED = 0x2,
    UI_WIDGET_TRANSPARENT = 0x4,
    UI_WIDGET_INPUT_STOP = 0x8,
};

class CWidget {
public:
    CWidget();
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;
    virtual ~CWidget();

    static const CWidgetType* StaticType() { return UIWidgetTypes::Widget(); }
    static CWidget* Cast(CWidget* widget) { return widget; }

    // --- virtual operations ---------------------------------------------------------------
    [[nodiscard]] virtual int Draw(ITorvelGraphicsContext* context, const CRect& rect);
    virtual bool IsVisible() const { return (m_flags & UI_WIDGET_VISIBLE) != 0; }
    virtual void SetVisible(int visible);
    virtual CRect GetClientRect() const;
    virtual void ParentToLocal(int& x, int& y) const;
    virtual void LocalToParent(int& x, int& y) const;
    virtual void ConvertPoint(const CWidget* from, int& x, int& y) const;
    virtual const CWidgetType* GetType() const { return StaticType(); }
    virtual bool IsKindOf(const CWidgetType* type) const;
    virtual CWidget* HitTestChild(int x, int y);
    virtual void NotifyGeometryChanged(CWidget* child, const CRect& rect);
    virtual void AddChild(CWidget* widget);
    virtual void InsertChild(CWidget* widget, int index);
    [[nodiscard]] virtual int RemoveChild(CWidget* widget);
    [[nodiscard]] virtual int DeleteChild(CWidget* widget);
    virtual CWidget* FindChild(const CTorvelString& name, int depth);
    [[nodiscard]] virtual int RemoveChildByName(const CTorvelString& name);
    virtual int DispatchKeyDown(int key);
    virtual int DispatchChar(int character);
    virtual int DispatchPointerDown(int button, int x, int y);
    virtual int DispatchPointerMove(int button, int x, int y);
    virtual int DispatchPointerUp(int button, int x, int y);
    virtual int DispatchWheel(int amount, int x, int y);
    virtual void DispatchCancel();
    virtual bool ContainsPoint(int x, int y) const;
    [[nodiscard]] virtual int Update(float seconds);
    virtual int Render(ITorvelGraphicsContext* context);
    [[nodiscard]] virtual int Init(IUIApplication* application, IUIResourceManager* resources,
                                   const CRect& rect);
    virtual void Shutdown();
    virtual CWidget* CreateInstance() const { return new CWidget; }
    virtual CWidget* Clone();
    virtual CWidget* FindByPath(const CTorvelString& path);
    virtual void ReloadLocalizedTexts();
    virtual void RestoreState();
    virtual void SaveState() {}
    virtual void OnRectChanged(const CRect& oldRect, const CRect& newRect);
    virtual void OnChildGeometryChanged(CWidget* child, const CRect& rect);
    virtual void OnChildAdded(CWidget* child);
    virtual void OnChildRemoved(CWidget* child);
    [[nodiscard]] virtual int DrawSelf(ITorvelGraphicsContext* context, const CRect& rect);
    virtual int OnKeyDown(int key);
    virtual int OnChar(int character);
    virtual int OnPointerDown(int button, int x, int y);
    virtual int OnPointerMove(int button, int x, int y);
    virtual int OnPointerUp(int button, int x, int y);
    virtual int OnWheel(int amount, int x, int y);
    virtual void OnCancel();
    [[nodiscard]] virtual int UpdateSelf(float seconds);
    virtual void OnVisibilityChanged(int visible);
    virtual void CopyFrom(CWidget* other);
    virtual void OnFocusGained(CWidget* previous);
    virtual void OnFocusLost(CWidget* next);

    // --- plain operations -----------------------------------------------------------------
    const CRect& GetRect() const { return m_rect; }
    int GetWidth() const { return m_rect.right - m_rect.left; }
    int GetHeight() const { return m_rect.bottom - m_rect.top; }
    void SetRect(const CRect& rect);
    void SetPosition(int x, int y);

    CWidget* GetParent() const { return m_parent; }
    void SetParent(CWidget* parent);
    CWidget* GetRoot();
    CWidget* GetActiveChild() const { return m_activeChild; }

    bool IsEnabled() const { return (m_flags & UI_WIDGET_ENABLED) != 0; }
    void SetEnabled(int enabled) { SetFlag(UI_WIDGET_ENABLED, enabled); }
    bool IsTransparent() const { return (m_flags & UI_WIDGET_TRANSPARENT) != 0; }
    void SetTransparent(int transparent) { SetFlag(UI_WIDGET_TRANSPARENT, transparent); }
    bool IsInputStop() const { return (m_flags & UI_WIDGET_INPUT_STOP) != 0; }
    void SetInputStop(int stop) { SetFlag(UI_WIDGET_INPUT_STOP, stop); }

    const CTorvelString& GetName() const { return m_name; }
    void SetName(const CTorvelString& name) { m_name = name; }
    const CTorvelHashedString* GetUniqueName() const { return m_uniqueName; }
    void SetUniqueName(const CTorvelString& name);

    TorvelContext GetUserData() const { return m_userData; }
    void SetUserData(TorvelContext data) { m_userData = data; }
    IUIApplication* GetApplication() const { return m_application; }
    IUIResourceManager* GetResourceManager() const { return m_resources; }
    CTorvelArray<CWidget*>& GetChildren() { return m_children; }
    const CTorvelArray<CWidget*>& GetChildren() const { return m_children; }

    uint32_t GetBlendColour() const { return m_blendColour; }
    void SetBlendColour(uint32_t argb) { m_blendColour = argb; }
    uint32_t GetFadeColour() const { return m_fadeColour; }
    void SetFadeColour(uint32_t argb) { m_fadeColour = argb; }

    UICallback& GetOnShow() { return m_onShow; }
    void SetOnShow(const UICallback& c) { m_onShow = c; }
    UICallback& GetOnHide() { return m_onHide; }
    void SetOnHide(const UICallback& c) { m_onHide = c; }
    UICallback& GetOnClone() { return m_onClone; }
    void SetOnClone(const UICallback& c) { m_onClone = c; }
    UICallback& GetOnCloned() { return m_onCloned; }
    void SetOnCloned(const UICallback& c) { m_onCloned = c; }
    UICallback& GetOnStartup() { return m_onStartup; }
    void SetOnStartup(const UICallback& c) { m_onStartup = c; }
    UICallback& GetOnShutdown() { return m_onShutdown; }
    void SetOnShutdown(const UICallback& c) { m_onShutdown = c; }

    static CWidget* GetCapture() { return s_capture; }
    static void SetCapture(CWidget* widget) { s_capture = widget; }
    // The second process-wide pointer; kept for callers that store a widget beside the
    // capture.
    static CWidget* GetSecondary() { return s_secondary; }
    static void SetSecondary(CWidget* widget) { s_secondary = widget; }
    void GainFocusFromCapture() { OnFocusGained(s_capture); }

    // True when `widget` is this widget or one of its ancestors.
    bool IsSelfOrAncestor(const CWidget* widget) const;
    CWidget* FindAncestorOfType(const CWidgetType* type) const;
    CExpandable* FindAncestorExpandable() const;
    CInfiniteList* FindAncestorInfiniteList() const;
    static void ConvertWidgetPoint(const CWidget* from, const CWidget* to, int& x, int& y);
    [[nodiscard]] int CopyTreeFrom(CWidget* templateWidget);
    CWidget* DetachByName(const CTorvelString& name);

protected:
    // Writes "ERROR: <code>" to the standard error stream; answers the code.
    static int ReportError(int code);
    // The part of r inside the clip rectangle, empty (no width or height) where they do not
    // overlap: what a widget drawing r may touch.
    static CRect ClipWithin(const CRect& clip, const CRect& r);
    // Keeps `surface` in `slot`, letting go of the one there before. The resource manager
    // counts the surfaces it holds; the widgets that share any other count it among
    // themselves, so that exactly one of them frees it.
    void HoldSurface(CTorvelSurface*& slot, CTorvelSurface* surface);
    // Lets go of the surface in `slot` and empties it.
    void DropSurface(CTorvelSurface*& slot);

private:
    void SetFlag(uint8_t bit, int on)
    {
        if (on & 1)
            m_flags = static_cast<uint8_t>(m_flags | bit);
        else
            m_flags = static_cast<uint8_t>(m_flags & ~bit);
    }
    // Clears the active-child references in the ancestors that name `gone` or a widget
    // below it, so that none names a widget that has left the tree.
    void ForgetActive(const CWidget* gone);
    // A captured widget that can no longer take input (hidden, disabled, or under a hidden
    // or disabled ancestor) loses the capture as if its gesture were cancelled.
    static void DropStaleCapture();
    // Releases the capture when it lies in this widget's subtree.
    void CancelCaptureBelow();
    CWidget* ResolvePathPart(CWidget* current, const CTorvelString& name, int separator);

    CRect m_rect{};
    CTorvelArray<CWidget*> m_children;
    IUIApplication* m_application = nullptr;
    IUIResourceManager* m_resources = nullptr;
    CWidget* m_parent = nullptr;
    CWidget* m_activeChild = nullptr;
    CTorvelString m_name;
    CTorvelHashedString* m_uniqueName = nullptr;
    TorvelContext m_userData = 0;
    UICallback m_onShow;
    UICallback m_onHide;
    UICallback m_onClone;
    UICallback m_onCloned;
    UICallback m_onStartup;
    UICallback m_onShutdown;
    uint8_t m_flags = 0;
    uint32_t m_blendColour = 0xffffffffu;
    uint32_t m_fadeColour = 0xffffffffu;

    static CWidget* s_capture;
    static CWidget* s_secondary;
};

// The widget as a T when its type is T or one built on T; null for any other and for none.
// Each widget class's Cast hands on to this.
template <class T>
T* WidgetCast(CWidget* widget)
{
    return widget && widget->IsKindOf(T::StaticType()) ? static_cast<T*>(widget) : nullptr;
}
