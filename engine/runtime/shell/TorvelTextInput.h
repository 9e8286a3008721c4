#pragma once
// The line-entry buffer that text widgets feed with characters.
#include "engine/runtime/TorvelString.h"

class ITorvelApplication;

class CTorvelTextInput {
public:
    CTorvelTextInput();
    virtual ~CTorvelTextInput();

    [[nodiscard]] int Begin(ITorvelApplication* owner, const CTorvelString& text,
                            const CTorvelString& title, int maxLength);
    void SetPassword(int on) { m_password = on; }
    void ClearDone() { m_done = 0; }
    virtual void Reset() { m_done = 0; }
    void Finish() { m_done = 1; }
    int IsDone() const { return m_done; }
    void SetText(const CTorvelString& text);
    const CTorvelString& GetText() const { return m_text; }
    const CTorvelString& GetTitle() const { return m_title; }
    // The text, or with the password flag one "*" per character.
    CTorvelString* GetDisplayText();
    virtual void OnChar(unsigned character);

private:
    CTorvelString m_text;
    CTorvelString m_title;
    CTorvelString m_displayText;
    int m_maxLength = 0;
    int m_done = 0;
    int m_password = 0;
    unsigned long m_window = 0;
    ITorvelApplication* m_owner = nullptr;
};

// Input-method callbacks: each reports itself on the standard output. Nothing connects
// them to an input method.
void TE_HandleIMPreeditStart();
void TE_HandleIMPreeditEnd();
void TE_HandleIMPreeditChanged();
void TE_HandleIMCommit(const char* text);
