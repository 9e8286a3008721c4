/*
 * Holds the state of a text widget and hooks it into the widget tree. CWidget's traversals reach
 * it through the overridden UpdateSelf, DrawSelf and ReloadLocalizedTexts, while the key,
 * character, pointer and focus handlers feed the input side. Colours, flags, title and callbacks
 * are stored as given; text, display text, font, text numbers, editability and password mode go
 * through setters defined out of line. Having the focus and having an entry open are separate
 * states, so neither may be taken for the other.
 */
#pragma once
// A line or block of text, and an input field: a focused, editable text widget opens a
// text entry when tapped, shows it live with a blinking cursor and reports each change and
// the end of the entry. Labels take their text from the language by number.
#include "platform/ui/widgets/Widget.h"

class CTorvelTextInput;
class IUIFont;

class CTextWidget : public CWidget {
public:
    CTextWidget() = default;
    ~CTextWidget() override;

    static const CWidgetType* StaticType() { return UIWidgetTypes::TextWidget(); }
    static CTextWidget* Cast(CWidget* widget) { return WidgetCast<CTextWidget>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    // A label is never a hit target, so a press on a label over a button reaches the button.
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    // CWidget::Clone calls this, then Init, then CopyFrom. Init is handed only the application,
    // the resources and a rectangle, so the text, font and colours of a copy have to come across
    // in CopyFrom.
    CWidget* CreateInstance() const override { return new CTextWidget; }
    void ReloadLocalizedTexts() override;
    // CWidget::Draw calls this before the children and passes the rectangle in the target's
    // coordinates, not relative to the parent. A result other than TE_OK keeps the children from
    // being drawn.
    [[nodiscard]] int DrawSelf(ITorvelGraphicsContext* context, const CRect& rect) override;
    int OnKeyDown(int key) override;
    int OnChar(int character) override;
    int OnPointerDown(int button, int x, int y) override;
    int OnPointerUp(int button, int x, int y) override;
    [[nodiscard]] int UpdateSelf(float seconds) override;
    void CopyFrom(CWidget* other) override;
    void OnFocusGained(CWidget* previous) override;
    void OnFocusLost(CWidget* next) override;
    [[nodiscard]] virtual int InitWithFont(IUIApplication* application,
                                           IUIResourceManager* resources, const CRect& rect,
                                           IUIFont* font);

    IUIFont* GetFont() const { return m_font; }
    void SetFont(IUIFont* font);
    const CTorvelString& GetText() const { return m_text; }
    void SetText(const CTorvelString& text);
    const CTorvelString& GetDisplayText() const { return m_displayText; }
    void SetDisplayText(const CTorvelString& text);
    const CTorvelString& GetTitle() const { return m_title; }
    void SetTitle(const CTorvelString& title) { m_title = title; }
    int IsEditable() const { return m_editable; }
    void SetEditable(int editable, int maxLength);
    int GetMaxLength() const { return m_maxLength; }
    int IsPassword() const { return m_password; }
    void SetPassword(int password);
    int IsFocused() const { return m_focused; }
    // The entry pointer is itself the editing state; there is no second flag to keep in step with
    // it.
    int IsEditing() const { return m_entry != nullptr; }
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t argb) { m_colour = argb; }
    uint32_t GetDisplayColour() const { return m_displayColour; }
    void SetDisplayColour(uint32_t argb) { m_displayColour = argb; }
    int GetTextFlags() const { return m_textFlags; }
    void SetTextFlags(int flags) { m_textFlags = flags; }
    int GetTextId() const { return m_textId; }
    void SetTextId(int id);
    int GetTitleId() const { return m_titleId; }
    void SetTitleId(int id);
    float GetBlink() const { return m_blink; }
    const UICallback& GetOnChanged() const { return m_onChanged; }
    void SetOnChanged(const UICallback& c) { m_onChanged = c; }
    const UICallback& GetOnFinished() const { return m_onFinished; }
    void SetOnFinished(const UICallback& c) { m_onFinished = c; }

private:
    void DropEntry();
    void ReleaseFont();

    int m_editable = 0;
    int m_password = 0;
    int m_focused = 0;
    CTorvelString m_text;
    CTorvelString m_displayText;
    CTorvelString m_title;
    // A copy of this widget may share the font, so it must not be deleted without regard to the
    // other holder.
    IUIFont* m_font = nullptr;
    uint32_t m_displayColour = 0xffffffffu;
    uint32_t m_colour = 0xffffffffu;
    CTorvelTextInput* m_entry = nullptr;
    UICallback m_onChanged;
    UICallback m_onFinished;
    int m_textFlags = 0;
    float m_blink = 0.0f;
    int m_maxLength = 0;
    // Starts at -1, so a fresh widget differs from one set to number 0.
    int m_textId = -1;
    int m_titleId = -1;
};
