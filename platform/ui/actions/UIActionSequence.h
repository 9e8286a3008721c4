#pragma once
// A named timeline of handler triggers, sounds and vibrations, started by invoking its
// name like any handler and advanced by its list once a frame.
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"
#include "platform/ui/UICallback.h"

class CWidget;
class IUIApplication;
class IUISound;

class UIActionSequence {
public:
    UIActionSequence();
    UIActionSequence(const UIActionSequence&) = delete;
    UIActionSequence& operator=(const UIActionSequence&) = delete;
    ~UIActionSequence();

    void SetApplication(IUIApplication* application) { m_application = application; }
    IUIApplication* GetApplication() const { return m_application; }
    [[nodiscard]] int SetName(const CTorvelString& name);
    const CTorvelString& GetName() const { return m_name; }

    // TE_OK, or TE_ERR_ARGUMENT for a null callback or sound or a negative time.
    [[nodiscard]] int AddTrigger(float time, const UICallback& callback);
    // Takes over one counted reference on the sound.
    [[nodiscard]] int AddSound(float time, IUISound* sound);
    [[nodiscard]] int AddVibration(float time, int value);

    void Start(CWidget* widget);
    void Advance(float seconds);
    void FreeEntries();

    bool IsRunning() const { return m_clock >= 0.0f; }
    float GetClock() const { return m_clock; }
    CWidget* GetWidget() const { return m_widget; }

    // The handler bound to a sequence's name: context is the sequence.
    [[nodiscard]] static int OnStart(CWidget* widget, TorvelContext context);
    // A widget that goes away stops every running sequence it started, so that no later
    // trigger is handed a widget that no longer exists.
    static void ForgetWidget(const CWidget* widget);

private:
    void Stop();

    IUIApplication* m_application = nullptr;
    CTorvelString m_name;
    float m_clock = -1.0f;
    // Entries at their times on the sequence's clock, each list made at its first entry.
    struct TriggerEntry;
    struct SoundEntry;
    struct VibrationEntry;
    CTorvelPtrArrayOf<TriggerEntry>* m_triggers = nullptr;
    CTorvelPtrArrayOf<SoundEntry>* m_sounds = nullptr;
    CTorvelPtrArrayOf<VibrationEntry>* m_vibrations = nullptr;
    CWidget* m_widget = nullptr;

    // Every live sequence, so that ForgetWidget can find the ones that hold a widget.
    UIActionSequence* m_prevLive = nullptr;
    UIActionSequence* m_nextLive = nullptr;
    static UIActionSequence* s_live;
};
