/*
 * Shows a label or, when editable, a one-line field. m_text is the value and m_displayText is what
 * gets drawn: the value, asterisks for a password, or a localized string. A release inside a
 * focused field opens an entry that receives the characters; each update passes its text to
 * SetText, which reports changes, until the entry is done or focus is lost. The font is counted
 * either by the resource manager or by UIOwnedObjects, so it is changed only through SetFont and
 * ReleaseFont.
 */
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/UIHandled.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/runtime/shell/TorvelTextInput.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/widgets/UIOwnedObjects.h"
#include "platform/ui/UIResourceManager.h"

namespace {
// UTF-16 stores a character above U+FFFF as a high unit followed by a low one, and a cut between
// them leaves half a character.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The longest end (or start) of the text that the font draws within the width, never
// splitting a surrogate pair. A field shows its text on one line: wrapped to the width, a long
// text would run above and below the box.
CTorvelString FitOnOneLine(IUIFont* font, const CTorvelString& text, int width, bool end)
{
    const int n = text.Length();
    if (font->MeasureWidth(text) <= width) return text;
    auto part = [&](int count) {
        return end ? CTorvelString(text, n - count, count) : CTorvelString(text, 0, count);
    };
    // Fewer characters never draw wider, so the count that fits is searched by halves: the
    // system font measures each text through Pango.
    int fits = 0, over = n;
    // fits is a count that fits, starting from none, and over is one that does not; the loop ends
    // when they are neighbours. With 10 characters and room for 6 it tries 5, 7 and 6.
    while (over - fits > 1) {
        const int count = fits + (over - fits) / 2;
        if (font->MeasureWidth(part(count)) <= width)
            fits = count;
        else
            over = count;
    }
    // A kept end must not begin with a low unit, nor a kept start finish with a high one, so the
    // half pair is dropped as well.
    if (fits > 0 &&
        (end ? IsLowSurrogate(text.Data()[n - fits]) : IsHighSurrogate(text.Data()[fits - 1])))
        --fits;
    return part(fits);
}
} // namespace

CTextWidget::~CTextWidget() { DropEntry(); }

int CTextWidget::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CWidget::Init(application, resources, rect);
    if (status != TE_OK) return status;
    // The same rule as in SetEditable, so a field made editable before Init stays that way.
    SetTransparent(m_editable ? 0 : 1);
    return TE_OK;
}

int CTextWidget::InitWithFont(IUIApplication* application, IUIResourceManager* resources,
                              const CRect& rect, IUIFont* font)
{
    const int status = CWidget::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    m_colour = 0xffffffffu;
    m_displayColour = 0xffffffffu;
    ReleaseFont();
    m_text.Clear();
    m_displayText.Clear();
    m_title.Clear();
    m_textFlags = 0;
    m_focused = 0;
    m_password = 0;
    m_editable = 0;
    SetTransparent(1);
    m_textId = -1;
    m_titleId = -1;
    m_blink = 0.0f;
    SetFont(font);
    return TE_OK;
}

void CTextWidget::ReleaseFont()
{
    if (!m_font) return;
    IUIResourceManager* resources = GetResourceManager();
    // The manager is asked first. A font it does not take back is deleted here only when
    // UIOwnedObjects::Drop answers true, so other widgets may go on using it.
    if (resources && resources->ReleaseFont(&m_font)) m_font = nullptr;
    if (m_font && UIOwnedObjects::Drop(m_font)) {
        m_font->Unload();
        delete m_font;
    }
    m_font = nullptr;
}

void CTextWidget::SetFont(IUIFont* font)
{
    // Without this return, releasing the current font could destroy the very font about to be
    // held.
    if (font == m_font) return;
    IUIResourceManager* resources = GetResourceManager();
    ReleaseFont();
    if (font && (!resources || !resources->AddRefFont(font))) UIOwnedObjects::Hold(font);
    m_font = font;
}

void CTextWidget::Shutdown()
{
    // ReleaseFont asks for the resource manager, so it runs before the base class shuts down.
    ReleaseFont();
    DropEntry();
    CWidget::Shutdown();
}

void CTextWidget::DropEntry()
{
    if (!m_entry) return;
    m_entry->ClearDone();
    delete m_entry;
    m_entry = nullptr;
}

