#pragma once
// Short messages for the user: a bar that slides up from the bottom edge, stays and slides
// away again, one at a time, the rest waiting in order.
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorLayoutNotification.h"

class CQuorToastNotification : public CQuorLayoutNotification {
public:
    struct Entry {
        CTorvelString text;
        float seconds = 0.0f;
        int kind = 0;
    };
    // Kinds with their own icon; any other kind (0 is a plain status message) has none.
    enum Kind { kMessage = 1, kChallenge = -1, kChallengeReceived = -2, kAchievement = 4 };
    static constexpr float kDefaultSeconds = 3.0f;
    static constexpr float kSlideSeconds = 0.5f;

    CQuorToastNotification() = default;
    ~CQuorToastNotification() override;

    void Release() override;
    int OnResize(int width, int height) override;
    int OnPointerDown(int button, int x, int y) override;
    int OnPointerUp(int button, int x, int y) override;
    int OnPointerMove(int button, int x, int y) override;
    void Render() override;
    void Update(float seconds) override;
    [[nodiscard]] int Build(int width, int height) override;
    virtual void SetShowing(int showing) { m_showing = showing; }
    virtual int IsShowing() { return m_showing; }
    virtual int GetShownKind() { return m_shownKind; }

    [[nodiscard]] int Show(const CTorvelString& text, int kind, float seconds);

    // What a test or the application may look at.
    float GetTimer() const { return m_timer; }
    float GetDuration() const { return m_duration; }
    int QueueCount() const { return m_queue.Count(); }
    const Entry& GetCurrent() const { return m_current; }
    CWidget* GetHitArea() const { return m_hitArea; }
    // The "toast_click" handler's work: cut the shown toast short.
    void Dismiss();
    // Toasts of a kind that no longer hold: the waiting ones go, the shown one slides away
    // and no longer answers a touch as its kind.
    void Drop(int kind);

private:
    [[nodiscard]] int ShowEntry(const Entry& entry);
    void DropTree();
    void ClearQueue();

    CWidget* m_hitArea = nullptr;
    CWidget* m_background = nullptr;
    float m_timer = -1.0f;
    float m_duration = kDefaultSeconds;
    int m_dismissed = 0;
    int m_showing = 0;
    int m_shownKind = kMessage;
    CTorvelPtrArrayOf<Entry> m_queue; // owned
    Entry m_current;
};
