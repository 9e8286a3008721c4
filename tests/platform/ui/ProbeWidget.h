/*
 * Records the calls a widget tree makes on its widgets as strings such as "down right", in a log
 * that several widgets can share, so a test can check who was called and in what order. The
 * handlers answer with result fields that a test can change beforehand. Make builds, names and
 * attaches such widgets, and TreeOwner takes a finished tree down through its root.
 */
#pragma once
// A widget that logs what the tree does to it, for the tree, routing and layout tests.
#include "platform/ui/widgets/Widget.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

class CProbeWidget : public CWidget {
public:
    explicit CProbeWidget(std::vector<std::string>* log = nullptr) : m_log(log) {}
    // Passes the same log on, so an instance made from this one writes into the same sequence of
    // entries.
    CWidget* CreateInstance() const override { return new CProbeWidget(m_log); }

    int UpdateSelf(float) override
    {
        Note("update ");
        return updateResult;
    }
    int DrawSelf(ITorvelGraphicsContext*, const CRect& rect) override
    {
        drawnAt = rect;
        Note("draw ");
        return drawResult;
    }
    int OnPointerDown(int, int x, int y) override
    {
        lastX = x;
        lastY = y;
        Note("down ");
        return pointerResult;
    }
    int OnPointerMove(int, int x, int y) override
    {
        lastX = x;
        lastY = y;
        Note("move ");
        return pointerResult;
    }
    int OnPointerUp(int, int x, int y) override
    {
        lastX = x;
        lastY = y;
        Note("up ");
        return pointerResult;
    }
    int OnKeyDown(int) override
    {
        Note("key ");
        return pointerResult;
    }
    void OnCancel() override
    {
        Note("cancel ");
        // The base class still does its own cancel handling here, while the pointer and key
        // handlers above replace theirs entirely.
        CWidget::OnCancel();
    }
    void OnFocusGained(CWidget* previous) override { Note("gained(" + NameOf(previous) + ") "); }
    void OnFocusLost(CWidget* next) override { Note("lost(" + NameOf(next) + ") "); }

    static std::string NameOf(const CWidget* w)
    {
        if (!w) return "null";
        std::string s;
        for (int i = 0; i < w->GetName().Length(); ++i)
            s.push_back(static_cast<char>(w->GetName().Data()[i]));
        return s;
    }

    int updateResult = 1;
    int drawResult = 1;
    int pointerResult = 1;
    // Start values outside the usual coordinates, so a press at 0, 0 can be told from no press.
    int lastX = -999, lastY = -999;
    CRect drawnAt{0, 0, 0, 0};

private:
    void Note(const std::string& what)
    {
        if (m_log) m_log->push_back(what + NameOf(this));
    }
    // Not owned and may be null; a log that is given must outlive the widgets that write to it.
    std::vector<std::string>* m_log;
};

inline CRect R(int l, int t, int r, int b) { return CRect{l, t, r, b}; }

// Readable rectangles in test failures.
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// Makes, initialises, names and attaches a widget.
template <class W = CProbeWidget, class... A>
W* Make(CWidget* parent, const char* name, const CRect& rect, A&&... args)
{
    // With a null parent the widget stays unattached, and the caller has to attach or delete it.
    W* w = new W(args...);
    EXPECT_EQ(TE_OK, w->Init(nullptr, nullptr, rect));
    w->SetName(CTorvelString(name));
    if (parent) parent->AddChild(w);
    return w;
}

// Shuts a root down and deletes it at the end of a scope.
struct TreeOwner {
    CWidget* root;
    ~TreeOwner()
    {
        if (!root) return;
        root->Shutdown();
        delete root;
    }
};