void CTextWidget::SetDisplayText(const CTorvelString& text)
{
    m_displayText = text;
    if (!m_password) return;
    // There is one asterisk for each UTF-16 unit, so a surrogate pair shows as two.
    for (int i = 0; i < m_displayText.Length(); ++i) m_displayText.SetAt(i, u'*');
}

void CTextWidget::SetText(const CTorvelString& text)
{
    // The display text is refreshed even for an unchanged value, because a localized string may be
    // showing in its place.
    SetDisplayText(text);
    if (text.Compare(m_text) == 0) return;
    // The value is stored before the callback runs, so a handler that sets the same text again
    // returns at the comparison instead of recursing.
    m_text = text;
    if (m_onChanged.function) m_onChanged.function(this, m_onChanged.context);
}

void CTextWidget::SetEditable(int editable, int maxLength)
{
    m_editable = editable;
    m_maxLength = maxLength;
    SetTransparent(editable ? 0 : 1);
    if (!editable) DropEntry();
}

void CTextWidget::SetPassword(int password)
{
    if (password == m_password) return;
    m_password = password;
    // The display text is rebuilt from the value, since asterisks cannot be turned back into text.
    SetDisplayText(m_text);
}

void CTextWidget::SetTextId(int id)
{
    m_textId = id;
    ReloadLocalizedTexts();
}

void CTextWidget::SetTitleId(int id)
{
    m_titleId = id;
    ReloadLocalizedTexts();
}

void CTextWidget::ReloadLocalizedTexts()
{
    IUIApplication* application = GetApplication();
    if (application) {
        // An id of -1 means none. Only the display text changes: m_text stays as it is and no
        // change is reported, so an empty field shows the string as a placeholder.
        if (m_textId != -1) SetDisplayText(application->GetLanguageString(m_textId));
        if (m_titleId != -1) m_title = application->GetLanguageString(m_titleId);
    }
    CWidget::ReloadLocalizedTexts();
}

void CTextWidget::OnFocusGained(CWidget* previous)
{
    m_focused = 1;
    CWidget::OnFocusGained(previous);
}

void CTextWidget::OnFocusLost(CWidget* next)
{
    m_focused = 0;
    if (GetCapture() == this) SetCapture(nullptr);
    // The entry goes without its text being read, so a caller that wants the latest characters
    // must take them over first, as OnPointerUp does.
    DropEntry();
    CWidget::OnFocusLost(next);
}

int CTextWidget::OnPointerDown(int, int, int) { return UI_HANDLED; }

int CTextWidget::OnPointerUp(int button, int x, int y)
{
    if (!m_editable) return UI_NOT_HANDLED;
    if (button != 0 || !m_focused) return UI_HANDLED;
    if (ContainsPoint(x, y)) {
        // Showing the value again removes a placeholder before typing starts. An entry already
        // running is replaced by one that begins with m_text.
        SetDisplayText(m_text);
        DropEntry();
        m_entry = new CTorvelTextInput;
        IUIApplication* application = GetApplication();
        // Beginning an entry only stores its values.
        (void)m_entry->Begin(application ? application->GetShell() : nullptr, m_text, m_title,
                             m_maxLength);
        m_entry->SetPassword(m_password);
        m_entry->Reset();
        m_blink = 0.0f;
        return UI_HANDLED;
    }
    if (m_entry) {
        // The text is copied out because the change callback in SetText may end the entry. This
        // also catches characters typed since the last update.
        const CTorvelString typed = m_entry->GetText();
        SetText(typed);
        DropEntry();
    }
    OnFocusLost(nullptr);
    return UI_HANDLED;
}

int CTextWidget::OnChar(int character)
{
    if (!m_editable || !m_focused || !m_entry) return UI_NOT_HANDLED;
    m_entry->OnChar(static_cast<unsigned>(character));
    return UI_HANDLED;
}

int CTextWidget::OnKeyDown(int) { return m_editable && m_focused && m_entry ? 1 : 0; }

