/*
 * Runs a timeline whose clock is negative while idle and counts up from 0 while running. Start
 * arms the entries and Advance fires those that are due: triggers first, then sounds, then
 * vibrations, each kind in list order and not sorted by time. When nothing is left waiting, the
 * sequence stops itself and can be started again. All live sequences are linked through s_live,
 * which lets ForgetWidget reach those holding a given widget.
 */
#include "platform/ui/actions/UIActionSequence.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIResourceManager.h"
#include "platform/ui/UISound.h"

struct UIActionSequence::TriggerEntry {
    // Set by Start and cleared when the entry fires, so each entry fires once per run.
    int armed;
    float time;
    UICallback callback;
};
struct UIActionSequence::SoundEntry {
    int armed;
    float time;
    IUISound* sound;
};
struct UIActionSequence::VibrationEntry {
    int armed;
    float time;
    int value;
};

namespace {
template <class Entry>
void Append(CTorvelPtrArrayOf<Entry>*& list, Entry* entry)
{
    if (!list) list = new CTorvelPtrArrayOf<Entry>;
    list->Add(entry);
}

template <class Entry>
void ArmAll(CTorvelPtrArrayOf<Entry>* list)
{
    for (int i = 0; list && i < list->Count(); ++i) list->At(i)->armed = 1;
}

template <class Entry>
void DeleteAll(CTorvelPtrArrayOf<Entry>*& list)
{
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) delete list->At(i);
    delete list;
    list = nullptr;
}
} // namespace

UIActionSequence* UIActionSequence::s_live = nullptr;

UIActionSequence::UIActionSequence()
{
    m_nextLive = s_live;
    if (s_live) s_live->m_prevLive = this;
    s_live = this;
}

UIActionSequence::~UIActionSequence()
{
    // Freeing the entries may call the application for its resource manager, so an application
    // that was set must still exist here.
    FreeEntries();
    if (m_prevLive)
        m_prevLive->m_nextLive = m_nextLive;
    else
        s_live = m_nextLive;
    if (m_nextLive) m_nextLive->m_prevLive = m_prevLive;
}

int UIActionSequence::SetName(const CTorvelString& name)
{
    m_name = name;
    return TE_OK;
}

int UIActionSequence::AddTrigger(float time, const UICallback& callback)
{
    if (!callback.function || time < 0.0f) return TE_ERR_ARGUMENT;
    Append(m_triggers, new TriggerEntry{0, time, callback});
    return TE_OK;
}

int UIActionSequence::AddSound(float time, IUISound* sound)
{
    if (!sound || time < 0.0f) return TE_ERR_ARGUMENT;
    // The entry takes the caller's reference only on this path; after TE_ERR_ARGUMENT the caller
    // still holds it.
    Append(m_sounds, new SoundEntry{0, time, sound});
    return TE_OK;
}

int UIActionSequence::AddVibration(float time, int value)
{
    if (time < 0.0f) return TE_ERR_ARGUMENT;
    Append(m_vibrations, new VibrationEntry{0, time, value});
    return TE_OK;
}

void UIActionSequence::Start(CWidget* widget)
{
    // Starting a running sequence does nothing: it keeps its clock and its first widget.
    if (m_clock >= 0.0f) return;
    m_widget = widget;
    m_clock = 0.0f;
    ArmAll(m_triggers);
    ArmAll(m_sounds);
    ArmAll(m_vibrations);
    // Fires entries at time 0 within this call instead of a frame later.
    Advance(0.0f);
}

void UIActionSequence::Stop()
{
    m_clock = -1.0f;
    m_widget = nullptr;
}

void UIActionSequence::Advance(float seconds)
{
    if (m_clock < 0.0f) return;
    m_clock += seconds;
    bool pending = false;
    // A trigger may stop or restart this sequence: each entry is checked against the
    // state at the moment it is reached.
    for (int i = 0; m_triggers && i < m_triggers->Count(); ++i) {
        TriggerEntry* e = m_triggers->At(i);
        if (!e->armed) continue;
        if (e->time > m_clock) {
            pending = true;
            continue;
        }
        e->armed = 0;
        // Copied because the handler may free the entries, and e with them. The entry is disarmed
        // beforehand so that a nested Advance cannot fire it twice.
        const UICallback callback = e->callback;
        callback.function(m_widget, callback.context);
        if (m_clock < 0.0f) return;
    }
    for (int i = 0; m_sounds && i < m_sounds->Count(); ++i) {
        SoundEntry* e = m_sounds->At(i);
        if (!e->armed) continue;
        if (e->time > m_clock) {
            pending = true;
            continue;
        }
        e->armed = 0;
        // A sound that does not play leaves the sequence running.
        (void)e->sound->Restart(0, 0, 0);
    }
    for (int i = 0; m_vibrations && i < m_vibrations->Count(); ++i) {
        VibrationEntry* e = m_vibrations->At(i);
        if (!e->armed) continue;
        if (e->time > m_clock) {
            pending = true;
            continue;
        }
        e->armed = 0;
        if (m_application) m_application->Vibrate(e->value);
    }
    // With a trigger at 0 and a sound at 0.5, Start fires the trigger and leaves the sound
    // pending; two steps of 0.3 bring the clock to 0.6, the sound plays and the sequence stops. An
    // empty sequence stops within Start.
    if (!pending) Stop();
}

void UIActionSequence::FreeEntries()
{
    DeleteAll(m_triggers);
    DeleteAll(m_vibrations);
    if (m_sounds) {
        IUIResourceManager* resources =
            m_application ? m_application->GetResourceManager() : nullptr;
        for (int i = 0; i < m_sounds->Count(); ++i) {
            SoundEntry* e = m_sounds->At(i);
            IUISound* sound = e->sound;
            // A 0 from the manager means it does not hold the sound, so ownership stayed here and
            // the sound is deleted directly, as it is without a manager.
            if (!resources || !resources->ReleaseSound(&sound)) delete sound;
            delete e;
        }
        delete m_sounds;
        m_sounds = nullptr;
    }
    Stop();
}

int UIActionSequence::OnStart(CWidget* widget, TorvelContext context)
{
    UIActionSequence* sequence = reinterpret_cast<UIActionSequence*>(context);
    if (sequence) sequence->Start(widget);
    return TE_OK;
}

void UIActionSequence::ForgetWidget(const CWidget* widget)
{
    if (!widget) return;
    // Stop leaves the links untouched, so the walk can continue past a stopped sequence.
    for (UIActionSequence* s = s_live; s; s = s->m_nextLive)
        if (s->m_widget == widget) s->Stop();
}
