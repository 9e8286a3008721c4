#pragma once
// Letters that the test X server's keyboard may lack (ä, ß, ¡, ç), put on keycodes it
// leaves empty, so that a test types them as real key presses whatever the layout. The
// keycodes are emptied again when the object goes. A client that opened its display before
// a key was added may not know it yet: add the keys of a text (Prepare) before starting the
// program that reads them. Header-only, for the shell's display tests and the end-to-end
// tests alike.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

class CThornetSpareKeys {
public:
    explicit CThornetSpareKeys(Display* display) : m_display(display) {}
    ~CThornetSpareKeys()
    {
        if (!m_display) return;
        KeySym none[2] = {NoSymbol, NoSymbol};
        for (const Added& a : m_added) XChangeKeyboardMapping(m_display, a.code, 2, none, 1);
        XSync(m_display, False);
    }
    CThornetSpareKeys(const CThornetSpareKeys&) = delete;
    CThornetSpareKeys& operator=(const CThornetSpareKeys&) = delete;

    // The keycode that gives the keysym on both shift levels, on a key of its own; 0 when
    // the keyboard has no empty key left.
    KeyCode Add(KeySym sym)
    {
        if (!m_display) return 0;
        for (const Added& a : m_added)
            if (a.sym == sym) return a.code;
        int first = 0, last = 0, perCode = 0;
        XDisplayKeycodes(m_display, &first, &last);
        KeySym* map = XGetKeyboardMapping(m_display, (KeyCode)first, last - first + 1, &perCode);
        if (!map) return 0;
        KeyCode found = 0;
        for (int code = last; code >= first && !found; --code) {
            bool empty = true;
            for (int k = 0; k < perCode; ++k)
                if (map[(code - first) * perCode + k] != NoSymbol) empty = false;
            bool taken = false;
            for (const Added& a : m_added)
                if (a.code == code) taken = true;
            if (empty && !taken) found = (KeyCode)code;
        }
        XFree(map);
        if (!found) return 0;
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(m_display, found, 2, both, 1);
        XSync(m_display, False);
        m_added.push_back({sym, found});
        return found;
    }

    // Adds a key for every letter of the text beyond ASCII; whether each got one.
    bool Prepare(const std::string& utf8)
    {
        bool all = true;
        for (unsigned c : Letters(utf8))
            if (c >= 0xA0 && !Add(c)) all = false;
        return all;
    }

    // Types the text (UTF-8, Latin-1 letters only) key by key through XTest: ASCII on the
    // layout's own keys, with the shift key where the character is on the second level,
    // every other letter on a key added for it. Whether every character had a key.
    bool Type(const std::string& utf8)
    {
        if (!m_display) return false;
        const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
        bool all = true;
        for (unsigned c : Letters(utf8)) {
            const KeySym sym = c;
            // This connection's own copy of the keyboard may not show the keys it added.
            KeyCode code = 0;
            for (const Added& a : m_added)
                if (a.sym == sym) code = a.code;
            const bool added = code != 0;
            if (!code && c < 0x80) code = XKeysymToKeycode(m_display, sym);
            if (!code && c >= 0xA0) code = Add(sym);
            if (!code) {
                all = false;
                continue;
            }
            const bool shifted = !added && XkbKeycodeToKeysym(m_display, code, 0, 0) != sym;
            if (shifted) XTestFakeKeyEvent(m_display, shift, True, 0);
            XTestFakeKeyEvent(m_display, code, True, 0);
            XTestFakeKeyEvent(m_display, code, False, 0);
            if (shifted) XTestFakeKeyEvent(m_display, shift, False, 0);
            XSync(m_display, False);
        }
        return all;
    }

private:
    struct Added {
        KeySym sym;
        KeyCode code;
    };

    // The code points of UTF-8 text of one- and two-octet forms; 0 for any other octet.
    static std::vector<unsigned> Letters(const std::string& utf8)
    {
        std::vector<unsigned> out;
        for (size_t i = 0; i < utf8.size(); ++i) {
            unsigned c = static_cast<unsigned char>(utf8[i]);
            if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size())
                c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
            else if (c >= 0x80)
                c = 0;
            out.push_back(c);
        }
        return out;
    }

    Display* m_display;
    std::vector<Added> m_added;
};