int CTextWidget::UpdateSelf(float dt)
{
    if (!m_editable || !m_focused || !m_entry) return TE_OK;
    const CTorvelString typed = m_entry->GetText();
    SetText(typed);
    // onchanged may have ended the entry.
    if (m_entry && m_entry->IsDone()) {
        // The callback runs while the entry still exists; if the handler ends it, DropEntry finds
        // nothing left to do.
        if (m_onFinished.function) m_onFinished.function(this, m_onFinished.context);
        DropEntry();
        m_focused = 0;
        OnFocusLost(nullptr);
    }
    // The cursor is drawn while m_blink is at least 0. It climbs from -0.5 to 0.5 and jumps back,
    // so the cursor is hidden and shown for about half a second each.
    if (m_blink < 0.5f)
        m_blink += dt;
    else
        m_blink = -0.5f;
    return TE_OK;
}

int CTextWidget::DrawSelf(ITorvelGraphicsContext* context, const CRect& r)
{
    if (!m_font) return TE_OK;
    if (m_editable && m_focused) {
        static const CTorvelString cursor(L"|");
        const int cw = m_font->MeasureWidth(cursor);
        const int tw = m_font->MeasureWidth(m_displayText);
        CRect t = r;
        t.right -= cw;
        int flags = m_textFlags;
        // A text wider than the box is aligned right, which keeps its end beside the cursor. With
        // a box of 100 and a cursor of 4, a text of 98 is shortened to fit 96 but keeps its
        // alignment, while one of 120 is also moved right.
        if (tw > r.right - r.left && !(flags & TE_TEXT_RIGHT)) flags |= TE_TEXT_RIGHT;
        // The line at the cursor: the end of a text too long for the box beside the cursor.
        const int room = t.right - t.left;
        const CTorvelString shown =
            tw > room ? FitOnOneLine(m_font, m_displayText, room, true) : m_displayText;
        // A text that does not draw leaves the rest of the frame.
        (void)m_font->DrawText(context, shown, t, m_colour,
                               (flags & ~TE_TEXT_MULTILINE) | TE_TEXT_NO_COLOR_CODES |
                                   TE_BLT_ALPHA);
        if (m_blink >= 0.0f) {
            CRect c = r;
            // Right-aligned text ends at t.right, where the cursor's strip begins; otherwise the
            // cursor follows the width of the part that is drawn.
            c.left = (flags & TE_TEXT_RIGHT)
                         ? t.right
                         : r.left + (tw > room ? m_font->MeasureWidth(shown) : tw);
            // A text that does not draw leaves the rest of the frame.
            (void)m_font->DrawText(context, cursor, c, m_colour,
                                   m_textFlags | TE_TEXT_NO_COLOR_CODES | TE_BLT_ALPHA);
        }
        return TE_OK;
    }
    IUIApplication* application = GetApplication();
    const int languageFlags = application ? application->GetLanguageTextFlags() : 0;
    int flags = m_textFlags | languageFlags;
    CTorvelString shown = m_displayText;
    // A field's value stays on one line, from its start; a placeholder is a label and keeps
    // the layout's lines.
    if (m_editable && !m_text.IsEmpty()) {
        shown = FitOnOneLine(m_font, m_displayText, r.right - r.left, false);
        flags &= ~TE_TEXT_MULTILINE;
    }
    // A text that does not draw leaves the rest of the frame.
    (void)m_font->DrawText(context, shown, r, m_text.IsEmpty() ? m_displayColour : m_colour,
                           flags | TE_BLT_ALPHA);
    return TE_OK;
}

void CTextWidget::CopyFrom(CWidget* other)
{
    CWidget::CopyFrom(other);
    CTextWidget* o = Cast(other);
    if (!o || o == this) return;
    // SetFont gives this widget its own hold on the font, which its ReleaseFont later gives up.
    SetFont(o->m_font);
    m_displayColour = o->m_displayColour;
    m_colour = o->m_colour;
    // Both texts are copied directly, so no change is reported and a masked or localized text
    // arrives as shown.
    m_text = o->m_text;
    m_displayText = o->m_displayText;
    m_onChanged = o->m_onChanged;
    m_onFinished = o->m_onFinished;
    m_textId = o->m_textId;
    m_editable = o->m_editable;
    m_password = o->m_password;
    m_textFlags = o->m_textFlags;
    m_maxLength = o->m_maxLength;
    // A running entry and the focus are not copied; the blink starts afresh with the cursor
    // visible.
    m_blink = 0.0f;
}
