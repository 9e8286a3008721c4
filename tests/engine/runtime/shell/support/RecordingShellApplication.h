/*
 * Each override appends one line to the shared log: the callback's name, then its integer
 * arguments. Render and OnTimer write their entry first and then call the hook a test may have
 * set, so a hook finds its own call already in the log. SetActive is the one override that also
 * passes the call on to the base class. Tests compare the whole log, or narrow it by prefix.
 */
#pragma once
// A small application over the shell for the tests: it records every call the shell makes
// into it, in order, and lets a test draw each frame.
#include "engine/runtime/shell/TorvelApplication.h"

#include <functional>
#include <string>
#include <vector>

class CRecordingShellApplication : public ITorvelApplication {
public:
    std::vector<std::string> log;
    std::function<void(CRecordingShellApplication&)> onRender;
    std::function<void(CRecordingShellApplication&, int)> onTimer;
    // What OnCreate answers, so a test must change it before the shell makes that call.
    int createResult = 1;
    int renders = 0;

    // Open and active without a window, as Open leaves them, for the frame's rules.
    void OpenHeadless()
    {
        // The state is set directly, so the log gets no OnCreate or SetActive entry from here.
        m_open = 1;
        m_active = 1;
        m_frameTimer.Start();
    }
    void SetIdleForTest(int idle) { m_idle = idle; }
    int IsIdle() const { return m_idle; }

    void Render() override
    {
        // Counted before the hook runs, so the hook of the first frame sees renders as 1.
        ++renders;
        log.push_back("Render");
        if (onRender) {
            onRender(*this);
        }
    }
    int OnCreate() override
    {
        log.push_back("OnCreate");
        return createResult;
    }
    void OnClose() override { log.push_back("OnClose"); }
    void OnTimer(int id) override
    {
        log.push_back("OnTimer " + std::to_string(id));
        if (onTimer) {
            onTimer(*this, id);
        }
    }
    void OnKeyDown(int code) override { log.push_back("OnKeyDown " + std::to_string(code)); }
    void OnChar(int c) override { log.push_back("OnChar " + std::to_string(c)); }
    void OnMouseDown(int b, int x, int y) override { Pointer("OnMouseDown", b, x, y); }
    void OnMouseMove(int b, int x, int y) override { Pointer("OnMouseMove", b, x, y); }
    void OnMouseUp(int b, int x, int y) override { Pointer("OnMouseUp", b, x, y); }
    void OnMouseWheel(int d, int x, int y) override { Pointer("OnMouseWheel", d, x, y); }
    void OnPointerDown(int b, CTorvelVector2*) override
    {
        log.push_back("OnPointerDown " + std::to_string(b));
    }
    void OnPointerUp(int b, CTorvelVector2*) override
    {
        log.push_back("OnPointerUp " + std::to_string(b));
    }
    void OnPointerMove(int b, CTorvelVector2*) override
    {
        log.push_back("OnPointerMove " + std::to_string(b));
    }
    void OnPointerWheel(int d, CTorvelVector2*) override
    {
        log.push_back("OnPointerWheel " + std::to_string(d));
    }
    void SetActive(int active) override
    {
        log.push_back("SetActive " + std::to_string(active));
        ITorvelApplication::SetActive(active);
    }

    // The entries of the log that start with the prefix.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& s : log) {
            // An entry shorter than the prefix does not match, and an empty prefix takes every
            // entry. The match ignores word ends: "OnTimer 1" also takes "OnTimer 12".
            if (s.compare(0, prefix.size(), prefix) == 0) {
                out.push_back(s);
            }
        }
        return out;
    }

private:
    // Gives entries such as "OnMouseDown 1 30 40".
    void Pointer(const char* what, int a, int x, int y)
    {
        log.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(x) + " " +
                      std::to_string(y));
    }
};
