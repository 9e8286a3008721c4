/*
 * Holds one line of text while it is being typed. Begin sets the starting text and the length
 * limit, OnChar then edits the end of the line until Enter sets the done flag, and GetDisplayText
 * gives what to draw. The input-method functions at the end only print and do not touch the
 * buffer.
 */
#include "engine/runtime/shell/TorvelTextInput.h"

#include "engine/runtime/shell/TorvelApplication.h"

#include <cstdio>

CTorvelTextInput::CTorvelTextInput() = default;
CTorvelTextInput::~CTorvelTextInput() = default;

// The done and password flags keep their values, so a reused buffer needs ClearDone or Reset
// before it accepts characters.
int CTorvelTextInput::Begin(ITorvelApplication* owner, const CTorvelString& text,
                            const CTorvelString& title, int maxLength)
{
    m_maxLength = maxLength;
    m_text = text;
    m_title = title;
    m_owner = owner;
    m_window = owner != nullptr ? owner->GetWindow() : 0;
    return TE_OK;
}

void CTorvelTextInput::SetText(const CTorvelString& text)
{
    m_text = text;
    // With a limit of 3, ABCDE becomes ABC. The limit is 0 until Begin, which leaves nothing.
    if (m_text.Length() > m_maxLength) {
        CTorvelString cut;
        const uint16_t* d = (const uint16_t*)text.Data();
        for (int i = 0; i < m_maxLength; ++i) {
            cut.AppendChar(d[i]);
        }
        m_text = cut;
    }
}

CTorvelString* CTorvelTextInput::GetDisplayText()
{
    if (!m_password) {
        return &m_text;
    }
    // Rebuilt on each call, so an earlier masked result changes with it.
    m_displayText.Clear();
    for (int i = 0; i < m_text.Length(); ++i) {
        m_displayText.AppendChar('*');
    }
    return &m_displayText;
}

void CTorvelTextInput::OnChar(unsigned character)
{
    if (m_done) {
        return;
    }
    if (character == 13 || character == 10) {
        m_done = 1;
        return;
    }
    // Backspace must come before the control-code filter, which would drop 8.
    if (character == 8) {
        int n = m_text.Length();
        if (n > 0) {
            CTorvelString cut;
            const uint16_t* d = (const uint16_t*)m_text.Data();
            for (int i = 0; i < n - 1; ++i) {
                cut.AppendChar(d[i]);
            }
            m_text = cut;
        }
        return;
    }
    // Printable characters only: control codes (ESC, DEL and the C1 range among them)
    // would end up in names and passwords.
    if (character < 0x20 || character == 0x7F || (character >= 0x80 && character < 0xA0)) {
        return;
    }
    // At the limit further characters are dropped, but backspace and Enter still work.
    if (m_text.Length() < m_maxLength) {
        m_text.AppendChar((uint16_t)character);
    }
}

void TE_HandleIMPreeditStart() { printf("TE_HandleIMPreeditStart\n"); }

void TE_HandleIMPreeditEnd() { printf("TE_HandleIMPreeditEnd\n"); }

void TE_HandleIMPreeditChanged() { printf("TE_HandleIMPreeditChanged\n"); }

void TE_HandleIMCommit(const char* text) { printf("commit- %s\n", text != nullptr ? text : ""); }
